#pragma once
// What an effect file's load says to the show author although the effect loads: each compile error of a
// technique's shaders ("FILE(LINE): error: ...") as an ERR line, each technique the device cannot run by design
// (assembly shaders) as a WAR line. Other warnings of the effect compiler stay out of the log.
#include <string>

void LogEffectMessages(const std::string& messages);
