/*
 * Flattens translation requests and answers into vectors of 32-bit words and parses them back.
 * Writer and reader of a message must handle the same fields in the same order, as nothing in the
 * words marks which field is which. Each writer reserves word 0 and fills it last, once the length
 * is known.
 */
#include "platform/d3dx9/translation_protocol.h"

#include "platform/d3dx9/translation_words.h"
#include "platform/system/worker_process.h"

std::vector<DWORD> RequestMessage(const HlslTranslationRequest& r, TranslatorFault fault) {
  std::vector<DWORD> out{0, static_cast<DWORD>(fault)};
  PutString(out, r.Source);
  PutString(out, r.Entry);
  PutString(out, r.Profile);
  out.push_back(r.PackRowMajor);
  out.push_back(static_cast<DWORD>(r.Registers.size()));
  for (const auto& reg : r.Registers) {
    PutString(out, reg.first);
    out.push_back(static_cast<DWORD>(reg.second));
  }
  out.push_back(static_cast<DWORD>(r.Samplers.size()));
  for (const auto& s : r.Samplers) {
    PutString(out, s.first);
    out.push_back(static_cast<DWORD>(s.second));
  }
  // The count leaves itself out: a vector of 10 words stores 9.
  out[0] = static_cast<DWORD>(out.size() - 1);
  return out;
}

bool ReadRequestMessage(WordReader& in, HlslTranslationRequest& r, TranslatorFault& fault) {
  DWORD faultWord = in.Word();
  // Hang is 2, so a word of 3 or more becomes None.
  fault = faultWord <= static_cast<DWORD>(TranslatorFault::Hang) ? static_cast<TranslatorFault>(faultWord)
                                                                  : TranslatorFault::None;
  r.Source = in.String();
  r.Entry = in.String();
  r.Profile = in.String();
  r.PackRowMajor = in.Word() != 0;
  DWORD registers = in.Word();
  // Testing in.Ok on each pass stops a damaged count from adding entries after a read has failed.
  for (DWORD i = 0; in.Ok && i < registers; ++i) {
    std::string name = in.String();
    r.Registers[name] = static_cast<int>(in.Word());
  }
  DWORD samplers = in.Word();
  for (DWORD i = 0; in.Ok && i < samplers; ++i) {
    std::string name = in.String();
    r.Samplers.emplace_back(name, static_cast<int>(in.Word()));
  }
  // Leftover words fail too; r may be partly filled by then.
  return in.Ok && in.At == in.Count;
}

std::vector<DWORD> AnswerMessage(const TranslationAnswer& a) {
  std::vector<DWORD> out{0, a.Ok ? 1u : 0u, static_cast<DWORD>(a.Diagnostics.size())};
  for (const HlslDiagnostic& d : a.Diagnostics) {
    out.push_back(static_cast<DWORD>(d.Line));
    PutString(out, d.Message);
  }
  // A failed answer ends after its diagnostics, and the reader relies on that.
  if (a.Ok) PutTranslation(out, a.Result);
  out[0] = static_cast<DWORD>(out.size() - 1);
  return out;
}

bool ReadAnswerMessage(WordReader& in, TranslationAnswer& a) {
  // Set before the rest is read, so it means nothing when this function returns false.
  a.Ok = in.Word() == 1;
  DWORD count = in.Word();
  for (DWORD i = 0; in.Ok && i < count; ++i) {
    HlslDiagnostic d;
    d.Line = static_cast<int>(in.Word());
    d.Message = in.String();
    a.Diagnostics.push_back(d);
  }
  if (a.Ok && !GetTranslation(in, a.Result)) return false;
  return in.Ok && in.At == in.Count;
}

bool SendWords(int fd, const std::vector<DWORD>& words) {
  return SendBytes(fd, words.data(), words.size() * sizeof(DWORD));
}
