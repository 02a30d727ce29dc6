// The diagram blocks' text and icon drawer, and the diagram globals every window that shows a
// database diagram prepares first (InitDiagramGlobals): the global drawer for blocks without a
// style, the user's theme list, the scroll-bar pictures, the object-kind icons and the data-flow
// pictures. Window thread only.
#pragma once
#include <memory>
#include <string>

#include "ui/PanBmp.h"
#include "ui/diagram/DgrCanvas.h"

namespace qv {

class TqvDBObjectStyle;
class TqvDiagramThemes;

// Four kinds of block text: 0 title (centred, ellipsis), 1 column (left, vertically centred,
// ellipsis), 2 the hidden-rows line (8-pixel Tahoma, centred at the bottom, cut per character),
// 3 index (as columns, in the index font).
class TqvDgrDrawHelper {
public:
    // Fonts from the style's, or Tahoma 11 pixels (the title bold) without a style.
    explicit TqvDgrDrawHelper(const TqvDBObjectStyle* style = nullptr);

    // The canvas a painter draws on for the duration of one paint; nullptr otherwise.
    TDgrCanvas* Canvas = nullptr;
    TDgrFontSpec titleFont, columnFont, idxFont, colhintFont;
    TDgrTextFormat titleFormat, columnFormat, colhintFormat;

    // Nothing without a canvas or for a kind other than 0 to 3.
    void DrawString(int Kind, TColor Color, const std::wstring& Text, const TDRect& R);
    // The rounded width of the text in the kind's font, or in font when given; 0 for an unknown
    // kind without a font. Without a canvas the process's measurer answers, as painting would.
    int MeasureString(int Kind, const std::wstring& Text, const TDgrFontSpec* Font = nullptr) const;
    // The picture at (X, Y) in its own size: transparent with BgColor clNone, else composed
    // over BgColor (its bottom-left pixel's colour taken as transparent) and drawn opaque.
    void DrawIcon(double X, double Y, const TPixmap* Bmp, TColor BgColor);

private:
    const TDgrFontSpec* FontOf(int kind) const;
};

// Prepares the globals once per process; later calls do nothing. A themes file that did not
// load whole is reported (its themes read so far are used, the file is kept).
void InitDiagramGlobals();
// Whether InitDiagramGlobals ran.
bool DiagramGlobalsReady();
// Frees the globals (the module's end); InitDiagramGlobals may run again after it.
void FreeDiagramGlobals();
// Registers the classes diagrams are read with (blocks, lines, the diagram control), so that
// form text finds them by name: also usable before the globals.
void RegisterDiagramClasses();

// The drawer of blocks without a style.
TqvDgrDrawHelper& GlobalDrawHelper();
// The theme list diagrams look themes up in unless given another one.
TqvDiagramThemes& GlobalThemes();
// The block scroll bar's pictures: "bmpScrollBgV" (track), "bmpScrollPinV" (thumb), "bmpScrollArrowU",
// "bmpScrollArrowD" (normal and hot states).
extern TBmpRsrc DgrScrollBitmaps[4];
// The picture of state of entry (nullptr when it has none).
const TPixmap* RsrcPicture(TBmpRsrc& entry, int state);

} // namespace qv
