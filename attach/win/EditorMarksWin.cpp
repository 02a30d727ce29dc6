/*
 * Draws bookmark icons, a creation marker, line tints and screen shots over an editor window, and
 * carries out the bookmark commands. The functions at the end fetch the target's bookmark list and
 * reach its windows through Ui, which makes one TBookmarksUi per list on demand. Adjust lays the
 * list out and places the icon windows; OnPaint tints lines in view and takes the shots. Mouse
 * input comes from the editor through BookmarksPostWndProc and from the icons through IconMsg.
 * List items, icons and shots are matched by bookmark id, and both Adjust and OnPaint pause while
 * hiddenPans holds windows.
 */
#include "attach/win/EditorMarksWin.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "attach/BookmarkLayout.h"
#include "attach/Markers.h"
#include "edit/EditCtrl.h"
#include "assist/EditUnit.h"
#include "attach/win/SyntaxBarWin.h"
#include "ui/win/PaneBounds.h"
#include "attach/win/SyntaxWnd.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/GdiCanvas.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

const wchar_t* const kIconClass = L"TQvBookmarkPan";
const wchar_t* const kShotClass = L"TQvBookmarkShot";

// Without preferences every option bit reads as set, so all bookmark features are on.
uint32_t Flags(TTargetManager& t) { return t.pref ? uint32_t(t.pref->bmFlags) : 0xFFFFFFFFu; }

// Null while the target has no editor; test it before making a TEditorView, which dereferences it
// at once.
TEditCtrl* Ec(TTargetManager& t) { return t.edit ? t.edit->ec : nullptr; }

// The editor as the layout reads it.
class TEditorView : public TBookmarkView {
public:
    explicit TEditorView(TTargetManager& trm) : t(trm), ec(*Ec(trm)) {}
    TRect Client() override { return ec.ClientRect(); }
    // At least 1, whatever height the editor reports.
    int LineHeight() override { return std::max(1, ec.GetLineHeight()); }
    int TopOffset() override { return ec.GetTopRightOffset(); }
    int LineAt(int x, int y) override {
        const TPoint p = ec.GetCoordPos(x, y);
        return p.y;
    }
    // Measured at the line's own start position, not at column 0 of the window.
    int LineTop(int line) override { return ec.GetCoord(line, ec.GetLinePos(line)).y; }
    bool LineExists(int line) override { return line >= 0 && line < ec.GetLineCount(); }
    // Left edge of the syntax bar in client coordinates of the target window, or -1 when there is
    // no bar or it is hidden.
    int BarLeft() override {
        TSyntaxBar* bar = t.SynBar();
        if (!bar || !bar->Visible()) return -1;
        RECT r{};
        ::GetWindowRect(bar->wnd, &r);
        ::MapWindowPoints(nullptr, t.wnd, reinterpret_cast<POINT*>(&r), 2);
        return r.left;
    }

private:
    TTargetManager& t;
    TEditCtrl& ec;
};

class TBookmarksUi;

// The window class of a bookmark window; the classes go with the last list's windows.
WNDCLASSEXW MarksClass(const wchar_t* name) {
    // No background brush is set, so the system has nothing to erase with before the windows paint
    // themselves.
    WNDCLASSEXW wc{};
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return wc;
}

// One icon window: a bookmark's (by id) or the creation marker's; its messages are the list's.
struct TIconPane : TSmallWnd {
    TIconPane() : TSmallWnd(L"TBookmarkPan", TFaultAnswer::Zero) {}
    void Create(HWND parent) {
        CreateWnd(MarksClass(kIconClass), 0, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kBmIconSize, kBmIconSize, parent);
    }
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;

    TBookmarksUi* ui = nullptr;
    bool marker = false;
    int id = -1; // the bookmark it shows (-1: free)
    // hot lasts from the first mouse move over the icon to EndHover; pressed lasts from button
    // down to button up, or to EndHover when the pointer leaves first.
    bool hot = false, pressed = false;
};

// The screen shot of a bookmark's line beside its icon, on the host's top window.
struct TShotPan : TSmallWnd {
    explicit TShotPan(TBookmarksUi& owner) : TSmallWnd(L"TScreenShotPan", TFaultAnswer::Zero), ui(owner) {}
    void Create(HWND parent) { CreateWnd(MarksClass(kShotClass), 0, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent); }
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override {
        // Paint fills the whole client area with the frame colour, so erasing first would only
        // flicker.
        if (msg == WM_ERASEBKGND) return 1;
        // A click on the picture must not take activation from the editor.
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return ::DefWindowProcW(wnd, msg, wp, lp);
    }
    void Paint(HDC dc) override;

    TBookmarksUi& ui;
};

