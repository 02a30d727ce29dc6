// A results grid in edit mode with a few edits made the way a user makes them, written as
//   qv_gridedit_render OUT_DIR   ->  gridedit.png
// (a changed name and salary, a changed key, an added row half filled, the editor open on a cell).
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "db/TableData.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanEdit.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

std::unique_ptr<TTableData> Employees() {
    auto t = std::make_unique<TTableData>(nullptr);
    auto col = [&](const wchar_t* name, TRawStorage k, const wchar_t* type, bool nullable, wchar_t key) {
        TDescRec d;
        d.colName = name;
        d.typeName = type;
        d.rawStorage = k;
        d.isNull = nullable;
        d.col_key = key;
        d.colLen = 40;
        t->cols.push_back(d);
    };
    col(L"emp_id", rsINT32, L"int4", false, L'P');
    col(L"name", rsWCHAR, L"varchar(40)", false, 0);
    col(L"dept", rsWCHAR, L"varchar(40)", true, 0);
    col(L"salary", rsINT32, L"int4", true, 0);
    const wchar_t* names[] = {L"Ada Byron",  L"Brendan Cole", L"Chiara Dinis", L"Dmitri Evans",
                              L"Eun-ji Fox", L"Farid Gomez",  L"Greta Holm",   L"Hugo Iqbal"};
    const wchar_t* depts[] = {L"Sales", L"Support", nullptr, L"Sales", L"Research", L"Support", L"Research", nullptr};
    for (int i = 0; i < 8; ++i) {
        TRawData r(4);
        std::memcpy(r.data(), &i, 4);
        const int id = 101 + i, salary = 3200 + 150 * i;
        const std::wstring n = names[i];
        const std::u16string nu(n.begin(), n.end());
        RawAppendCell(r, &id, 4);
        RawAppendCell(r, nu.data(), int32_t(nu.size() * 2));
        if (depts[i]) {
            const std::wstring d = depts[i];
            const std::u16string du(d.begin(), d.end());
            RawAppendCell(r, du.data(), int32_t(du.size() * 2));
        } else {
            RawAppendCell(r, nullptr, -1);
        }
        RawAppendCell(r, &salary, 4);
        t->raw.push_back(std::move(r));
        t->rows.push_back(i);
    }
    t->tblName = L"hr.employees";
    t->dbType = dbPostgre;
    return t;
}

} // namespace
} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    InstallTablePanEdit();
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvGridEditRenderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&wc);
    HWND frame = ::CreateWindowExW(0, wc.lpszClassName, L"employees - Quorvane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   30, 30, 560, 300, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(frame, SW_SHOW);
    PumpUntil([&] { return ::IsWindowVisible(frame) != 0; });
    TTablePan* p = CreateTablePan(Employees(), frame);
    if (!p) return 3;
    p->editLinkType = klPrimary;
    PumpQueued();
    p->RunCommand(gcEdit);
    p->SetCellChecked(2, 2, TVariant(L"Brendan Cole-Hart"));
    p->SetCellChecked(4, 2, TVariant(L"3600"));
    p->SetCellChecked(1, 5, TVariant(L"120"));
    p->SetCellChecked(3, 3, TVariant(L"Sales"));
    p->RunCommand(gcAddRow);
    p->SetCellChecked(1, 9, TVariant(L"109"));
    p->SetCellChecked(2, 9, TVariant(L"Ines Jansen"));
    // The editor open on the new row's salary with a value being typed.
    p->SetSelection({4, 9, 4, 9});
    ::SendMessageW(p->Window(), WM_CHAR, L'4', 1);
    for (wchar_t ch : std::wstring(L"100")) ::SendMessageW(p->inpEdit, WM_CHAR, ch, 1);
    PumpQueued();
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpQueued();
    const bool ok = SaveWindowPng(outDir + L"\\gridedit.png", frame);
    TPanWnd::Free(p);
    ::DestroyWindow(frame);
    return ok ? 0 : 1;
}
