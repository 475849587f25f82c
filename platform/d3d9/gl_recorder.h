#pragma once
// Records every OpenGL call of one device, with the data each call reads from application memory, for a replay
// with nothing else around it. While recording, libepoxy's entry points for the calls in
// VEXA_RECORDED_GL_CALLS (and buffer mapping) point at recording wrappers that call the driver's own functions;
// stopping puts the entry points back, so a device that is not recorded calls GL exactly as before.
#include <memory>

#include "platform/d3d9/gl_recording.h"

class GLContext;

namespace GLRecorder {

// Whether devices created from now on are recorded (off by default).
void RecordNewDevices(bool on);
bool NewDevicesRecorded();

// Starts recording on `context`, which is current and has made no call yet. False (with a log line) when
// another owner is being recorded: only one can be, the entry points being the process's.
bool Start(const void* owner, const GLContext& context);
bool IsRecording(const void* owner);
// What was recorded so far becomes the set-up; the frame starts here.
void MarkFrameStart(const void* owner);
// Stops and hands over the record; null when `owner` was not being recorded.
std::unique_ptr<GLRecording> Stop(const void* owner);

} // namespace GLRecorder
