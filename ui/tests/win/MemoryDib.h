// A top-down 32-bit picture selected into a memory DC, for the tests that draw and then read
// what was drawn pixel by pixel (GetPixel on its DC, or At straight from its bits).
#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/PanCanvas.h"

namespace qv {

struct TMemoryDib {
    int width, height;
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* px = nullptr;
    explicit TMemoryDib(int w = 16, int h = 16) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        px = static_cast<std::uint32_t*>(bits);
        dc = ::CreateCompatibleDC(nullptr);
        old = ::SelectObject(dc, bmp);
    }
    ~TMemoryDib() {
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    TMemoryDib(const TMemoryDib&) = delete;
    TMemoryDib& operator=(const TMemoryDib&) = delete;
    // As a TColor (0x00BBGGRR).
    TColor At(int x, int y) const {
        ::GdiFlush();
        const std::uint32_t v = px[y * width + x];
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    void Clear(COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        const RECT r{0, 0, width, height};
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    }
};

} // namespace qv
