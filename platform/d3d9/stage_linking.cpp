/*
 * Rewrites GLSL text so that a vertex and a pixel stage agree on the name, size and interpolation
 * of their varyings. UnwrittenInputs finds what the vertex stage lacks, and LinkVertexSource
 * supplies it from a new main that first calls the stage's own, renamed by a macro.
 * PixelStageSource wraps its shader the same way for the alpha test. The remaining functions turn
 * varying lists into cache-key text or slot signatures and back.
 */
#include "platform/d3d9/stage_linking.h"

#include <regex>

#include "platform/d3d9/fixed_constants.h"

// The size is the digit in the type's name: "vec3" gives 3. `name` goes into the pattern as it is,
// so it must be a plain identifier. The semicolon keeps d3d_TEXCOORD1 from matching
// d3d_TEXCOORD10.
int DeclaredComponents(const std::string& glsl, const std::string& name) {
  std::regex declaration("\\b(float|vec2|vec3|vec4)\\s+" + name + "\\s*;");
  std::smatch match;
  if (!std::regex_search(glsl, match, declaration)) return 0;
  std::string type = match[1];
  return type == "float" ? 1 : type[3] - '0';
}

namespace {

const StageVarying* Find(const std::vector<StageVarying>& list, const std::string& name) {
  for (const StageVarying& v : list) {
    if (v.Name == name) return &v;
  }
  return nullptr;
}

// GLSL wants #version ahead of everything but comments and blanks, so the text goes on the line
// below it, or below one supplied here.
std::string InsertAfterVersion(const std::string& source, const std::string& text) {
  size_t version = source.find("#version");
  if (version == std::string::npos) return "#version 330 core\n" + text + source;
  size_t lineEnd = source.find('\n', version);
  if (lineEnd == std::string::npos) return source + "\n" + text;
  return source.substr(0, lineEnd + 1) + text + source.substr(lineEnd + 1);
}

// What a vertex stage gives a pixel input it does not write: Direct3D's white for the diffuse colour, 0 else.
std::string UnwrittenValue(const StageVarying& input) {
  std::string type = GlslVectorType(input.Components);
  return type + (input.Name == SlotName(kSlotColor0) ? "(1.0)" : "(0.0)");
}

bool IsColor(const std::string& name) { return name == SlotName(kSlotColor0) || name == SlotName(kSlotColor1); }

} // namespace

std::string FlatColorVaryings(const std::string& source) {
  // Matches only where `in` or `out` starts a line, so a declaration that is already flat stays as
  // it is and a second pass changes nothing.
  static const std::regex declaration("(^|\\n)(in|out)(\\s+(?:float|vec2|vec3|vec4)\\s+d3d_COLOR[01]\\s*;)");
  return std::regex_replace(source, declaration, "$1flat $2$3");
}

std::string PixelStageSource(const std::string& source, BYTE alphaFunc, bool flatColors) {
  std::string out = flatColors ? FlatColorVaryings(source) : source;
  // The alpha test runs on what the shader writes to its first colour output, after its own main.
  if (!alphaFunc || out.find("d3d_out_COLOR0") == std::string::npos) return out;
  out = InsertAfterVersion(out, "#define main d3d_stage_main\n");
  // Ends the renaming, so the main added below keeps its real name.
  out += "\n#undef main\n";
  out += kFixedBlockGlsl;
  out += "void main() {\n  d3d_stage_main();\n" + AlphaTestGlsl(alphaFunc, "d3d_out_COLOR0.a") + "}\n";
  return out;
}

std::vector<StageVarying> UnwrittenInputs(const std::vector<StageVarying>& outputs,
                                          const std::vector<StageVarying>& pixelInputs) {
  std::vector<StageVarying> unwritten;
  for (const StageVarying& input : pixelInputs) {
    const StageVarying* output = Find(outputs, input.Name);
    // A size mismatch counts as unwritten, because GL does not link a varying declared with
    // different types in the two stages.
    if (!output || output->Components != input.Components) unwritten.push_back(input);
  }
  return unwritten;
}

