// The control classes and the module's window procedure.
#include "ui/vcl/win/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <stdexcept>

#include "foundation/Errors.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/Hints.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/vcl/win/VclModule.h"

namespace qv {

namespace {

// The control whose window is being created on this thread: its first messages arrive before
// CreateWindowExW returns the handle.
thread_local TWinControl* tCreating = nullptr;

// Child ids only tell controls apart for the dialog manager; notifications are routed by window.
int NextControlId() {
    // The first call returns 101. After 32767 (0x7FFF) the count starts again at 100, so an id is
    // not unique over a long run and must not be used as a key to find a control.
    static int id = 100;
    id = id >= 0x7FFF ? 100 : id + 1;
    return id;
}

} // namespace

// GetKeyState returns a signed SHORT whose top bit means the key is down, hence the tests for a
// negative value. The state is the one that belongs to the message being handled, not the key's
// state at this instant.
TShiftState KeyShiftState() {
    TShiftState s;
    if (::GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (::GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (::GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

// A negative value names a system colour by its low byte, looked up at each call: a low byte of 5
// gives GetSysColor(5), the window background. Other values already have the 0x00BBGGRR layout of
// a COLORREF and pass unchanged.
COLORREF ColorToRGB(TColor c) noexcept {
    if (c < 0) return ::GetSysColor(c & 0xFF);
    return static_cast<COLORREF>(c);
}

// ---- TFont

QV_IMPLEMENT_CLASS(TFont);
void TFont::DefineProps(TClassBuilder<TFont>& b) {
    b.Prop(L"Color", &TFont::FColor);
    b.Prop(L"Height", &TFont::GetHeight, &TFont::SetHeight);
    b.Prop(L"Name", &TFont::GetName, &TFont::SetName);
    b.Prop(L"Style", &TFont::FStyle);
}

TFont::TFont() = default;
TFont::~TFont() {
    if (FHandle) ::DeleteObject(FHandle);
}

// A source that is not a font goes to the base class. The fields are copied but not the HFONT,
// which each TFont makes and deletes for itself, and Changed runs even when the two fonts were
// equal.
void TFont::Assign(const TPersistent& source) {
    const auto* f = dynamic_cast<const TFont*>(&source);
    if (!f) return TPersistent::Assign(source);
    FName = f->FName;
    FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    Changed();
}

// The cached handle goes before OnChange is told, so a listener that calls Handle() gets a font
// with the new attributes. An HFONT fetched earlier is dead after this, and a window using it
// needs a new WM_SETFONT, which TWinControl::FontChanged sends.
void TFont::Changed() {
    if (FHandle) ::DeleteObject(FHandle);
    FHandle = nullptr;
    if (OnChange) OnChange(this);
}

// Made on first use and kept until the next Changed or the destructor. The TFont owns the handle,
// so callers select it or pass it on but do not delete it.
HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONTW lf{};
        lf.lfHeight = FHeight;
        lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(fsItalic);
        lf.lfUnderline = FStyle.Contains(fsUnderline);
        lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        // The copy is cut to LF_FACESIZE - 1, that is 31 characters, and is terminated whatever
        // the length of the name.
        lstrcpynW(lf.lfFaceName, FName.c_str(), LF_FACESIZE);
        FHandle = ::CreateFontIndirectW(&lf);
    }
    return FHandle;
}

// ---- TControl

QV_IMPLEMENT_CLASS(TControl);
void TControl::DefineProps(TClassBuilder<TControl>& b) {
    // A form keeps its client size in form text, not its outer size.
    auto notForm = [](const TControl& c) { return !dynamic_cast<const TCustomForm*>(&c); };
    b.Prop(L"Left", &TControl::Left, &TControl::SetLeft);
    b.Prop(L"Top", &TControl::Top, &TControl::SetTop);
    b.Prop(L"Width", &TControl::Width, &TControl::SetWidth).Stored(notForm);
    b.Prop(L"Height", &TControl::Height, &TControl::SetHeight).Stored(notForm);
    b.Prop(L"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    b.Prop(L"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchorSet{akLeft, akTop});
    b.Prop(L"Caption", &TControl::Caption, &TControl::SetCaption).Stored([](const TControl& c) {
        return c.CaptionStored();
    });
    // A colour taken from the parent is not stored, nor is one equal to the class's default, so
    // only a colour that differs by choice is kept.
    b.Prop(L"Color", &TControl::Color, &TControl::SetColor).Stored([](const TControl& c) {
        return !c.ParentColor() && c.Color() != c.DefaultColor();
    });
    b.Prop(L"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    b.Prop(L"Font", &TControl::Font).Stored([](const TControl& c) { return !c.ParentFont(); });
    b.Prop(L"Hint", &TControl::Hint, &TControl::SetHint);
    b.Prop(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    b.Prop(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    b.Prop(L"ParentShowHint", &TControl::FParentShowHint).Default(true);
    b.Prop(L"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(notForm);
    b.Prop(L"OnClick", &TControl::OnClick);
    b.Prop(L"OnDblClick", &TControl::OnDblClick);
    b.Prop(L"OnMouseEnter", &TControl::OnMouseEnter);
    b.Prop(L"OnMouseLeave", &TControl::OnMouseLeave);
    b.Prop(L"OnMouseDown", &TControl::OnMouseDown);
    b.Prop(L"OnMouseUp", &TControl::OnMouseUp);
    b.Prop(L"OnMouseMove", &TControl::OnMouseMove);
    b.Prop(L"OnContextPopup", &TControl::OnContextPopup);
    b.Prop(L"DragMode", &TControl::FDragMode).Default(dmManual);
    b.Prop(L"OnStartDrag", &TControl::OnStartDrag);
    b.Prop(L"OnDragOver", &TControl::OnDragOver);
    b.Prop(L"OnDragDrop", &TControl::OnDragDrop);
    b.Prop(L"OnEndDrag", &TControl::OnEndDrag);
    b.Prop(L"OnResize", &TControl::OnResize);
}

// The control owns its font. The handler treats a change made to that font directly as the wish
// for an own font and ends ParentFont. Code that copies the parent's font must therefore unhook
// the handler first, as SetParent and SetParentFont do.
TControl::TControl(TComponent* owner) : TComponent(owner), FFont(new TFont) {
    FLayout.bounds = Bounds(0, 0, 100, 25);
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        FontChanged();
    };
}

namespace {

// The one drag of the thread: the source, where it began, the control under the pointer and
// whether that one accepts; the messages of the capturing window drive it.
struct TDragSession {
    // The session is active from the press on, but started only once the pointer has moved far
    // enough or the drag was asked to begin at once. Until then it may still turn out to be a
    // plain click, and no drag event is sent.
    bool active = false, started = false, accepted = false;
    TControl* source = nullptr;
    TControl* target = nullptr;
    HWND capture = nullptr;
    POINT down{}, last{};
    int threshold = 4;
} gDrag;

// Climbs to the nearest windowed control, starting with c itself. Handle() creates the window if
// there is none yet. The result is null when no ancestor is windowed.
HWND WindowOf(TControl* c) {
    while (c && !c->IsWindowed()) c = c->Parent();
    return c ? static_cast<TWinControl*>(c)->Handle() : nullptr;
}

// A screen point in c's client coordinates.
POINT ClientPoint(TControl* c, POINT screen) {
    // A painted control has no client area of its own, so the offsets up to its window are summed
    // and taken off. For a label at (30, 10) in its window, the window's client point (45, 18)
    // becomes (15, 8).
    TControl* w = c;
    POINT off{0, 0};
    while (w && !w->IsWindowed()) {
        off.x += w->Left();
        off.y += w->Top();
        w = w->Parent();
    }
    if (w) ::ScreenToClient(static_cast<TWinControl*>(w)->Handle(), &screen);
    return POINT{screen.x - off.x, screen.y - off.y};
}

// The control of the layer under a screen point: a window's painted child when one is there.
TControl* ControlAt(POINT screen) {
    // WindowFromPoint may find an inner window that has no object, such as the edit field of a
    // combo box. FindControl then climbs to the control that holds it.
    TWinControl* w = TWinControl::FindControl(::WindowFromPoint(screen));
    if (!w) return nullptr;
    POINT p = screen;
    ::ScreenToClient(w->Handle(), &p);
    // Searched from the back because PaintGraphicChildren paints from the front, so the last match
    // is the one seen on top. The right and bottom edges are outside: Left 10 with Width 20 covers
    // 10 to 29.
    for (int i = w->ControlCount() - 1; i >= 0; --i) {
        TControl* c = w->Controls(i);
        if (!c->IsWindowed() && c->Visible() && p.x >= c->Left() && p.x < c->Left() + c->Width() && p.y >= c->Top() &&
            p.y < c->Top() + c->Height())
            return c;
    }
    return w;
}

// A target without OnDragOver refuses, since accept starts out false. The answer to a leave is
// thrown away, because it says nothing about the control the pointer goes to next.
void DragOver(TControl* target, POINT screen, TDragState state) {
    bool accept = false;
    if (target && target->OnDragOver) {
        const POINT p = ClientPoint(target, screen);
        target->OnDragOver(target, gDrag.source, p.x, p.y, state, accept);
    }
    if (state != dsDragLeave) gDrag.accepted = accept;
}

void StartDrag(POINT screen) {
    // Set before the handler runs, so that a CancelDrag from inside OnStartDrag counts as the end
    // of a real drag and still brings OnEndDrag.
    gDrag.started = true;
    if (gDrag.source->OnStartDrag) {
        TObject* dragged = nullptr;
        gDrag.source->OnStartDrag(gDrag.source, dragged);
    }
}

void DragMove(POINT screen) {
    gDrag.last = screen;
    if (!gDrag.started) {
        // Both distances must stay below the threshold for the press to remain a click. With a
        // threshold of 4, a move of (3, 3) does nothing and a move of (4, 0) starts the drag.
        if (std::abs(screen.x - gDrag.down.x) < gDrag.threshold && std::abs(screen.y - gDrag.down.y) < gDrag.threshold)
            return;
        StartDrag(screen);
        // OnStartDrag may have cancelled the drag, which empties the session; going on would use a
        // null source.
        if (!gDrag.active) return;
    }
    // When the control under the pointer changes, the old one gets its leave before the new one
    // gets its enter. Otherwise the same control gets a move. The cursor then follows the latest
    // answer.
    TControl* at = ControlAt(screen);
    if (at != gDrag.target) {
        if (gDrag.target) DragOver(gDrag.target, screen, dsDragLeave);
        gDrag.target = at;
        gDrag.accepted = false;
        DragOver(at, screen, dsDragEnter);
    } else {
        DragOver(at, screen, dsDragMove);
    }
    ::SetCursor(::LoadCursorW(nullptr, gDrag.accepted ? IDC_ARROW : IDC_NO));
}

// Ends the session whether by drop, by Esc, by loss of the capture or by the source going away.
// Calling it without an active drag does nothing, so the different ways of ending may overlap.
void EndDrag(POINT screen, bool drop) {
    if (!gDrag.active) return;
    // The session is copied and emptied before the capture is released. ReleaseCapture sends
    // WM_CAPTURECHANGED at once, whose handler calls CancelDrag; that nested call must find no
    // active drag, or the end would be reported twice.
    const TDragSession d = gDrag;
    gDrag = TDragSession{};
    if (::GetCapture() == d.capture) ::ReleaseCapture();
    // A press that never became a drag ends silently: no OnStartDrag was sent, so no OnEndDrag
    // follows.
    if (!d.started) return;
    const bool dropped = drop && d.target && d.accepted;
    // A target that does not get the drop is told the pointer left, so that it can take back any
    // highlighting it drew for the drag.
    if (!dropped && d.target && d.target->OnDragOver) {
        bool accept = false;
        const POINT p = ClientPoint(d.target, screen);
        d.target->OnDragOver(d.target, d.source, p.x, p.y, dsDragLeave, accept);
    }
    POINT p{0, 0};
    if (dropped) {
        p = ClientPoint(d.target, screen);
        if (d.target->OnDragDrop) d.target->OnDragDrop(d.target, d.source, p.x, p.y);
    }
    // Comes last, after the drop has been handled. Without a drop the source receives a null
    // target and the point (0, 0).
    if (d.source->OnEndDrag) d.source->OnEndDrag(d.source, dropped ? d.target : nullptr, p.x, p.y);
}

} // namespace

// Prepares a drag from the pointer's present place and captures the mouse, so that the moves reach
// one window even outside it. The request is dropped when another drag is active or when the
// control stands in no window.
void TControl::BeginDrag(bool immediate, int threshold) {
    if (gDrag.active) return;
    HWND w = WindowOf(this);
    if (!w) return;
    gDrag = TDragSession{};
    gDrag.active = true;
    gDrag.source = this;
    gDrag.capture = w;
    ::GetCursorPos(&gDrag.down);
    gDrag.last = gDrag.down;
    // A negative threshold means the system's own drag distance. At least 1 is used, because with
    // 0 the first mouse message would start the drag even if the pointer had not moved.
    gDrag.threshold = threshold < 0 ? std::max(::GetSystemMetrics(SM_CXDRAG), 1) : std::max(threshold, 1);
    ::SetCapture(w);
    if (immediate) {
        // With immediate set, the start does not wait for a move. The DragMove that follows gives
        // the control already under the pointer its enter event, unless OnStartDrag cancelled the
        // drag.
        StartDrag(gDrag.down);
        if (gDrag.active) DragMove(gDrag.down);
    }
}

bool TControl::Dragging() const { return gDrag.active && gDrag.source == this; }

void TControl::CancelDrag() { EndDrag(gDrag.last, false); }

TControl::~TControl() {
    if (gDrag.source == this) {
        // The event is removed first so that cancelling does not call a handler with a source that
        // is halfway through its destruction.
        gDrag.source->OnEndDrag = nullptr;
        CancelDrag();
    }
    // A target that goes away in the middle of a drag is forgotten, so the next move does not send
    // its leave to a deleted object.
    if (gDrag.target == this) gDrag.target = nullptr;
    HintMouseLeave(this);
    if (FParent)
        FParent->FControls.erase(std::remove(FParent->FControls.begin(), FParent->FControls.end(), this),
                                 FParent->FControls.end());
    if (FParent && FParent->FMouseControl == this) FParent->FMouseControl = nullptr;
    delete FFont;
}

// Moves the control out of one parent and into another, where nullptr just takes it out. The
// lists, the window, the inherited font and colour and the anchors all depend on the parent, so
// they are renewed here in that order.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (FParent) {
        auto& v = FParent->FControls;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (auto* w = dynamic_cast<TWinControl*>(this)) {
            auto& t = FParent->FTabList;
            t.erase(std::remove(t.begin(), t.end(), w), t.end());
            // The window was made as a child of the old parent's window, so it is destroyed here.
            // A new one is made below if the new parent has a window, or later by that parent's
            // CreateWnd.
            w->DestroyHandle();
        }
        FParent->Invalidate();
    }
    FParent = parent;
    if (!parent) return;
    parent->FControls.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this)) parent->FTabList.push_back(w);
    if (FParentFont) {
        // Unhooked during the copy, because the handler would take the inherited font for an own
        // one and switch ParentFont off.
        FFont->OnChange = nullptr;
        FFont->Assign(*parent->Font());
        FFont->OnChange = [this](TObject*) {
            FParentFont = false;
            FontChanged();
        };
    }
    if (FParentColor) FColor = parent->Color();
    // Anchors keep distances to the parent's edges, so these are measured again from the new
    // parent's client size before Realign uses them.
    FLayout.SetAnchorOrigin(parent->ClientWidth(), parent->ClientHeight());
    if (auto* w = dynamic_cast<TWinControl*>(this); w && parent->HandleAllocated()) w->HandleNeeded();
    parent->Realign();
    parent->Invalidate();
}

TComponent* TControl::GetParentComponent() const { return FParent; }
// A parent component that is not a windowed control is ignored, and the control keeps the parent
// it has.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (FParent) {
        // Earlier setters may have measured the anchors while the parent still had another size.
        // They are measured again here, before the parent places its children.
        FLayout.SetAnchorOrigin(FParent->ClientWidth(), FParent->ClientHeight());
        FParent->Realign();
    }
}

