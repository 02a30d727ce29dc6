/*
 * Hosts a diagram scene in a scrolling window: WndProc turns window messages into scene calls with
 * points in diagram units, and the scene calls back for repainting, capture, cursor, timers,
 * clipboard and dialogs. Zoom and scroll position live in the scene; the scroll bars are a copy in
 * pixels, so UpdateScrollBars follows a change to either. Painting goes through a bitmap kept
 * between paints. At most one in-place editor exists, and its own events end it by a posted
 * message, never directly. Until SetScene gives a scene, messages go to the base class alone.
 */
#include "ui/diagram/win/DiagramView.h"

#include <windowsx.h>

#include <atomic>
#include <cstring>
#include <cmath>
#include <exception>
#include <thread>

#include "foundation/LogUnit.h"
#include "ui/diagram/win/DgrGdiPlus.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/Hints.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

// Ends the in-place editor after the message that asked for it (wParam 1: keep the text).
constexpr UINT WM_QV_ENDTEXTEDIT = WM_USER + 0x120;

// Mouse messages carry Shift and Ctrl in wParam but not Alt, which is read from the keyboard; a
// negative GetKeyState means the key is down.
unsigned ShiftOf(WPARAM wp) {
    unsigned s = 0;
    if (wp & MK_SHIFT) s |= dksShift;
    if (wp & MK_CONTROL) s |= dksCtrl;
    if (::GetKeyState(VK_MENU) < 0) s |= dksAlt;
    return s;
}

// For key messages, whose wParam is the key itself, so all three modifiers come from the keyboard
// state.
unsigned KeyShift() {
    unsigned s = 0;
    if (::GetKeyState(VK_SHIFT) < 0) s |= dksShift;
    if (::GetKeyState(VK_CONTROL) < 0) s |= dksCtrl;
    if (::GetKeyState(VK_MENU) < 0) s |= dksAlt;
    return s;
}

LPCWSTR CursorId(int c) {
    switch (c) {
        case crDgrHandPoint:
            return IDC_HAND;
        case crDgrCross:
            return IDC_CROSS;
        case crDgrSizeAll:
            return IDC_SIZEALL;
        case crDgrSizeNWSE:
            return IDC_SIZENWSE;
        case crDgrSizeNESW:
            return IDC_SIZENESW;
        case crDgrSizeNS:
            return IDC_SIZENS;
        case crDgrSizeWE:
            return IDC_SIZEWE;
        case crDgrWait:
            return IDC_WAIT;
        default:
            return IDC_ARROW;
    }
}

} // namespace

QV_IMPLEMENT_CLASS(TDiagramView);
void TDiagramView::DefineProps(TClassBuilder<TDiagramView>&) {}

TDiagramView::TDiagramView(TComponent* owner) : TCustomControl(owner) {
    FTabStop = true;
    SetShowHint(true);
}

TDiagramView::~TDiagramView() {
    // The edit is dropped without its callback, which could otherwise reach the scene in the
    // middle of destruction. Then the scene lets go of this view, so that it makes no calls into a
    // dead object.
    EndTextEdit(false);
    if (FScene) FScene->DetachSite(this);
    if (FBuffer) ::DeleteObject(FBuffer);
}

void TDiagramView::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // WS_CLIPCHILDREN keeps the diagram's painting off the in-place editor, which is a child
    // window. Without CS_DBLCLKS below, WM_LBUTTONDBLCLK would never arrive.
    p.Style |= WS_HSCROLL | WS_VSCROLL | WS_TABSTOP | WS_CLIPCHILDREN;
    p.ClassStyle |= CS_DBLCLKS;
}

void TDiagramView::SetScene(TatDiagram* scene, bool ownedByScene) {
    // The old scene is released before the new one is taken. With ownedByScene the new scene holds
    // this view in a unique_ptr, so its lifetime passes to the scene and nobody else may delete
    // it; otherwise the scene gets a plain reference. A null scene leaves the view empty.
    if (FScene) FScene->DetachSite(this);
    FScene = scene;
    if (!scene) return;
    if (ownedByScene)
        scene->SetSite(std::unique_ptr<TDiagramSite>(this));
    else
        scene->SetSiteRef(this);
    UpdateScrollBars();
}

// ---- the site ------------------------------------------------------------------------------

bool TDiagramView::HasWindow() const { return FHandle != nullptr; }

void TDiagramView::Invalidate() {
    if (FHandle) ::InvalidateRect(FHandle, nullptr, FALSE);
}

