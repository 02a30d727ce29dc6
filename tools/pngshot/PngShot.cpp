#include "tools/pngshot/PngShot.h"

#include <cstring>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace qv {

namespace {

// PNG without a compressor: zlib "stored" blocks are valid deflate data.
std::uint32_t Crc(const unsigned char* p, std::size_t n, std::uint32_t c = 0xFFFFFFFF) {
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c;
}

void Be32(std::vector<unsigned char>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    out.insert(out.end(), td.begin(), td.end());
    Be32(out, Crc(td.data(), td.size()) ^ 0xFFFFFFFF);
}

} // namespace

std::wstring WinPath(const char* unixPath) {
    std::wstring p(unixPath, unixPath + strlen(unixPath));
    for (wchar_t& c : p)
        if (c == L'/') c = L'\\';
    return !p.empty() && p[0] == L'\\' ? L"Z:" + p : p;
}

bool SavePng(const std::wstring& path, HDC dc, int w, int h) { return SavePng(path, dc, 0, 0, w, h); }

bool SavePng(const std::wstring& path, HDC dc, int x0, int y0, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = ::GetPixel(dc, x0 + x, y0 + y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    std::vector<unsigned char> z{0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n >= raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        if (pos + n >= raw.size()) break;
    }
    Be32(z, (b << 16) | a);
    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && ok;
}

namespace {

// A w x h bitmap like the screen's, filled by draw on a memory device context, as a PNG file.
bool SaveDrawn(const std::wstring& path, int w, int h, const std::function<void(HDC mem, HDC screen)>& draw) {
    if (w <= 0 || h <= 0) return false;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    draw(mem, screen);
    const bool ok = SavePng(path, mem, w, h);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

bool SaveScreenPng(const std::wstring& path, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    return SaveDrawn(path, w, h,
                     [&](HDC mem, HDC screen) { ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY); });
}

bool SaveWindowPng(const std::wstring& path, HWND wnd) {
    RECT r{};
    return ::GetWindowRect(wnd, &r) && SaveScreenPng(path, r);
}

bool PrintWindowPng(const std::wstring& path, HWND wnd) {
    RECT r{};
    if (!::GetWindowRect(wnd, &r)) return false;
    return SaveDrawn(path, r.right - r.left, r.bottom - r.top, [&](HDC mem, HDC) { ::PrintWindow(wnd, mem, 0); });
}

TPrintedClient::TPrintedClient(HWND w) {
    RECT r{};
    ::GetClientRect(w, &r);
    HDC wdc = ::GetDC(w);
    dc_ = ::CreateCompatibleDC(wdc);
    bmp_ = ::CreateCompatibleBitmap(wdc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
    ::ReleaseDC(w, wdc);
    old_ = ::SelectObject(dc_, bmp_);
    ::PrintWindow(w, dc_, PW_CLIENTONLY);
}

TPrintedClient::~TPrintedClient() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bmp_);
    ::DeleteDC(dc_);
}

namespace {

struct TModalShot {
    std::wstring path;
    std::function<HWND()> find;
    std::function<void(HWND)> prepare, close;
    int failed = 1;
};
TModalShot* gShot = nullptr;

void CALLBACK ModalTick(HWND, UINT, UINT_PTR id, DWORD) {
    TModalShot* s = gShot;
    if (!s) return;
    HWND w = s->find();
    if (!w || !::IsWindowVisible(w)) return;
    if (s->prepare) {
        auto prepare = std::move(s->prepare);
        s->prepare = nullptr;
        prepare(w);
        return; // captured on the next tick, once painted
    }
    ::KillTimer(nullptr, id);
    s->failed = SaveWindowPng(s->path, w) ? 0 : 1;
    s->close(w);
}

} // namespace

// Runs run with s as the current capture and tick called every 300 ms meanwhile (inside the
// modal loop that run enters); an outer capture comes back after.
template <class T>
void WhileTicking(T*& current, T& s, TIMERPROC tick, const std::function<void()>& run) {
    T* outer = current;
    current = &s;
    const UINT_PTR t = ::SetTimer(nullptr, 0, 300, tick);
    run();
    ::KillTimer(nullptr, t);
    current = outer;
}

int ModalShot(const std::wstring& path, std::function<HWND()> find, std::function<void(HWND)> prepare,
              std::function<void(HWND)> close, const std::function<void()>& show) {
    TModalShot s{path, std::move(find), std::move(prepare), std::move(close)};
    WhileTicking(gShot, s, ModalTick, show);
    return s.failed;
}

namespace {

struct TMenuShot {
    std::wstring path;
    HWND form;
    std::vector<WPARAM> keys;
    size_t next = 0;
    int seen = 0;
    bool done = false;
};
TMenuShot* gMenuShot = nullptr;

BOOL CALLBACK CollectMenu(HWND w, LPARAM l) {
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (std::wstring(cls) == L"#32768" && ::IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
    return TRUE;
}

void CALLBACK MenuTick(HWND, UINT, UINT_PTR, DWORD) {
    TMenuShot* s = gMenuShot;
    if (!s || s->done) return;
    std::vector<HWND> menus;
    ::EnumWindows(CollectMenu, LPARAM(&menus));
    if (menus.empty()) return;
    if (s->next < s->keys.size()) {
        ::PostMessageW(menus.front(), WM_KEYDOWN, s->keys[s->next++], 0);
        return;
    }
    RECT all;
    ::GetWindowRect(s->form, &all);
    for (HWND m : menus) {
        RECT r;
        ::GetWindowRect(m, &r);
        ::UnionRect(&all, &all, &r);
    }
    if (SaveScreenPng(s->path, all)) s->seen = int(menus.size());
    s->done = true;
    ::EndMenu();
}

} // namespace

int MenuShot(const std::wstring& path, HWND owner, std::vector<WPARAM> keys, const std::function<void()>& open) {
    TMenuShot s{path, ::GetAncestor(owner, GA_ROOT), std::move(keys)};
    WhileTicking(gMenuShot, s, MenuTick, open);
    return s.seen;
}

void PumpMessages(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    auto left = [end] { return static_cast<int>(end - ::GetTickCount()) > 0; };
    MSG msg;
    do {
        // The time also ends a queue that never empties: a timer whose work takes longer than
        // its period (as under emulation) is always due again.
        while (left() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    } while (left());
}

void PumpQueued(int rounds) {
    MSG msg;
    for (int round = 0; round < rounds; ++round) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

DWORD TestWaitScale() {
    static const DWORD scale = [] {
        wchar_t v[16] = {};
        const DWORD n = ::GetEnvironmentVariableW(L"QV_TEST_WAIT_SCALE", v, 16);
        const long k = n > 0 && n < 16 ? std::wcstol(v, nullptr, 10) : 1;
        return k >= 1 && k <= 1000 ? DWORD(k) : DWORD(1);
    }();
    return scale;
}

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    limitMs *= TestWaitScale();
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > limitMs) return false;
        PumpMessages(20);
    }
    return true;
}

COLORREF ScreenPixel(HWND w, int x, int y) {
    POINT p{x, y};
    if (w) ::ClientToScreen(w, &p);
    HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

std::vector<COLORREF> PaintedPixels(const std::function<void(HDC dc, const RECT& r)>& paint) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const RECT r{0, 0, 16, 16};
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    paint(dc, r);
    std::vector<COLORREF> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return px;
}

bool MovePointerTo(POINT p) {
    for (int i = 0, still = 0; i < 100; ++i) {
        POINT now{};
        ::GetCursorPos(&now);
        if (now.x == p.x && now.y == p.y) {
            if (++still == 5) return true;
        } else {
            still = 0;
            ::SetCursorPos(p.x, p.y);
        }
        PumpMessages(20);
    }
    return false;
}

} // namespace qv
