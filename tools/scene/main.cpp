// vexa-scene: converts a model that Assimp imports (glTF, OBJ, FBX, Collada, 3DS, ...) into a scene file
// with its material files and pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/scene/convert.h"

namespace {

// Turns the command line into a TConvertOptions, hands it to ConvertModel and reports the outcome
// as text and an exit status. Arguments are read once from left to right, and the first bad one
// ends the run with status 2 before any conversion starts. Options and the two file names may be
// mixed in any order; the first name is the model, the second the scene. Report lines go to
// stdout, warnings and errors to stderr.
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: vexa-scene [OPTIONS] MODEL SCENE\n"
    "\n"
    "Converts MODEL (any format Assimp imports: glTF 2.0, OBJ with MTL, FBX, Collada, 3DS, ...) into the\n"
    "binary scene file SCENE. Beside SCENE it writes one material file per material (NAME.xml) and the\n"
    "pictures they show. Meshes are split at 65,535 vertices; node animation becomes position, rotation and\n"
    "scale keys, morph targets and vertex animation become morph frames; cameras and point lights are kept,\n"
    "and a camera that sees the whole model is made when the model has none.\n"
    "\n"
    "options:\n"
    "  --fps N           frames per second of the scene (default 30); animation is sampled at this rate\n"
    "  --animation N     which of the model's animations to convert (default 0)\n"
    "  --light-range R   Direct3D range of the point lights (default: four times the model's radius)\n"
    "  -h, --help        show this help and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the model cannot be read or the scene cannot be written, 2 on a\n"
    "usage error.\n";

// Returns the exit status as well as printing, so that main can leave with a single return
// statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vexa-scene: %s\nTry 'vexa-scene --help' for more information.\n", message.c_str());
  return kExitUsage;
}

bool ParseNumber(const char* text, double* value) {
  // An empty string has to be refused here: strtod would stop at its terminator, and the test
  // below would accept it as 0.
  if (!text || !*text) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // The whole text must be consumed. "30fps" stops at the 'f' and fails; text without a number
  // leaves end at its first character and fails too.
  return *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
  TConvertOptions options;
  std::string files[2];
  int fileCount = 0;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" counts as a file name, and so does everything after "--", which lets a file name
    // begin with a dash.
    const bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
    if (isOption && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (isOption && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
      std::fputs(kUsage, stdout);
      return EXIT_SUCCESS;
    } else if (isOption && (std::strcmp(arg, "--fps") == 0 || std::strcmp(arg, "--animation") == 0 ||
                            std::strcmp(arg, "--light-range") == 0)) {
      double value = 0;
      if (i + 1 >= argc) return UsageError(std::string(arg) + " needs a value");
      // The increment takes the value out of the loop, so in "--animation -1" the "-1" reaches the
      // range check instead of being read as an unknown option.
      if (!ParseNumber(argv[++i], &value)) return UsageError(std::string(arg) + ": not a number: " + argv[i]);
      if (std::strcmp(arg, "--fps") == 0) {
        // Written as a negated range so that NaN, which strtod accepts, is refused: every
        // comparison with it is false.
        if (!(value > 0 && value <= 10000)) return UsageError("--fps must be above 0 and at most 10000");
        options.FramesPerSecond = static_cast<float>(value);
      } else if (std::strcmp(arg, "--animation") == 0) {
        if (value < 0 || value != static_cast<int>(value))
          return UsageError("--animation must be a whole number from 0");
        options.Animation = static_cast<int>(value);
      } else {
        // Zero is refused because in the options it means the default range.
        if (!(value > 0)) return UsageError("--light-range must be above 0");
        options.LightRange = static_cast<float>(value);
      }
    } else if (isOption) {
      return UsageError(std::string("unknown option ") + arg);
    } else if (fileCount < 2) {
      files[fileCount++] = arg;
    } else {
      return UsageError(std::string("one model and one scene file, not more: ") + arg);
    }
  }
  if (fileCount < 2) return UsageError(fileCount == 0 ? "no model given" : "no scene file given");
  options.Input = files[0];
  options.Output = files[1];

  TConvertReport report;
  std::string error;
  const bool converted = ConvertModel(options, &report, &error);
  // Printed before the result is checked, so warnings gathered ahead of a failure are still shown.
  for (const std::string& warning : report.Warnings) std::fprintf(stderr, "vexa-scene: warning: %s\n", warning.c_str());
  if (!converted) {
    std::fprintf(stderr, "vexa-scene: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  for (const std::string& line : report.Lines) std::printf("%s\n", line.c_str());
  return EXIT_SUCCESS;
}
