/*
 * Rewrites a vertex stage's GLSL as text so that it supplies what a pixel stage reads.
 * UnwrittenInputs picks the inputs that are absent or differ in size; LinkVertexSource then
 * renames the stage's main and appends a new main that calls it and fills those inputs. The
 * remaining functions turn varying lists into a text key, or into a per-slot signature and back.
 */
#include "platform/d3d9/stage_linking.h"

#include <regex>

#include "platform/d3d9/fixed_constants.h"

int DeclaredComponents(const std::string& glsl, const std::string& name) {
  // The name enters the pattern unescaped, so it must hold no regex metacharacters. The semicolon
  // has to follow the name, so arrays and initialized declarations do not match.
  std::regex declaration("\\b(float|vec2|vec3|vec4)\\s+" + name + "\\s*;");
  std::smatch match;
  if (!std::regex_search(glsl, match, declaration)) return 0;
  std::string type = match[1];
  // The digit in the type name is the count: for vec3, type[3] is '3', which gives 3.
  return type == "float" ? 1 : type[3] - '0';
}

namespace {

const StageVarying* Find(const std::vector<StageVarying>& list, const std::string& name) {
  for (const StageVarying& v : list) {
    if (v.Name == name) return &v;
  }
  return nullptr;
}

std::string InsertAfterVersion(const std::string& source, const std::string& text) {
  size_t version = source.find("#version");
  // GLSL wants #version ahead of other directives, so the text goes on the line after it.
  if (version == std::string::npos) return "#version 330 core\n" + text + source;
  size_t lineEnd = source.find('\n', version);
  if (lineEnd == std::string::npos) return source + "\n" + text;
  return source.substr(0, lineEnd + 1) + text + source.substr(lineEnd + 1);
}

} // namespace

std::vector<StageVarying> UnwrittenInputs(const std::vector<StageVarying>& outputs,
                                          const std::vector<StageVarying>& pixelInputs) {
  std::vector<StageVarying> unwritten;
  for (const StageVarying& input : pixelInputs) {
    const StageVarying* output = Find(outputs, input.Name);
    if (!output || output->Components != input.Components) unwritten.push_back(input);
  }
  return unwritten;
}

std::string LinkVertexSource(const std::string& source, const std::vector<StageVarying>& outputs,
                             const std::vector<StageVarying>& pixelInputs, bool appendFixup) {
  std::vector<StageVarying> added = UnwrittenInputs(outputs, pixelInputs);
  std::string renames, declarations, assignments;
  for (const StageVarying& input : added) {
    const StageVarying* output = Find(outputs, input.Name);
    std::string type = GlslVectorType(input.Components);
    declarations += "out " + type + " " + input.Name + ";\n";
    if (output) {
      // Written with another size: the stage's own variable is renamed and converted on the way out.
      renames += "#define " + input.Name + " d3d_vs_" + input.Name + "\n";
      // For an output of 2 components read as 4, the stage fills the renamed vec2 and this line
      // widens it into the vec4 declared above.
      assignments += "  " + input.Name + " = " +
                     ConvertVector("d3d_vs_" + input.Name, output->Components, input.Components) + ";\n";
    } else {
      assignments += "  " + input.Name + " = " + type + "(0.0);\n";
    }
  }
  if (declarations.empty() && !appendFixup) return source;
  std::string out = InsertAfterVersion(source, "#define main d3d_stage_main\n" + renames);
  out += "\n#undef main\n";
  for (const StageVarying& input : added) {
    // The macro must end before the real name is declared below. A name between two spaces matches
    // only the macro side of a #define line, because the replacement carries the d3d_vs_ prefix.
    if (renames.find(" " + input.Name + " ") != std::string::npos) out += "#undef " + input.Name + "\n";
  }
  if (appendFixup) {
    out += kFixedBlockGlsl;
    out += kPositionFixupGlsl;
  }
  out += declarations;
  out += "void main() {\n  d3d_stage_main();\n" + assignments;
  // Runs last, once the stage's own main has written gl_Position.
  if (appendFixup) out += "  gl_Position = d3d_PositionFixup(gl_Position);\n";
  out += "}\n";
  return out;
}

std::string SignatureText(const std::vector<StageVarying>& varyings) {
  std::string text;
  for (const StageVarying& v : varyings) text += v.Name + ":" + std::to_string(v.Components) + ";";
  return text;
}

VaryingSignature SlotSignature(const std::vector<StageVarying>& varyings) {
  VaryingSignature signature;
  for (const StageVarying& v : varyings) {
    // Names that match no slot are dropped; their entry stays out of the signature.
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (v.Name == SlotName(slot)) signature.Components[slot] = static_cast<BYTE>(v.Components);
    }
  }
  return signature;
}

std::vector<StageVarying> SlotVaryings(const VaryingSignature& signature) {
  std::vector<StageVarying> varyings;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (signature.Components[slot]) varyings.push_back({SlotName(slot), signature.Components[slot]});
  }
  return varyings;
}
