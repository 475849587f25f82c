/*
 * Holds parsed effects in one map until a load asks for them. Each file is parsed into the map
 * first, the shaders of all untranslated entries then go to the compiler in a single call, and a
 * load finally moves its entry out. Results are matched to statements purely by position, so the
 * order in which statements are listed must stay stable. The map has no lock.
 */
#include "platform/d3dx9/effect_preparation.h"

#include <map>
#include <utility>

#include "platform/d3dx9/effect_parser.h"
#include "platform/system/current_directory.h"

namespace {

// By folder and path as given: a load from another folder reads other files, and names them otherwise.
std::map<std::pair<std::string, std::string>, PreparedEffect> Kept;

std::pair<std::string, std::string> KeyOf(const std::string& path) {
  char folder[4096] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  return {folder, path};
}

} // namespace

// The pointers lead into the model's own vectors, so they hold only while the model lives and
// those vectors are left alone.
std::vector<const StateAssignment*> EffectCompileStatements(const EffectModel& model) {
  std::vector<const StateAssignment*> statements;
  for (const EffectParameter& p : model.Parameters)
    for (const StateAssignment& s : p.Shaders)
      if (s.Form == StateAssignment::Compile) statements.push_back(&s);
  for (const EffectTechnique& t : model.Techniques)
    for (const EffectPass& pass : t.Passes)
      for (const StateAssignment& s : pass.States)
        if (s.Form == StateAssignment::Compile) statements.push_back(&s);
  return statements;
}

std::vector<ShaderEntry> EffectCompileEntries(const std::vector<const StateAssignment*>& statements) {
  std::vector<ShaderEntry> entries;
  for (const StateAssignment* s : statements) entries.push_back({s->Profile, s->Entry, s->Arguments, s->Line});
  return entries;
}

void PrepareEffectFile(const std::string& path) {
  PreparedEffect effect;
  if (FAILED(ParseEffectFile(path.c_str(), nullptr, effect.Source, effect.Model, effect.Messages))) return;
  for (const std::string& file : effect.Source.Files) {
    // Added before the read, so that Texts keeps the same indexes as Source.Files even when a read
    // fails.
    effect.Texts.emplace_back();
    ReadSourceFile(file, effect.Texts.back());
  }
  Kept[KeyOf(path)] = std::move(effect);
}

void TranslatePreparedEffects() {
  std::vector<ShaderEntryBatch> batches;
  std::vector<PreparedEffect*> effects;
  for (auto& entry : Kept) {
    PreparedEffect& effect = entry.second;
    if (effect.Translated) continue;
    batches.emplace_back();
    // Pointers to map elements stay valid here: a std::map does not move its nodes.
    batches.back().Model = &effect.Model;
    batches.back().Source = &effect.Source;
    batches.back().Entries = EffectCompileEntries(EffectCompileStatements(effect.Model));
    effects.push_back(&effect);
  }
  CompileShaderEntryBatches(batches);
  for (size_t i = 0; i < effects.size(); ++i) {
    effects[i]->Translations = std::move(batches[i].Results);
    effects[i]->Translated = true;
  }
}

bool TakePreparedEffect(const std::string& path, PreparedEffect& effect) {
  auto found = Kept.find(KeyOf(path));
  if (found == Kept.end()) return false;
  // The entry leaves the map before the comparison, so a stale one is dropped too; the caller's
  // effect is assigned only when every text matches.
  PreparedEffect kept = std::move(found->second);
  Kept.erase(found);
  for (size_t i = 0; i < kept.Texts.size(); ++i) {
    std::string text;
    if (!ReadSourceFile(kept.Source.Files[i], text) || text != kept.Texts[i]) return false;
  }
  effect = std::move(kept);
  return true;
}
