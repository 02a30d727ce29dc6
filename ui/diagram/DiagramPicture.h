// What a laid-out diagram shows: labelled boxes at their places and the routes of the links, in
// pixels at 100 %; the painter (win/DiagramPaint) draws it, the layout (LayeredLayout) places it.
#pragma once
#include "foundation/Geometry.h"
#include "ui/diagram/LayeredLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TDiagramBox {
    TRect r;
    std::wstring text;
    std::wstring badge;            // a short kind mark drawn at the box's left ("T", "V", "F" ...)
    std::uint32_t fill = 0xF0E0C8; // BGR, as COLORREF
    std::uint32_t pen = 0x806040;
    bool bold = false;
    // The link point at the right middle where the box's links to its children start: none, open
    // (the children are shown; drawn as a minus) or folded (they are hidden; a plus).
    enum TFold : std::uint8_t { fdNone, fdOpen, fdFolded };
    TFold fold = fdNone;
};

struct TDiagramPicture {
    std::vector<TDiagramBox> boxes;
    std::vector<TLinkRoute> links;
    int width = 0, height = 0;
    std::uint32_t linkColor = 0x905030, arcColor = 0x2020C0; // BGR
};

// The square of a box's link point (9 x 9, centred on the middle of its right edge), in picture
// pixels at 100 %.
TRect FoldMarkRect(const TRect& box);
// The box whose link point holds pt (picture pixels at 100 %), -1 when none does.
int FoldMarkAt(const TDiagramPicture& p, TPoint pt);

} // namespace qv
