#include "core/screen_messages.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "base/log.h"
#include "render/font.h"
#include "render/renderer.h"

CScreenMessages g_ScreenMessages;

namespace {

// A line stays this long; at most this many recent lines are kept.
constexpr auto kShownFor = std::chrono::seconds(8);
constexpr auto kStatusShownFor = std::chrono::seconds(3);
constexpr size_t kMostRecent = 6;
constexpr float kLineHeight = 22, kTop = 50, kLeft = 5;
constexpr D3DCOLOR kErrorColor = 0xFFFF5050, kWarningColor = 0xFFFFD040, kStatusColor = 0xFFB0E0FF,
                  kShadowColor = 0xFF000000;
// Each line sits on a dark band, readable over any picture; the band reaches this far around the text.
constexpr D3DCOLOR kBackingColor = 0xC0000000;
constexpr float kBackingMargin = 4;

// The pin of the show's loading.
const std::string kLoadPin;

bool IsErrorOrWarning(const std::string& line) {
  return line.compare(0, 5, "ERR: ") == 0 || line.compare(0, 5, "WAR: ") == 0;
}

// The errors and warnings of a log, each with the detail lines that follow it; keep (line) can drop an error with
// its details.
template <typename Keep>
std::string ErrorsWithDetails(const std::string& log, Keep keep) {
  std::istringstream text(log);
  std::string kept;
  bool keeping = false;
  for (std::string line; std::getline(text, line);) {
    if (IsErrorOrWarning(line))
      keeping = keep(line);
    else if (!LogIsDetail(line.c_str()))
      keeping = false;
    if (keeping) kept += line + "\n";
  }
  return kept;
}

// The listener is a plain function, so it always feeds the global object, whichever instance was
// attached.
void Listen(const char* message) { g_ScreenMessages.Add(message, CScreenMessages::TClock::now()); }

} // namespace

void CScreenMessages::Attach() { LogSetListener(Listen); }

void CScreenMessages::Detach() { LogSetListener(nullptr); }

void CScreenMessages::Add(const std::string& message, TClock::time_point now) {
  if (Capturing) Captured += message;
  if (!IsErrorOrWarning(message)) return;
  std::string line = message;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  Recent.push_back({line, now});
  while (Recent.size() > kMostRecent) Recent.pop_front();
}

void CScreenMessages::Pin(const std::string& file, const std::string& error) {
  // A newer error replaces the file's earlier one.
  Pinned[file] = error;
  // The failure's lines were logged just before: shown pinned now, they must not outlive the next good save.
  std::istringstream text(error);
  for (std::string line; std::getline(text, line);)
    Recent.erase(std::remove_if(Recent.begin(), Recent.end(), [&](const TLine& recent) { return recent.Text == line; }),
                 Recent.end());
}

void CScreenMessages::Unpin(const std::string& file) {
  Pinned.erase(file);
  auto load = Pinned.find(kLoadPin);
  if (load == Pinned.end()) return;
  const std::string name = std::filesystem::path(file).filename().string();
  load->second = ErrorsWithDetails(load->second, [&](const std::string& line) {
    return name.empty() || line.find(name) == std::string::npos;
  });
  if (load->second.empty()) Pinned.erase(load);
}

void CScreenMessages::PinLoad(const std::string& log) {
  Pinned.erase(kLoadPin);
  // A failure pinned on its own (the script's) is not shown twice.
  const std::string errors = ErrorsWithDetails(log, [this](const std::string& line) {
    for (const auto& [file, error] : Pinned)
      if (error.compare(0, line.size() + 1, line + "\n") == 0) return false;
    return true;
  });
  if (!errors.empty()) Pin(kLoadPin, errors);
}

void CScreenMessages::Clear() {
  Recent.clear();
  Pinned.clear();
  StatusLine = TLine{};
}

void CScreenMessages::ShowStatus(const std::string& line) { StatusLine = {line, TClock::now()}; }

std::string CScreenMessages::Status(TClock::time_point now) const {
  return !StatusLine.Text.empty() && now - StatusLine.Time <= kStatusShownFor ? StatusLine.Text : std::string();
}

void CScreenMessages::BeginCapture() {
  Capturing = true;
  Captured.clear();
}

std::string CScreenMessages::EndCapture() {
  Capturing = false;
  std::string captured;
  captured.swap(Captured);
  return captured;
}

std::deque<std::string> CScreenMessages::Lines(TClock::time_point now) {
  while (!Recent.empty() && now - Recent.front().Time > kShownFor) Recent.pop_front();
  std::deque<std::string> lines;
  for (const auto& [file, error] : Pinned) {
    std::istringstream text(error);
    for (std::string line; std::getline(text, line);)
      if (!line.empty()) lines.push_back(line);
  }
  // Only the pinned part is searched, so a recent line logged twice still shows twice.
  const size_t pinned = lines.size();
  for (const TLine& line : Recent)
    if (std::find(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(pinned), line.Text) ==
        lines.begin() + static_cast<std::ptrdiff_t>(pinned))
      lines.push_back(line.Text); // a pinned failure is not repeated
  return lines;
}

void CScreenMessages::Draw(CRenderer& renderer, CFont& font) {
  const TClock::time_point now = TClock::now();
  std::vector<std::pair<std::string, D3DCOLOR>> drawn;
  D3DCOLOR color = kErrorColor;
  if (Visible)
    for (const std::string& line : Lines(now)) {
      // A detail line takes the colour of the line it explains.
      if (IsErrorOrWarning(line)) color = line.compare(0, 5, "WAR: ") == 0 ? kWarningColor : kErrorColor;
      drawn.emplace_back(line, color);
    }
  const std::string status = StatusVisible ? Status(now) : std::string();
  if (!status.empty()) drawn.emplace_back(status, kStatusColor);
  // The bands first, then the text: the font's glyph pages are then brought up to date once, before any text is
  // drawn (new glyphs uploaded between band and text draws of one frame did not show).
  float y = kTop;
  for (const auto& [line, lineColor] : drawn) {
    const float width = static_cast<float>(font.TextWidth(&renderer, line.c_str()));
    const float band0[2] = {kLeft - kBackingMargin, y};
    const float band1[2] = {kLeft + width + kBackingMargin, y + kLineHeight};
    renderer.DrawColorQuad(band0, band1, kBackingColor, 0);
    y += kLineHeight;
  }
  float pos[2] = {kLeft, kTop};
  for (const auto& [line, lineColor] : drawn) {
    const float shadow[2] = {pos[0] + 1, pos[1] + 1}; // readable on light pictures too
    font.DrawText(&renderer, line.c_str(), shadow, kShadowColor, 0);
    font.DrawText(&renderer, line.c_str(), pos, lineColor, 0);
    pos[1] += kLineHeight;
  }
}
