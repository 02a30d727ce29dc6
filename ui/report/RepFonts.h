// The fonts of the report layer: every face maps to one of four standard PDF faces (fixed-pitch
// faces to Courier, all others to Helvetica), and text is measured with those faces' widths, so
// the layout, the PDF, the preview and the printout agree on where lines break.
#pragma once
#include <string>
#include <vector>

#include "ui/report/Report.h"

namespace qv {

enum TRepFace : int { rfHelvetica, rfHelveticaBold, rfCourier, rfCourierBold };

TRepFace RepFaceOf(const TRepFont& font);
const char* RepFaceName(TRepFace face); // the PDF base font name
// The face's advance of one character in 1/1000 of the font size; characters outside
// printable ASCII take the face's average.
int RepCharWidth(TRepFace face, char32_t ch);
// Report units (96 dpi pixels).
double RepFontPx(const TRepFont& font);
double RepTextWidth(const TRepFont& font, const std::wstring& text);
double RepLineHeight(const TRepFont& font);
double RepAscent(const TRepFont& font);
// The text broken into lines no wider than width: at line ends (LF, CR LF, CR) and, inside a
// line, before the word that would overflow (a word longer than the width is cut).
std::vector<std::wstring> RepWrapText(const TRepFont& font, const std::wstring& text, double width);
// The face a window draws for it ("Arial" or "Courier New"): the same widths as the PDF's.
const wchar_t* RepScreenFace(const TRepFont& font);

} // namespace qv
