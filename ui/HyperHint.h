// The rich hint over a host editor, as values: its kinds, the links of its header, how it
// measures itself, where it goes on the screen, which zone the pointer is over and how it
// paints on a pane canvas. ui/win/HyperHintWnd shows it in a layered, never-activated window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CommandTable.h"
#include "ui/PanCanvas.h"

namespace qv {

// What a hint does on a click goes to the target it serves (the attachment layer implements
// it; a missing feature logs and does nothing).
class THyperHintTarget {
public:
    virtual ~THyperHintTarget() = default;
    virtual void HotClick(int overId) = 0;                    // kind 1
    virtual void Connect() = 0;                               // kind 2, "Change Connection..."
    virtual void CtxHintOff() = 0;                            // kind 2, "Turn Off"
    virtual void ScrollToToken(const TRect& tokenPos) = 0;    // kind 4
    virtual void ExecObjCmd(std::int32_t cmd, void* obj) = 0; // kind 5 links
    virtual void AutoCorrectName(bool remove) = 0;            // kind 7
    virtual bool StillAttached() = 0;
    // Kind 8 "Count database objects...": the counted objects, false without an object context.
    virtual bool CountObjects(void* ctxObj, std::vector<std::wstring>& names) = 0;
    virtual void HintCommand(void* ctxObj, std::int32_t cmd) = 0; // kind 8, any other line
    // The editor window's client rectangle on the screen (kind 4 stays inside it).
    virtual TRect EditorScreenRect() = 0;
};

// Kinds.
enum : std::intptr_t {
    hkHot = 1,
    hkConnection = 2,
    hkPlain = 3,
    hkToken = 4,
    hkObject = 5,
    hkPinned = 6,
    hkAutoCorrect = 7,
    hkMenu = 8
};

struct THintLink {
    const TPixmap* image = nullptr;
    std::wstring caption;
    std::int32_t cmd = 0;
    bool visible = false;
    TRect bound;
    int CalcRect(TPaintCanvas& cv, int top);
    void Draw(TPaintCanvas& cv, bool hot, int dy) const;
};

class THyperHintModel {
public:
    explicit THyperHintModel(std::intptr_t code);
    // A pinned hint (6, 7) stays through HideHint.
    bool Pinned() const { return code == hkPinned || code == hkAutoCorrect; }
    // Kinds 1, 4 and 7 show the hand over the whole window.
    bool HandCursor() const { return code == hkHot || code == hkToken || code == hkAutoCorrect; }

    // The size for hint at maxWidth (the hint's own width and height). scrollMax > 0: the
    // hint was cut to 400 high and wants a scroll bar of that maximum.
    TPoint CalcHintRect(TPaintCanvas& cv, int maxWidth, const std::wstring& hint, int& scrollMax);
    // The text to show (kind 1 splits at the first blank line from position 2 on).
    void SetText(const std::wstring& hint);
    // Where ShowHint puts a hint of size at the screen point pt (clntAbove: room above pt, or
    // -255 and below for none).
    TRect ShowRect(TPoint pt, TPoint size, int clntAbove) const;
    // r moved into limits: bottom, right, then left and top win.
    static TRect Clamp(TRect r, const TRect& limits);
    // The hot zone at a client point of a w x h hint (kinds 1, 2 and 8; others keep overId).
    int ZoneAt(int x, int y, int w, int h) const;
    // Kind 5: 100 + the visible link under the point (y in content coordinates), else 0.
    int LinkAt(int x, int y) const;
    // Paints the whole hint on cv into client (w x h), scrolled by scrollPos.
    void Paint(TPaintCanvas& cv, int w, int h, int scrollPos);

    std::intptr_t code;
    std::wstring title, title2, txt, ovrTitle;
    const TPixmap* titleBmp = nullptr;
    int txtLen = 0, txtCnt = 1;
    std::wstring txtArr[3];
    int txtTabs[4] = {0, 0, 0, 0};
    std::vector<const TPixmap*> txtBmps;
    int txtLineH = 0;
    int overId = -1;
    int timeout = 0;
    TColor color = RGBColor(0xFF, 0xFF, 0xE1); // the background: the info-tip colour
    std::vector<int> ovrLines;
    THintLink cmdLinks[4];
    bool twoLineHdr = false;
    struct TMenuLine {
        std::wstring caption;
        std::int32_t cmd = 0;
        TRect bnd;
    };
    std::vector<TMenuLine> txtMenu;
    TRect tokenPos, showRect, varPos;
    void* pRefObj = nullptr;
    void* ctxObj = nullptr;
    bool scrollVisible = false;
    int scrollW = 0; // the bar's width while visible
};

// The base measurement: text wrapped at maxWidth without prefixes, + 6 wide and + 2 high.
TPoint HintTextSize(TPaintCanvas& cv, const std::wstring& text, int maxWidth);

} // namespace qv
