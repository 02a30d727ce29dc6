// Renders the light bulb and the reminder icon over an attached EDIT under Xvfb:
//   qv_bulbshot FACTORY_OPTIONS OUT_DIR
// The EDIT of a host window of this program is attached in API mode (the options are a copy of
// the factory file in OUT_DIR); then "bulb_lit.png" and "bulb_unlit.png" show the bulb beside a
// statement's line after suggestions arrived, "bulb_zoom.png" the bulb and its line four times
// larger, and "reminder.png" the reminder icon in the editor's bottom-right corner.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "attach/win/AttachEntry.h"
#include "attach/win/LightBulb.h"
#include "attach/win/TargetManager.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// The window's client area, or a part of it, scaled up.
bool SaveZoomed(const std::wstring& path, HWND wnd, const RECT& part, int zoom) {
    const int w = part.right - part.left, h = part.bottom - part.top;
    HDC src = ::GetDC(wnd);
    HDC mem = ::CreateCompatibleDC(src);
    HBITMAP bmp = ::CreateCompatibleBitmap(src, w * zoom, h * zoom);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::StretchBlt(mem, 0, 0, w * zoom, h * zoom, src, part.left, part.top, w, h, SRCCOPY);
    const bool ok = SavePng(path, mem, w * zoom, h * zoom);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(wnd, src);
    return ok;
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    namespace fs = std::filesystem;
    const fs::path outDir = argv[2], options = outDir / "bulbshot.qvs";
    fs::create_directories(outDir);
    fs::remove(options);
    fs::copy_file(argv[1], options);
    PrefsFileOverride = options.wstring();
    InstallWin32Seams();

    HWND main = ::CreateWindowExW(0, L"STATIC", L"Quorvane Test Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560,
                                  260, nullptr, nullptr, nullptr, nullptr);
    RECT rc{};
    ::GetClientRect(main, &rc);
    HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT",
                                  L"select o.id, o.total\r\n  from orders o\r\n  join customers c on c.id = "
                                  L"o.customer_id\r\n where o.total > 100",
                                  WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, rc.right, rc.bottom, main,
                                  nullptr, nullptr, nullptr);
    ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, L"Quorvane SDK"));
    if (!t || !t->lightBubble) return 3;
    auto* bulb = static_cast<TLightBulb*>(t->lightBubble.get());
    PumpMessages(300);
    // Suggestions for the keys of the statement's second line arrive.
    bulb->FKeys = L"\"orders\" OR \"customers\"";
    bulb->FPos = {30, 2, 30, 2};
    TFoundList found;
    for (int i = 0; i < 3; ++i) found.push_back(std::make_unique<TFoundObjInfo>());
    if (!bulb->TakeSuggestions(bulb->FKeys, found)) return 4;
    ::KillTimer(bulb->wnd, 1); // hold each look still for its picture
    bulb->manualLight = true;
    ::InvalidateRect(bulb->wnd, nullptr, FALSE);
    PumpMessages(300);
    int rcode = SaveWindowPng((outDir / "bulb_lit.png").wstring(), main) ? 0 : 5;
    RECT b{};
    ::GetWindowRect(bulb->wnd, &b);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&b), 2);
    const RECT zoom{0, b.top - 6, 160, b.bottom + 6};
    if (!SaveZoomed((outDir / "bulb_zoom.png").wstring(), edit, zoom, 4)) rcode = 5;
    bulb->manualLight = false;
    ::InvalidateRect(bulb->wnd, nullptr, FALSE);
    PumpMessages(300);
    if (!SaveWindowPng((outDir / "bulb_unlit.png").wstring(), main)) rcode = 5;
    bulb->Hide();
    t->ftsUpdInfo.reset(new TUpdateCodeRepoIcon(edit));
    PumpMessages(300);
    if (!SaveWindowPng((outDir / "reminder.png").wstring(), main)) rcode = 5;
    ::DestroyWindow(main);
    return rcode;
}