// Negative sizes become 0. Setting the bounds the control already has does nothing, which also
// stops the echo between a parent that aligns and a child that reports its change.
void TControl::SetBounds(int left, int top, int width, int height) {
    const TLayoutRect r = Bounds(left, top, std::max(0, width), std::max(0, height));
    const bool sized = r.Width() != Width() || r.Height() != Height();
    if (r == FLayout.bounds && !sized) return;
    FLayout.bounds = r;
    // A move made by the parent's alignment must not renew the anchor origin. Otherwise each
    // resize would take the shifted place as the new starting point and the anchored distances
    // would drift.
    if (!FAligning) {
        if (FParent) FLayout.SetAnchorOrigin(FParent->ClientWidth(), FParent->ClientHeight());
    }
    BoundsChanged();
    // An aligned control takes space from its siblings, so its new size makes the parent place
    // them all again. During alignment the parent is already doing so, and a second run would
    // recurse.
    if (!FAligning && FParent && FLayout.align != alNone) FParent->Realign();
    if (sized && OnResize) OnResize(this);
}

// Used by Realign to move a child without renewing its anchors or starting another alignment. The
// old flag is put back rather than cleared, so a nested call does not end the outer one's
// protection.
void TControl::SetLayoutBounds(int left, int top, int width, int height) {
    const bool was = FAligning;
    FAligning = true;
    SetBounds(left, top, width, height);
    FAligning = was;
}

