// Renders the marks of a check's messages over an attached EDIT under Xvfb:
//   qv_marksshot FACTORY_OPTIONS OUT_DIR
// The EDIT of a host window of this program is attached in API mode (the options are a copy of
// the factory file in OUT_DIR); a check's results with an error, a warning, a note and a
// performance hint arrive as the worker hands them over (a parked list), the Messages pane is
// opened below the editor, and "marks.png" shows the waves, the indicator bar, the hint over an
// error and the pane.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <memory>
#include <string>

#include "attach/win/AttachEntry.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/win/SyntaxPan.h"
#include "foundation/PtrRegistry.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"
#include "ui/win/HyperHintWnd.h"

using namespace qv;

namespace {

TExecMessage Msg(int line, int col, int len, int type, const wchar_t* text) {
    TExecMessage m;
    m.errLine = line, m.errPos = col, m.errLen = len, m.errType = type, m.errMsg = text;
    return m;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    namespace fs = std::filesystem;
    const fs::path outDir = argv[2], options = outDir / "marksshot.qvs";
    fs::create_directories(outDir);
    fs::remove(options);
    fs::copy_file(argv[1], options);
    PrefsFileOverride = options.wstring();
    InstallWin32Seams();

    HWND main = ::CreateWindowExW(0, L"STATIC", L"Quorvane Test Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640,
                                  480, nullptr, nullptr, nullptr, nullptr);
    RECT rc{};
    ::GetClientRect(main, &rc);
    std::wstring text =
        L"-- TODO: check the totals against the invoices\r\n"
        L"select o.id, o.totl\r\n"
        L"  from orders o\r\n"
        L"  join customers c on c.id = o.customer_id\r\n"
        L" where o.total > 100\r\n"
        L"   and upper(c.name) like '%ACME%';\r\n";
    for (int i = 0; i < 30; ++i) text += L"select " + std::to_wstring(i) + L" from dual;\r\n";
    HWND edit =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0,
                          0, rc.right, rc.bottom, main, nullptr, nullptr, nullptr);
    ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, L"Quorvane SDK"));
    if (!t || !t->pref) return 3;
    t->pref->synBar = true;
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    PumpMessages(300);

    auto msgs = std::make_unique<TExecMsgArr>(TExecMsgArr{
        Msg(0, 3, 5, 3, L" check the totals against the invoices"),
        Msg(1, 15, 4, 0, L"column o.totl does not exist"),
        Msg(4, 7, 7, 1, L"implicit conversion of o.total"),
        Msg(5, 7, 13, 5, L"Performance Hint: a function on c.name keeps the index from being used"),
        Msg(9, 0, 6, 0, L"syntax error at or near \"select\""),
    });
    ::PostMessageW(edit, WM_COMMAND, cmdSyntaxResults, LPARAM(ParkCookie(std::move(msgs), TPtrKind::ExecMsgArr)));
    PumpMessages(400);
    if (t->SynArr().size() != 5 || !t->SynBar() || !t->SynBar()->Visible()) return 4;
    // The Messages pane below the editor, as the check command opens it.
    if (!ShowSyntaxResults(edit, t->SynArr(), false) || !FindSyntaxPan(edit, L"Syntax Check")) return 6;
    PumpMessages(400);

    // The hint over the lower error, as a resting mouse shows it; the marks above stay in view.
    const TExecMessage& err = t->SynArr()[4];
    POINT at{(err.errHili.left + err.errHili.right) / 2, (err.errHili.top + err.errHili.bottom) / 2};
    ::ClientToScreen(edit, &at);
    MovePointerTo(at);
    PumpUntil([] { return SharedHyperHint() && SharedHyperHint()->IsShown() && SharedHyperHint()->blend == 255; },
              3000);
    PumpMessages(200);
    RECT shot{};
    ::GetWindowRect(main, &shot);
    if (THyperHint* h = SharedHyperHint(); h && h->IsShown()) {
        RECT hr{};
        ::GetWindowRect(h->wnd, &hr);
        ::UnionRect(&shot, &shot, &hr);
    }
    const int rcode = SaveScreenPng((outDir / "marks.png").wstring(), shot) ? 0 : 5;
    CloseDockPans(edit, false);
    AttachDetachWindow(edit);
    ::DestroyWindow(main);
    return rcode;
}
