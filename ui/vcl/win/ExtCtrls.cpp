#include "ui/vcl/win/ExtCtrls.h"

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

} // namespace qv
