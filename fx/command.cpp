/*
 * Copies the XML list into plain TCommand values that hold no pointer into the document, which may
 * go once ReadCommands returns.
 */
#include "fx/command.h"

#include <tinyxml2.h>

#include "base/xml_read.h"

std::vector<TCommand> ReadCommands(const tinyxml2::XMLElement* effect) {
  std::vector<TCommand> commands;
  const tinyxml2::XMLElement* list = effect ? effect->FirstChildElement("commands") : nullptr;
  if (!list) return commands;
  for (const tinyxml2::XMLElement* c = list->FirstChildElement("command"); c; c = c->NextSiblingElement("command")) {
    TCommand command;
    // A missing time becomes -1, which CFX::RunDueCommands skips.
    command.Time = XmlGetFloat(c, "time", -1);
    command.Name = XmlGetText(c, "name", "Unnamed");
    command.Keyword = XmlGetText(c, "command", "Unknown");
    for (const tinyxml2::XMLElement* arg = c->FirstChildElement("arg"); arg; arg = arg->NextSiblingElement("arg")) {
      // Reads just the first child node; an empty arg still takes its place, so later arguments
      // keep their positions.
      const tinyxml2::XMLNode* text = arg->FirstChild();
      command.Args.emplace_back(text ? text->Value() : "");
    }
    commands.push_back(std::move(command));
  }
  return commands;
}