class TBookmarksUi : public TBookmarksList::TUi {
public:
    TBookmarksUi(TTargetManager& trm, TBookmarksList& l) : t(trm), list(l) {
        // Counts the live objects of this class, so that the last one can unregister the shared
        // window classes. WS_CLIPCHILDREN below keeps the editor's own painting off the icons,
        // which are its child windows.
        ++uses;
        ::SetWindowLongPtrW(t.wnd, GWL_STYLE, ::GetWindowLongPtrW(t.wnd, GWL_STYLE) | WS_CLIPCHILDREN);
    }
    ~TBookmarksUi() override {
        // Windows go first: a window class cannot be unregistered while a window of it exists, and
        // the shot pane paints from the bitmaps deleted after it.
        for (auto& p : panes) Free(*p);
        if (markerPane) Free(*markerPane);
        shot.reset();
        for (auto& s : shots) ::DeleteObject(s.second.bmp);
        if (--uses == 0) {
            ::UnregisterClassW(kIconClass, ThisModule());
            ::UnregisterClassW(kShotClass, ThisModule());
        }
    }

    void Adjust();
    void OnPaint();
    void OnMouseMove(int x, int y);
    void OnMouseLeave();
    void HideAddPan(bool doInval);
    void ShowScreenShot(int id, bool show);
    void Popup(TIconPane& p);
    void Click(TIconPane& p);
    void SetMouseOver(TIconPane& p, bool over);
    void PaintIcon(TIconPane& p, HDC dc);
    LRESULT IconMsg(TIconPane& p, UINT msg, WPARAM wp, LPARAM lp);
    // An icon that moves away from the pointer, hides or stands for another bookmark is left
    // now: the system's leave notice may come late or, when the pointer comes back over the
    // icon's new place before it, not at all, and a hot icon takes no new hover.
    void LeaveMoved(TIconPane& p, int id, const RECT* to) {
        // Call this before p.id changes: ending the hover hides the screen shot by the old id. A
        // null to means the icon is about to be hidden, so a hover is ended in any case.
        if (!p.hot) return;
        RECT now{};
        ::GetWindowRect(p.wnd, &now);
        ::MapWindowPoints(nullptr, t.wnd, reinterpret_cast<POINT*>(&now), 2);
        // Same bookmark, same rectangle and still visible: the pointer has lost nothing, and the
        // hover and its screen shot stay.
        if (to && p.id == id && ::EqualRect(&now, to) && ::IsWindowVisible(p.wnd)) return;
        EndHover(p);
    }
    void EndHover(TIconPane& p) {
        // Cleared before SetMouseOver, so the state is already "not hovered" when that hides or
        // repaints windows. Dropping pressed also means a button released after a leave is no
        // click.
        p.hot = p.pressed = false;
        ::InvalidateRect(p.wnd, nullptr, FALSE);
        SetMouseOver(p, false);
    }
    void LeaveIcons() {
        for (auto& p : panes)
            if (p->hot) EndHover(*p);
    }
    // Visibility is tested too because a hidden icon can still carry the id of a bookmark that the
    // layout does not show.
    TIconPane* PaneOf(int id) {
        for (auto& p : panes)
            if (p->id == id && ::IsWindowVisible(p->wnd)) return p.get();
        return nullptr;
    }
    const TBookmarksList::TItem* Item(int id) const { return list.Find(id); }

    TTargetManager& t;
    TBookmarksList& list;
    // Parallel to list.items by index: panes[i] stands for items[i]. The vector only grows;
    // surplus icons are hidden and used again later.
    std::vector<std::unique_ptr<TIconPane>> panes;
    std::unique_ptr<TIconPane> markerPane;
    std::unique_ptr<TShotPan> shot; // made on first use, never made again
    HWND ShotWnd() const { return shot ? shot->wnd : nullptr; }
    // The bookmark last shown in the shot pane; it keeps its value after the pane is hidden, and
    // is -1 before the first shot.
    int shotId = -1;
    struct TShot {
        HBITMAP bmp = nullptr;
        int w = 0, h = 0;
    };
    // The bitmaps are owned here. An entry outlives its bookmark and is used again when the id
    // returns; the destructor deletes them.
    std::map<int, TShot> shots;   // by bookmark id
    // Not empty also means "icons are suspended": Adjust must not show them again and OnPaint must
    // not tint lines.
    std::vector<HWND> hiddenPans; // hidden by ShowPopupPans, shown again with it

private:
    TIconPane& NewPane(bool marker);
    void Free(TIconPane& p) { p.DestroyWnd(); }
    void MakeScreenShot(TBookmarksList::TItem& b, HDC dc);
    void PaintLine(HDC dc, const TBookmarksList::TItem& b, bool marker);
    static int uses;
};

int TBookmarksUi::uses = 0;

TBookmarksUi& Ui(TTargetManager& t, TBookmarksList& l) {
    // This is where the list's ui is made, as a TBookmarksUi, which is what makes the downcast
    // valid.
    if (!l.ui) l.ui = std::make_unique<TBookmarksUi>(t, l);
    return static_cast<TBookmarksUi&>(*l.ui);
}

