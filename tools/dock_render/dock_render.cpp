// Renders docked panes beside a stand-in host editor and a floating pane to PNG files under Xvfb:
//   qv_dock_render OUT_DIR
// The host is a frame of this process whose own layout keeps its editor filling the client
// area (docking subclasses the host window, so it lives in the process, as the engine does in
// a real host). Writes "docked.png" (panes at the bottom and left of the editor) and
// "floating.png" (one pane floated off in its tool form) and "hyperhint.png" (an object hint
// with its links and the connection hint over the editor) and "mditabs.png" (the document tab
// strip over an MDI frame's client with several documents).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "tools/pngshot/PngShot.h"
#include "ui/win/DockablePan.h"
#include "ui/win/DockPan.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/MdiTabsWin.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

LRESULT CALLBACK MdiFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{nullptr, 1000};
        ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 100,
                          100, w, reinterpret_cast<HMENU>(103), nullptr, &ccs);
        return 0;
    }
    return ::DefFrameProcW(w, ::GetDlgItem(w, 103), m, wp, lp);
}

LRESULT CALLBACK MdiDocProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DOC_ISMODIFIED) return ::GetWindowLongPtrW(w, GWLP_USERDATA);
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(w, &ps);
        RECT r{};
        ::GetClientRect(w, &r);
        ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        wchar_t t[128] = {};
        ::GetWindowTextW(w, t, 128);
        std::wstring line = std::wstring(L"-- ") + t + L"\r\nselect * from orders where status = 'OPEN';";
        ::SelectObject(dc, ::GetStockObject(ANSI_FIXED_FONT));
        r.left += 6;
        r.top += 6;
        ::DrawTextW(dc, line.c_str(), -1, &r, DT_NOPREFIX);
        ::EndPaint(w, &ps);
        return 0;
    }
    return ::DefMDIChildProcW(w, m, wp, lp);
}

