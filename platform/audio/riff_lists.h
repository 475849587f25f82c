#pragma once
// A check of RIFF sound files (WAV, RIFX, RF64) before libsndfile reads them.
#include <string>

class ByteSource;

// libsndfile counts the bytes of a LIST chunk's parts in 32 bits: a part that declares nearly 4 GiB wraps the
// count and sends it back over the same bytes for minutes (a 61-byte file took over two). False, with the reason,
// when a LIST chunk has a part of 2 GiB or more, which no file of sound and metadata has; any other file, RIFF
// or not, passes. Reads from the start and leaves the position there.
bool RiffListsAreReadable(ByteSource& bytes, std::string& reason);
