#pragma once
// The variable descriptor shared by effects, filters and filter plug-ins. Plug-ins hand the engine pointers
// to arrays of these records, so the layout is a binary interface: 288 bytes, little-endian, fixed offsets,
// the same on 32-bit and 64-bit builds (the record holds no pointer):
//
//   offset size field
//        0    4 Class       variable class (VAR_*); VAR_END ends a list
//        4    4 Index       the variable's number, equal to its position in the list
//        8   16 Name        NUL-terminated, at most 15 characters
//       24    1 Flag        a marker the engine only carries
//       25    3 Reserved    zero
//       28    4 NumOptions  entries used in Options
//       32  256 Options     16 option names, each NUL-terminated in 16 bytes
#include <cstddef>
#include <cstdint>

enum {
  VAR_END = -1,      // ends a list; only Class of the end record is meaningful
  VAR_CHECK_BOX = 0, // value: one byte, 0 or 1
  VAR_EDIT_BOX = 1,  // value: pointer to NUL-terminated text, converted by the owner
  VAR_COMBO_BOX = 2, // value: int32, zero-based index into Options
  VAR_SLIDER = 3,    // value: float32, 0.0 to 1.0 from the engine's own sources
};

struct TVar {
  int32_t Class;
  int32_t Index; // equals the record's position in its list
  char Name[16];
  uint8_t Flag; // a per-variable marker the engine only carries
  uint8_t Reserved[3];
  int32_t NumOptions; // entries used in Options; 0 unless COMBO_BOX
  char Options[16][16];
};

static_assert(sizeof(TVar) == 288, "TVar crosses the plug-in boundary: 288 bytes");
static_assert(offsetof(TVar, Class) == 0 && offsetof(TVar, Index) == 4 && offsetof(TVar, Name) == 8 &&
                  offsetof(TVar, Flag) == 24 && offsetof(TVar, NumOptions) == 28 && offsetof(TVar, Options) == 32,
              "TVar field offsets are part of the plug-in interface");
