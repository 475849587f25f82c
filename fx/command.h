#pragma once
// Timed, named commands an FX definition file gives its FX ("SetTime", "SetNextImage", ...).
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

struct TCommand {
  float Time = -1; // FX-local seconds; -1 when the file gives none (never due)
  std::string Name = "Unnamed";
  std::string Keyword = "Unknown";
  std::vector<std::string> Args; // an arg element without text gives ""
};

// The commands of effect/commands in document order; none when the element is missing.
std::vector<TCommand> ReadCommands(const tinyxml2::XMLElement* effect);