void RenderMdi(HINSTANCE inst, const std::wstring& outDir) {
    WNDCLASSW fc{};
    fc.lpfnWndProc = MdiFrameProc;
    fc.hInstance = inst;
    fc.lpszClassName = L"QvRenderMdiFrame";
    fc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    ::RegisterClassW(&fc);
    WNDCLASSW dc{};
    dc.lpfnWndProc = MdiDocProc;
    dc.hInstance = inst;
    dc.lpszClassName = L"QvRenderMdiDoc";
    dc.hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
    ::RegisterClassW(&dc);
    HWND frame = ::CreateWindowExW(0, fc.lpszClassName, L"Tabbed editor", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                   720, 300, nullptr, nullptr, inst, nullptr);
    HWND client = ::GetDlgItem(frame, 103);
    ::ShowWindow(frame, SW_SHOW);
    const wchar_t* titles[] = {L"orders.sql", L"Query2", L"customers_by_region_with_a_rather_long_report_name.sql",
                               L"payroll.pkb", L"Query5"};
    for (int i = 0; i < 5; ++i) {
        MDICREATESTRUCTW mcs{};
        mcs.szClass = dc.lpszClassName;
        mcs.szTitle = titles[i];
        mcs.hOwner = inst;
        mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
        HWND d = reinterpret_cast<HWND>(::SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
        ::SetWindowLongPtrW(d, GWLP_USERDATA, i == 3 ? 1 : 0); // payroll.pkb is modified
        if (i == 1) ShowMdiTabsImpl(client, true);             // later documents join the strip
    }
    PumpMessages(300);
    RECT fr{};
    ::GetWindowRect(frame, &fr);
    SaveScreenPng(outDir + L"\\mditabs.png", fr);
    ShowMdiTabsImpl(client, false);
    ::DestroyWindow(frame);
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (m == WM_CLOSE) ::PostQuitMessage(0);
    return ::DefWindowProcW(w, m, wp, lp);
}

struct TTextRow : TPanNode {
    std::wstring text;
    TTextRow(std::uint32_t c, TPNGroup* p, TPNData d, std::wstring t) : TPanNode(c, p, d), text(std::move(t)) {
        Resize(400, pan->charSize.y + 4);
    }
    void AdjustRect() override { Width = pan->PanelWidth() - 2; }
    void _Paint(TPaintData& pd) override {
        pan->Canvas().brushColor = Data.int_ % 2 ? RGBColor(0xF7, 0xF7, 0xF7) : clWhite;
        pd.pntType = ptTxtRect;
        pd.pntData = text.c_str();
        pd.size = static_cast<std::int32_t>(text.size());
        pd.offsH = 6;
        pd.offsV = 2;
        TPanNode::_Paint(pd);
    }
};

class TListPane : public TDockablePan {
public:
    TListPane(std::uintptr_t c, TPanSite* s, std::intptr_t d) : TDockablePan(c, s, d) {
        isFrame = 2;
        root->Move(0, 0);
    }
    std::wstring PaneClassName() const override { return name; }
    void Fill(const wchar_t* prefix, int rows) {
        for (int i = 0; i < rows; ++i)
            root->AddKid<TTextRow>(0, PNDataInt(i), std::wstring(prefix) + std::to_wstring(i + 1));
        Refresh(false);
    }
    std::wstring name = L"TListPane";
};

TBmpRsrc icons[] = {
    {2, false, L"bmpMenuObjExplorer", nullptr, nullptr},
    {2, false, L"bmpMenuTable", nullptr, nullptr},
    {2, false, L"bmpTaskManager", nullptr, nullptr},
};

TListPane* Make(HWND editor, const wchar_t* cls, const wchar_t* caption, TBmpRsrc* icon, std::int32_t dock,
                const wchar_t* prefix, int rows) {
    auto* p = TDockablePan::CreateNew<TListPane>(caption, caption, icon, editor, 1, 0, dock);
    p->name = cls;
    p->Fill(prefix, rows);
    return p;
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) return 2;
    const std::wstring outDir = argv[1];
    SetPaneFormsIniFileName(outDir + L"\\dock_render.ini");
    ::DeleteFileW((outDir + L"\\dock_render.ini").c_str());

    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = inst;
    wc.lpszClassName = L"QvDockRenderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc);
    HWND frame =
        ::CreateWindowExW(0, wc.lpszClassName, L"Host editor - query.sql", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40,
                          40, 760, 560, nullptr, nullptr, inst, nullptr);
    RECT c{};
    ::GetClientRect(frame, &c);
    HWND editor =
        ::CreateWindowExW(0, L"EDIT",
                          L"select e.emp_id, e.last_name, d.dept_name\r\n  from employees e\r\n  join departments d on "
                          L"d.dept_id = e.dept_id\r\n where e.hired > date '2020-01-01'\r\n order by e.last_name;",
                          WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, c.right, c.bottom, frame,
                          reinterpret_cast<HMENU>(101), inst, nullptr);
    ::SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(ANSI_FIXED_FONT)), TRUE);
    ::ShowWindow(frame, SW_SHOW);
    ::SetFocus(editor);
    PumpMessages(200);

    Make(editor, L"TResultPane", L"Result grid", &icons[1], dcEdBottom, L"Row ", 40);
    Make(editor, L"TMessagesPane", L"Messages", &icons[2], dcEdBottom, L"Query ran in 12 ms, rows fetched: ", 6);
    Make(editor, L"TExplorerPane", L"Explorer", &icons[0], dcEdLeft, L"Table EMPLOYEES_", 30);
    // The host resizes itself afterwards: the panes follow.
    ::SetWindowPos(frame, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages(400);
    RECT fr{};
    ::GetWindowRect(frame, &fr);
    SaveScreenPng(outDir + L"\\docked.png", fr);

    TListPane* hist =
        Make(editor, L"THistoryPane", L"Execution history", nullptr, dcEdBottom, L"select * from orders -- run ", 12);
    hist->FFloatPos = {fr.left + 420, fr.top + 60, fr.left + 420 + 360, fr.top + 60 + 240};
    hist->SetDocked(dcFloating);
    PumpMessages(400);
    RECT fl{};
    ::GetWindowRect(::GetParent(hist->Window()), &fl);
    RECT all{fr.left, fr.top, std::max(fr.right, fl.right), std::max(fr.bottom, fl.bottom)};
    SaveScreenPng(outDir + L"\\floating.png", all);
    hist->SetDocked(dcEdBottom);
    PumpMessages(200);

    THyperHint obj(hkObject);
    obj.m.title = L"EMPLOYEES";
    obj.m.title2 = L"Table of HR";
    obj.m.txtArr[0] = L"EMP_ID\r\nLAST_NAME\r\nDEPT_ID\r\nHIRED";
    obj.m.txtArr[1] = L"number(6) not null\r\nvarchar2(40)\r\nnumber(4)\r\ndate";
    obj.m.txtArr[2] = L"Employees of the company, one row per person.";
    for (auto& l : obj.m.cmdLinks) l.visible = true;
    RECT er{};
    ::GetWindowRect(editor, &er);
    TRect s = obj.CalcHintRect(400, L"");
    obj.ActivateHint({er.left + 90, er.top + 40, er.left + 90 + s.right, er.top + 40 + s.bottom}, L"");
    THyperHint conn(hkConnection);
    s = conn.CalcHintRect(400, L"Not connected. Completion of objects needs a connection.");
    conn.ShowHint(L"Not connected. Completion of objects needs a connection.", {er.left + 90, er.top + 300}, 80, 0);
    PumpMessages(300);
    RECT hr{};
    ::GetWindowRect(frame, &hr);
    SaveScreenPng(outDir + L"\\hyperhint.png", hr);
    const bool ok = ::GetFocus() == editor && obj.IsShown() && conn.IsShown();
    obj.HideHint(true);
    conn.HideHint(true);
    ::DestroyWindow(frame);
    RenderMdi(inst, outDir);
    return ok ? 0 : 5;
}