void TDiagramView::InvalidateRect(const TDRect& r) {
    if (!FHandle || !FScene) return;
    const TDPoint a = FScene->DiagramToClient({r.left, r.top}), b = FScene->DiagramToClient({r.right, r.bottom});
    // Rounded outwards and widened by 2 pixels, so that line widths and smoothed edges are
    // repainted as well: 10.4 to 20.2 becomes 8 to 23.
    RECT rc{LONG(std::floor(a.x)) - 2, LONG(std::floor(a.y)) - 2, LONG(std::ceil(b.x)) + 2, LONG(std::ceil(b.y)) + 2};
    ::InvalidateRect(FHandle, &rc, FALSE);
}

void TDiagramView::Capture(bool on) {
    if (!FHandle) return;
    // Releases the capture only when this window holds it, so another window's is left alone.
    if (on)
        ::SetCapture(FHandle);
    else if (::GetCapture() == FHandle)
        ::ReleaseCapture();
}

void TDiagramView::SetCursor(int cursor) {
    FCursor = cursor;
    // Windows sends no WM_SETCURSOR while the mouse is captured, so during a drag the cursor must
    // be changed at once. Otherwise the next WM_SETCURSOR shows the stored one.
    if (FHandle && ::GetCapture() == FHandle) ::SetCursor(::LoadCursorW(nullptr, CursorId(cursor)));
}

void TDiagramView::SetFocus() {
    if (FHandle && ::GetFocus() != FHandle) TCustomControl::SetFocus();
}

TDPoint TDiagramView::ClientSize() const {
    if (!FHandle) return {0, 0};
    RECT r;
    ::GetClientRect(FHandle, &r);
    return {double(r.right), double(r.bottom)};
}

void TDiagramView::ScrollIntoView(const TDRect& r) {
    if (!FScene || !FHandle) return;
    const TDPoint size = ClientSize();
    const double z = FScene->Zoom() / 100.0;
    TDPoint s = FScene->ScrollPos();
    // The window's size in diagram units, the same units as r and the scroll position.
    const double w = size.x / z, h = size.y / z;
    // Right is tested before left and bottom before top, so for a rectangle larger than the window
    // the top-left corner wins. With a width of 400 at position 0, a rectangle from 350 to 450
    // scrolls to 60, which leaves 10 free on its right.
    if (r.right > s.x + w) s.x = r.right - w + 10;
    if (r.left < s.x) s.x = r.left - 10;
    if (r.bottom > s.y + h) s.y = r.bottom - h + 10;
    if (r.top < s.y) s.y = r.top - 10;
    FScene->SetScrollPos(s);
    UpdateScrollBars();
}

void TDiagramView::PostToForm(unsigned msg, std::uintptr_t w, std::intptr_t l) {
    TCustomForm* f = ParentForm();
    // Without a form or its window the message is dropped; SendToForm answers 0 then.
    if (f && f->HandleAllocated()) ::PostMessageW(f->Handle(), msg, w, l);
}

std::intptr_t TDiagramView::SendToForm(unsigned msg, std::uintptr_t w, std::intptr_t l) {
    TCustomForm* f = ParentForm();
    return f && f->HandleAllocated() ? ::SendMessageW(f->Handle(), msg, w, l) : 0;
}

void TDiagramView::PostToSelf(unsigned msg, std::uintptr_t w, std::intptr_t l) {
    if (FHandle) ::PostMessageW(FHandle, msg, w, l);
}

void TDiagramView::StartTimer(int id, unsigned ms) {
    // The timer repeats until StopTimer; each tick returns as WM_TIMER and reaches the scene's
    // TimerTick with the same id.
    if (FHandle) ::SetTimer(FHandle, UINT_PTR(id), ms, nullptr);
}

void TDiagramView::StopTimer(int id) {
    if (FHandle) ::KillTimer(FHandle, UINT_PTR(id));
}

bool TDiagramView::SetClipboardText(const std::wstring& text) {
    if (!::OpenClipboard(FHandle)) return false;
    ::EmptyClipboard();
    // Includes the terminating zero, which CF_UNICODETEXT requires.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (mem) {
        std::memcpy(::GlobalLock(mem), text.c_str(), bytes);
        ::GlobalUnlock(mem);
        ok = ::SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
        // After success the system owns the memory, so it is freed here only on failure.
        if (!ok) ::GlobalFree(mem);
    }
    ::CloseClipboard();
    return ok;
}

