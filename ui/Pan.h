// The painted pane: owns the content tree `root` (scrolls by `offs`) and the fixed tree `scroll`
// (scroll bars, grip, tab strips), composes every change in two off-screen pictures, turns
// mouse and key events into calls on the node under the pointer, and keeps the scroll model.
// Everything here is portable; the window, the canvases and the timers come through TPanSite,
// which ui/win/PanWnd implements on a Win32 window and tests implement with a recorder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/PanNodes.h"

namespace qv {

class TPanMenu;

enum TPanScrollType { stNone, stLeft, stRight, stUp, stDown, stPgUp, stPgDown, stWheel, stScrollH, stScrollV };

// Cursors a pane asks for.
enum TPanCursor { pcArrow, pcSizeNWSE, pcHSplit, pcDrag, pcNoDrop, pcVSplit, pcHandPoint, pcIBeam };

// Auto-repeat of a held scroll arrow: the timer id and its two delays (first, then every).
struct TPanRepeat {
    std::uint32_t timerId;
    std::uint32_t firstMs;
    std::uint32_t nextMs;
};
constexpr TPanRepeat panRepeat{55, 500, 50};

// Closing notifications to notifyOnClose.wnd: WM_NULL with this wParam.
enum : std::uintptr_t { pnDestroyed = 11, pnCloseQuery = 12 };
constexpr std::uint32_t pnCloseQueryTimeoutMs = 30000;

// The look of a new pane; panDefaultParms holds what every pane starts from.
struct TPanParms {
    TColor pnlColor = clWhite, frmColor = clGray;
    TPanCursor pnlCursor = pcArrow;
    std::wstring fontName = L"Arial";
    std::int32_t fontSize = 8;
    TColor fontColor = clBlack;
    std::int32_t pnlLeft = 0, pnlTop = 0, pnlWdth = 200, pnlHght = 200;
    std::int32_t minWdth = 0, minHght = 0, maxWdth = 0, maxHght = 0;
};
extern TPanParms panDefaultParms;

// What the pane needs of its window. Canvas(-1) is the window's own, 0 and 1 the pictures.
class TPanSite {
public:
    virtual ~TPanSite() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TPaintCanvas& Canvas(int which) = 0;
    virtual void GrowBitmaps() = 0; // pictures at least the window's size
    virtual void CopyPicture() = 0; // picture 0 into picture 1, whole
    virtual void Present() = 0;     // picture 1 onto the window, whole
    virtual void Invalidate() = 0;  // a repaint without erasing
    virtual bool HasFocus() const = 0;
    virtual void TakeFocus() = 0;
    virtual void BringToFront() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool val) = 0;
    virtual TRect Bounds() const = 0; // in the parent's client coordinates
    virtual void SetBounds(int x, int y, int w, int h) = 0;
    virtual void SetTimer(std::uint32_t id, std::uint32_t ms) = 0;
    virtual void KillTimer(std::uint32_t id) = 0;
    virtual void Capture(bool val) = 0;
    virtual void SetCursor(TPanCursor c) = 0;       // the window's cursor
    virtual void SetScreenCursor(TPanCursor c) = 0; // during a drag
    virtual TPoint CursorPos() const = 0;           // client coordinates
    // Shows the menu at a client point and returns the code chosen, 0 when none.
    virtual int TrackPopup(TPanMenu& menu, TPoint pt) = 0;
    virtual void PostNotify(std::uintptr_t wnd, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The answer, or -1 when the window did not answer in time.
    virtual std::intptr_t SendNotify(std::uintptr_t wnd, std::uintptr_t wParam, std::intptr_t lParam,
                                     std::uint32_t timeoutMs) = 0;
    // The controls shown under tabs (opaque handles: windows on Win32). Sites without
    // controls keep these defaults.
    virtual void CtrlPlace(std::uintptr_t, const TRect&) {}
    virtual void CtrlShow(std::uintptr_t, bool) {}
    virtual void CtrlFront(std::uintptr_t) {}
    virtual void CtrlFree(std::uintptr_t) {}
    virtual TColor CtrlColor(std::uintptr_t) { return 0; }
    virtual TPan* CtrlPan(std::uintptr_t) { return nullptr; }
    // A plain panel on the pane's window in colour cl, behind the window's other children,
    // freed by CtrlFree; 0 when the site has no controls.
    virtual std::uintptr_t CtrlNewPanel(TColor) { return 0; }
    // The hidden child controls of the pane's window, in their z order.
    virtual std::vector<std::uintptr_t> CtrlHidden() const { return {}; }
    // The class name of a control (its window class on Win32).
    virtual std::wstring CtrlClass(std::uintptr_t) const { return {}; }
    // The editable box of a filter strip over r (view coordinates), with the focus.
    virtual void ShowFilterBox(class TFilterPanNode*, const TRect&) {}
};

struct TPanMDown {
    TPoint pos{0, 0};
    TPanNode* node = nullptr;
    void* tag = nullptr;
    bool flag = false;
    bool isMove = false;
};

class TPan {
public:
    // A pane of kind code on a site (not owned); CreateParms runs with the defaults.
    TPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    // Posts the destroyed notification (WM_NULL, 11) to the notify window.
    virtual ~TPan();
    TPan(const TPan&) = delete;
    TPan& operator=(const TPan&) = delete;

