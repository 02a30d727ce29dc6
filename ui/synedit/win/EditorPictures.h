// The pictures of the memos' editing actions, 16 x 16 in plain strokes: the shared image list
// ilEditor holds them in the actions' order, the memos' context menu shows them, and the
// tabbed editor's tool bars draw the same ones. The stroke helpers serve the editor's other
// pictures too. Each draws on a device context whose ground the caller filled.
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace qv {

// The actions, in ilEditor's order.
enum TEditorAction {
    eaRedo,
    eaUnindent,
    eaIndent,
    eaCopy,
    eaPaste,
    eaCut,
    eaDelete,
    eaUndo,
    eaSelectAll,
    eaFind,
    eaReplace,
    eaControlChars,
    eaWordWrap,
    eaCount
};

void DrawEditorActionPicture(HDC dc, int action);
// The filler of the shared ilEditor: the pictures in the actions' order.
void FillEditorImages(HIMAGELIST list);

// A pen of one colour and a brush (CLR_NONE: hollow) selected while the object lives.
struct TStrokePen {
    TStrokePen(HDC d, COLORREF line, COLORREF fill);
    ~TStrokePen();
    TStrokePen(const TStrokePen&) = delete;
    TStrokePen& operator=(const TStrokePen&) = delete;
    HDC dc;
    HGDIOBJ oldPen, oldBrush;
    bool brushOwned;
};
void StrokeLine(HDC dc, int x1, int y1, int x2, int y2);
// A page with a turned corner, from (l, t) to (r, b).
void StrokePage(HDC dc, int l, int t, int r, int b, COLORREF fill = RGB(255, 255, 255));
// n lines of text two pixels apart.
void StrokeTextLines(HDC dc, int l, int t, int r, int n, COLORREF c = RGB(120, 130, 160));
// A magnifying glass whose lens starts at (x, y).
void StrokeLens(HDC dc, int x, int y);

} // namespace qv