// Empty both when the clipboard cannot be opened and when it holds no text. The handle stays the
// clipboard's, so the text is copied before closing and the handle is not freed.
std::wstring TDiagramView::ClipboardText() {
    std::wstring out;
    if (!::OpenClipboard(FHandle)) return out;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            out = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return out;
}

void TDiagramView::EditText(const TDRect& r, const std::wstring& text, const TDgrFontSpec& font, bool wrap,
                            std::function<void(const std::wstring&)> commit) {
    // An edit still open is committed before a new one starts, since FEditor and FCommit hold just
    // one.
    EndTextEdit(true);
    if (!FScene) return;
    const TDPoint a = FScene->DiagramToClient({r.left, r.top}), b = FScene->DiagramToClient({r.right, r.bottom});
    // Created without an owner; EndTextEdit deletes it.
    FEditor = new TMemo(nullptr);
    FEditor->FWordWrap = wrap;
    // In a wrapping editor Enter makes a new line and Ctrl+Enter commits; in the other kind Enter
    // alone commits.
    FEditor->FWantReturns = wrap;
    FEditor->SetParent(this);
    FEditor->Font()->SetName(font.FName);
    // The font follows the zoom to match the painted text: a height of 16 at 150 % becomes 24.
    FEditor->Font()->SetHeight(int(std::lround(font.FHeight * FScene->Zoom() / 100.0)));
    FEditor->SetBounds(int(a.x), int(a.y), std::max(40, int(b.x - a.x)), std::max(20, int(b.y - a.y)));
    FEditor->Lines()->SetText(text);
    FCommit = std::move(commit);
    // The handlers only post a message. Ending the edit here would delete the memo, and this very
    // closure with it, while both are still running.
    FEditor->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (key == VK_ESCAPE) {
            ::PostMessageW(FHandle, WM_QV_ENDTEXTEDIT, 0, 0);
            key = 0;
        } else if (key == VK_RETURN && (!FEditor->FWantReturns || shift.Contains(ssCtrl))) {
            ::PostMessageW(FHandle, WM_QV_ENDTEXTEDIT, 1, 0);
            key = 0;
        }
    };
    // Losing the focus keeps the text; only Escape discards it.
    FEditor->OnExit = [this](TObject*) { ::PostMessageW(FHandle, WM_QV_ENDTEXTEDIT, 1, 0); };
    FEditor->Show();
    FEditor->SetFocus();
    ::SendMessageW(FEditor->Handle(), EM_SETSEL, 0, -1);
}

void TDiagramView::EndTextEdit(bool commit) {
    if (!FEditor) return;
    TMemo* ed = FEditor;
    // Cleared before anything else, so that a call arriving while the memo is being destroyed
    // finds no editor and returns.
    FEditor = nullptr;
    std::wstring text = ed->Lines()->Text();
    // Lines end with CR LF after each: the last one is no part of the text.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0) text.resize(text.size() - 2);
    // Taken out of the member before it runs, so the callback may itself call EditText and store a
    // new one.
    auto fn = std::move(FCommit);
    FCommit = nullptr;
    // Destroying a focused memo could raise OnExit and post another end message, which would hit
    // the next editor.
    ed->OnExit.Clear();
    delete ed;
    if (commit && fn) fn(text);
    // Takes the focus back only when nobody has it, so a window the user has just clicked keeps
    // it.
    if (FHandle && ::GetFocus() == nullptr) ::SetFocus(FHandle);
}

bool TDiagramView::AskYesNo(const std::wstring& question) { return AskQuestion(question) == mb::IdYes; }

bool TDiagramView::ChooseFile(const std::wstring& title, const std::wstring& filter, std::wstring& path) {
    TOpenDialog dlg(nullptr);
    dlg.FTitle = title;
    dlg.FFilter = filter;
    if (!dlg.Execute()) return false;
    path = dlg.FFileName;
    return true;
}