void TControl::BoundsChanged() {}

void TControl::SetAlign(TAlign a) {
    if (a == FLayout.align) return;
    FLayout.align = a;
    if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchorSet a) {
    FAnchors = a;
    // The bits of the set are taken over as the layout's flags as they are, so TAnchorSet's
    // elements and TAnchors must keep the same bit order.
    FLayout.anchors = static_cast<TAnchors>(a.Bits());
    if (FParent) FLayout.SetAnchorOrigin(FParent->ClientWidth(), FParent->ClientHeight());
}

void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    // The layout item has its own copy of the visibility. It must be changed before Realign, which
    // hands only the layout items to AlignItems.
    FLayout.visible = v;
    if (FParent) {
        FParent->Realign();
        FParent->Invalidate();
    }
}

// True when this control and its ancestors are visible and the topmost one has a window that is
// shown. HandleAllocated is tested first because Handle() would create the window merely to answer
// the question.
bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible) return false;
        if (!c->FParent) {
            auto* w = dynamic_cast<const TWinControl*>(c);
            return w && w->HandleAllocated() && ::IsWindowVisible(const_cast<TWinControl*>(w)->Handle());
        }
    }
    return false;
}

void TControl::SetEnabled(bool v) {
    FEnabled = v;
    Invalidate();
}

void TControl::SetCaption(const std::wstring& s) {
    FCaption = s;
    Invalidate();
}

// An own colour ends ParentColor, so a later SetParent does not overwrite it.
void TControl::SetColor(TColor c) {
    FColor = c;
    FParentColor = false;
    Invalidate();
}

// Copies the parent's font with the handler unhooked, then calls FontChanged by hand, since the
// copy could not report itself. Without a parent only the flag is set, and SetParent copies the
// font later.
void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v && FParent) {
        FFont->OnChange = nullptr;
        FFont->Assign(*FParent->Font());
        FFont->OnChange = [this](TObject*) {
            FParentFont = false;
            FontChanged();
        };
        FontChanged();
    }
}

void TControl::FontChanged() { Invalidate(); }

// Climbs while ParentShowHint is set and takes ShowHint from the first control that decides for
// itself or has no parent. A button that follows a panel whose own ParentShowHint is off thus gets
// the panel's ShowHint.
bool TControl::ShowHintNow() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FParentShowHint || !c->FParent) return c->FShowHint;
    return false;
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

// A painted control has no window, so its rectangle is marked in the parent's window. Without a
// window there is nothing to mark, as a new window is painted in full anyway.
void TControl::Invalidate() {
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        if (w->HandleAllocated()) ::InvalidateRect(w->FHandle, nullptr, TRUE);
    } else if (FParent && FParent->HandleAllocated()) {
        RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
        ::InvalidateRect(FParent->FHandle, &r, TRUE);
    }
}

// Calls WndProc directly and returns its result, without passing through the system's queue or the
// window procedure. It therefore works for painted controls too.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            HintMouseEnter(this);
            if (OnMouseEnter) OnMouseEnter(this);
            return;
        case CM_MOUSELEAVE:
            HintMouseLeave(this);
            if (OnMouseLeave) OnMouseLeave(this);
            return;
        // Painted controls arrive here, through the Perform call in TWinControl::WndProc. That
        // method gives a window's own button release to DefaultHandler and returns before this one
        // is reached.
        case WM_LBUTTONUP:
            Click();
            return;
        case WM_LBUTTONDBLCLK:
            if (OnDblClick) OnDblClick(this);
            return;
    }
    DefaultHandler(m);
}