    virtual void CreateParms(TPanParms& parms);
    TPNGroup* CreateRoot(std::uint32_t code, TPNData data);
    virtual void Show(bool val);
    void Hide() { Show(false); }
    virtual void Clear();
    virtual void Close() {
        Hide();
        Clear();
    }
    virtual void Paint();
    virtual void PaintFrame();
    virtual void Repaint();
    virtual void Refresh(bool adjPos) {
        AdjustRect();
        AdjustPos(adjPos);
        Repaint();
    }
    virtual void AdjustRect();
    virtual void AdjustPos(bool) {}
    virtual void Move(int x, int y);
    virtual void Resize(int w, int h);
    virtual void MouseDown(TMouseData& md);
    virtual void MouseUp(TMouseData& md);
    virtual void MouseMove(TMouseData& md);
    virtual void MouseWheel(TMouseData& md);
    virtual void MouseDblClick(TMouseData& md);
    virtual void MouseEnter(bool val);
    virtual void KeyDown(std::uint16_t key);
    virtual void KeyUp(std::uint16_t) {}
    virtual void KeyChar(wchar_t) {}
    virtual void SetScroll(TPanScrollType scrollType, float scrollVal);
    virtual float GetScroll(TPanScrollType scrollType);
    virtual int GetScrollMax(TPanScrollType scrollType);
    virtual void PopupShow();
    virtual void PopupOnShow();
    virtual void PopupOnClick(int mId);
    virtual void OnResize();
    virtual void OnColorChange() { Repaint(); }
    virtual void OnVisChange(bool) {}
    virtual void SetNodeOver(TPanNode* node);
    virtual void SetNodeSelect(TPanNode* node);
    virtual void SetData(std::intptr_t val);
    virtual bool isPinned() { return false; }
    virtual bool CloseQuery();
    // The timer message of the site (the arrow auto-repeat and descendants' own).
    virtual void OnTimer(std::uint32_t id);
    // A window message before the window layer's own handling; handled = true answers it
    // with the result (descendants take their queries and commands here).
    virtual std::intptr_t OnMessage(std::uint32_t, std::uintptr_t, std::intptr_t, bool& handled) {
        handled = false;
        return 0;
    }

    // The whole WM_PAINT: pictures grown, content and frame composed, picture 1 shown.
    void PaintMessage();
    TPaintCanvas& Canvas();
    void BeginPaint(bool val);
    void BeginUpdate(bool val);
    TPanNode* HitTest(int x, int y);
    TPanNode* GetNodeOver() {
        TPoint p = site->CursorPos();
        return HitTest(p.x, p.y);
    }
    void ResetData(std::intptr_t addVal) { SetData(Data + addVal); }
    TPanNode* NodeOver() const { return nOver; }
    TPanNode* NodeSelect() const { return nSelect; }
    int PanelWidth() const { return site->Width(); }
    int PanelHeight() const { return site->Height(); }
    bool PnlVisible() const { return site && site->IsVisible(); }
    // Forgets the hint of the hovered node; set by the window layer (the hint window's data).
    void HintClear() {
        if (onHintClear) onHintClear();
    }
    // The tooltip the pane shows now: the hovered bitmap node's hint, or empty.
    virtual std::wstring HintText() const;
    // How long the hint shown now stays up before the pane is asked whether to keep it (the
    // window's wmHintStay answer 1 keeps it); 0: the framework's default.
    virtual std::uint32_t HintStayMs() const { return 0; }

    // Bitmap, splitter and tab nodes' helpers: the scroll-bar tree, the grip and colours.
    void AddScrollBars(std::int32_t blend, int barLeft, int barTop, bool canSize);
    void SetScrollBarsColor(TColor cl);

    std::uintptr_t code;
    TPanSite* site;
    TPNGroup* root = nullptr;
    TPNGroup* scroll = nullptr;
    TPanNode* nOver = nullptr;
    TPanNode* nSelect = nullptr;
    TPanMDown mdown;
    bool isMove = false;
    std::uint8_t isFocus = 0; // 1 focus on hover, 2 focus on press, 4 front on press
    std::uint8_t isFrame = 0; // 0 box under the fixed tree, 1 over it, 2 none, 3 left line
    std::uint8_t bmpId = 0;
    std::int32_t bmpPaint = 0;
    TColor frmColor = clGray;
    TColor pnlColor = clWhite;
    TColor fontColor = clBlack;
    std::wstring fontName = L"Arial";
    std::int32_t fontSize = 8;
    TPanCursor pnlCursor = pcArrow;
    TPoint minSize{0, 0}, maxSize{0, 0};
    TPoint charSize{0, 0};
    TPoint offs{0, 0};
    std::intptr_t Data = 0;
    TPoint scrollEdges{0, 0};
    std::unique_ptr<TPanMenu> popup;
    TPanNode* nPopup = nullptr;
    struct {
        std::uintptr_t wnd = 0;
        std::intptr_t lpar = 0;
    } notifyOnClose;
    bool hintsOn = false;
    void (*onHintClear)() = nullptr;

    // The arrow of the process that repeats now (one at a time), and whether its first
    // delay is still pending.
    static TPan* repeatPan;
    static bool repeatFirst;
};

// Virtual keys the base pane handles.
enum : std::uint16_t { vkPrior = 0x21, vkNext = 0x22, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28 };

} // namespace qv