// Runs work on a second thread and returns only after it has ended. The work must not rely on
// running in the window's thread; poll, by contrast, is called in the calling thread.
void TDiagramView::RunBusy(const std::function<void()>& work, const std::function<void()>& poll) {
    // A manual-reset event: once set it stays set, so the wait below cannot miss the end of the
    // work.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::exception_ptr failure; // the work's, thrown again here once the worker is joined
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is carried
            // over to the caller.
            failure = std::current_exception();
        }
        ::SetEvent(done);
    });
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // The window paints and answers while the work runs; input and closing wait for its end.
    while (::MsgWaitForMultipleObjects(1, &done, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        // The queue is emptied each time, because the wait wakes for newly arrived messages and
        // not for ones already seen. The 50 ms limit lets poll run even when no message comes.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool input =
                (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEMOVE) ||
                msg.message == WM_CLOSE || (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE);
            // The quit request is posted again for the outer message loop; this function still
            // waits for the work.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(int(msg.wParam));
                break;
            }
            // These messages have already left the queue, so they are discarded and not delivered
            // later. Mouse moves do pass.
            if (input) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (poll) poll();
    }
    // Only after the join may failure be read, since the worker writes it without a lock.
    worker.join();
    ::CloseHandle(done);
    if (failure) std::rethrow_exception(failure);
    if (poll) poll();
    ::SetCursor(old);
}

void TDiagramView::Resized() {
    UpdateScrollBars();
    if (OnResize) OnResize(this);
}

// ---- scrolling and zoom --------------------------------------------------------------------

void TDiagramView::UpdateScrollBars() {
    // SetScrollInfo can show or hide a bar, which resizes the client area and brings WM_SIZE back
    // here; FInScroll stops that recursion.
    if (!FHandle || !FScene || FInScroll) return;
    FInScroll = true;
    const double z = FScene->Zoom() / 100.0;
    const TDRect c = FScene->ControlsRect();
    // The first pass may make a bar appear or vanish and so change the client size; the second
    // measures again and sets the final range and page.
    for (int pass = 0; pass < 2; ++pass) {
        RECT r;
        ::GetClientRect(FHandle, &r);
        const TDPoint s = FScene->ScrollPos();
        // The range takes in the origin, the controls with a margin and the part now in view, so a
        // position beyond the controls is not forced back. At 50 % with controls up to 1000, a
        // window 400 wide and position 0, the horizontal range ends at 1040 * 0.5 = 520 with a
        // page of 400.
        const double minX = std::min({0.0, c.left - 20, s.x}), minY = std::min({0.0, c.top - 20, s.y});
        const double maxX = std::max(c.right + 40, s.x + r.right / z),
                     maxY = std::max(c.bottom + 40, s.y + r.bottom / z);
        SCROLLINFO hs{sizeof(hs),
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      int(std::floor(minX * z)),
                      int(std::ceil(maxX * z)),
                      UINT(r.right),
                      int(std::lround(s.x * z)),
                      0};
        ::SetScrollInfo(FHandle, SB_HORZ, &hs, TRUE);
        SCROLLINFO vs{sizeof(vs),
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      int(std::floor(minY * z)),
                      int(std::ceil(maxY * z)),
                      UINT(r.bottom),
                      int(std::lround(s.y * z)),
                      0};
        ::SetScrollInfo(FHandle, SB_VERT, &vs, TRUE);
    }
    FInScroll = false;
}

void TDiagramView::ScrollBy(double dx, double dy) {
    if (!FScene) return;
    const double z = FScene->Zoom() / 100.0;
    const TDPoint s = FScene->ScrollPos();
    // The distances are in pixels: 60 at a zoom of 200 % moves the diagram by 30 units.
    FScene->SetScrollPos({s.x + dx / z, s.y + dy / z});
    UpdateScrollBars();
}

void TDiagramView::ZoomAt(int percent, POINT client) {
    if (!FScene) return;
    // The diagram point under the pointer is taken before the zoom changes and is put back under
    // it afterwards. For x = 200 at 100 % and position 0, a zoom of 200 % gives position 200 - 200
    // / 2 = 100.
    const TDPoint d = FScene->ClientToDiagram({double(client.x), double(client.y)});
    FScene->SetZoom(percent);
    // Read back from the scene, so the position fits the zoom actually in force and not just the
    // one asked for.
    const double z = FScene->Zoom() / 100.0;
    FScene->SetScrollPos({d.x - client.x / z, d.y - client.y / z});
    UpdateScrollBars();
    Invalidate();
}

void TDiagramView::ZoomToFit() {
    if (!FScene || !FHandle) return;
    const TDRect c = FScene->ControlsRect();
    const TDPoint size = ClientSize();
    // An empty diagram or window gives no usable ratio, so the view stays as it is.
    if (c.Width() <= 0 || c.Height() <= 0 || size.x <= 0 || size.y <= 0) return;
    // Asks for no more than 100 % and no less than 10 %, rounded down so that the diagram still
    // fits. Controls of 1000 by 400 in a window of 620 by 500 give 600 / 1020 and 480 / 420; the
    // smaller makes 58 %.
    const double z = std::min({1.0, (size.x - 20) / (c.Width() + 20), (size.y - 20) / (c.Height() + 20)});
    FScene->SetZoom(std::max(10, int(std::floor(z * 100))));
    FScene->SetScrollPos({c.left - 10, c.top - 10});
    UpdateScrollBars();
    Invalidate();
}

