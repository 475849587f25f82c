/*
 * Looks up each translation job on disk by a hash of everything in its key text, and hands the
 * jobs it cannot find to worker processes in one go. Fresh successes are then written back as a
 * header followed by the translation's words. An entry is used only if its header, key check,
 * payload hash and length all agree; otherwise the job counts as missing and its entry is replaced
 * after a successful translation. Disk failures are not reported, as they cost only a repeated
 * translation.
 */
#include "platform/d3dx9/translation_cache.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/d3d9/byte_hash.h"
#include "platform/d3dx9/translation_words.h"

namespace {

constexpr DWORD kMagic = 0x43545856; // "VXTC"
// Raise this when the word layout of an entry changes: Deserialize then rejects older entries and
// they are translated again.
constexpr DWORD kFormat = 1;
// Checked before the read buffer is allocated, so a huge file under an entry's name does not claim
// memory.
constexpr size_t kMaxEntryBytes = 64u << 20;

// Anything that affects the translation has to be part of this text, or a stale entry would be
// served. The source goes last because it may hold newlines of its own; "c" and "s" keep registers
// and samplers apart.
std::string KeyText(const HlslTranslationRequest& r) {
  std::string key = HlslTranslatorVersion() + "\n" + r.Profile + "\n" + r.Entry + "\n" + (r.PackRowMajor ? "R" : "C");
  for (const auto& reg : r.Registers) key += "\nc " + reg.first + " " + std::to_string(reg.second);
  for (const auto& s : r.Samplers) key += "\ns " + s.first + " " + std::to_string(s.second);
  return key + "\n" + r.Source;
}

uint64_t PayloadHash(const DWORD* words, size_t count) { return Fnv1a(words, count * sizeof(DWORD)); }

// Header: magic, format, key check (2 words), payload hash (2 words); then the payload.
constexpr size_t kHeaderWords = 6;

// Room for the header is reserved first, so the payload is appended in its final place. The header
// is filled in last because it contains the payload's hash.
std::vector<DWORD> Serialize(const HlslTranslation& t, uint64_t check) {
  std::vector<DWORD> out(kHeaderWords);
  PutTranslation(out, t);
  uint64_t payload = PayloadHash(out.data() + kHeaderWords, out.size() - kHeaderWords);
  const DWORD header[kHeaderWords] = {kMagic, kFormat, static_cast<DWORD>(check), static_cast<DWORD>(check >> 32),
                                      static_cast<DWORD>(payload), static_cast<DWORD>(payload >> 32)};
  std::copy(header, header + kHeaderWords, out.begin());
  return out;
}

// May leave `t` partly filled when it returns false, so callers should pass a scratch object.
bool Deserialize(const std::vector<DWORD>& words, uint64_t check, HlslTranslation& t) {
  // The size test comes first: it guards the header reads and keeps the subtraction below from
  // wrapping.
  if (words.size() < kHeaderWords || words[0] != kMagic || words[1] != kFormat) return false;
  uint64_t storedCheck = words[2] | (static_cast<uint64_t>(words[3]) << 32);
  uint64_t storedPayload = words[4] | (static_cast<uint64_t>(words[5]) << 32);
  if (storedCheck != check || storedPayload != PayloadHash(words.data() + kHeaderWords, words.size() - kHeaderWords))
    return false;
  WordReader r{words.data(), words.size(), kHeaderWords};
  // Requiring the reader to end exactly at the last word rejects entries with words left over.
  return GetTranslation(r, t) && r.At == words.size();
}

bool ReadEntry(const std::string& path, std::vector<DWORD>& words) {
  // Opening at the end makes tellg return the file size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  // An entry is a whole number of 4-byte words; an empty file or one with a broken last word is
  // refused here.
  if (size <= 0 || size % 4 != 0 || static_cast<size_t>(size) > kMaxEntryBytes) return false;
  words.resize(static_cast<size_t>(size) / 4);
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(words.data()), size));
}

// Gives up quietly on failure and tries to remove its temporary file if the write or rename fails.
void WriteEntry(const std::string& path, const std::vector<DWORD>& words) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return;
  // Written aside and renamed, so that a reader never sees half an entry.
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    // The process id in the name keeps processes writing the same entry off each other's file. The
    // enclosing block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
}

// The name is 16 hex digits and an 11-character suffix, 27 characters, which fits the buffer. An
// empty path means there is no cache folder, and callers skip the disk.
std::string EntryPath(const std::string& key) {
  std::string directory = TranslationCacheDirectory();
  if (directory.empty()) return {};
  char name[40];
  unsigned long long hash = Fnv1a(key.data(), key.size());
  std::snprintf(name, sizeof name, "%016llx.glsl-cache", hash);
  return directory + "/" + name;
}

} // namespace

std::string TranslationCacheDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A variable that is set but empty counts as unset.
  if (xdg && *xdg) return std::string(xdg) + "/vexa/shaders";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/vexa/shaders";
  return {};
}

std::string TranslationCachePath(const HlslTranslationRequest& request) {
  return EntryPath(KeyText(request));
}

void TranslateHlslJobs(std::vector<TranslationJob>& jobs) {
  // These pointers reach into `jobs`, which must not grow or shrink until the workers are done.
  // `entries` runs parallel to this list, index for index.
  std::vector<TranslationJob*> missing;
  std::vector<std::pair<std::string, uint64_t>> entries; // path and check of each missing job
  for (TranslationJob& job : jobs) {
    std::string key = KeyText(job.Request);
    std::string path = EntryPath(key);
    // A second hash with another seed guards against two keys sharing a file name; the payload hash against damage.
    uint64_t check = Fnv1a(key.data(), key.size(), 0x84222325cbf29ce4ull);
    std::vector<DWORD> words;
    HlslTranslation cached;
    // Reading into a local keeps a half-read entry out of job.Result.
    if (!path.empty() && ReadEntry(path, words) && Deserialize(words, check, cached)) {
      job.Result = std::move(cached);
      job.Ok = true;
      continue;
    }
    missing.push_back(&job);
    entries.emplace_back(path, check);
  }
  // Called once with all the missing jobs, so that they can run side by side; the results arrive
  // through the pointers.
  TranslateInWorkers(missing);
  for (size_t i = 0; i < missing.size(); ++i)
    if (missing[i]->Ok && !entries[i].first.empty()) WriteEntry(entries[i].first, Serialize(missing[i]->Result, entries[i].second));
}

// `result` is overwritten even on failure, while diagnostics are appended. A cache hit adds no
// diagnostics.
bool TranslateHlslCached(const HlslTranslationRequest& request, HlslTranslation& result,
                         std::vector<HlslDiagnostic>& diagnostics) {
  std::vector<TranslationJob> jobs(1);
  jobs[0].Request = request;
  TranslateHlslJobs(jobs);
  result = std::move(jobs[0].Result);
  diagnostics.insert(diagnostics.end(), jobs[0].Diagnostics.begin(), jobs[0].Diagnostics.end());
  return jobs[0].Ok;
}