TIconPane& TBookmarksUi::NewPane(bool marker) {
    auto p = std::make_unique<TIconPane>();
    // Set before the window is created, so that messages sent during creation already find their
    // owner.
    p->ui = this;
    p->marker = marker;
    p->Create(t.wnd);
    // The reference stays valid after the move and when the vector grows, since the pane itself
    // lives on the heap.
    TIconPane& r = *p;
    if (marker)
        markerPane = std::move(p);
    else
        panes.push_back(std::move(p));
    return r;
}

void TBookmarksUi::Adjust() {
    TEditCtrl* ec = Ec(t);
    // Laying out while the icons are hidden for a popup would bring them back over it.
    if (!ec || !hiddenPans.empty()) return;
    if (list.items.empty()) { // the icons of removed bookmarks go; nothing to lay out
        for (auto& p : panes) {
            LeaveMoved(*p, -1, nullptr);
            p->id = -1;
            ::ShowWindow(p->wnd, SW_HIDE);
        }
        return;
    }
    TEditorView v(t);
    // The items' coord and flags are read below, so the layout has to run first.
    const TBookmarkLayout r = LayoutBookmarks(list, v, Flags(t));
    while (panes.size() < list.items.size()) NewPane(false);
    for (size_t i = 0; i < panes.size(); ++i) {
        TIconPane& p = *panes[i];
        if (i >= list.items.size() || !(list.items[i].flags & TBookmarksList::bfShown)) {
            // Icons without a shown bookmark end their hover before they take the new id and are
            // hidden. With 5 panes and 3 items, panes 3 and 4 get id -1.
            LeaveMoved(p, i < list.items.size() ? list.items[i].id : -1, nullptr);
            p.id = i < list.items.size() ? list.items[i].id : -1;
            if (::IsWindowVisible(p.wnd)) ::ShowWindow(p.wnd, SW_HIDE);
            continue;
        }
        const auto& b = list.items[i];
        // coord.x is the icon's right edge and coord.y its top, so the icon reaches kBmIconSize to
        // the left of coord.x.
        const RECT to{b.coord.x - kBmIconSize, b.coord.y, b.coord.x, b.coord.y + kBmIconSize};
        LeaveMoved(p, b.id, &to);
        p.id = b.id;
        // A visible icon keeps its place in the z-order; one that was hidden is shown on top.
        const bool shown = ::IsWindowVisible(p.wnd) != FALSE;
        ::SetWindowPos(p.wnd, HWND_TOP, to.left, to.top, kBmIconSize, kBmIconSize,
                       SWP_NOACTIVATE | (shown ? SWP_NOZORDER : SWP_SHOWWINDOW));
        ::InvalidateRect(p.wnd, nullptr, FALSE);
    }
    if (!t.isInval) {
        const RECT rc{r.inval.left, r.inval.top, r.inval.right, r.inval.bottom};
        ::InvalidateRect(t.wnd, &rc, TRUE);
    }
}

void TBookmarksUi::PaintLine(HDC dc, const TBookmarksList::TItem& b, bool marker) {
    TEditCtrl* ec = Ec(t);
    if (!ec) return;
    // The marker's band starts 2 pixels below its coord.y, a bookmark's exactly at it.
    const int y = b.coord.y + (marker ? 2 : 0);
    // The band runs from the gutter to the icon's left edge; in a window too narrow for that
    // nothing is drawn.
    const RECT r{ec->GutterWidth(), y, b.coord.x - kBmIconSize, y + ec->GetLineHeight()};
    if (r.right <= r.left) return;
    // Inverted with the tint's complement: white text background shows the tint.
    HBRUSH br = ::CreateSolidBrush(BookmarkColors(b.id).tint ^ 0xFFFFFF);
    // PATINVERT gives pixel XOR brush. A tint of 0xC0FFC0 makes the brush 0x3F003F: white 0xFFFFFF
    // turns into 0xC0FFC0 and black text into 0x3F003F. The operation is its own reverse, so a
    // second pass over pixels that were not redrawn restores the white.
    HGDIOBJ old = ::SelectObject(dc, br);
    ::PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
    ::SelectObject(dc, old);
    ::DeleteObject(br);
}

