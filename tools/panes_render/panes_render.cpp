// Renders the product's panes over the test host program to PNG files under Xvfb:
//   qv_panes_render HOST_EXE OUT_DIR
// Starts the test host (a process of its own), lays a tab pane with three panes under its
// editor, shows a pane hint, and writes "tabs.png" (the pane alone, through PrintWindow) and
// "host.png" (the screen around the host with the pane and the hint).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/MenuIcons.h"
#include "ui/TabsPan.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// One line of a list pane: a caption in the pane's font, alternate rows lightly shaded.
struct TTextRow : TPanNode {
    std::wstring text;
    TTextRow(std::uint32_t c, TPNGroup* p, TPNData d, std::wstring t) : TPanNode(c, p, d), text(std::move(t)) {
        Resize(400, pan->charSize.y + 4);
    }
    void AdjustRect() override { Width = pan->PanelWidth() - 14; } // room for the vertical bar
    void _Paint(TPaintData& pd) override {
        pan->Canvas().brushColor =
            is_select ? RGBColor(0xCC, 0xE4, 0xF7) : (Data.int_ % 2 ? RGBColor(0xF7, 0xF7, 0xF7) : clWhite);
        pd.pntType = ptTxtRect;
        pd.pntData = text.c_str();
        pd.size = static_cast<std::int32_t>(text.size());
        pd.offsH = 6;
        pd.offsV = 2;
        TPanNode::_Paint(pd);
    }
};

TBmpRsrc icons[] = {
    {2, false, L"bmpMenuObjExplorer", nullptr, nullptr},
    {2, false, L"bmpMenuTable", nullptr, nullptr},
    {2, false, L"bmpTaskManager", nullptr, nullptr},
};

TPan* ListPane(HWND parent, const wchar_t* prefix, int rows) {
    TPan* p = TPanWnd::Create<TPan>(parent, 2, 0);
    p->isFrame = 2;
    p->root->Move(0, 0);
    for (int i = 0; i < rows; ++i)
        p->root->AddKid<TTextRow>(0, PNDataInt(i), std::wstring(prefix) + std::to_wstring(i + 1));
    p->AddScrollBars(0, 0, 0, false);
    return p;
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    const std::wstring hostExe = argv[1], outDir = argv[2];
    std::wstring cmd = L"\"" + hostExe + L"\" --title \"Quorvane Test Host\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
    ::WaitForInputIdle(pi.hProcess, 10000);
    HWND host = nullptr;
    for (int i = 0; i < 200 && !host; ++i, ::Sleep(50)) host = ::FindWindowW(L"QvTestHostMain", L"Quorvane Test Host");
    if (!host) return 4;
    ::SetWindowPos(host, nullptr, 40, 40, 720, 560, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages(300);

    // The tab pane as a popup over the lower part of the host's client area.
    RECT hc{};
    ::GetClientRect(host, &hc);
    POINT org{0, 0};
    ::ClientToScreen(host, &org);
    auto* tp = TPanWnd::Create<TTabsPan>(nullptr, 1, tpBottom);
    HWND tw = PanWindow(tp);
    ::SetWindowLongPtrW(tw, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(host));
    tp->Move(org.x, org.y + hc.bottom - 230);
    tp->Resize(hc.right, 230);
    const wchar_t* names[] = {L"Explorer", L"Result grid", L"Task list"};
    const wchar_t* prefixes[] = {L"Table EMPLOYEES_", L"Row ", L"TODO: review procedure "};
    const wchar_t* hints[] = {L"Database objects\tof the connection", L"Rows of the last query", L"Tasks in the code"};
    for (int i = 0; i < 3; ++i) {
        TPan* list = ListPane(tw, prefixes[i], i == 1 ? 200 : 30);
        tp->TabAdd(reinterpret_cast<std::uintptr_t>(PanWindow(list)), names[i], hints[i], &icons[i], i == 1);
        list->Refresh(false);
    }
    tp->Show(true);
    PumpMessages(300);

    // The pane alone, as the tests see it.
    {
        RECT r{};
        ::GetWindowRect(tw, &r);
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        ::PrintWindow(tw, dc, 0);
        for (int i = 0; i < tp->TabCount(); ++i)
            if (HWND c = reinterpret_cast<HWND>(tp->Tab(i)->ctrl); c && tp->Tab(i)->Selected()) {
                RECT cr{};
                ::GetWindowRect(c, &cr);
                HDC cdc = ::CreateCompatibleDC(screen);
                HBITMAP cb = ::CreateCompatibleBitmap(screen, cr.right - cr.left, cr.bottom - cr.top);
                HGDIOBJ co = ::SelectObject(cdc, cb);
                ::PrintWindow(c, cdc, 0);
                ::BitBlt(dc, cr.left - r.left, cr.top - r.top, cr.right - cr.left, cr.bottom - cr.top, cdc, 0, 0,
                         SRCCOPY);
                ::SelectObject(cdc, co);
                ::DeleteObject(cb);
                ::DeleteDC(cdc);
            }
        SavePng(outDir + L"\\tabs.png", dc, r.right - r.left, r.bottom - r.top);
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }

    // Hover the first tab until its hint shows, then the screen around the host.
    TPanTab* first = tp->Tab(0);
    POINT at{first->left + 20, first->top + 6};
    ::ClientToScreen(tw, &at);
    ::SetCursorPos(at.x, at.y);
    ::SendMessageW(tw, WM_MOUSEMOVE, 0, MAKELPARAM(first->left + 20, first->top + 6));
    PumpMessages(TPanWnd::hintPauseMs + 400);
    {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        const int w = 800, h = 660;
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        ::BitBlt(dc, 0, 0, w, h, screen, 0, 0, SRCCOPY);
        SavePng(outDir + L"\\host.png", dc, w, h);
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }
    const bool hintShown = ActivePanHint && ActivePanHint->IsShown();
    TPanWnd::Free(tp);
    ::PostMessageW(host, WM_CLOSE, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 5000);
    return hintShown ? 0 : 5;
}