// ---- painting ------------------------------------------------------------------------------

void TDiagramView::PaintInto(HDC dc, const RECT& area) {
    TDgrGdiPlusCanvas canvas(dc, FScene ? FScene->TextRendering : 5);
    // A clip makes every primitive dearer: only a part of the window is clipped to.
    RECT client{};
    if (FHandle) ::GetClientRect(FHandle, &client);
    if (area.left > client.left || area.top > client.top || area.right < client.right || area.bottom < client.bottom)
        canvas.IntersectClip({double(area.left), double(area.top), double(area.right), double(area.bottom)});
    if (!FScene) {
        canvas.FillRect({double(area.left), double(area.top), double(area.right), double(area.bottom)},
                        TDgrBrush{clWindow});
        return;
    }
    const double z = FScene->Zoom() / 100.0;
    const TDPoint s = FScene->ScrollPos();
    // Scaling is set before the shift, so that the scroll position counts in diagram units: a
    // point p lands at (p - s) * z, the inverse of ClientToDiagram.
    canvas.Scale(z);
    canvas.Translate(-s.x, -s.y);
    // The area goes back into diagram units, in which the scene is told what part to paint.
    const TDPoint a = FScene->ClientToDiagram({double(area.left), double(area.top)});
    const TDPoint b = FScene->ClientToDiagram({double(area.right), double(area.bottom)});
    FScene->PaintWindow(canvas, {a.x, a.y, b.x, b.y}, psScreen);
}

void TDiagramView::Paint(HDC dc, const RECT& client) { PaintInto(dc, client); }

TDPoint TDiagramView::ToDiagram(LPARAM lp) const {
    return FScene ? FScene->ClientToDiagram({double(GET_X_LPARAM(lp)), double(GET_Y_LPARAM(lp))}) : TDPoint{};
}

void TDiagramView::UpdateHint(TDPoint p) {
    TDiagramControl* c = FScene->HintControlAt(p);
    // Moves within one control change nothing, so a hint that is waiting or showing is not
    // restarted.
    if (c == FHintControl) return;
    FHintControl = c;
    // The old hint is left before its text is replaced, and a new one is entered only when there
    // is text to show.
    HintMouseLeave(this);
    SetHint(c && c->ShowHint() ? c->Hint() : std::wstring());
    if (!Hint().empty()) HintMouseEnter(this);
}