// Turns a mouse message into the events, with x and y in this control's own coordinates. Messages
// other than moves and the three buttons are ignored.
void TControl::MouseMessage(UINT msg, WPARAM keys, int x, int y) {
    TShiftState shift;
    if (keys & MK_SHIFT) shift.Include(ssShift);
    if (keys & MK_CONTROL) shift.Include(ssCtrl);
    // The key flags of a mouse message have no bit for Alt, so it is read from the keyboard state.
    if (::GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    if (keys & MK_LBUTTON) shift.Include(ssLeft);
    if (keys & MK_RBUTTON) shift.Include(ssRight);
    if (keys & MK_MBUTTON) shift.Include(ssMiddle);
    TMouseButton button = mbLeft;
    bool down = false;
    switch (msg) {
        case WM_MOUSEMOVE:
            if (OnMouseMove) OnMouseMove(this, shift, x, y);
            return;
        case WM_LBUTTONDBLCLK:
            shift.Include(ssDouble);
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            down = true;
            break;
        case WM_RBUTTONDBLCLK:
            shift.Include(ssDouble);
            [[fallthrough]];
        case WM_RBUTTONDOWN:
            down = true;
            button = mbRight;
            break;
        case WM_MBUTTONDBLCLK:
            shift.Include(ssDouble);
            [[fallthrough]];
        case WM_MBUTTONDOWN:
            down = true;
            button = mbMiddle;
            break;
        case WM_LBUTTONUP:
            break;
        case WM_RBUTTONUP:
            button = mbRight;
            break;
        case WM_MBUTTONUP:
            button = mbMiddle;
            break;
        default:
            return;
    }
    if (down && OnMouseDown) OnMouseDown(this, button, shift, x, y);
    // OnMouseDown has been told by now, so it comes before any drag event. The second press of a
    // double click does not start a drag, or the capture would disturb the double click.
    if (down && button == mbLeft && FDragMode == dmAutomatic && !shift.Contains(ssDouble)) BeginDrag(false);
    if (!down && OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

// True tells the caller that the handler dealt with the request, so the message goes no further. A
// request from the keyboard comes with the point (-1, -1).
bool TControl::ContextPopup(int x, int y) {
    if (!OnContextPopup) return false;
    bool handled = false;
    OnContextPopup(this, TPoint{x, y}, handled);
    return handled;
}

// Climbs to the topmost ancestor, which may be the control itself. The result is null when that
// one is not a form, for example while a panel has not been placed yet.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent) c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

wchar_t TControl::Accelerator() const {
    for (std::size_t i = 0; i + 1 < FCaption.size(); ++i) {
        if (FCaption[i] != L'&') continue;
        // A doubled ampersand stands for the character itself, so both are skipped. "Save &&
        // &Open" gives O, and an ampersand at the very end gives nothing.
        if (FCaption[i + 1] == L'&') {
            ++i;
            continue;
        }
        // CharUpperW treats an argument whose high bits are zero as one character rather than as a
        // pointer, and returns the upper-case character in the same form.
        const auto one = reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(FCaption[i + 1]));
        const LPWSTR up =
            ::CharUpperW(one); // seam-check: allow case-fold — accelerator keys follow the system's casing
        return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(up));
    }
    return 0;
}

// ---- TGraphicControl

QV_IMPLEMENT_CLASS(TGraphicControl);
void TGraphicControl::DefineProps(TClassBuilder<TGraphicControl>&) {}

// The old bounds are already overwritten here, so the place the control leaves is unknown. The
// whole parent is repainted to clear it.
void TGraphicControl::BoundsChanged() {
    if (FParent) FParent->Invalidate();
}

// ---- TWinControl

QV_IMPLEMENT_CLASS(TWinControl);
void TWinControl::DefineProps(TClassBuilder<TWinControl>& b) {
    b.Prop(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored([](const TWinControl& c) {
        return c.Parent() != nullptr;
    });
    b.Prop(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Stored([](const TWinControl& c) {
        return c.TabStop() != c.DefaultTabStop();
    });
    b.Prop(L"OnChange", &TWinControl::OnChange);
    b.Prop(L"OnEnter", &TWinControl::OnEnter);
    b.Prop(L"OnExit", &TWinControl::OnExit);
    b.Prop(L"OnKeyDown", &TWinControl::OnKeyDown);
    b.Prop(L"OnKeyPress", &TWinControl::OnKeyPress);
    b.Prop(L"OnKeyUp", &TWinControl::OnKeyUp);
    b.Prop(L"OnMouseActivate", &TWinControl::OnMouseActivate);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // From here on VclWndProc sends this window's messages straight to the default procedure. The
    // derived parts of the object are gone, so WndProc must not be called for the messages that
    // the destruction itself causes.
    FDestroying = true;
    // A control deleted while its parent lives leaves the parent's tab order (~TControl sees no
    // windowed control any more, so the entry goes here).
    if (FParent) {
        auto& t = FParent->FTabList;
        t.erase(std::remove(t.begin(), t.end(), this), t.end());
    }
    while (!FControls.empty()) delete FControls.back();
    // The children are deleted before this, each taking itself out of FControls, which is what
    // ends the loop above. Their own windows are thus gone before the parent's window is
    // destroyed.
    DestroyHandle();
    if (FBrush) ::DeleteObject(FBrush);
}

// Asking for the handle creates the window, and with it any missing parent window, so this can
// throw. Code that only wants to know whether there is one uses HandleAllocated.
HWND TWinControl::Handle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

// Fills in what the control's fields say about its window. The values are read once at creation,
// so a later change of style needs RecreateWnd.
void TWinControl::CreateParams(TCreateParams& p) {
    p.Caption = FCaption;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FVisible) p.Style |= WS_VISIBLE;
    if (!FEnabled) p.Style |= WS_DISABLED;
    if (FTabStop) p.Style |= WS_TABSTOP;
    p.X = Left();
    p.Y = Top();
    p.Width = Width();
    p.Height = Height();
    p.WinClassName = ClassName();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    TCreateParams p;
    CreateParams(p);
    if (p.Style & WS_CHILD) {
        // A child window cannot exist without a parent window, which comes from the parent control
        // or, for a control placed in a foreign window, from FParentWindow.
        if (!FParent && !FParentWindow) throw std::runtime_error("a child control needs a parent window");
        p.WndParent = FParent ? FParent->Handle() : FParentWindow;
        if (FHandle) return; // the parent's creation made this one's window already
    }
    FDefProc = VclRegisterClass(p.WinClassName, p.BaseClassName, p.ClassStyle);
    TActCtxScope act;
    // Creating one window can lead to creating another on the same thread. The previous value is
    // put back afterwards, so the outer creation goes on with its own control.
    TWinControl* prev = tCreating;
    tCreating = this;
    HWND wnd = ::CreateWindowExW(
        p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width, p.Height, p.WndParent,
        (p.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())) : nullptr, VclInstance(),
        nullptr);
    tCreating = prev;
    if (!wnd) {
        // VclWndProc may have stored the handle on an early message before the creation failed. It
        // is cleared so that the object does not keep a dead handle.
        FHandle = nullptr;
        throw std::runtime_error("CreateWindowExW failed for " +
                                 std::string(p.WinClassName.begin(), p.WinClassName.end()));
    }
    FHandle = wnd;
    ::SetPropW(wnd, VclWindowProp().c_str(), this);
    CreateWnd();
}

void TWinControl::CreateWnd() {
    // A client size asked for before the window had a frame.
    if (FPendingClientWidth >= 0) SetClientWidth(std::exchange(FPendingClientWidth, -1));
    // -1 means nothing is waiting. The value is taken out and reset in one step, so the size is
    // applied to the first window and not again after RecreateWnd.
    if (FPendingClientHeight >= 0) SetClientHeight(std::exchange(FPendingClientHeight, -1));
    ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), FALSE);
    // Walks a copy, since creating a child's window can run code that changes FControls.
    // HandleNeeded leaves a child alone whose window is there already.
    for (TControl* c : std::vector<TControl*>(FControls))
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
    // Z-order follows the tab order, so that the dialog manager and screen readers agree.
    HWND after = HWND_TOP;
    for (TWinControl* w : TabList()) {
        if (!w->FHandle) continue;
        ::SetWindowPos(w->FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->FHandle;
    }
    // Until now ClientWidth and ClientHeight returned the outer size. With the frame known, the
    // children are placed in the real client area.
    Realign();
}

