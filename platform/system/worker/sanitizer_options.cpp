// Built into every worker program (worker_process.h), only in the sanitizer builds. The player tells a worker that
// crashed from one that ended by the signal that ended it; the sanitizers would otherwise catch SIGSEGV and the
// like, print a report and exit with a status, and the player could no longer say the worker crashed. Memory
// errors the sanitizers find by their own checks are still reported. Options given in ASAN_OPTIONS take precedence.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}
