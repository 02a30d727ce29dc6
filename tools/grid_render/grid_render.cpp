// Paints results grids of results filled in memory and writes what they show:
//   qv_grid_render OUT_DIR   ->  wide.png (NULLs, long and multi-line text, binary, a selected
//                                range), sorted.png (two sort keys, their marks in the header),
//                                popup.png (the popup open with the shared images beside its
//                                items, the tool strip with the same pictures), fetching.png
//                                (a tab of a result whose rows still arrive)
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "exec/results/tests/GridFixture.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/win/PanWnd.h"

using namespace qv;

namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

std::unique_ptr<TTableData> WideResult() {
    auto t = std::make_unique<TTableData>(nullptr);
    GridAddCol(*t, L"id", rsINT32, L"int4", false);
    GridAddCol(*t, L"customer_name", rsWCHAR, L"varchar(80)", false);
    GridAddCol(*t, L"amount", rsDOUBLE, L"float8", true);
    GridAddCol(*t, L"ordered", rsDATETIME, L"timestamp", true);
    GridAddCol(*t, L"notes", rsWCHAR, L"text", true);
    GridAddCol(*t, L"payload", rsBINARY, L"bytea", true);
    GridAddCol(*t, L"region", rsCHAR, L"char(4)", true);
    const wchar_t* names[] = {L"Ada Lovelace", L"Grace Hopper", L"Alan Turing", L"Edsger Dijkstra", L"Barbara Liskov"};
    for (int i = 1; i <= 40; ++i) {
        std::wstring note;
        if (i % 5 == 1)
            note = L"Delivered to the back door; " + std::wstring(300, L'x');
        else if (i % 5 == 2)
            note = L"first line\nsecond line";
        else if (i % 5 == 3)
            note = L"short";
        const std::string bin = i % 4 == 0 ? std::string() : std::string("\x01\x02\xAB\xCD\xEF\x10", 6);
        GridAddRow(*t, {TVariant(std::int32_t(i)), TVariant(std::wstring(names[i % 5])),
                        i % 6 == 0 ? TVariant() : TVariant(1234.5 * i / 7.0),
                        i % 7 == 0 ? TVariant() : TVariant::DateTime(45000.0 + i + 0.375),
                        note.empty() ? TVariant() : TVariant(note),
                        bin.empty() ? TVariant() : TVariant(std::wstring(L"0x01ABCDEF10")),
                        i % 3 == 0 ? TVariant() : TVariant(std::string(i % 2 ? "EU" : "US"))});
    }
    return t;
}

TTablePan* MakePane(HWND frame, std::unique_ptr<TTableData> t) {
    RECT c{};
    ::GetClientRect(frame, &c);
    auto* p = TPanWnd::Create<TTablePan>(frame, kTablePanCode, 0);
    p->FNoSave = true;
    p->site->SetBounds(0, 0, c.right, c.bottom);
    p->CreateToolbar();
    p->SetTbl(std::move(t));
    p->Show(true);
    p->OnResize();
    return p;
}

void Shoot(HWND frame, const std::wstring& path) {
    PumpMessages(300);
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(200);
    RECT r{};
    ::GetWindowRect(frame, &r);
    SaveScreenPng(path, r);
}

// The popup menu open over the pane, shot from inside its modal loop and then closed.
std::wstring g_popupShot;
HWND g_popupFrame = nullptr;
void CALLBACK ShootPopup(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    RECT r{};
    ::GetWindowRect(g_popupFrame, &r);
    r.bottom += 200; // the menu reaches below a short frame
    SaveScreenPng(g_popupShot, r);
    ::EndMenu();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvGridRenderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"Result - Quorvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 30,
                                   30, 900, 460, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(frame, SW_SHOW);
    PumpMessages(300);

    TTablePan* p = MakePane(frame, WideResult());
    p->SetSelection({2, 3, 3, 6});
    Shoot(frame, outDir + L"\\wide.png");
    TPanWnd::Free(p);

    p = MakePane(frame, WideResult());
    p->Sorting(7, 1); // region ascending (NULLs first) ...
    auto ctrl = TTablePan::modsNow;
    TTablePan::modsNow = [] { return std::uint8_t(gsCtrl); };
    p->Sorting(3, 2); // ... then amount descending
    TTablePan::modsNow = ctrl;
    p->ShowCell(1, 1, true);
    Shoot(frame, outDir + L"\\sorted.png");
    TPanWnd::Free(p);

    // The popup over a cell, with the shared image list's pictures beside its items.
    p = MakePane(frame, WideResult());
    p->SetSelection({2, 2, 2, 2});
    PumpMessages(200);
    p->PopupOnShow();
    if (p->popup) {
        HMENU menu = BuildPanMenu(*p->popup);
        RECT fr{};
        ::GetWindowRect(frame, &fr);
        g_popupShot = outDir + L"\\popup.png";
        g_popupFrame = frame;
        ::SetTimer(nullptr, 0, 400, ShootPopup);
        TrackMenuWithPictures(menu, TPM_RETURNCMD | TPM_NONOTIFY, fr.left + 160, fr.top + 90, frame);
        ::DestroyMenu(menu);
    }
    TPanWnd::Free(p);

    // A result whose rows still arrive: the first block bound, two more appended.
    auto first = WideResult();
    p = MakePane(frame, std::move(first));
    p->BeginStream();
    for (int b = 0; b < 2; ++b) {
        auto more = WideResult();
        p->AppendRows(std::move(more->raw), false, L"");
    }
    p->ShowCell(1, p->dataMax.y, false);
    Shoot(frame, outDir + L"\\fetching.png");
    TPanWnd::Free(p);
    ::DestroyWindow(frame);
    return 0;
}
