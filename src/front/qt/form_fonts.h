#pragma once

#include <QFont>

#include "ui/form.h"

namespace tarnlow {

// The installed face that stands in for a face the form names but the system
// lacks, and that holds the Chinese glyphs of every control.
inline constexpr const char* kFallbackCjkFace = "WenQuanYi Micro Hei";

// The font a control of the form asks for: its face (the default face when the
// form names none) with the CJK face behind it, at the form's pixel height,
// weight and slant.
QFont font_for(const FontSpec& spec);

}  // namespace tarnlow