void TBookmarksUi::MakeScreenShot(TBookmarksList::TItem& b, HDC dc) {
    TEditCtrl* ec = Ec(t);
    RECT c{};
    ::GetClientRect(t.wnd, &c);
    const TRect src = ScreenShotSource(b.coord.y, ec ? ec->GetLineHeight() : 0, c.top, c.right, c.bottom);
    const int w = src.right - src.left, h = src.bottom - src.top;
    // bfNearChange stays set here, so a later paint tries again.
    if (w <= 0 || h <= 0) return; // an editor without an area takes none
    // One bitmap is kept per id and reused while the size is the same; a change of the editor's
    // size replaces it.
    TShot& s = shots[b.id];
    if (s.bmp && (s.w != w || s.h != h)) {
        ::DeleteObject(s.bmp);
        s.bmp = nullptr;
    }
    if (!s.bmp) s.bmp = ::CreateCompatibleBitmap(dc, w, h);
    s.w = w, s.h = h;
    // The bitmap is selected into a temporary DC just for the copy and taken out again, since a
    // bitmap can be in one DC at a time and the shot pane selects it later.
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, s.bmp);
    ::BitBlt(mem, 0, 0, w, h, dc, src.left, src.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    // Marks the shot as current; OnPaint takes no other until the flag is set again.
    b.flags &= ~TBookmarksList::bfNearChange;
}

void TBookmarksUi::OnPaint() {
    TEditCtrl* ec = Ec(t);
    if (!ec || (list.inViewCnt == 0 && !list.markerShown) || !hiddenPans.empty()) return;
    const uint32_t f = Flags(t);
    const bool hili = (f & bmfHiliLines) != 0;
    constexpr uint32_t shownInView = TBookmarksList::bfShown | TBookmarksList::bfInView;
    HDC dc = ::GetDC(t.wnd);
    if (!dc) return;
    // An editor with adornments is given the tints to draw itself; for others the bands are
    // inverted straight into the window.
    if (ec->UseAdornments()) {
        if (hili) {
            for (const auto& b : list.items)
                if ((b.flags & shownInView) == shownInView)
                    ec->AddAdornment(1, int(BookmarkColors(b.id).tint), b.line, 0, 0, false);
            if (list.markerShown)
                ec->AddAdornment(1, int(BookmarkColors(list.marker.id).tint), list.marker.line, 0, 0, false);
        }
    } else if (hili) {
        for (const auto& b : list.items)
            if ((b.flags & shownInView) == shownInView) PaintLine(dc, b, false);
    }
    // A screenshot shows the bookmark's surroundings: taken while its line is in view.
    for (auto& b : list.items)
        if ((b.flags & TBookmarksList::bfNearChange) && (b.flags & TBookmarksList::bfInView)) MakeScreenShot(b, dc);
    // Drawn after the screen shots, so that the inverted marker band does not end up in a picture.
    if (hili && list.markerShown && !ec->UseAdornments()) PaintLine(dc, list.marker, true);
    ::ReleaseDC(t.wnd, dc);
}

void TBookmarksUi::HideAddPan(bool doInval) {
    // Nothing to do when the marker is off and its icon hidden; this also spares the editor a
    // repaint on each call.
    if (!list.markerShown && !(markerPane && ::IsWindowVisible(markerPane->wnd))) return;
    // Cleared before the window is hidden, so that a leave notice caused by hiding finds no marker
    // and OnMouseLeave returns.
    list.markerShown = false;
    if (doInval) t.Invalidate();
    if (markerPane) ::ShowWindow(markerPane->wnd, SW_HIDE);
}

