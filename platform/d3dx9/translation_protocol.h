#pragma once
// What the player and its translator processes (translation_worker.h) say to each other over a socket: a
// request (the HLSL translation request and the test hook's fault), and an answer (success, diagnostics and the
// translation). Each message is a word count followed by that many words.
#include <vector>

#include "platform/d3d9/word_stream.h"
#include "platform/d3dx9/hlsl_translator.h"
#include "platform/system/worker_process.h"

// A message longer than this is damage, not a translation.
constexpr DWORD kMaxTranslationMessageWords = 16u << 20;

// What the test hook asks of the worker instead of translating.
enum class TranslatorFault : DWORD { None, Crash, Hang };

struct TranslationAnswer {
  bool Ok = false;
  HlslTranslation Result;
  std::vector<HlslDiagnostic> Diagnostics;
};

std::vector<DWORD> RequestMessage(const HlslTranslationRequest& request, TranslatorFault fault);
// `in` holds the words after the count. False when they are not a whole request.
bool ReadRequestMessage(WordReader& in, HlslTranslationRequest& request, TranslatorFault& fault);

std::vector<DWORD> AnswerMessage(const TranslationAnswer& answer);
bool ReadAnswerMessage(WordReader& in, TranslationAnswer& answer);

// A whole message on a blocking descriptor; false when the other side is gone.
bool SendWords(int fd, const std::vector<DWORD>& words);
