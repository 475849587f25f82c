#pragma once
// Effect files prepared ahead of D3DXCreateEffectFromFileA. A program that loads several effects in a row (the
// renderer's built-in passes) first prepares each file, which reads, preprocesses and parses it, then translates
// the shaders of all of them at once, so the translations run side by side on every core instead of one file
// after another. The loads that follow take the prepared files: their messages, their order and the device's
// objects are those of a load without preparation. Everything here runs on the device's thread.
#include <string>
#include <vector>

#include "platform/d3dx9/effect_model.h"
#include "platform/d3dx9/effect_preprocessor.h"
#include "platform/d3dx9/shader_entry.h"

// An effect file read and parsed, and its shaders translated once Translated is set.
struct PreparedEffect {
  PreprocessedSource Source;
  EffectModel Model;
  std::string Messages; // the parse's
  bool Translated = false;
  std::vector<ShaderEntryResult> Translations; // one per statement of EffectCompileStatements
  std::vector<std::string> Texts;              // each of Source.Files as it was read
};

// The compile statements of an effect, in the order its shaders are translated.
std::vector<const StateAssignment*> EffectCompileStatements(const EffectModel& model);

// Their shader entries.
std::vector<ShaderEntry> EffectCompileEntries(const std::vector<const StateAssignment*>& statements);

// Reads and parses the file as D3DXCreateEffectFromFileA without defines would from the current folder, and
// keeps it for that call when it parses (a file that does not is left to the load, which says why).
void PrepareEffectFile(const std::string& path);

// Translates the shaders of every kept file not yet translated, all at once.
void TranslatePreparedEffects();

// Hands over the kept file of this path and current folder, unless a file it read has changed since. False
// when there is none (the caller then loads the file itself).
bool TakePreparedEffect(const std::string& path, PreparedEffect& effect);