void TBookmarksUi::OnMouseMove(int x, int y) {
    TEditorView v(t);
    const bool wasShown = list.markerShown;
    const TMarkerMove m = MarkerMouseMove(list, v, x, y, t.code == tmDdlView, t.Suspended());
    if (m.hide) {
        // MarkerMouseMove works on the list itself. The earlier state is put back so that
        // HideAddPan sees a marker that was shown and repaints its line.
        list.markerShown = wasShown;
        HideAddPan(true);
        return;
    }
    if (!m.show) return;
    TIconPane& p = markerPane ? *markerPane : NewPane(true);
    p.id = list.marker.id;
    ::SetWindowPos(p.wnd, HWND_TOP, list.marker.coord.x - kBmIconSize, list.marker.coord.y, kBmIconSize, kBmIconSize,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(p.wnd, nullptr, FALSE);
    // Asks for one WM_MOUSELEAVE of the editor, the message that takes the marker away again.
    TRACKMOUSEEVENT tr{sizeof(tr), TME_LEAVE, t.wnd, 0};
    ::TrackMouseEvent(&tr);
    if (m.invalidate) t.Invalidate();
}

void TBookmarksUi::OnMouseLeave() {
    if (!list.markerShown || !markerPane) return;
    POINT pt{};
    ::GetCursorPos(&pt);
    HWND under = ::WindowFromPoint(pt);
    // Moving from the editor onto the marker's own icon also counts as leaving the editor, and
    // there the marker must stay to be clicked.
    if (under == markerPane->wnd) return;
    RECT pr{};
    ::GetWindowRect(markerPane->wnd, &pr);
    POINT cp = pt;
    ::ScreenToClient(t.wnd, &cp);
    RECT c{};
    ::GetClientRect(t.wnd, &c);
    // Still over the editor and left of the icon's first 15 pixels: the marker stays. With the
    // icon's left edge at screen x 800, a pointer at 814 keeps it and one at 815 hides it. A leave
    // request is used up once it fires, so it is made again.
    if (under == t.wnd && ::PtInRect(&c, cp) && pt.x < pr.left + 15) {
        TRACKMOUSEEVENT tr{sizeof(tr), TME_LEAVE, t.wnd, 0};
        ::TrackMouseEvent(&tr);
        return;
    }
    HideAddPan(true);
}

void TBookmarksUi::ShowScreenShot(int id, bool show) {
    if (!show) {
        // Compared by id, so that leaving one icon does not hide the shot of another.
        if (ShotWnd() && shotId == id) ::ShowWindow(ShotWnd(), SW_HIDE);
        return;
    }
    auto s = shots.find(id);
    TIconPane* p = PaneOf(id);
    const auto* b = Item(id);
    // Needs a finished bitmap, a visible icon and a live bookmark; a bookmark that was not yet
    // painted in view has no bitmap, and its hover shows nothing.
    if (s == shots.end() || !s->second.bmp || !p || !b) return;
    // The pane is a child of the top window, so it can reach beyond the editor. An editor that is
    // itself the top window gets no shot.
    HWND parent = ::GetAncestor(t.wnd, GA_ROOT);
    if (!parent || parent == t.wnd) return;
    if (!shot) {
        ::SetWindowLongPtrW(parent, GWL_STYLE, ::GetWindowLongPtrW(parent, GWL_STYLE) | WS_CLIPCHILDREN);
        // The editor's branch under the top window must not paint over the pane.
        HWND branch = t.wnd;
        while (::GetParent(branch) && ::GetParent(branch) != parent) branch = ::GetParent(branch);
        ::SetWindowLongPtrW(branch, GWL_STYLE, ::GetWindowLongPtrW(branch, GWL_STYLE) | WS_CLIPSIBLINGS);
        shot = std::make_unique<TShotPan>(*this);
        shot->Create(parent);
        if (!shot->wnd) {
            // Dropping the failed pane lets the next hover try again and keeps ShotWnd null.
            shot.reset();
            return;
        }
    }
    RECT ir{};
    ::GetWindowRect(p->wnd, &ir);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&ir), 2);
    RECT pc{};
    ::GetClientRect(parent, &pc);
    const TRect r =
        ScreenShotPane({ir.left, ir.top, ir.right, ir.bottom}, s->second.w, s->second.h,
                       (b->flags & TBookmarksList::bfStackBottom) != 0, {pc.left, pc.top, pc.right, pc.bottom});
    // Set before the repaint, because TShotPan::Paint picks the bitmap and the frame colour by it.
    shotId = id;
    FitPaneBounds(r.left, r.top, r.right - r.left, r.bottom - r.top, ShotWnd(), parent);
    ::SetWindowPos(ShotWnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(ShotWnd(), nullptr, FALSE);
}

void TBookmarksUi::PaintIcon(TIconPane& p, HDC dc) {
    const uint32_t f = Flags(t);
    const auto* b = p.marker ? &list.marker : Item(p.id);
    const int id = b ? b->id : p.id;
    const bool inView = b && (b->flags & TBookmarksList::bfInView);
    // Badge 1 goes on the marker, 2 on a hovered icon in view that a click would remove, 0 on the
    // rest. An icon whose line is out of view gets no 2, since a click on it jumps.
    int badge = 0;
    if (p.marker)
        badge = 1;
    else if (p.hot && inView && (f & bmfOneClickRemove))
        badge = 2;
    const TPixmap img = BookmarkIcon(id, p.hot && !p.marker, badge, TColor(::GetSysColor(COLOR_WINDOW)));
    TGdiCanvas canvas;
    canvas.SetDC(dc);
    canvas.Draw(0, 0, img);
}

void TBookmarksUi::SetMouseOver(TIconPane& p, bool over) {
    const auto* b = p.marker ? nullptr : Item(p.id);
    // Stacked means the bookmark exists but its line is out of view; the shot is offered just
    // then, as the line itself cannot be seen.
    const bool stacked = b && !(b->flags & TBookmarksList::bfInView);
    if (over) {
        if (stacked && (Flags(t) & bmfScreenShots)) ShowScreenShot(p.id, true);
        // The marker gives way as soon as the pointer is on a bookmark's icon.
        if (!p.marker) HideAddPan(true);
        return;
    }
    if (!p.marker) ShowScreenShot(p.id, false);
    // Leaving the marker's icon is judged like leaving the editor: back over the text close to the
    // icon, it stays.
    if (p.marker) OnMouseLeave();
}