void TDiagramView::WndProc(TMessage& m) {
    if (!FScene) {
        TCustomControl::WndProc(m);
        return;
    }
    switch (m.Msg) {
        case WM_ERASEBKGND:
            // Claims the background as erased: the painting covers it anyway, and erasing first
            // would flicker.
            m.Result = 1;
            return;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(FHandle, &ps);
            RECT r;
            ::GetClientRect(FHandle, &r);
            // A new bitmap has no content yet, so the area to paint grows to the whole client
            // area; a later partial paint can then rely on the rest of the buffer.
            if (!FBuffer || FBufferSize.cx != r.right || FBufferSize.cy != r.bottom) {
                if (FBuffer) ::DeleteObject(FBuffer);
                FBuffer = ::CreateCompatibleBitmap(dc, std::max(1L, r.right), std::max(1L, r.bottom));
                FBufferSize = {r.right, r.bottom};
                ps.rcPaint = r;
            }
            HDC mem = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(mem, FBuffer);
            PaintInto(mem, ps.rcPaint);
            ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                     ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
            ::EndPaint(FHandle, &ps);
            return;
        }
        case WM_PRINTCLIENT: {
            RECT r;
            ::GetClientRect(FHandle, &r);
            // Painted straight into the caller's dc, whole and without the buffer.
            PaintInto(reinterpret_cast<HDC>(m.WParam), r);
            m.Result = 0;
            return;
        }
        case WM_SIZE:
            // The base class handles the new size before the bars are measured against it.
            TCustomControl::WndProc(m);
            UpdateScrollBars();
            return;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            const int bar = m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            // The thumb position is read from the scroll info, because the message itself carries
            // only 16 bits of it.
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FHandle, bar, &si);
            int pos = si.nPos;
            switch (LOWORD(m.WParam)) {
                // The SB_LINEUP family has the same values as the SB_LINELEFT one, so one switch
                // serves both bars.
                case SB_LINEUP:
                    pos -= 20;
                    break;
                case SB_LINEDOWN:
                    pos += 20;
                    break;
                case SB_PAGEUP:
                    pos -= int(si.nPage);
                    break;
                case SB_PAGEDOWN:
                    pos += int(si.nPage);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    pos = si.nTrackPos;
                    break;
                default:
                    break;
            }
            // The last reachable position is the end of the range less a page plus 1: 520 - 400 +
            // 1 = 121. The inner max keeps the bounds in order when the page exceeds the range, as
            // std::clamp requires.
            pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - int(si.nPage) + 1));
            // Scrolls by the difference, so the scene keeps the fraction of its position that the
            // bar has rounded away.
            ScrollBy(bar == SB_HORZ ? pos - si.nPos : 0, bar == SB_VERT ? pos - si.nPos : 0);
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL: {
            const int steps = GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA;
            if (GET_KEYSTATE_WPARAM(m.WParam) & MK_CONTROL) {
                // Wheel messages give screen coordinates, unlike the other mouse messages here, so
                // the point is converted first.
                POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ScreenToClient(FHandle, &pt);
                // Each notch multiplies the zoom by 1.1: two notches up turn 100 into 121, one
                // down turns it into 91.
                ZoomAt(int(std::lround(FScene->Zoom() * std::pow(1.1, steps))), pt);
            } else if (GET_KEYSTATE_WPARAM(m.WParam) & MK_SHIFT) {
                ScrollBy(-steps * 60.0, 0);
            } else {
                ScrollBy(0, -steps * 60.0);
            }
            m.Result = 0;
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The edit is committed before the scene sees the click, so the click acts on the
            // diagram with the new text in it.
            EndTextEdit(true);
            CancelHint();
            const TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft : m.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
            FScene->MouseDown(b, ShiftOf(m.WParam), ToDiagram(m.LParam));
            m.Result = 0;
            return;
        }
        case WM_MOUSEMOVE: {
            const TDPoint p = ToDiagram(m.LParam);
            FScene->MouseMove(ShiftOf(m.WParam), p);
            TCustomControl::WndProc(m);
            // Asked after MouseMove, which may have changed the state. No hint is looked up during
            // a drag or with a button held.
            if (FScene->MouseState() == msBrowsing && !(m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                UpdateHint(p);
            return;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const TMouseButton b = m.Msg == WM_LBUTTONUP ? mbLeft : m.Msg == WM_RBUTTONUP ? mbRight : mbMiddle;
            FScene->MouseUp(b, ShiftOf(m.WParam), ToDiagram(m.LParam));
            // A drag may have moved controls and so changed the extent the bars stand for.
            UpdateScrollBars();
            m.Result = 0;
            return;
        }
        case WM_LBUTTONDBLCLK:
            FScene->DblClick(ToDiagram(m.LParam));
            m.Result = 0;
            return;
        case WM_GETDLGCODE:
            // Without this answer a dialog-style form would use the arrow keys to move between its
            // controls.
            m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        case WM_KEYDOWN:
            // A key the scene does not use goes on to the base class.
            if (FScene->KeyDown(int(m.WParam), KeyShift())) {
                UpdateScrollBars();
                m.Result = 0;
                return;
            }
            break;
        case WM_SETCURSOR:
            // Only the client area has the diagram's cursor; over the scroll bars and borders the
            // default handling chooses.
            if (LOWORD(m.LParam) == HTCLIENT) {
                ::SetCursor(::LoadCursorW(nullptr, CursorId(FCursor)));
                m.Result = TRUE;
                return;
            }
            break;
        case WM_TIMER:
            FScene->TimerTick(int(m.WParam));
            m.Result = 0;
            return;
        case WM_QV_ENDTEXTEDIT:
            EndTextEdit(m.WParam != 0);
            m.Result = 0;
            return;
        default:
            break;
    }
    TCustomControl::WndProc(m);
    // Messages from WM_APP up to 0xBFFF reach the scene after the base class, among them those the
    // scene sends itself through PostToSelf. The range from 0xC000 belongs to registered window
    // messages and is left out.
    if (m.Msg >= WM_APP && m.Msg < 0xC000) FScene->HandleMessage(m.Msg, m.WParam, m.LParam);
}

} // namespace qv
