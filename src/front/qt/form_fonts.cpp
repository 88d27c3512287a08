#include "front/qt/form_fonts.h"

#include <algorithm>

#include <QApplication>
#include <QStringList>

namespace tarnlow {

QFont font_for(const FontSpec& spec) {
  QFont font = QApplication::font();
  const QString face = spec.face != nullptr ? QString::fromUtf8(spec.face) : font.family();
  font.setFamilies({face, QString::fromUtf8(kFallbackCjkFace)});
  font.setPixelSize(spec.pixel_height);
  // Qt weighs fonts on the same 1..1000 scale as the form does.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(spec.weight, 1, 1000)));
  font.setItalic(spec.italic);
  return font;
}

}  // namespace tarnlow