void TBookmarksUi::Click(TIconPane& p) {
    if (p.marker) {
        // Copied first, as hiding the marker and adding the bookmark both work on the same list.
        // No invalidation is asked for here because AddBookmark lays out and updates the window.
        const int id = list.marker.id, line = list.marker.line;
        HideAddPan(false);
        AddBookmark(t, id, line);
        return;
    }
    JumpBookmark(t, p.id, true);
}

void TBookmarksUi::Popup(TIconPane& p) {
    uint32_t f = Flags(t);
    HMENU m = ::CreatePopupMenu();
    for (const TBookmarkMenuItem& it : BookmarkMenu(f, p.marker, !list.items.empty())) {
        if (it.id == 0) {
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        ::AppendMenuW(m, MF_STRING | (it.checked ? MF_CHECKED : 0) | (it.enabled ? 0 : MF_GRAYED), UINT_PTR(it.id),
                      it.caption.c_str());
    }
    POINT pt{};
    ::GetCursorPos(&pt);
    // With TPM_RETURNCMD the chosen id is the result; 0, when the menu is cancelled, matches none
    // of the branches below.
    const int mId =
        int(::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, p.wnd, nullptr));
    ::DestroyMenu(m);
    // Ids 21 to 25 flip option bits, which are saved at once. With one-click creation switched off
    // a visible marker has to go too.
    if (mId >= 21 && mId <= 25) {
        f = BookmarkMenuFlip(mId, f);
        if (t.pref) t.pref->bmFlags = int32_t(f);
        t.SavePrefs();
        if (!(f & bmfOneClickCreate)) HideAddPan(true);
        Adjust();
        t.Invalidate();
    } else if (mId == 28) {
        if (p.marker) {
            Click(p);
        } else if (const auto* b = Item(p.id)) {
            list.AddBookmark(b->id, b->line); // toggled off
            list.ignoreLine = -2;
            t.Invalidate();
        }
    } else if (mId == 29) {
        list.items.clear();
        t.Invalidate();
    }
}

