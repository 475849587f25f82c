#pragma once
// What the player and a FreeFrame worker (the program vexa-freeframe, freeframe_worker.h) say to each other on
// their SOCK_SEQPACKET socket: each packet is one whole record. The worker first sends a FreeframeHello; then,
// for each FreeframeRequest, it makes the call and sends a FreeframeAnswer with the same sequence number and
// code. The frame is not in the packets: it is the shared memory block that is the worker's descriptor 3,
// FrameWidth x FrameHeight x 4 bytes, processed in place.
//
// The worker's arguments: the player's process id, the library's path, the frame width and height.
#include <cstdint>

#include "postfx/freeframe.h"

enum class FreeframeWorkerState : uint32_t { Ready, LibraryDidNotLoad, NoPlugMain, NoFrame };

struct FreeframeHello {
  FreeframeWorkerState State;
  char Reason[500]; // the loader's reason when the library did not load, NUL-terminated
};

struct FreeframeRequest {
  uint32_t Sequence;
  uint32_t Code;
  uint32_t Input; // the index, caps number or other 32-bit input
  float Value;    // setParameter's value
};

struct FreeframeAnswer {
  uint32_t Sequence;
  uint32_t Code;
  uint64_t Result;                   // what plugMain returned, bit for bit
  char Name[FF_PARAMETER_NAME_SIZE]; // getParameterName: the 16 bytes its result pointed at
};

constexpr int kFreeframeFrameDescriptor = 3;