// The texts are read back while the windows still exist, for the direct children too, because the
// system destroys their windows together with this one. DestroyWindow returns after WM_NCDESTROY
// has been handled.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->SyncTextFromWindow();
    SyncTextFromWindow();
    HWND wnd = FHandle;
    ::DestroyWindow(wnd);
    FHandle = nullptr;
}

// Makes the window anew so that changed creation parameters take effect. Without a window nothing
// is needed, as the first creation reads the current values.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    DestroyHandle();
    HandleNeeded();
}

// By WM_NCDESTROY the system has destroyed the child windows too, so their handles are dropped
// along with this one. The objects live on, and Handle() can make new windows for them.
void TWinControl::HandleDestroyed() {
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->FHandle = nullptr;
    FHandle = nullptr;
}

// Called just before the window goes, the last moment at which a text changed inside it can be
// read. The base class has nothing to fetch.
void TWinControl::SyncTextFromWindow() {}

// Climbs from wnd until a window carries the object pointer, so an inner window of a system
// control leads to the control around it. GetParent gives the owner of a popup window, so the
// climb can also pass from a popup to its owner.
TWinControl* TWinControl::FindControl(HWND wnd) {
    for (HWND w = wnd; w; w = ::GetParent(w))
        if (auto* c = static_cast<TWinControl*>(::GetPropW(w, VclWindowProp().c_str()))) return c;
    return nullptr;
}

// Children are reported only when root owns them; one owned by some other component is left to
// that owner. The base class's own list is added when this control is the root itself.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    if (root == this) TComponent::GetChildren(proc, root);
    for (TControl* c : FControls)
        if (c->Owner() == root) proc(c);
}

// Returned by value, so callers may loop over it while focus or creation handlers change the real
// list.
std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    const auto& t = FParent->FTabList;
    auto it = std::find(t.begin(), t.end(), this);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!FParent) return;
    auto& t = FParent->FTabList;
    // Taken out first, so the position counts among the others. In A, B, C, moving A to 2 gives B,
    // C, A; 9 is brought down to 2 with the same result, and a negative order puts it first.
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    order = std::clamp(order, 0, static_cast<int>(t.size()));
    t.insert(t.begin() + order, this);
}

// One hidden or disabled ancestor is enough to rule out the focus. TabStop plays no part, since a
// control outside the tab order may still be focused by a click or by code.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

bool TWinControl::Focused() const { return FHandle && ::GetFocus() == FHandle; }

// With a form, the request goes through it so that its active control and the real focus agree.
// Otherwise the system is asked directly, which creates the window if needed.
void TWinControl::SetFocus() {
    if (auto* f = ParentForm())
        f->SetActiveControl(this);
    else
        ::SetFocus(Handle());
}

namespace {

// Lists each control before its own children, in tab order. A hidden or disabled control is left
// out with all it holds. TabStop is not tested here, so that SelectNext can start from a control
// that is no tab stop.
void CollectTabStops(const TWinControl* parent, std::vector<TWinControl*>& out) {
    for (TWinControl* w : parent->TabList()) {
        if (!w->Visible() || !w->Enabled()) continue;
        out.push_back(w);
        CollectTabStops(w, out);
    }
}

} // namespace

TWinControl* TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    std::vector<TWinControl*> all;
    CollectTabStops(this, all);
    std::vector<TWinControl*> stops;
    for (TWinControl* w : all)
        if ((!checkTabStop || w->TabStop()) && w->CanFocus()) stops.push_back(w);
    if (stops.empty()) return nullptr;
    auto it = std::find(all.begin(), all.end(), current);
    const int n = static_cast<int>(all.size());
    // When current is not in the list, the start lies just outside it: -1 going forward, so that
    // the first step reaches 0, or n going backward, so that it reaches n - 1.
    int start = it == all.end() ? (forward ? -1 : n) : static_cast<int>(it - all.begin());
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again. With n = 4, one step back from 0 gives -1, then 3. The last step, n, comes
        // back to current itself.
        const int i = ((start + (forward ? step : -step)) % n + n) % n;
        TWinControl* w = all[static_cast<std::size_t>(i)];
        if (std::find(stops.begin(), stops.end(), w) != stops.end()) {
            w->SetFocus();
            return w;
        }
    }
    return nullptr;
}

// Moves among the controls with the same parent and ignores TabStop. The search stops one step
// before current would come round again, so nullptr means that no other sibling can take the
// focus.
TWinControl* TWinControl::SelectSibling(TWinControl* current, bool forward) {
    if (!current || !current->FParent) return nullptr;
    const auto list = current->FParent->TabList();
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return nullptr;
    const int n = static_cast<int>(list.size());
    const int start = static_cast<int>(it - list.begin());
    for (int step = 1; step < n; ++step) {
        TWinControl* w = list[static_cast<std::size_t>(((start + (forward ? step : -step)) % n + n) % n)];
        if (w->CanFocus()) {
            w->SetFocus();
            return w;
        }
    }
    return nullptr;
}

// Without a window the frame is unknown and the outer width stands in for it. CreateWnd aligns
// again once the real size can be read.
int TWinControl::ClientWidth() const {
    if (!FHandle) return Width();
    RECT r;
    ::GetClientRect(FHandle, &r);
    return r.right;
}

