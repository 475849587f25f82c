#include "platform/d3dx9/shader_entry.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/d3dx9/effect_lexer.h"
#include "platform/d3dx9/private_globals.h"
#include "platform/d3dx9/translation_cache.h"

namespace {

int LineAt(const std::string& text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(offset, text.size())), '\n'));
}

// `body` with every use of the name `name` replaced (member names after '.' are other names).
std::string ReplaceName(const std::string& body, const std::string& name, const std::string& replacement) {
  std::string out;
  size_t at = 0;
  // Matching whole tokens keeps `s` from being replaced inside `scale`. With `s` replaced by
  // `(T)`, `x.s + s` becomes `x.s + (T)`; the text between uses is copied unchanged, line breaks
  // included.
  std::vector<EffectToken> tokens = LexEffect(body);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const EffectToken& t = tokens[i];
    if (t.Type != EffectToken::Ident || t.Text != name || (i > 0 && tokens[i - 1].Text == ".")) continue;
    out.append(body, at, t.Offset - at);
    out += replacement;
    at = t.Offset + t.Text.size();
  }
  return out + body.substr(at);
}

bool IsObjectTypeName(const std::string& type) {
  std::string lower;
  for (char c : type) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.compare(0, 7, "sampler") == 0 || lower.compare(0, 7, "texture") == 0;
}

// The function renamed, its uniform parameters bound to the arguments and the deferred static initialisers run
// first. A numeric parameter becomes a local initialised from its argument, so that literals fold and effect
// parameters stay constants the effect feeds; samplers and arrays take the argument's place in the body.
bool BoundCopy(const EffectModel& model, const EffectFunction& f, const ShaderEntry& entry, std::string& copy,
               std::string& error) {
  const std::string& s = model.ShaderSource;
  std::string parameters, locals, keptLines;
  // Starts after the opening brace but keeps the closing one; the copy below adds only an opening
  // brace.
  std::string body = s.substr(f.BodyBegin + 1, f.End - f.BodyBegin - 1);
  size_t argument = 0;
  for (const EffectFunctionParameter& p : f.Parameters) {
    std::string text = s.substr(p.Begin, p.End - p.Begin);
    if (!p.Uniform) {
      parameters += (parameters.empty() ? "" : ", ") + text;
      continue;
    }
    // A uniform parameter leaves the signature, but its line breaks are put back before the
    // closing parenthesis so that the body keeps its line numbers.
    keptLines.append(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), '\n');
    // Arguments go to the uniform parameters in order, skipping the others; once they run out,
    // defaults apply. A parameter left with neither is an error.
    std::string value = argument < entry.Arguments.size() ? entry.Arguments[argument++] : p.Default;
    if (value.empty()) {
      error = "too few arguments for the uniform parameters of '" + f.Name + "'";
      return false;
    }
    if (p.Array || IsObjectTypeName(p.Type)) {
      body = ReplaceName(body, p.Name, "(" + value + ")");
    } else {
      // `float4 c` with argument `1` gives `float4 c = (float4)(1); `. The locals stay on the line
      // of the opening brace unless an argument or default itself contains a line break.
      std::string cast = IsNumericTypeName(p.Type) ? "(" + p.Type + ")" : "";
      locals += p.Type + " " + p.Name + " = " + cast + "(" + value + "); ";
    }
  }
  if (argument < entry.Arguments.size()) {
    error = "too many arguments for '" + f.Name + "'";
    return false;
  }
  // The new name lets the copy stand beside the original, which stays in the source. Text between
  // the parameter list and the body, such as a return semantic, is carried over.
  copy = s.substr(f.Begin, f.NameBegin - f.Begin) + "dx9_entry_" + f.Name + "(" + parameters + keptLines + ")" +
         s.substr(f.ParametersEnd, f.BodyBegin - f.ParametersEnd) + "{ " + model.DeferredInitialisers + locals + body;
  return true;
}

// The source with the bodies of functions the entry point never calls blanked (lines kept): Direct3D's compiler
// ignores them, and one broken helper must not break every technique of a file. The entry's compile arguments
// and the deferred static initialisers run in the entry too, and may call functions.
std::string ReachableSource(const EffectModel& model, const ShaderEntry& entry) {
  std::set<std::string> reached{entry.Entry};
  std::vector<std::string> pending{entry.Entry};
  std::string callers = model.DeferredInitialisers;
  for (const std::string& argument : entry.Arguments) callers += " " + argument;
  for (const EffectToken& t : LexEffect(callers))
    if (t.Type == EffectToken::Ident && model.FindFunction(t.Text) && reached.insert(t.Text).second)
      pending.push_back(t.Text);
  while (!pending.empty()) {
    std::string name = pending.back();
    pending.pop_back();
    for (const EffectFunction& f : model.Functions) {
      if (f.Name != name) continue;
      for (const EffectToken& t : LexEffect(model.ShaderSource.substr(f.BodyBegin, f.End - f.BodyBegin)))
        if (t.Type == EffectToken::Ident && model.FindFunction(t.Text) && reached.insert(t.Text).second)
          pending.push_back(t.Text);
    }
  }
  std::string source = model.ShaderSource;
  for (const EffectFunction& f : model.Functions)
    if (!reached.count(f.Name))
      for (size_t i = f.Begin; i < f.End && i < source.size(); ++i)
        if (source[i] != '\n') source[i] = ' ';
  return source;
}

