#include "fx/command.h"

#include <tinyxml.h>

#include "base/xml_read.h"

std::vector<TCommand> ReadCommands(const TiXmlElement* effect) {
  std::vector<TCommand> commands;
  const TiXmlElement* list = effect ? effect->FirstChildElement("commands") : nullptr;
  if (!list) return commands;
  for (const TiXmlElement* c = list->FirstChildElement("command"); c; c = c->NextSiblingElement("command")) {
    TCommand command;
    command.Time = XmlGetFloat(c, "time", -1);
    command.Name = XmlGetText(c, "name", "Unnamed");
    command.Keyword = XmlGetText(c, "command", "Unknown");
    for (const TiXmlElement* arg = c->FirstChildElement("arg"); arg; arg = arg->NextSiblingElement("arg")) {
      const TiXmlNode* text = arg->FirstChild();
      command.Args.emplace_back(text ? text->Value() : "");
    }
    commands.push_back(std::move(command));
  }
  return commands;
}
