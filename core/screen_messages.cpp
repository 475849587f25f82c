#include "core/screen_messages.h"

#include <algorithm>
#include <sstream>

#include "base/log.h"
#include "render/font.h"

CScreenMessages g_ScreenMessages;

namespace {

// A line stays this long; at most this many recent lines are kept.
constexpr auto kShownFor = std::chrono::seconds(8);
constexpr auto kStatusShownFor = std::chrono::seconds(3);
constexpr size_t kMostRecent = 6;
constexpr float kLineHeight = 22, kTop = 50;
constexpr D3DCOLOR kErrorColor = 0xFFFF5050, kWarningColor = 0xFFFFD040, kStatusColor = 0xFFB0E0FF,
                  kShadowColor = 0xFF000000;

void Listen(const char* message) { g_ScreenMessages.Add(message, CScreenMessages::TClock::now()); }

} // namespace

void CScreenMessages::Attach() { LogSetListener(Listen); }

void CScreenMessages::Detach() { LogSetListener(nullptr); }

void CScreenMessages::Add(const std::string& message, TClock::time_point now) {
  if (Capturing) Captured += message;
  if (message.compare(0, 5, "ERR: ") != 0 && message.compare(0, 5, "WAR: ") != 0) return;
  std::string line = message;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  Recent.push_back({line, now});
  while (Recent.size() > kMostRecent) Recent.pop_front();
}

void CScreenMessages::Pin(const std::string& file, const std::string& error) {
  Pinned[file] = error;
  // The failure's lines were logged just before: shown pinned now, they must not outlive the next good save.
  std::istringstream text(error);
  for (std::string line; std::getline(text, line);)
    Recent.erase(std::remove_if(Recent.begin(), Recent.end(), [&](const TLine& recent) { return recent.Text == line; }),
                 Recent.end());
}

void CScreenMessages::Unpin(const std::string& file) { Pinned.erase(file); }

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
  const size_t pinned = lines.size();
  for (const TLine& line : Recent)
    if (std::find(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(pinned), line.Text) ==
        lines.begin() + static_cast<std::ptrdiff_t>(pinned))
      lines.push_back(line.Text); // a pinned failure is not repeated
  return lines;
}

void CScreenMessages::Draw(CRenderer& renderer, CFont& font) {
  float pos[2] = {5, kTop};
  auto draw = [&](const std::string& line, D3DCOLOR color) {
    const float shadow[2] = {pos[0] + 1, pos[1] + 1}; // readable on light pictures too
    font.DrawText(&renderer, line.c_str(), shadow, kShadowColor, 0);
    font.DrawText(&renderer, line.c_str(), pos, color, 0);
    pos[1] += kLineHeight;
  };
  const TClock::time_point now = TClock::now();
  if (Visible)
    for (const std::string& line : Lines(now)) draw(line, line.compare(0, 5, "WAR: ") == 0 ? kWarningColor : kErrorColor);
  const std::string status = StatusVisible ? Status(now) : std::string();
  if (!status.empty()) draw(status, kStatusColor);
}