// The function `compile` names: of overloads, the one whose uniform parameters the compile arguments fill (as
// many arguments as uniforms, or fewer where the rest have defaults), the first when none does.
const EffectFunction* EntryFunction(const EffectModel& model, const ShaderEntry& entry, bool& overloaded) {
  const EffectFunction* first = nullptr;
  const EffectFunction* fitting = nullptr;
  overloaded = false;
  for (const EffectFunction& f : model.Functions) {
    if (f.Name != entry.Entry) continue;
    if (first) overloaded = true;
    else first = &f;
    size_t uniforms = 0, required = 0;
    for (const EffectFunctionParameter& p : f.Parameters)
      if (p.Uniform) {
        ++uniforms;
        if (p.Default.empty()) required = uniforms;
      }
    if (!fitting && entry.Arguments.size() >= required && entry.Arguments.size() <= uniforms) fitting = &f;
  }
  return fitting ? fitting : first;
}

} // namespace

namespace {

// The translation request of an entry; false with a message when it cannot be made.
bool MakeRequest(const EffectModel& model, const PreprocessedSource& source, const ShaderEntry& entry,
                 bool packRowMajor, HlslTranslationRequest& request, std::string& messages) {
  auto fail = [&](const std::string& message) {
    messages += source.Where(entry.Line) + ": error: " + message + "\n";
    return false;
  };
  if (!IsSupportedProfile(entry.Profile))
    return fail("shader profile '" + entry.Profile + "' is not supported (vs_1_0 to vs_3_0, ps_1_1 to ps_3_0)");
  bool overloaded = false;
  const EffectFunction* function = EntryFunction(model, entry, overloaded);
  if (!function) return fail("shader function '" + entry.Entry + "' not found");

  request.Source = ReachableSource(model, entry);
  request.Entry = entry.Entry;
  request.Profile = entry.Profile;
  request.PackRowMajor = packRowMajor;
  request.Samplers = model.Samplers;
  for (const EffectParameter& p : model.Parameters)
    if (p.RegisterSet == 'c' && p.Register >= 0) request.Registers[p.Name] = p.Register;
  bool hasUniforms = std::any_of(function->Parameters.begin(), function->Parameters.end(),
                                 [](const EffectFunctionParameter& p) { return p.Uniform; });
  // glslang would take the first overload: the one chosen gets a name of its own.
  if (hasUniforms || overloaded || !entry.Arguments.empty() || !model.DeferredInitialisers.empty()) {
    std::string copy, error;
    if (!BoundCopy(model, *function, entry, copy, error)) return fail(error);
    request.Source += "\n#line " + std::to_string(LineAt(model.ShaderSource, function->Begin)) + "\n" + copy + "\n";
    request.Entry = "dx9_entry_" + function->Name;
  }
  request.Source = WithPrivateGlobalCopies(request.Source, model);
  return true;
}

} // namespace

void CompileShaderEntryBatches(std::vector<ShaderEntryBatch>& batches) {
  std::vector<TranslationJob> jobs;
  std::vector<std::pair<ShaderEntryBatch*, size_t>> jobEntry; // the batch and entry of each job
  for (ShaderEntryBatch& batch : batches) {
    batch.Results.assign(batch.Entries.size(), ShaderEntryResult{});
    for (size_t i = 0; i < batch.Entries.size(); ++i) {
      HlslTranslationRequest request;
      // A request that cannot be made leaves its message in the result and adds no job, so job and
      // entry indices can differ: if entry 1 of three fails, jobs 0 and 1 belong to entries 0 and
      // 2. The pointers in jobEntry rely on `batches` not being resized before the results are
      // written.
      if (!MakeRequest(*batch.Model, *batch.Source, batch.Entries[i], batch.PackRowMajor, request,
                       batch.Results[i].Messages))
        continue;
      jobs.emplace_back();
      jobs.back().Request = std::move(request);
      jobEntry.emplace_back(&batch, i);
    }
  }
  TranslateHlslJobs(jobs);
  for (size_t j = 0; j < jobs.size(); ++j) {
    const PreprocessedSource& source = *jobEntry[j].first->Source;
    const ShaderEntry& entry = jobEntry[j].first->Entries[jobEntry[j].second];
    ShaderEntryResult& result = jobEntry[j].first->Results[jobEntry[j].second];
    for (const HlslDiagnostic& d : jobs[j].Diagnostics)
      result.Messages += source.Where(d.Line ? d.Line : entry.Line) + ": " + d.Message + "\n";
    // A failure without diagnostics still gets a message.
    if (!jobs[j].Ok && jobs[j].Diagnostics.empty())
      result.Messages += source.Where(entry.Line) + ": error: shader function '" + entry.Entry + "' does not compile\n";
    result.Ok = jobs[j].Ok;
    result.Translation = std::move(jobs[j].Result);
  }
}

// Results come back in the order of `entries`, one for each, including those that failed.
std::vector<ShaderEntryResult> CompileShaderEntries(const EffectModel& model, const PreprocessedSource& source,
                                                    const std::vector<ShaderEntry>& entries, bool packRowMajor) {
  std::vector<ShaderEntryBatch> batches(1);
  batches[0].Model = &model;
  batches[0].Source = &source;
  batches[0].Entries = entries;
  batches[0].PackRowMajor = packRowMajor;
  CompileShaderEntryBatches(batches);
  return std::move(batches[0].Results);
}

bool CompileShaderEntry(const EffectModel& model, const PreprocessedSource& source, const ShaderEntry& entry,
                        bool packRowMajor, HlslTranslation& result, std::string& messages) {
  // One entry gives exactly one result, so index 0 exists. Messages are appended to the caller's
  // text, while `result` is overwritten even on failure.
  ShaderEntryResult compiled = std::move(CompileShaderEntries(model, source, {entry}, packRowMajor)[0]);
  messages += compiled.Messages;
  result = std::move(compiled.Translation);
  return compiled.Ok;
}
