// vexa-translator PARENT_PID: the worker process the player starts to translate shaders
// (platform/d3dx9/translation_worker.h). It answers the requests that arrive on descriptor 0 until the player
// closes it or ends; a crash or hang here costs the player one shader.
#include <csignal>

#include <unistd.h>

#include "platform/d3dx9/translation_protocol.h"

int main(int argc, char** argv) {
  if (argc < 2 || !BecomeWorkerOf(argv[1])) return 0;
  constexpr int kSocket = 0;
  for (;;) {
    DWORD count = 0;
    if (!ReceiveBytes(kSocket, &count, sizeof count) || count > kMaxTranslationMessageWords) return 0;
    std::vector<DWORD> words(count);
    if (!ReceiveBytes(kSocket, words.data(), count * sizeof(DWORD))) return 0;
    WordReader in{words.data(), words.size()};
    HlslTranslationRequest request;
    TranslatorFault fault = TranslatorFault::None;
    TranslationAnswer answer;
    if (!ReadRequestMessage(in, request, fault)) {
      answer.Diagnostics.push_back({0, "error: the shader translator received a damaged request"});
    } else {
      if (fault == TranslatorFault::Crash) std::raise(SIGSEGV);
      while (fault == TranslatorFault::Hang) pause();
      answer.Ok = TranslateHlsl(request, answer.Result, answer.Diagnostics);
    }
    if (!SendWords(kSocket, AnswerMessage(answer))) return 0;
  }
}
