// What the render tools share: the host loop's pump, and pixels of the (uncomposited) X screen
// saved as PNG files — a window with its frame, or any rectangle of the screen.
#pragma once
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

namespace qv {

inline void RenderPump() {
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
}

inline bool PngEncoder(CLSID& clsid) {
    UINT n = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&n, &size);
    std::unique_ptr<BYTE[]> buf(new BYTE[size]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.get());
    Gdiplus::GetImageEncoders(n, size, codecs);
    for (UINT i = 0; i < n; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

// The screen's pixels of r (screen coordinates) into a PNG file.
inline bool CaptureScreenRect(const RECT& r, const std::wstring& file) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    bool ok = false;
    {
        Gdiplus::Bitmap image(bmp, nullptr);
        CLSID png;
        ok = PngEncoder(png) && image.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(bmp);
    return ok;
}

// A window as the screen shows it, frame included.
inline bool CaptureWindow(HWND wnd, const std::wstring& file) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    return CaptureScreenRect(r, file);
}

} // namespace qv
