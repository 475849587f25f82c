#pragma once
// Pictures of image effects whose alpha channel hides them: every blend mode weighs a layer by its alpha, so a
// picture with colour but an alpha of 0 in every pixel shows nothing, however it looks in a picture viewer.
#include <string>

#include "tools/check/check_report.h"

class CFX;

// fx: the effect built from the layout; folder: where its pictures are (named from the show, "effects/pictures");
// where: the layout line that names them.
void CheckPictures(CFX* fx, const std::string& folder, const TSource& where, CCheckReport& report);
