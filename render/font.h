#pragma once
// One D3DX font: the information text (frames per second, show time).
#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9types.h"

class ID3DXFont;
class CRenderer;

class CFont {
 public:
  ~CFont() { Destroy(); }
  bool Create(const char* face, int height, bool bold, bool italic);
  // Remembers the font and creates it when text is first drawn: finding a face reads the system's font
  // configuration, which a show that draws no text should not wait for at start.
  void CreateOnFirstDraw(const char* face, int height, bool bold, bool italic);
  void Destroy();
  // Draws at pos (truncated to whole pixels) on the current target; nothing when the font was not created.
  int DrawText(CRenderer* renderer, const char* text, const float pos[2], D3DCOLOR color, uint32_t format);
  // The width in pixels the text takes when drawn; 0 when the font was not created.
  int TextWidth(CRenderer* renderer, const char* text);

  bool Created = false;
  ID3DXFont* Font = nullptr;

 private:
  struct TPending {
    std::string Face;
    int Height = 0;
    bool Bold = false, Italic = false;
  };
  TPending Pending;
  bool CreatePending = false;
};
