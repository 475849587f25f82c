// A shared library that is neither a filter plug-in nor a FreeFrame plug-in.
extern "C" __attribute__((visibility("default"))) int NotAPlugin() { return 0; }