int TWinControl::ClientHeight() const {
    if (!FHandle) return Height();
    RECT r;
    ::GetClientRect(FHandle, &r);
    return r.bottom;
}

// The frame is the outer width less the client width, and w is added to it: outer 320 and client
// 304 with w = 400 gives 416. Without a window the frame counts as 0, so w is also remembered for
// CreateWnd to apply.
void TWinControl::SetClientWidth(int w) {
    if (!FHandle) FPendingClientWidth = w;
    SetWidth(Width() - ClientWidth() + w);
}

void TWinControl::SetClientHeight(int h) {
    if (!FHandle) FPendingClientHeight = h;
    SetHeight(Height() - ClientHeight() + h);
}

void TWinControl::Realign() {
    if (FControls.empty()) return;
    std::vector<TAlignItem*> items;
    std::vector<TLayoutRect> before;
    for (TControl* c : FControls) {
        items.push_back(&c->FLayout);
        before.push_back(c->FLayout.bounds);
    }
    const int p = FPadding;
    // AlignItems writes the new places straight into the layout items. The padding is taken off on
    // both sides: a client width of 200 with a padding of 4 leaves 192.
    AlignItems(Bounds(p, p, ClientWidth() - 2 * p, ClientHeight() - 2 * p), items);
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        if (c->FLayout.bounds == before[i]) continue;
        const TLayoutRect r = c->FLayout.bounds;
        // The old bounds are put back before the move is made through SetLayoutBounds. Otherwise
        // SetBounds would see no difference and neither move the window nor tell OnResize.
        c->FLayout.bounds = before[i];
        c->SetLayoutBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

void TWinControl::BoundsChanged() {
    if (FHandle) ::SetWindowPos(FHandle, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::FontChanged() {
    if (FHandle) {
        ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
        ::InvalidateRect(FHandle, nullptr, TRUE);
    }
    // Each child is given its own flag again: one that follows the parent copies the new font and
    // passes it down in turn, while one with its own font stays as it is.
    for (TControl* c : FControls) c->SetParentFont(c->ParentFont());
}

void TWinControl::SetVisible(bool v) {
    TControl::SetVisible(v);
    // SW_SHOWNA shows the window without activating it, so making a control visible does not take
    // the focus from where the user is.
    if (FHandle) ::ShowWindow(FHandle, v ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool v) {
    TControl::SetEnabled(v);
    if (FHandle) ::EnableWindow(FHandle, v);
}

void TWinControl::SetCaption(const std::wstring& s) {
    FCaption = s;
    if (FHandle) ::SetWindowTextW(FHandle, s.c_str());
}

// The system paints with the returned brush after this call has ended. It therefore belongs to the
// control and is deleted in the destructor, not here.
HBRUSH TWinControl::CtlColor(HDC dc) {
    if (!FBrush) FBrush = ::CreateSolidBrush(ColorToRGB(FColor));
    ::SetBkColor(dc, ColorToRGB(FColor));
    ::SetTextColor(dc, ColorToRGB(FFont->FColor));
    return FBrush;
}

void TWinControl::PaintGraphicChildren(HDC dc) {
    for (TControl* c : FControls) {
        if (c->IsWindowed() || !c->Visible()) continue;
        // Saved and restored for each child, so that one child's clipping and origin do not reach
        // the next. The clip rectangle is given in the parent's coordinates and must be set before
        // the origin moves to the child.
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
        ::SetViewportOrgEx(dc, c->Left(), c->Top(), nullptr);
        c->PaintTo(dc);
        ::RestoreDC(dc, saved);
    }
}

// A drag in progress sees the message first. Then come the notifications reflected to the child
// that sent them, this window's own messages, and last the mouse messages, which may belong to a
// painted child.
void TWinControl::WndProc(TMessage& m) {
    if (gDrag.active && FHandle && FHandle == gDrag.capture) {
        // the drag's messages: the pointer's moves and release, Esc, the capture lost
        POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
        switch (m.Msg) {
            case WM_MOUSEMOVE:
                ::ClientToScreen(FHandle, &p);
                DragMove(p);
                m.Result = 0;
                return;
            case WM_LBUTTONUP: {
                // a press that never became a drag is a click
                const bool started = gDrag.started;
                ::ClientToScreen(FHandle, &p);
                if (started) DragMove(p); // the target and its answer where the button went up
                EndDrag(p, true);
                // The release goes on through the normal handling below, so a control with
                // automatic dragging can still be clicked.
                if (!started) break;
                m.Result = 0;
                return;
            }
            case WM_KEYDOWN:
                if (m.WParam == VK_ESCAPE) {
                    CancelDrag();
                    m.Result = 0;
                    return;
                }
                break;
            case WM_CAPTURECHANGED:
                // The capture passing to the same window is no loss. If another window takes it,
                // the release would not arrive here, so the drag ends.
                if (reinterpret_cast<HWND>(m.LParam) != FHandle) CancelDrag();
                break;
            default:
                break;
        }
    }
    switch (m.Msg) {
        case WM_COMMAND:
            // A zero LParam means a menu or an accelerator, which no child control sent; those go
            // on to the handling below.
            if (m.LParam) {
                if (auto* c = static_cast<TWinControl*>(
                        ::GetPropW(reinterpret_cast<HWND>(m.LParam), VclWindowProp().c_str()));
                    c && c != this) {
                    c->CommandNotify(HIWORD(m.WParam));
                    return;
                }
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // a scrolling control (a track bar) tells its parent; its object hears of it
            if (m.LParam) {
                if (auto* c = static_cast<TWinControl*>(
                        ::GetPropW(reinterpret_cast<HWND>(m.LParam), VclWindowProp().c_str()));
                    c && c != this) {
                    c->ScrollNotify(LOWORD(m.WParam));
                    m.Result = 0;
                    return;
                }
            }
            break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
            if (auto* c = static_cast<TWinControl*>(::GetPropW(hdr->hwndFrom, VclWindowProp().c_str()));
                c && c != this) {
                // The control's answer is returned to the system, since for many notifications the
                // result decides what happens next, such as whether a change is allowed.
                m.Result = c->NotifyMessage(hdr);
                return;
            }
            break;
        }
        case WM_DRAWITEM: {
            if (MenuPictureMessage(m.Msg, m.LParam)) { // a menu item's picture
                m.Result = TRUE;
                return;
            }
            // Owner-drawn controls draw themselves (reflected like the notifications).
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            // For a menu, hwndItem holds a menu handle and not a window, so it must not be used to
            // look up a control.
            if (dis->CtlType != ODT_MENU)
                if (auto* c = static_cast<TWinControl*>(::GetPropW(dis->hwndItem, VclWindowProp().c_str()));
                    c && c != this) {
                    m.Result = c->DrawItem(*dis) ? TRUE : FALSE;
                    // A control that does not draw the item returns false, and the message goes on
                    // to the default handling.
                    if (m.Result) return;
                }
            break;
        }
        case WM_MEASUREITEM: {
            if (MenuPictureMessage(m.Msg, m.LParam)) {
                m.Result = TRUE;
                return;
            }
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (mis->CtlType == ODT_COMBOBOX || mis->CtlType == ODT_LISTBOX) {
                // The control may not exist as an object yet (sent during its creation).
                HDC dc = ::GetDC(nullptr);
                HGDIOBJ old = ::SelectObject(dc, Font()->Handle());
                TEXTMETRICW tm{};
                ::GetTextMetricsW(dc, &tm);
                ::SelectObject(dc, old);
                ::ReleaseDC(nullptr, dc);
                // The height comes from this window's font, as the list's own control may not be
                // reachable yet. Two pixels are added: a text height of 16 gives rows of 18.
                mis->itemHeight = static_cast<UINT>(tm.tmHeight + 2);
                m.Result = TRUE;
                return;
            }
            break;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            if (auto* c =
                    static_cast<TWinControl*>(::GetPropW(reinterpret_cast<HWND>(m.LParam), VclWindowProp().c_str()))) {
                if (HBRUSH b = c->CtlColor(reinterpret_cast<HDC>(m.WParam))) {
                    m.Result = reinterpret_cast<LRESULT>(b);
                    return;
                }
            }
            break;
        case WM_SIZE:
            // The default procedure runs first, so that a system control has adapted its inside
            // before the children are placed in it.
            DefaultHandler(m);
            Realign();
            if (OnResize) OnResize(this);
            return;
        case WM_WINDOWPOSCHANGED: {
            // The default handling of this message is what sends WM_SIZE and WM_MOVE. Without it
            // Realign and OnResize would not run on a resize.
            DefaultHandler(m);
            const auto* wp = reinterpret_cast<const WINDOWPOS*>(m.LParam);
            if (!(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE)) {
                RECT r;
                ::GetWindowRect(FHandle, &r);
                // GetWindowRect gives screen coordinates. A child keeps its bounds relative to its
                // parent's client area, so they are converted; a top-level window stays in screen
                // coordinates.
                if (HWND parent = ::GetParent(FHandle); parent && (::GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD))
                    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
                // Written directly rather than through SetBounds, because the window is already
                // there and SetBounds would move it again.
                FLayout.bounds = {r.left, r.top, r.right, r.bottom};
            }
            return;
        }
        case WM_SETFOCUS:
            // The form learns of the new focus before OnEnter runs, so the handler already finds
            // the form up to date.
            if (auto* f = ParentForm(); f && f != this) f->FocusChanged(this);
            if (OnEnter) OnEnter(this);
            break;
        case WM_KILLFOCUS:
            if (OnExit) OnExit(this);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (OnKeyDown) {
                WORD key = static_cast<WORD>(m.WParam);
                OnKeyDown(this, key, KeyShiftState());
                // A consumed key reaches no one after: a control that goes on with the message
                // sees it gone.
                m.WParam = key;
                if (key == 0) return;
            }
            break;
        case WM_KEYUP:
            if (OnKeyUp) {
                WORD key = static_cast<WORD>(m.WParam);
                OnKeyUp(this, key, KeyShiftState());
                if (key == 0) return;
            }
            break;
        case WM_CHAR:
            if (OnKeyPress) {
                wchar_t ch = static_cast<wchar_t>(m.WParam);
                OnKeyPress(this, ch);
                if (ch == 0) return;
                // The handler may replace the character, and the control then receives the new
                // one. Setting it to 0 drops the key press.
                m.WParam = ch;
            }
            break;
        case WM_MOUSEMOVE: {
            // Enter and leave of graphic children (link labels) and of this window itself.
            if (!FTracking) {
                // The system reports a leave once per request, so tracking is asked for again on
                // the first move after each WM_MOUSELEAVE. If the request fails, FTracking stays
                // false and the next move tries again.
                TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, FHandle, 0};
                FTracking = ::TrackMouseEvent(&t) != FALSE;
                Perform(CM_MOUSEENTER);
            }
            break;
        }
        case WM_MOUSEACTIVATE:
            if (OnMouseActivate) {
                const UINT msg = HIWORD(m.LParam);
                const TMouseButton button = msg == WM_RBUTTONDOWN ? mbRight : msg == WM_MBUTTONDOWN ? mbMiddle : mbLeft;
                POINT p{};
                ::GetCursorPos(&p);
                ::ScreenToClient(FHandle, &p);
                TShiftState shift = KeyShiftState();
                if (msg == WM_LBUTTONDOWN) shift.Include(ssLeft);
                if (msg == WM_RBUTTONDOWN) shift.Include(ssRight);
                if (msg == WM_MBUTTONDOWN) shift.Include(ssMiddle);
                TMouseActivate ma = maDefault;
                OnMouseActivate(this, button, shift, int(p.x), int(p.y), int(short(LOWORD(m.LParam))), ma);
                // Indexed by the TMouseActivate value, so the order must match that enumeration.
                // The first entry only fills the place of maDefault, which is left to the system.
                static const LRESULT results[] = {0, MA_ACTIVATE, MA_ACTIVATEANDEAT, MA_NOACTIVATE,
                                                  MA_NOACTIVATEANDEAT};
                if (ma != maDefault) {
                    m.Result = results[ma];
                    return;
                }
            }
            break;
        case WM_CONTEXTMENU: {
            // the nearest control of the point (or of the keyboard's request) hears of it first
            POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
            // The menu key and Shift+F10 send -1 instead of a point. It must not be converted to
            // client coordinates, or the handler could not tell it from a real place.
            const bool keyboard = m.LParam == -1;
            if (!keyboard) ::ScreenToClient(FHandle, &p);
            if (ContextPopup(keyboard ? -1 : int(p.x), keyboard ? -1 : int(p.y))) {
                m.Result = 0;
                return;
            }
            break;
        }
        case WM_MOUSELEAVE:
            FTracking = false;
            // The painted child the pointer was over is told first, then the window itself, the
            // reverse of the way in.
            if (FMouseControl) FMouseControl->Perform(CM_MOUSELEAVE);
            FMouseControl = nullptr;
            Perform(CM_MOUSELEAVE);
            return;
        case WM_NCDESTROY:
            // The default procedure still needs the handle for this last message, so it is
            // forgotten only afterwards.
            DefaultHandler(m);
            HandleDestroyed();
            return;
        case WM_PRINT:
            PrintWithChildren(m);
            return;
    }
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && !FControls.empty()) {
        // Mouse messages over a graphic child go to it.
        const POINT pt{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
        TControl* hit = nullptr;
        for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
            TControl* c = *it;
            if (!c->IsWindowed() && c->Visible() && pt.x >= c->Left() && pt.x < c->Left() + c->Width() &&
                pt.y >= c->Top() && pt.y < c->Top() + c->Height()) {
                hit = c;
                break;
            }
        }
        // The old child gets its leave before the new one its enter. A null hit means the pointer
        // is over the window's bare area, so moving off a label counts as a change too.
        if (hit != FMouseControl) {
            if (FMouseControl) FMouseControl->Perform(CM_MOUSELEAVE);
            FMouseControl = hit;
            if (hit) hit->Perform(CM_MOUSEENTER);
        }
        // The child gets its mouse events in its own coordinates: a point (45, 18) over a label at
        // (30, 10) arrives as (15, 8). The Perform below then turns a release into its click.
        if (hit) hit->MouseMessage(m.Msg, m.WParam, pt.x - hit->Left(), pt.y - hit->Top());
        if (hit && (m.Msg == WM_LBUTTONUP || m.Msg == WM_LBUTTONDBLCLK)) {
            hit->Perform(m.Msg, m.WParam, m.LParam);
            return;
        }
    }
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK && (!FMouseControl || FControls.empty()))
        MouseMessage(m.Msg, m.WParam, static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)));
    // Returned here because TControl::WndProc would turn the message into Click or OnDblClick,
    // which is meant for painted controls.
    if (m.Msg == WM_LBUTTONUP || m.Msg == WM_LBUTTONDBLCLK) {
        DefaultHandler(m);
        return;
    }
    TControl::WndProc(m);
}

