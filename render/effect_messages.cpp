/*
 * Sorts message text line by line on literal substrings; the error test comes first, so a line
 * matching both is logged once, as ERR.
 */
#include "render/effect_messages.h"

#include <sstream>

#include "base/log.h"

void LogEffectMessages(const std::string& messages) {
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);) {
    if (line.find(": error: ") != std::string::npos)
      LogPrint("ERR: %s\n", line.c_str());
    else if (line.find(": warning: technique '") != std::string::npos)
      LogPrint("WAR: %s\n", line.c_str());
  }
}
