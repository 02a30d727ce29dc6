#include "ui/vcl/win/ExtCtrls.h"

#include <windowsx.h>

#include <algorithm>
#include <map>

#include "foundation/Errors.h"

namespace qv {

namespace {
// Thread timers are told apart by the id the system gives them.
std::map<UINT_PTR, TTimer*> gTimers;
} // namespace

void CALLBACK VclTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    GuardBoundary([&] { return L"VclTimerProc(" + std::to_wstring(id) + L")"; },
                  [&] {
                      auto it = gTimers.find(id);
                      if (it != gTimers.end() && it->second->OnTimer) it->second->OnTimer(it->second);
                  });
}

QV_IMPLEMENT_CLASS(TTimer);
void TTimer::DefineProps(TClassBuilder<TTimer>& b) {
    b.Prop(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    b.Prop(L"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    b.Prop(L"OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Update(); }

TTimer::~TTimer() {
    FEnabled = false;
    Update();
}

void TTimer::SetEnabled(bool v) {
    FEnabled = v;
    Update();
}

void TTimer::SetInterval(unsigned ms) {
    FInterval = ms;
    Update();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    Update();
}

void TTimer::Update() {
    if (FId) {
        ::KillTimer(nullptr, FId);
        gTimers.erase(FId);
        FId = 0;
    }
    if (!FEnabled || FInterval == 0 || ComponentState().Contains(csLoading)) return;
    FId = ::SetTimer(nullptr, 0, FInterval, VclTimerProc);
    if (FId) gTimers[FId] = this;
}

QV_IMPLEMENT_CLASS(TImage);
void TImage::DefineProps(TClassBuilder<TImage>& b) {
    b.Prop(L"Center", &TImage::FCenter);
    b.Prop(L"Stretch", &TImage::FStretch);
}

TImage::~TImage() { SetBitmap(nullptr); }

void TImage::SetBitmap(HBITMAP bmp) {
    if (FBitmap && FBitmap != bmp) ::DeleteObject(FBitmap);
    FBitmap = bmp;
    Invalidate();
}

void TImage::PaintTo(HDC dc) {
    if (!FBitmap) return;
    BITMAP bm{};
    if (!::GetObjectW(FBitmap, sizeof bm, &bm)) return;
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(src, FBitmap);
    if (FStretch) {
        ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, 0, 0, Width(), Height(), src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    } else {
        const int x = FCenter ? (Width() - bm.bmWidth) / 2 : 0, y = FCenter ? (Height() - bm.bmHeight) / 2 : 0;
        ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    }
    ::SelectObject(src, old);
    ::DeleteDC(src);
}

QV_IMPLEMENT_CLASS(TSplitter);
void TSplitter::DefineProps(TClassBuilder<TSplitter>& b) {
    b.Prop(L"MinSize", &TSplitter::FMinSize).Default(30);
    b.Prop(L"OnMoved", &TSplitter::OnMoved);
}

TSplitter::TSplitter(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

bool TSplitter::Vertical() const { return Align() == alLeft || Align() == alRight; }

TControl* TSplitter::ResizeControl() const {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        const bool meets = Align() == alLeft     ? c->Left() + c->Width() == Left()
                           : Align() == alRight  ? c->Left() == Left() + Width()
                           : Align() == alTop    ? c->Top() + c->Height() == Top()
                           : Align() == alBottom ? c->Top() == Top() + Height()
                                                 : false;
        if (meets) return c;
    }
    return nullptr;
}

void TSplitter::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_SETCURSOR:
            if (LOWORD(m.LParam) == HTCLIENT) {
                ::SetCursor(::LoadCursorW(nullptr, Vertical() ? IDC_SIZEWE : IDC_SIZENS));
                m.Result = TRUE;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            FControl = ResizeControl();
            if (FControl) {
                FDown = {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ClientToScreen(Handle(), &FDown);
                FDownSize = Vertical() ? FControl->Width() : FControl->Height();
                ::SetCapture(Handle());
            }
            m.Result = 0;
            return;
        case WM_MOUSEMOVE:
            if (FControl && ::GetCapture() == Handle()) {
                POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ClientToScreen(Handle(), &p);
                // Dragging towards the control's side makes it smaller.
                const int delta = Vertical() ? p.x - FDown.x : p.y - FDown.y;
                const bool grows = Align() == alLeft || Align() == alTop;
                // Never below MinSize, never past the parent's client area less the splitter.
                const int room =
                    Parent() ? (Vertical() ? Parent()->ClientWidth() - Width() : Parent()->ClientHeight() - Height())
                             : FDownSize;
                int size = std::max(FDownSize + (grows ? delta : -delta), FMinSize);
                if (room > FMinSize) size = std::min(size, room);
                if (Vertical())
                    FControl->SetWidth(size);
                else
                    FControl->SetHeight(size);
            }
            m.Result = 0;
            return;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (FControl) {
                FControl = nullptr;
                if (m.Msg == WM_LBUTTONUP && ::GetCapture() == Handle()) ::ReleaseCapture();
                if (OnMoved) OnMoved(this);
            }
            m.Result = 0;
            return;
    }
    TCustomControl::WndProc(m);
}

} // namespace qv
