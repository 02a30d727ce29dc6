// The styles of a font, portable, so that painted layers without windows (the diagrams) store
// fonts as the forms do: Style = [fsBold, fsItalic] in form text.
#pragma once
#include "ui/rtti/Rtti.h"

namespace qv {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
QV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle>;

} // namespace qv
