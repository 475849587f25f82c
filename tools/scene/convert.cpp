/*
 * Turns a model that Assimp can read into the engine's scene file, with a small XML file and a
 * picture for each used material beside it. ConvertModel makes a CConverter, whose Run imports the
 * model and fills one TSceneFile step by step, then writes it out at the end. The steps share
 * state, so their order matters: the chosen animation sets the frame range the keys are sampled
 * over, the materials get the numbers that faces refer to, and the meshes grow the bounds that the
 * default camera and the lights' range use. Node hierarchies are flattened, so keys hold global
 * transforms. A step that fails returns false with its reason in the error string.
 */
#include "tools/scene/convert.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "scene/scene_file.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max(); // every count of the format is 16 bits
constexpr size_t kMaxFaces = kMaxCount / 3;       // each face has three texture coordinate pairs, counted in 16 bits
constexpr float kDefaultFieldOfView = 0.7853982f; // 45 degrees

// Assimp's models are right-handed; the engine is left-handed. Mirroring z turns one into the other and
// reverses every triangle's turn, which the loader's own winding flip expects of a file.
TVector3 Mirrored(const aiVector3D& v) { return {v.x, v.y, -v.z}; }
// Mirroring turns the rotation's axis into its image and reverses the sense of the turn, which
// together negate x and y. A quarter turn about z (0, 0, 0.707, 0.707) stays as it is, since it
// moves x towards y and neither is mirrored; one about x (0.707, 0, 0, 0.707) becomes (-0.707, 0,
// 0, 0.707).
TVector4 Mirrored(const aiQuaternion& q) { return {-q.x, -q.y, q.z, q.w}; }

// For text inside a double-quoted attribute, where a single quote may stay as it is. Going through
// the input once, character by character, keeps the ampersands of the replacements from being
// escaped again.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Letters, digits, '-' and '_' of the name, cut to length: file names that survive any show folder.
std::string FileStem(const std::string& name, size_t length) {
  std::string stem;
  // The cast matters: isalnum is undefined for the negative values a plain char may have for bytes
  // above 127.
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') stem += c;
  // "Wood (old) #2" gives "Woodold2". The result is empty when no character qualifies, and both
  // callers put a name of their own in its place.
  return stem.substr(0, length);
}

// The state of a single conversion. It collects into file_ and the bounds without ever clearing
// them, so an object is good for one Run.
class CConverter {
 public:
  CConverter(const TConvertOptions& options, TConvertReport* report) : options_(options), report_(report) {}

  // Imports first, then checks the output folder before anything is written, because
  // WriteMaterials already puts files there. A false return can leave material files and pictures
  // behind, as the scene file itself comes last.
  bool Run(std::string* error) {
    // AddMesh builds on these steps: faces with more than three corners are cut into triangles,
    // points and lines are sorted into meshes of their own, equal vertices are shared through
    // indices, and broken structures are reported at import.
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                           aiProcess_FlipUVs | aiProcess_ValidateDataStructure;
    // The scene stays the importer's property: model_, and the animation_ pointer into it, hold
    // only as long as importer_ lives and reads nothing else.
    model_ = importer_.ReadFile(options_.Input, flags);
    if (!model_ || !model_->mRootNode)
      return Fail(error, "cannot import " + options_.Input + ": " + importer_.GetErrorString());
    inputDir_ = fs::path(options_.Input).parent_path();
    std::string extension = fs::path(options_.Input).extension().string();
    // So that "Model.GLB" is recognised as glTF too; AddCamera reads its angles and position
    // differently for that format.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    gltf_ = extension == ".gltf" || extension == ".glb";
    outputDir_ = fs::path(options_.Output).parent_path();
    // A bare file name has an empty parent path, which is_directory would refuse, so the current
    // folder stands for it. An empty Output keeps the empty path and fails the check below.
    if (!options_.Output.empty() && outputDir_.empty()) outputDir_ = ".";
    std::error_code missing;
    if (!fs::is_directory(outputDir_, missing))
      return Fail(error, "the output folder " + outputDir_.string() + " does not exist");
    if (!ChooseAnimation(error)) return false;
    file_.StartFrame = 0;
    file_.EndFrame = static_cast<float>(endFrame_);
    file_.FramesPerSecond = options_.FramesPerSecond;
    // Has to come before AddNode, which looks up each mesh's material number in materialIndex_.
    if (!WriteMaterials(error)) return false;
    if (!AddNode(model_->mRootNode, error)) return false;
    // Cameras and lights follow the nodes because AddDefaultCamera and AddLight measure the bounds
    // that AddNode has gathered.
    for (unsigned i = 0; i < model_->mNumCameras; ++i) AddCamera(*model_->mCameras[i]);
    if (file_.Cameras.empty()) AddDefaultCamera();
    for (unsigned i = 0; i < model_->mNumLights; ++i) AddLight(*model_->mLights[i]);
    return WriteScene(error);
  }

