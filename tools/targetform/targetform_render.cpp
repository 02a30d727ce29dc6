// Renders the target options dialog on both pages (and with an editor it cannot read) to PNG
// files:  qv_targetform_render OUTDIR
#include <windows.h>
#include <objidl.h>
#include <algorithm>

namespace qv {

using std::max;
using std::min;

} // namespace qv

#include <gdiplus.h>

#include <memory>
#include <string>

#include "attach/win/TargetForm.h"
#include "tools/targetform/TargetFormFixture.h"

namespace qv {

namespace {

void Pump() {
    MSG msg;
    for (int i = 0; i < 8; ++i) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
}

bool SavePng(HWND wnd, const std::wstring& file) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    HDC wdc = ::GetWindowDC(wnd);
    ::BitBlt(dc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
    ::ReleaseDC(wnd, wdc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    bool ok = false;
    {
        Gdiplus::Bitmap image(bmp, nullptr);
        UINT n = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&n, &size);
        std::unique_ptr<BYTE[]> buf(new BYTE[size]);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.get());
        Gdiplus::GetImageEncoders(n, size, codecs);
        for (UINT i = 0; i < n && !ok; ++i)
            if (std::wstring(codecs[i].MimeType) == L"image/png")
                ok = image.Save(file.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(bmp);
    return ok;
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd, int) {
    const std::wstring dir = cmd && *cmd ? cmd : L".";
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
    HWND host = ::CreateWindowExW(0, L"Edit", L"SQLQuery1.sql - Studio", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300,
                                  200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    int failures = 0;
    {
        TTargetPref* pref = NewTargetFormFixture();
        TfmTarget* f = CreateTargetForm(pref, host);
        f->Show();
        ::SetForegroundWindow(f->Handle());
        Pump();
        failures += !SavePng(f->Handle(), dir + L"\\targetform_options.png");
        f->pcMain->SetActivePage(f->tsAdvanced);
        Pump();
        failures += !SavePng(f->Handle(), dir + L"\\targetform_advanced.png");
        delete f;
    }
    {
        HWND single = ::CreateWindowExW(0, L"Edit", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 40, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        TTargetPref* pref = NewTargetFormFixture();
        TfmTarget* f = CreateTargetForm(pref, single);
        f->Show();
        ::SetForegroundWindow(f->Handle());
        Pump();
        f->FormActivate(f);
        Pump();
        failures += !SavePng(f->Handle(), dir + L"\\targetform_unsupported.png");
        delete f;
        ::DestroyWindow(single);
    }
    ::DestroyWindow(host);
    Gdiplus::GdiplusShutdown(token);
    return failures;
}