// Not every system prints child windows for PRF_CHILDREN (PrintWindow under Wine does not):
// each visible child is printed at its place, bottom of the z-order first.
void TWinControl::PrintWithChildren(TMessage& m) {
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    // The flag for the children is removed, so that a system which does honour it does not print
    // them a second time.
    TMessage self{m.Msg, m.WParam, m.LParam & ~static_cast<LPARAM>(PRF_CHILDREN), 0};
    DefaultHandler(self);
    m.Result = self.Result;
    if (!(m.LParam & PRF_CHILDREN)) return;
    POINT clientOrg{0, 0};
    // With the frame included, the picture starts at the window's corner and not at the client
    // area's. If the frame is 8 wide and 31 high at the top, a child at (10, 10) is printed at
    // (18, 41).
    if (m.LParam & PRF_NONCLIENT) {
        RECT wr;
        ::GetWindowRect(FHandle, &wr);
        ::ClientToScreen(FHandle, &clientOrg);
        clientOrg.x -= wr.left;
        clientOrg.y -= wr.top;
    }
    for (HWND child = ::GetWindow(::GetWindow(FHandle, GW_CHILD), GW_HWNDLAST); child;
         child = ::GetWindow(child, GW_HWNDPREV)) {
        if (!::IsWindowVisible(child)) continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&r), 2);
        // Here the origin moves first and the clip rectangle is then set from (0, 0), in the
        // child's coordinates. The state is restored so the next child starts from the same
        // origin.
        const int saved = ::SaveDC(dc);
        POINT org;
        ::GetViewportOrgEx(dc, &org);
        ::SetViewportOrgEx(dc, org.x + clientOrg.x + r.left, org.y + clientOrg.y + r.top, nullptr);
        ::IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        ::SendMessageW(child, WM_PRINT, m.WParam, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        ::RestoreDC(dc, saved);
    }
}