 private:
  // The constant false lets a caller record the reason and leave in one return statement.
  static bool Fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
  }
  void Warn(const std::string& text) { report_->Warnings.push_back(text); }

  // --- time ---

  bool ChooseAnimation(std::string* error) {
    // Without animations only the number 0 is accepted. animation_ then stays null and endFrame_
    // 0, so everything is sampled once, at frame 0.
    if (model_->mNumAnimations == 0) {
      if (options_.Animation != 0) return Fail(error, options_.Input + " has no animation");
      return true;
    }
    // The negative test comes first, as the cast would turn -1 into a huge unsigned number.
    if (options_.Animation < 0 || static_cast<unsigned>(options_.Animation) >= model_->mNumAnimations)
      return Fail(error, options_.Input + " has " + std::to_string(model_->mNumAnimations) +
                             " animations, no animation " + std::to_string(options_.Animation));
    animation_ = model_->mAnimations[options_.Animation];
    // A model that does not say how fast its ticks run is taken as counting seconds.
    ticksPerSecond_ = animation_->mTicksPerSecond > 0 ? animation_->mTicksPerSecond : 1.0;
    const double seconds = std::max(animation_->mDuration, 0.0) / ticksPerSecond_;
    // Rounds up so that the last frame reaches the end of the animation: 2.01 s at 30 fps is 60.3,
    // hence 61. The small subtraction keeps a rounding error such as 60.0000000001 from adding a
    // frame to an exact 60.
    const double frames = std::ceil(seconds * options_.FramesPerSecond - 1e-6);
    // Frames 0 to endFrame_ make endFrame_ + 1 keys, so the largest end frame that passes is
    // 65534, with 65535 keys.
    if (frames >= static_cast<double>(kMaxCount))
      return Fail(error, "the animation lasts " + std::to_string(frames) + " frames at " +
                             std::to_string(options_.FramesPerSecond) +
                             " fps, more keys than a scene file holds; "
                             "choose a lower --fps");
    endFrame_ = static_cast<int>(std::max(frames, 0.0));
    report_->Lines.push_back("animation \"" + std::string(animation_->mName.C_Str()) + "\": frames 0 to " +
                             std::to_string(endFrame_) + " at " + std::to_string(options_.FramesPerSecond) + " fps");
    return true;
  }

  // Goes through seconds: at 30 fps and 24 ticks per second, frame 15 is 0.5 s and so tick 12.
  // FrameOfTick is the way back.
  double TickOfFrame(int frame) const {
    return frame / static_cast<double>(options_.FramesPerSecond) * ticksPerSecond_;
  }
  // Rounds to the nearest frame and lifts negative times to 0. Different ticks can share a frame:
  // at 24 ticks per second and 10 fps, ticks 12 and 13 both give frame 5. MorphFrames has to allow
  // for that.
  uint32_t FrameOfTick(double tick) const {
    return static_cast<uint32_t>(std::max(0.0, std::round(tick / ticksPerSecond_ * options_.FramesPerSecond)));
  }

  // Channels are tied to nodes by name alone, and the first match wins. Null means that the node
  // keeps its own fixed transform.
  const aiNodeAnim* Channel(const aiNode* node) const {
    if (!animation_) return nullptr;
    for (unsigned i = 0; i < animation_->mNumChannels; ++i)
      if (animation_->mChannels[i]->mNodeName == node->mName) return animation_->mChannels[i];
    return nullptr;
  }

  // Looks up through the parents as well, since a node without a channel still moves in the world
  // when one above it does.
  bool Animated(const aiNode* node) const {
    for (; node; node = node->mParent)
      if (Channel(node)) return true;
    return false;
  }

  // The frames at which a node's transform is sampled: every frame when it or a parent moves, else frame 0.
  std::vector<int> Frames(const aiNode* node) const {
    std::vector<int> frames = {0};
    if (Animated(node))
      for (int f = 1; f <= endFrame_; ++f) frames.push_back(f);
    return frames;
  }

  // The last key at or before the tick, or key 0 when the tick comes before them all. Expects at
  // least one key, in order of time. For times 0, 10, 20 and tick 12 it gives 1. Of keys with
  // equal times it takes the last, so the key after the result is later than the tick.
  template <typename TKey>
  static size_t KeyBefore(const TKey* keys, unsigned count, double tick) {
    size_t k = 0;
    while (k + 1 < count && keys[k + 1].mTime <= tick) ++k;
    return k;
  }

  // Linear between keys; before the first key and after the last, the nearest key's value holds.
  // The fallback serves a channel that has no keys of this kind.
  static aiVector3D VectorAt(const aiVectorKey* keys, unsigned count, double tick, const aiVector3D& fallback) {
    if (count == 0) return fallback;
    const size_t k = KeyBefore(keys, count, tick);
    if (k + 1 >= count || tick <= keys[k].mTime) return keys[k].mValue;
    // The divisor is above zero: here the tick lies strictly after key k, and key k + 1 is later
    // still. With keys at 10 and 20 and tick 12, f is 0.2.
    const double f = (tick - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime);
    return keys[k].mValue + (keys[k + 1].mValue - keys[k].mValue) * static_cast<float>(f);
  }

  // Picks its keys as VectorAt does, but blends on the sphere, so that the turn runs evenly and
  // the result remains a rotation.
  static aiQuaternion RotationAt(const aiQuatKey* keys, unsigned count, double tick, const aiQuaternion& fallback) {
    if (count == 0) return fallback;
    const size_t k = KeyBefore(keys, count, tick);
    if (k + 1 >= count || tick <= keys[k].mTime) return keys[k].mValue;
    const double f = (tick - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime);
    aiQuaternion q;
    aiQuaternion::Interpolate(q, keys[k].mValue, keys[k + 1].mValue, static_cast<float>(f));
    return q.Normalize();
  }

  // A channel replaces the node's own transform. The latter is still taken apart, so that a
  // channel with, say, rotation keys only keeps the node's scaling and position.
  aiMatrix4x4 LocalAt(const aiNode* node, double tick) const {
    const aiNodeAnim* channel = Channel(node);
    if (!channel) return node->mTransformation;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    node->mTransformation.Decompose(scaling, rotation, position);
    return aiMatrix4x4(VectorAt(channel->mScalingKeys, channel->mNumScalingKeys, tick, scaling),
                       RotationAt(channel->mRotationKeys, channel->mNumRotationKeys, tick, rotation),
                       VectorAt(channel->mPositionKeys, channel->mNumPositionKeys, tick, position));
  }

  // Each parent is multiplied from the left, so a point goes through the node's own transform
  // first and the root's last.
  aiMatrix4x4 GlobalAt(const aiNode* node, double tick) const {
    aiMatrix4x4 global = LocalAt(node, tick);
    for (const aiNode* parent = node->mParent; parent; parent = parent->mParent)
      global = LocalAt(parent, tick) * global;
    return global;
  }

  // --- materials ---

  bool WriteMaterials(std::string* error) {
    if (model_->mNumMaterials > kMaxCount) return Fail(error, "the model has more materials than a scene file holds");
    // Only the materials a mesh uses: importers add a default material that nothing may use.
    std::vector<bool> used(model_->mNumMaterials, false);
    for (unsigned m = 0; m < model_->mNumMeshes; ++m)
      if (model_->mMeshes[m]->mMaterialIndex < model_->mNumMaterials) used[model_->mMeshes[m]->mMaterialIndex] = true;
    // Indexed by the model's numbering, with gaps closed: if materials 0 and 2 of three are used,
    // they become 0 and 1. The 0 left for an unused one is never looked up by a mesh.
    materialIndex_.assign(model_->mNumMaterials, 0);
    for (unsigned i = 0; i < model_->mNumMaterials; ++i) {
      if (!used[i]) continue;
      // The number is the position at which the name is pushed further down. Between the two, the
      // only other way out is a failure that ends the conversion.
      materialIndex_[i] = static_cast<uint16_t>(file_.MaterialNames.size());
      const aiMaterial& material = *model_->mMaterials[i];
      // Material names are 16 bytes with their NUL: a stem of up to 11 characters and ".xml".
      std::string stem = FileStem(material.GetName().C_Str(), 11);
      // The count check above keeps i at 65534 or less, so the longest such name, "mat65534.xml",
      // takes 12 characters and fits the field.
      const std::string numbered = "mat" + std::to_string(i);
      if (stem.empty() || std::any_of(file_.MaterialNames.begin(), file_.MaterialNames.end(), [&](const auto& name) {
            return FixedName(name.data(), kMaterialNameSize) == stem + ".xml";
          }))
        stem = numbered;
      std::string picture;
      if (!WritePicture(material, stem, &picture, error)) return false;
      const std::string name = stem + ".xml";
      std::ofstream xml(outputDir_ / name, std::ios::binary);
      xml << "<material>\n  <texture file=\"" << XmlEscaped(picture) << "\"/>\n</material>\n";
      if (!xml) return Fail(error, "cannot write " + (outputDir_ / name).string());
      std::array<char, kMaterialNameSize> field;
      SetFixedName(field.data(), field.size(), name);
      file_.MaterialNames.push_back(field);
      report_->Lines.push_back("material " + name + ": " + picture);
    }
    return true;
  }

  // The material's base picture beside the scene: copied, unpacked from the model, or (with none) made as
  // one pixel of its diffuse colour, so that every face shows its colour through the default pass.
  bool WritePicture(const aiMaterial& material, const std::string& stem, std::string* picture, std::string* error) {
    aiString path;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS ||
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS) {
      // Asked before the disk is searched, since a path can name a picture stored inside the
      // model.
      if (const aiTexture* embedded = model_->GetEmbeddedTexture(path.C_Str()))
        return WriteEmbedded(*embedded, stem, picture, error);
      std::string text = path.C_Str();
      // Paths written on Windows may hold backslashes, which other systems would take as part of
      // the file name. A relative path then counts from the model's folder, not the current one.
      std::replace(text.begin(), text.end(), '\\', '/');
      const fs::path source = fs::path(text).is_absolute() ? fs::path(text) : inputDir_ / text;
      if (fs::exists(source)) {
        *picture = source.filename().string();
        std::error_code failed;
        const fs::path target = outputDir_ / *picture;
        // When the picture already lies in the output folder, source and target are the same file,
        // which copy_file refuses. The copy is skipped then, and failed stays clear.
        if (!fs::exists(target) || !fs::equivalent(source, target))
          fs::copy_file(source, target, fs::copy_options::overwrite_existing, failed);
        if (failed) return Fail(error, "cannot copy " + source.string() + ": " + failed.message());
        return true;
      }
      Warn("material \"" + std::string(material.GetName().C_Str()) + "\": its picture " + text +
           " does not exist; its colour is used instead");
    }
    // White remains if the material has neither colour, because a failed Get leaves the variable
    // untouched.
    aiColor4D colour(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) != AI_SUCCESS) material.Get(AI_MATKEY_COLOR_DIFFUSE, colour);
    // Adding a half rounds to the nearest value: 0.5 becomes 128, and 1.0 becomes 255.5, which is
    // cut to 255. The clamp keeps brighter colours from overflowing the byte.
    auto byte = [](float c) { return static_cast<unsigned char>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const unsigned char rgba[4] = {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a)};
    *picture = stem + ".png";
    if (!stbi_write_png((outputDir_ / *picture).c_str(), 1, 1, 4, rgba, 4))
      return Fail(error, "cannot write " + (outputDir_ / *picture).string());
    return true;
  }

  // A height of 0 is Assimp's mark for a picture still in its file format; those bytes are written
  // unchanged, with the format hint as extension. Anything else is raw texels, which are encoded
  // as PNG.
  bool WriteEmbedded(const aiTexture& texture, const std::string& stem, std::string* picture, std::string* error) {
    const fs::path target = [&] {
      if (texture.mHeight != 0) return outputDir_ / (stem + ".png");
      const std::string hint = FileStem(texture.achFormatHint, 8);
      return outputDir_ / (stem + "." + (hint.empty() ? "png" : hint));
    }();
    *picture = target.filename().string();
    if (texture.mHeight == 0) { // compressed file data of mWidth bytes
      std::ofstream out(target, std::ios::binary);
      out.write(reinterpret_cast<const char*>(texture.pcData), texture.mWidth);
      return out ? true : Fail(error, "cannot write " + target.string());
    }
    std::vector<unsigned char> rgba;
    // aiTexel keeps its channels in the order b, g, r, a, so they are picked out by name rather
    // than copied as a block. Widening to size_t keeps the product from wrapping at 32 bits.
    for (size_t i = 0; i < size_t{texture.mWidth} * texture.mHeight; ++i) {
      const aiTexel& t = texture.pcData[i];
      rgba.insert(rgba.end(), {t.r, t.g, t.b, t.a});
    }
    if (!stbi_write_png(target.c_str(), texture.mWidth, texture.mHeight, 4, rgba.data(), texture.mWidth * 4))
      return Fail(error, "cannot write " + target.string());
    return true;
  }

  // --- objects ---

  bool AddNode(const aiNode* node, std::string* error) {
    // Meshes are reached through nodes, so one that two nodes share becomes two objects with their
    // own keys. The index -1 tells AddMesh that the node has a single mesh and its name needs no
    // number.
    for (unsigned m = 0; m < node->mNumMeshes; ++m)
      if (!AddMesh(node, *model_->mMeshes[node->mMeshes[m]], node->mNumMeshes > 1 ? static_cast<int>(m) : -1, error))
        return false;
    for (unsigned c = 0; c < node->mNumChildren; ++c)
      if (!AddNode(node->mChildren[c], error)) return false;
    return true;
  }

  // The morph frames of a mesh as (frame, positions of every vertex) pairs: from weighted morph targets,
  // from whole-mesh vertex animation, or the mesh itself alone.
  std::vector<std::pair<uint32_t, std::vector<aiVector3D>>> MorphFrames(const aiNode* node, const aiMesh& mesh) const {
    const std::vector<aiVector3D> base(mesh.mVertices, mesh.mVertices + mesh.mNumVertices);
    std::vector<std::pair<uint32_t, std::vector<aiVector3D>>> frames;
    auto add = [&](double tick, std::vector<aiVector3D> positions) {
      // Keeps frame numbers strictly rising: a key that rounds to the same frame as the one before
      // it, or to an earlier one, is dropped, so the first key of a frame wins.
      const uint32_t frame = FrameOfTick(tick);
      if (frames.empty() || frame > frames.back().first) frames.emplace_back(frame, std::move(positions));
    };
    if (animation_ && mesh.mNumAnimMeshes > 0) {
      auto named = [&](const aiString& name) { return name == node->mName || name == mesh.mName; };
      // Weighted morph channels are tried first. A channel that yields no frame does not end the
      // search; the next match, and then the whole-mesh channels, get their turn.
      for (unsigned c = 0; c < animation_->mNumMorphMeshChannels; ++c) {
        const aiMeshMorphAnim& channel = *animation_->mMorphMeshChannels[c];
        if (!named(channel.mName)) continue;
        for (unsigned k = 0; k < channel.mNumKeys; ++k) {
          const aiMeshMorphKey& key = channel.mKeys[k];
          // Starts from the base again for each key, since weights are absolute and do not build
          // on the previous key.
          std::vector<aiVector3D> positions = base;
          for (unsigned t = 0; t < key.mNumValuesAndWeights; ++t) {
            if (key.mValues[t] >= mesh.mNumAnimMeshes) continue;
            const aiAnimMesh& target = *mesh.mAnimMeshes[key.mValues[t]];
            if (!target.mVertices || target.mNumVertices != mesh.mNumVertices) continue;
            // Targets hold full positions, not offsets, so the difference from the base is what
            // gets weighted. With base x 1, target x 3 and weight 0.25, the vertex lands at 1.5;
            // several targets add up.
            for (unsigned v = 0; v < mesh.mNumVertices; ++v)
              positions[v] += (target.mVertices[v] - base[v]) * static_cast<float>(key.mWeights[t]);
          }
          add(key.mTime, std::move(positions));
        }
        if (!frames.empty()) return frames;
      }
      for (unsigned c = 0; c < animation_->mNumMeshChannels; ++c) {
        const aiMeshAnim& channel = *animation_->mMeshChannels[c];
        if (!named(channel.mName)) continue;
        for (unsigned k = 0; k < channel.mNumKeys; ++k) {
          // The key's value is an index into the mesh's animation meshes, whose positions replace
          // the base outright. Keys with an unknown index or another vertex count are skipped.
          const unsigned index = channel.mKeys[k].mValue;
          const aiAnimMesh* target = index < mesh.mNumAnimMeshes ? mesh.mAnimMeshes[index] : nullptr;
          if (target && target->mVertices && target->mNumVertices == mesh.mNumVertices)
            add(channel.mKeys[k].mTime,
                std::vector<aiVector3D>(target->mVertices, target->mVertices + mesh.mNumVertices));
        }
        if (!frames.empty()) return frames;
      }
    }
    frames.emplace_back(0, base);
    return frames;
  }

  // Makes one or more scene objects of a mesh as it hangs on one node. Triangles are collected
  // into a chunk with its own vertex numbering, and flush closes the chunk when the next triangle
  // might not fit.
  bool AddMesh(const aiNode* node, const aiMesh& mesh, int meshIndex, std::string* error) {
    const auto frames = MorphFrames(node, mesh);
    if (frames.size() > kMaxCount)
      return Fail(error, "mesh " + std::string(mesh.mName.C_Str()) + " has too many morph frames");
    std::vector<TSceneFileObject> chunks;
    // A scene object holds at most 65535 vertices and 21845 faces (their 65535 texture coordinate pairs): the
    // mesh is split where either would overflow.
    std::vector<int> remap(mesh.mNumVertices, -1);
    // Together with remap this keeps one rule: remap[v] is the place of v in used, or -1 if the
    // chunk does not have it yet.
    std::vector<unsigned> used; // the mesh's vertices in the current chunk, in their new order
    TSceneFileObject chunk;
    auto flush = [&] {
      // Keeps the last flush from adding an empty object, also when the mesh has no triangles at
      // all.
      if (chunk.Faces.empty()) return;
      chunk.VertexCount = static_cast<uint16_t>(used.size());
      // Positions lie frame after frame, each a block of VertexCount in the order of used.
      // AddTransformKeys counts on the first block being the first morph frame.
      for (const auto& frame : frames) {
        chunk.FrameTimes.push_back(frame.first);
        for (unsigned v : used) chunk.Positions.push_back(Mirrored(frame.second[v]));
      }
      chunks.push_back(std::move(chunk));
      chunk = TSceneFileObject();
      // Only the entries this chunk has set are reset, which spares a pass over the whole mesh for
      // each chunk.
      for (unsigned v : used) remap[v] = -1;
      used.clear();
    };
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      if (face.mNumIndices != 3) continue; // points and lines have no place in a scene file
      int fresh = 0;
      for (int k = 0; k < 3; ++k) fresh += remap[face.mIndices[k]] < 0;
      // Tested before the triangle is added, so that none is torn between chunks: 65534 vertices
      // and 2 fresh ones would make 65536, one too many. Vertices on the border are then simply
      // entered again in the new chunk.
      if (used.size() + fresh > kMaxCount || chunk.Faces.size() == kMaxFaces) flush();
      const uint16_t material = mesh.mMaterialIndex < materialIndex_.size() ? materialIndex_[mesh.mMaterialIndex] : 0;
      TFace out = {{0, 0, 0}, material};
      for (int k = 0; k < 3; ++k) {
        const unsigned v = face.mIndices[k];
        if (remap[v] < 0) {
          remap[v] = static_cast<int>(used.size());
          used.push_back(v);
        }
        out.Corner[k] = static_cast<uint16_t>(remap[v]);
        // Texture coordinates go in per corner, three for each face in step with Faces, even where
        // corners share a vertex. A mesh without any gets zeros, which keeps that count right.
        const aiVector3D uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
        chunk.TexCoords.push_back({uv.x, uv.y});
      }
      chunk.Faces.push_back(out);
    }
    flush();
    if (chunks.empty()) {
      Warn("mesh \"" + std::string(mesh.mName.C_Str()) + "\" has no triangles and is left out");
      return true;
    }
    std::string base = node->mName.length ? node->mName.C_Str() : mesh.mName.C_Str();
    if (base.empty()) base = "Object" + std::to_string(file_.Objects.size() + 1);
    for (size_t c = 0; c < chunks.size(); ++c) {
      std::string suffix;
      if (meshIndex >= 0) suffix += "." + std::to_string(meshIndex);
      if (chunks.size() > 1) suffix += "#" + std::to_string(c);
      // The base name is cut, never the suffix, so the parts of a long-named mesh stay
      // distinguishable, and one byte is left for the NUL. The second mesh of node "Wheel", split
      // in two, gives "Wheel.1#0" and "Wheel.1#1".
      const std::string name = base.substr(0, kObjectNameSize - 1 - suffix.size()) + suffix;
      SetFixedName(chunks[c].Name, kObjectNameSize, name);
      AddTransformKeys(node, &chunks[c]);
      if (file_.Objects.size() == kMaxCount) return Fail(error, "the model has more objects than a scene file holds");
      file_.Objects.push_back(std::move(chunks[c]));
    }
    return true;
  }

  // Stores global transforms, because the object carries no link to a parent. Needs Positions and
  // VertexCount filled in already, for the bounds.
  void AddTransformKeys(const aiNode* node, TSceneFileObject* object) {
    for (int frame : Frames(node)) {
      aiVector3D scaling, position;
      aiQuaternion rotation;
      GlobalAt(node, TickOfFrame(frame)).Decompose(scaling, rotation, position);
      object->PositionKeys.Times.push_back(frame);
      object->PositionKeys.Values.push_back(Mirrored(position));
      object->RotationKeys.Times.push_back(frame);
      object->RotationKeys.Values.push_back(Mirrored(rotation));
      // Not mirrored: a stretch along z is the same whichever way z points.
      object->ScaleKeys.Times.push_back(frame);
      object->ScaleKeys.Values.push_back({scaling.x, scaling.y, scaling.z});
    }
    // The bounds, at frame 0, place the default camera and size the lights' range.
    const TSceneFileObject& o = *object;
    const aiMatrix4x4 world = GlobalAt(node, 0);
    // Covers the first morph frame only. The stored positions are mirrored already, so z is turned
    // back for Assimp's matrix and the result is mirrored again.
    for (size_t v = 0; v < o.VertexCount; ++v) {
      const TVector3& p = o.Positions[v];
      const aiVector3D w = world * aiVector3D(p.x, p.y, -p.z);
      Extend(Mirrored(w));
    }
  }

  void Extend(const TVector3& p) {
    // The first point sets both corners; growing from the initial zeros would always draw the
    // origin into the box.
    if (!hasBounds_) boundsMin_ = boundsMax_ = p;
    hasBounds_ = true;
    boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y), std::min(boundsMin_.z, p.z)};
    boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y), std::max(boundsMax_.z, p.z)};
  }

  // Half the diagonal of the box: 2 by 2 by 1 gives 1.5. The lower limit keeps a model shrunk to
  // one point from giving a distance or range of zero, and 1 stands in when there are no meshes.
  float Radius() const {
    if (!hasBounds_) return 1.0f;
    const float dx = boundsMax_.x - boundsMin_.x, dy = boundsMax_.y - boundsMin_.y, dz = boundsMax_.z - boundsMin_.z;
    return std::max(0.5f * std::sqrt(dx * dx + dy * dy + dz * dz), 1e-3f);
  }

  // --- cameras and lights ---

  void AddCamera(const aiCamera& camera) {
    // Camera and node belong together by name. Without such a node the camera stands still, with
    // an identity transform and one key.
    const aiNode* node = model_->mRootNode->FindNode(camera.mName);
    if (camera.mOrthographicWidth > 0)
      Warn("camera \"" + std::string(camera.mName.C_Str()) + "\" is orthographic; it becomes a perspective camera");
    // Assimp's glTF importer (5.2) copies the node's translation into the camera's own position, which is
    // meant to be relative to the node, and gives the vertical angle times the aspect ratio as the
    // horizontal one; every other importer gives a node-relative position and half the horizontal angle.
    const aiVector3D eye = gltf_ ? aiVector3D(0, 0, 0) : camera.mPosition;
    TSceneFileCamera out;
    for (int frame : node ? Frames(node) : std::vector<int>{0}) {
      const aiMatrix4x4 global = node ? GlobalAt(node, TickOfFrame(frame)) : aiMatrix4x4();
      out.EyeKeys.Times.push_back(frame);
      out.EyeKeys.Values.push_back(Mirrored(global * eye));
      out.TargetKeys.Times.push_back(frame);
      // mLookAt is a direction, so it is added to the eye before the transform; that way the
      // node's translation moves both points alike.
      out.TargetKeys.Values.push_back(Mirrored(global * (eye + camera.mLookAt)));
    }
    // The engine wants the whole vertical angle.
    const float aspect = camera.mAspect > 0 ? camera.mAspect : 4.0f / 3.0f;
    float fov = kDefaultFieldOfView;
    // Half the horizontal angle goes through its tangent, since angles do not scale with the
    // aspect ratio: 45 degrees at 4:3 gives atan(0.75), 36.87 degrees, and so 73.74 in full. For
    // glTF a plain division undoes the importer's multiplication. Without an angle the default
    // stays.
    if (camera.mHorizontalFOV > 0)
      fov = gltf_ ? camera.mHorizontalFOV / aspect : 2.0f * std::atan(std::tan(camera.mHorizontalFOV) / aspect);
    out.FovKeys = {{0}, {{fov}}};
    file_.Cameras.push_back(std::move(out));
    // Numbered as a 3D scene effect's Camera variable counts them.
    report_->Lines.push_back("camera " + std::to_string(file_.Cameras.size() - 1) + ": \"" + camera.mName.C_Str() +
                             "\"");
  }

  // A still camera in front of the model (looking along +z) that sees all of it.
  void AddDefaultCamera() {
    const TVector3 centre = hasBounds_ ? TVector3{(boundsMin_.x + boundsMax_.x) / 2, (boundsMin_.y + boundsMax_.y) / 2,
                                                  (boundsMin_.z + boundsMax_.z) / 2}
                                       : TVector3{0, 0, 0};
    // At radius / sin(half angle) the edges of the view just touch the sphere around the model,
    // and a tenth is added as margin. Radius 1.5 gives 1.5 / 0.3827 * 1.1, about 4.31.
    const float distance = Radius() / std::sin(kDefaultFieldOfView / 2) * 1.1f;
    TSceneFileCamera camera;
    camera.EyeKeys = {{0}, {{centre.x, centre.y, centre.z - distance}}};
    camera.TargetKeys = {{0}, {centre}};
    camera.FovKeys = {{0}, {{kDefaultFieldOfView}}};
    file_.Cameras.push_back(camera);
    report_->Lines.push_back("camera 0: made, the model has none");
  }

  void AddLight(const aiLight& light) {
    if (light.mType != aiLightSource_POINT) {
      Warn("light \"" + std::string(light.mName.C_Str()) + "\" is not a point light and is left out");
      return;
    }
    const aiNode* node = model_->mRootNode->FindNode(light.mName);
    TSceneFileLight out;
    out.Red = light.mColorDiffuse.r;
    out.Green = light.mColorDiffuse.g;
    out.Blue = light.mColorDiffuse.b;
    // A range given in the options wins; otherwise it is four times the model's radius, so 6 for a
    // radius of 1.5.
    out.Range = options_.LightRange > 0 ? options_.LightRange : 4.0f * Radius();
    for (int frame : node ? Frames(node) : std::vector<int>{0}) {
      const aiMatrix4x4 global = node ? GlobalAt(node, TickOfFrame(frame)) : aiMatrix4x4();
      out.PositionKeys.Times.push_back(frame);
      out.PositionKeys.Values.push_back(Mirrored(global * light.mPosition));
    }
    file_.Lights.push_back(std::move(out));
    // Lights are numbered from 1 in the report, cameras from 0.
    report_->Lines.push_back("light " + std::to_string(file_.Lights.size()) + ": \"" + light.mName.C_Str() + "\"");
  }

  bool WriteScene(std::string* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // The whole file is built in memory first, so a scene that the writer rejects leaves an
    // existing output file untouched.
    if (!WriteSceneFile(file_, &bytes, &reason)) return Fail(error, reason);
    std::ofstream out(options_.Output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Fail(error, "cannot write " + options_.Output);
    size_t triangles = 0;
    for (const auto& object : file_.Objects) triangles += object.Faces.size();
    report_->Lines.push_back(options_.Output + ": " + std::to_string(file_.Objects.size()) + " objects, " +
                             std::to_string(triangles) + " triangles, " + std::to_string(file_.MaterialNames.size()) +
                             " materials, " + std::to_string(file_.Cameras.size()) + " cameras, " +
                             std::to_string(file_.Lights.size()) + " lights, " + std::to_string(bytes.size()) +
                             " bytes");
    return true;
  }

  // A reference, not a copy: the options have to outlive the converter.
  const TConvertOptions& options_;
  TConvertReport* report_;
  Assimp::Importer importer_;
  const aiScene* model_ = nullptr;
  fs::path inputDir_, outputDir_;
  bool gltf_ = false;
  const aiAnimation* animation_ = nullptr;
  // With 1 as the default, TickOfFrame also works for a model without animation.
  double ticksPerSecond_ = 1.0;
  int endFrame_ = 0;
  TSceneFile file_;
  std::vector<uint16_t> materialIndex_; // by the model's material: its number in the scene file
  bool hasBounds_ = false;
  TVector3 boundsMin_ = {0, 0, 0}, boundsMax_ = {0, 0, 0};
};

} // namespace

// Both pointers must be valid, as they are written through without a check. The report may already
// hold lines and warnings when the result is false.
bool ConvertModel(const TConvertOptions& options, TConvertReport* report, std::string* error) {
  return CConverter(options, report).Run(error);
}