std::string LinkVertexSource(const std::string& source, const std::vector<StageVarying>& outputs,
                             const std::vector<StageVarying>& pixelInputs, const VertexStageWrap& wrap) {
  const bool appendFixup = wrap.AppendFixup, flatColors = wrap.FlatColors;
  std::vector<StageVarying> added = UnwrittenInputs(outputs, pixelInputs);
  std::string renames, declarations, assignments;
  for (const StageVarying& input : added) {
    const StageVarying* output = Find(outputs, input.Name);
    std::string type = GlslVectorType(input.Components);
    // A colour added here needs the same flat qualifier that the pixel stage's declaration gets.
    declarations += std::string(flatColors && IsColor(input.Name) ? "flat out " : "out ") + type + " " + input.Name + ";\n";
    // If the stage writes a vec2 d3d_TEXCOORD0 and the pixel stage reads a vec4, the stage's
    // variable becomes d3d_vs_d3d_TEXCOORD0 and a new vec4 takes the old name.
    if (output) {
      // Written with another size: the stage's own variable is renamed and converted on the way out.
      renames += "#define " + input.Name + " d3d_vs_" + input.Name + "\n";
      std::string converted =
          ConvertVector("d3d_vs_" + input.Name, output->Components, input.Components, UnwrittenW(input.Name));
      assignments += "  " + input.Name + " = " + converted + ";\n";
    } else {
      assignments += "  " + input.Name + " = " + UnwrittenValue(input) + ";\n";
    }
  }
  std::string saturation;
  // The clamps run after the assignments, so a colour converted to another size is clamped in the
  // form the pixel stage receives.
  if (wrap.SaturateColors) {
    for (const StageVarying& output : outputs) {
      if (IsColor(output.Name)) saturation += "  " + output.Name + " = clamp(" + output.Name + ", 0.0, 1.0);\n";
    }
  }
  const std::string stage = flatColors ? FlatColorVaryings(source) : source;
  if (declarations.empty() && saturation.empty() && !appendFixup) return stage;
  std::string out = InsertAfterVersion(stage, "#define main d3d_stage_main\n" + renames);
  out += "\n#undef main\n";
  for (const StageVarying& input : added) {
    // The macros must end before the new declarations, or those would be renamed as well. The
    // spaces around the name keep d3d_TEXCOORD1 from matching d3d_TEXCOORD10.
    if (renames.find(" " + input.Name + " ") != std::string::npos) out += "#undef " + input.Name + "\n";
  }
  if (appendFixup) {
    out += kFixedBlockGlsl;
    out += kPositionFixupGlsl;
  }
  out += declarations;
  out += "void main() {\n  d3d_stage_main();\n" + assignments + saturation;
  // Comes last because it reads the position the stage's own main has written.
  if (appendFixup) out += "  gl_Position = d3d_PositionFixup(gl_Position);\n";
  out += "}\n";
  return out;
}

// Gives text such as "d3d_COLOR0:4;d3d_TEXCOORD0:2;". Order counts: the same inputs listed
// differently make another key.
std::string SignatureText(const std::vector<StageVarying>& varyings) {
  std::string text;
  for (const StageVarying& v : varyings) text += v.Name + ":" + std::to_string(v.Components) + ";";
  return text;
}

// Names that are no slot are dropped, so going to a signature and back keeps only slot varyings,
// in slot order.
VaryingSignature SlotSignature(const std::vector<StageVarying>& varyings) {
  VaryingSignature signature;
  for (const StageVarying& v : varyings) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (v.Name == SlotName(slot)) signature.Components[slot] = static_cast<BYTE>(v.Components);
    }
  }
  return signature;
}

std::vector<StageVarying> SlotVaryings(const VaryingSignature& signature) {
  std::vector<StageVarying> varyings;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Zero components mark a slot that is not in use.
    if (signature.Components[slot]) varyings.push_back({SlotName(slot), signature.Components[slot]});
  }
  return varyings;
}