LRESULT TBookmarksUi::IconMsg(TIconPane& p, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE; // the editor keeps the focus
        case WM_SETCURSOR: {
            // The hand shows that a click will jump to a line out of view; an icon in view and the
            // marker keep the arrow.
            const auto* b = p.marker ? nullptr : Item(p.id);
            const bool stacked = b && !(b->flags & TBookmarksList::bfInView);
            ::SetCursor(::LoadCursorW(nullptr, stacked ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        case WM_MOUSEMOVE:
            // Only the first move of a hover asks for the leave notice and starts the hover
            // effects.
            if (!p.hot) {
                p.hot = true;
                TRACKMOUSEEVENT tr{sizeof(tr), TME_LEAVE, p.wnd, 0};
                ::TrackMouseEvent(&tr);
                ::InvalidateRect(p.wnd, nullptr, FALSE);
                SetMouseOver(p, true);
            }
            return 0;
        case WM_MOUSELEAVE: {
            // A notice of a leave from before the icon moved may come while the pointer is
            // over it again: the hover goes on.
            POINT pt{};
            if (p.hot && ::GetCursorPos(&pt) && ::WindowFromPoint(pt) == p.wnd) {
                TRACKMOUSEEVENT tr{sizeof(tr), TME_LEAVE, p.wnd, 0};
                ::TrackMouseEvent(&tr);
                return 0;
            }
            EndHover(p);
            return 0;
        }
        case WM_LBUTTONDOWN:
            p.pressed = true;
            return 0;
        case WM_LBUTTONUP:
            // A release counts as a click only when the button went down on this icon and the
            // pointer has not left it since.
            if (p.pressed) {
                p.pressed = false;
                Click(p);
            }
            return 0;
        case WM_RBUTTONUP:
            Popup(p);
            return 0;
        default:
            return ::DefWindowProcW(p.wnd, msg, wp, lp);
    }
}

LRESULT TIconPane::Proc(UINT msg, WPARAM wp, LPARAM lp) {
    return ui ? ui->IconMsg(*this, msg, wp, lp) : ::DefWindowProcW(wnd, msg, wp, lp);
}

void TIconPane::Paint(HDC dc) {
    if (ui) ui->PaintIcon(*this, dc);
}

void TShotPan::Paint(HDC dc) {
    RECT rc{};
    ::GetClientRect(wnd, &rc);
    // The frame colour fills the pane and the bitmap goes over it at (2, 2). A 300 by 60 shot
    // covers x 2 to 301 and y 2 to 61; what stays free around it is the frame.
    HBRUSH frame = ::CreateSolidBrush(BookmarkColors(ui.shotId).frame);
    ::FillRect(dc, &rc, frame);
    ::DeleteObject(frame);
    auto s = ui.shots.find(ui.shotId);
    if (s != ui.shots.end() && s->second.bmp) {
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, s->second.bmp);
        ::BitBlt(dc, 2, 2, s->second.w, s->second.h, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
}

// The wave under the offered word: opaque, so painting it again over an unchanged part of
// the text leaves it as it was.
void PaintOfferUnderline(TTargetManager& t) {
    TEditPos word;
    TEditCtrl* ec = Ec(t);
    if (!ec || t.Suspended() || !AutoCorrOffer(t, word)) return;
    const TPoint a = ec->GetCoord(word.sLine, word.sPos), b = ec->GetCoord(word.eLine, word.ePos);
    // Three pixels above the bottom of the line: top 100 and height 20 give 117.
    const int y = a.y + ec->GetLineHeight() - 3;
    RECT c{};
    ::GetClientRect(t.wnd, &c);
    // Skipped when the line is out of view, or when the end does not lie right of the start, as
    // for a word that ends on a lower line further left.
    if (y < 0 || y >= c.bottom || b.x <= a.x) return;
    HDC dc = ::GetDC(t.wnd);
    if (!dc) return;
    constexpr COLORREF kOfferWave = RGB(0, 90, 220);
    DrawWaveUnderline(dc, a.x, b.x, y, kOfferWave);
    ::ReleaseDC(t.wnd, dc);
}

} // namespace

void AdjustBookmarks(TTargetManager& t) {
    TBookmarksList* l = t.Bookmarks(false);
    if (!l || !Ec(t)) return;
    // An empty list with no windows needs none made; with windows, Adjust still runs to hide the
    // icons of removed bookmarks.
    if (l->items.empty() && !l->ui) return;
    Ui(t, *l).Adjust();
}

// Call it after the editor has handled the message: on WM_PAINT the tints invert text that must
// already be on the window.
void BookmarksPostWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Ec(t)) return;
    TBookmarksList* l = t.Bookmarks(false);
    switch (msg) {
        case WM_KILLFOCUS:
        case WM_NCMOUSEMOVE:
        case WM_NCMOUSELEAVE:
        case WM_MOUSELEAVE:
            if (l && l->ui) Ui(t, *l).OnMouseLeave();
            break;
        case WM_PAINT:
            if (l && l->ui) Ui(t, *l).OnPaint();
            PaintOfferUnderline(t);
            break;
        case WM_MOUSEMOVE:
            // The pointer is over the editor, so over no icon, whether or not the icon heard
            // of its leaving.
            if (l && l->ui) Ui(t, *l).LeaveIcons();
            // wParam 0 means no button or modifier key is down, so selecting by dragging brings up
            // no marker. The list is made here if needed, but just with one-click creation on.
            if (wParam == 0 && (Flags(t) & bmfOneClickCreate)) {
                if (!l) l = t.Bookmarks(true);
                // The casts to short keep the sign: 0xFFF6 is -10, left of the window.
                Ui(t, *l).OnMouseMove(short(LOWORD(lParam)), short(HIWORD(lParam)));
            }
            break;
        default:
            break;
    }
}

void AddBookmark(TTargetManager& t, int id, int line) {
    TEditCtrl* ec = Ec(t);
    if (!ec) return;
    TBookmarksList& l = *t.Bookmarks(true);
    if (line < 0) {
        TEditPos sel;
        // A negative line stands for the line where the selection starts; without a selection
        // result nothing is added.
        if (ec->GetCurSel(&sel) < 0) return;
        line = sel.sLine;
    }
    const bool had = l.Find(id) != nullptr;
    l.AddBookmark(id, line);
    // An id already in use is moved or toggled off, so its old band must be repainted.
    if (had) t.Invalidate();
    // Scrolls only when the bookmark now stands on the line; one just toggled off leaves the view
    // alone. In a client area from 0 to 400, a line top of 399 is in view and 400 is centred.
    if (l.FindLine(line) && l.FindLine(line)->id == id) {
        TEditorView v(t);
        const TRect c = v.Client();
        const int y = v.LineTop(line);
        if (y < c.top || y >= c.bottom) ec->ScrollCenterLine(line, false);
    }
    Ui(t, l).Adjust();
    ::UpdateWindow(t.wnd);
}

void JumpBookmark(TTargetManager& t, int id, bool byMouse) {
    TEditCtrl* ec = Ec(t);
    TBookmarksList* l = t.Bookmarks(false);
    if (!ec || !l) return;
    const TBookmarksList::TItem* b = l->Find(id);
    if (!b) return;
    // Copied because the list may drop the bookmark below, and b with it.
    const int line = b->line;
    TEditorView v(t);
    const TRect c = v.Client();
    const int y = v.LineTop(line);
    const bool inView = y >= c.top && y < c.bottom;
    if (!inView) {
        l->ignoreLine = -2;
        if (l->ui) Ui(t, *l).ShowScreenShot(id, false);
        // An open bird's view takes the page it shows from the editor's paints.
        if (t.DoCmd(cmdPaneStates, 0) & psBirdView) ec->Refresh(0);
        ec->ScrollCenterLine(line, false);
        ec->SetCurSel(ec->GetLinePos(line), line);
        return;
    }
    // In view, a mouse click removes the bookmark or does nothing, depending on the option; a
    // command moves the caret to the line.
    if (byMouse) {
        if (Flags(t) & bmfOneClickRemove) {
            l->AddBookmark(id, line); // toggled off
            l->ignoreLine = -2;
            t.Invalidate();
        }
        return;
    }
    ec->SetCurSel(ec->GetLinePos(line), line);
}