// The procedure of the system class the window is built on does the real work of a system control.
// A window without one gets the system's general default.
void TWinControl::DefaultHandler(TMessage& m) {
    m.Result = ::CallWindowProcW(FDefProc ? FDefProc : ::DefWindowProcW, FHandle, m.Msg, m.WParam, m.LParam);
}

// ---- TCustomControl

QV_IMPLEMENT_CLASS(TCustomControl);
void TCustomControl::DefineProps(TClassBuilder<TCustomControl>&) {}

void TCustomControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ERASEBKGND:
            // Claims the background is erased, as Paint fills it in the off-screen bitmap. Erasing
            // on the screen first would bring back the flicker the bitmap avoids.
            m.Result = 1;
            return;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(FHandle, &ps);
            RECT r;
            ::GetClientRect(FHandle, &r);
            // Painted off-screen first: no flicker on resize.
            HDC mem = ::CreateCompatibleDC(dc);
            // Made from the window's DC, since a fresh memory DC holds a one-pixel monochrome
            // bitmap and would give a monochrome copy. The size is kept at 1 or more for a window
            // shrunk to nothing.
            HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max(1L, r.right), std::max(1L, r.bottom));
            HGDIOBJ old = ::SelectObject(mem, bmp);
            HFONT oldFont = static_cast<HFONT>(::SelectObject(mem, FFont->Handle()));
            Paint(mem, r);
            PaintGraphicChildren(mem);
            ::BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
            ::SelectObject(mem, oldFont);
            ::SelectObject(mem, old);
            ::DeleteObject(bmp);
            ::DeleteDC(mem);
            ::EndPaint(FHandle, &ps);
            return;
        }
        // Draws straight into the DC that came with the message. That DC belongs to the sender, so
        // its font is put back afterwards and it is not released here.
        case WM_PRINTCLIENT: {
            RECT r;
            ::GetClientRect(FHandle, &r);
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            HFONT oldFont = static_cast<HFONT>(::SelectObject(dc, FFont->Handle()));
            Paint(dc, r);
            PaintGraphicChildren(dc);
            ::SelectObject(dc, oldFont);
            return;
        }
    }
    TWinControl::WndProc(m);
}

// The base class fills the area with the control's colour. As WM_ERASEBKGND does nothing, an
// override has to cover the whole rectangle itself or call this one.
void TCustomControl::Paint(HDC dc, const RECT& r) {
    HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// ---- the window procedure of every window of this module

LRESULT CALLBACK VclWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* c = static_cast<TWinControl*>(::GetPropW(wnd, VclWindowProp().c_str()));
    // The first message of a new window arrives inside CreateWindowExW, before its handle is
    // known. The control in tCreating is bound to the window here, so that later messages find it
    // through the property.
    if (!c && tCreating) {
        c = tCreating;
        c->FHandle = wnd;
        ::SetPropW(wnd, VclWindowProp().c_str(), c);
    }
    if (!c || c->FHandle != wnd) {
        // A window of one of our classes whose object is gone (or not yet bound).
        return ::DefWindowProcW(wnd, msg, wParam, lParam);
    }
    if (c->FDestroying)
        return ::CallWindowProcW(c->FDefProc ? c->FDefProc : ::DefWindowProcW, wnd, msg, wParam, lParam);
    // An exception must not unwind through the system code that called this procedure, so the
    // control's handling runs inside the guard. The text with the message number and its
    // parameters tells which message it was.
    return GuardBoundary(
        LRESULT(0),
        [&] {
            return L"VclWndProc(" + std::to_wstring(msg) + L"," + std::to_wstring(static_cast<INT_PTR>(wParam)) + L"," +
                   std::to_wstring(static_cast<INT_PTR>(lParam)) + L")";
        },
        [&] {
            TMessage m{msg, wParam, lParam, 0};
            // WM_NCDESTROY is the window's last message, and properties have to be removed before
            // the window is gone. The control was looked up above, so it still gets this message.
            if (msg == WM_NCDESTROY) ::RemovePropW(wnd, VclWindowProp().c_str());
            c->WndProc(m);
            return m.Result;
        });
}

} // namespace qv
