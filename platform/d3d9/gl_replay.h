#pragma once
// Plays a recorded device's OpenGL calls on a context of its own: the set-up once, when made (which also
// recreates every object the frame finds, with the contents it finds), then the frame as often as asked,
// each time from the state it started from. Names, uniform locations and block indices the recording holds
// are mapped to the replay's own. Queries that only report (compile status, logs, limits) are not replayed.
// Contents are not rewound: a frame that reads what it drew before costs the same but draws other pixels on a
// second play; an object made before the frame that the frame deletes is missing from later plays.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d9/gl_frame_state.h"
#include "platform/d3d9/gl_recording.h"

class GLContext;

class GLReplay {
 public:
  // Null (with a log line) when no context can be made. Leaves the replay's context current.
  static std::unique_ptr<GLReplay> Create(std::unique_ptr<GLRecording> recording);
  // Leaves no context current: a device goes on after D3D9MakeCurrent.
  ~GLReplay();
  GLReplay(const GLReplay&) = delete;
  GLReplay& operator=(const GLReplay&) = delete;

  // Makes the replay's context current, puts back the state the frame started from and waits until OpenGL is
  // idle.
  void Rewind();
  // Issues the frame's calls on the replay's context, which must be current (after Rewind).
  void PlayFrame();
  // Level 0 of a texture the recording names, as the replay holds it: rows from GL's first, 32-bit pixels
  // read as BGRA bytes (what the device reads back from its A8R8G8B8 and X8R8G8B8 targets). Empty when the
  // recording has no such texture.
  std::vector<uint8_t> ReadTexture(GLuint recordedTexture);
  const GLRecording& Recording() const { return *recording_; }

 private:
  // Kinds of names; shaders and programs share theirs, as in GL.
  enum Kind { kTexture, kBuffer, kFramebuffer, kRenderbuffer, kSampler, kVertexArray, kProgram, kKinds };

  GLReplay(std::unique_ptr<GLRecording> recording, std::unique_ptr<GLContext> context);
  void Play(size_t begin, size_t end, bool frame);
  void Issue(GLOp op, const uint64_t* a, const uint8_t* data, size_t size, bool frame);
  GLuint Name(Kind kind, uint64_t recorded) const;
  // New names for the recorded ones (not of programs); a frame's new object replaces the one its last play made.
  void Generate(Kind kind, GLsizei n, const uint8_t* recorded, bool frame);
  void Delete(Kind kind, GLsizei n, const uint8_t* recorded);
  void MapName(Kind kind, uint64_t recorded, GLuint name);
  // The replay's location of a uniform the program in use had at `recorded` when it was recorded.
  GLint UniformLocation(GLint recorded) const;
  GLFrameState::Objects LiveObjects() const;

  std::unique_ptr<GLRecording> recording_;
  std::unique_ptr<GLContext> context_;
  std::vector<GLuint> names_[kKinds];
  std::map<GLuint, GLenum> textureTargets_; // replay names
  GLuint program_ = 0;                       // recorded name of the program in use
  std::map<std::pair<GLuint, int64_t>, GLint> uniformLocations_, blockIndices_;
  std::vector<uint8_t> scratch_;
  GLFrameState start_;
};