void RefreshBookmarks(TTargetManager& t) {
    TEditCtrl* ec = Ec(t);
    TBookmarksList* l = t.Bookmarks(false);
    if (!ec || !l || l->items.empty()) return;
    std::vector<TBookmarksList::TItem> old;
    // Empties the list before adding again; with the old entries still there, adding the same id
    // and line would toggle them off.
    old.swap(l->items);
    std::stable_sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    // Added again as the add command would, without scrolling to each line.
    for (const auto& b : old)
        if (b.line >= 0) l->AddBookmark(b.id, b.line);
    Ui(t, *l).Adjust();
    t.Invalidate();
    ::UpdateWindow(t.wnd);
}

intptr_t BookmarksDoCmd(TTargetManager& t, uint32_t cmd, intptr_t par) {
    const TBookmarkCmd c = ParseBookmarkCmd(cmd, par);
    TBookmarksList* l = t.Bookmarks(false);
    switch (c.op) {
        case TBookmarkCmd::add:
            // The first add makes a list only if the option allows it; an existing list takes adds
            // regardless.
            if (!l && !(Flags(t) & bmfCreateByAdd)) return 0;
            l = t.Bookmarks(true);
            // A negative id asks for the next free one, and line -1 for the line of the selection.
            AddBookmark(t, c.id < 0 ? l->FindFreeId() : c.id, -1);
            return 0;
        case TBookmarkCmd::jump:
            if (l) JumpBookmark(t, c.id, false);
            return 0;
        case TBookmarkCmd::clear:
            if (l && l->Count() > 0) {
                l->items.clear();
                t.Invalidate();
            }
            return 0;
        case TBookmarkCmd::freeId:
            // Without a list no id is taken, so the answer is 1.
            return l ? l->FindFreeId() : 1;
        default:
            return 0;
    }
}

void ShowPopupPans(TTargetManager& t, bool show) {
    TBookmarksList* l = t.Bookmarks(false);
    if (t.code == tmToad || !l || !l->ui) return;
    auto& ui = Ui(t, *l);
    if (show) {
        if (ui.hiddenPans.empty()) return;
        // A window may have been destroyed since it was hidden, hence the check. Showing does not
        // activate, so the focus stays where it is.
        for (HWND w : ui.hiddenPans)
            if (::IsWindow(w)) ::ShowWindow(w, SW_SHOWNA);
        ui.hiddenPans.clear();
    } else {
        // Just the windows visible now are noted, so that showing brings back exactly those. If
        // none is visible, hiddenPans stays empty and the layout is not paused.
        std::vector<HWND> all;
        for (auto& p : ui.panes) all.push_back(p->wnd);
        if (ui.markerPane) all.push_back(ui.markerPane->wnd);
        all.push_back(ui.ShotWnd());
        for (HWND w : all)
            if (w && ::IsWindowVisible(w)) {
                ::ShowWindow(w, SW_HIDE);
                ui.hiddenPans.push_back(w);
            }
        if (ui.hiddenPans.empty()) return;
    }
    ::InvalidateRect(t.wnd, nullptr, TRUE);
    ::UpdateWindow(t.wnd);
}

HWND BookmarkIconWnd(TTargetManager& t, int id) {
    TBookmarksList* l = t.Bookmarks(false);
    if (!l || !l->ui) return nullptr;
    // Null also when the icon exists but is hidden, as PaneOf looks at visible icons.
    TIconPane* p = Ui(t, *l).PaneOf(id);
    return p ? p->wnd : nullptr;
}

HWND BookmarkMarkerWnd(TTargetManager& t) {
    TBookmarksList* l = t.Bookmarks(false);
    if (!l || !l->ui) return nullptr;
    auto& ui = Ui(t, *l);
    return ui.markerPane && ::IsWindowVisible(ui.markerPane->wnd) ? ui.markerPane->wnd : nullptr;
}

HWND BookmarkShotWnd(TTargetManager& t) {
    TBookmarksList* l = t.Bookmarks(false);
    if (!l || !l->ui) return nullptr;
    auto& ui = Ui(t, *l);
    const HWND w = ui.ShotWnd();
    return w && ::IsWindowVisible(w) ? w : nullptr;
}

} // namespace qv
