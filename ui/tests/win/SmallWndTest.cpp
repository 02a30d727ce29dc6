// The small-window base: its class comes from the module's class list (and goes with it), every
// message enters through the boundary guard, and painting reaches the one paint method.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foundation/Errors.h"
#include "foundation/tests/win/LogCapture.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

const wchar_t* const kProbeClass = L"QvSmallWndProbe";
constexpr UINT WM_PROBE_THROW = WM_APP + 7; // wParam: what the next WM_NCHITTEST throws

// A small window that records its paints and throws on request.
class TProbeWnd : public TSmallWnd {
public:
    explicit TProbeWnd(TFaultAnswer onFault = TFaultAnswer::DefWindowProc, HWND parent = nullptr)
        : TSmallWnd(L"TProbeWnd", onFault) {
        WNDCLASSEXW wc{};
        wc.lpszClassName = kProbeClass;
        CreateWnd(wc, 0, parent ? WS_CHILD | WS_VISIBLE : WS_POPUP, 10, 10, 60, 40, parent);
    }
    int throwKind = 0; // 1 std::exception, 2 an int, 3 the silent abort
    bool paintThrows = false;
    int paints = 0;
    HDC paintDC = nullptr;

private:
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_PROBE_THROW) {
            throwKind = static_cast<int>(wp);
            return 0;
        }
        if (msg == WM_NCHITTEST) {
            if (throwKind == 1) throw std::runtime_error("probe failed");
            if (throwKind == 2) throw 7;
            if (throwKind == 3) throw EAbort();
        }
        return TSmallWnd::Proc(msg, wp, lp);
    }
    void Paint(HDC dc) override {
        ++paints;
        paintDC = dc;
        if (paintThrows) throw std::runtime_error("paint failed");
    }
};

LPARAM ScreenPoint(HWND w, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(w, &p);
    return MAKELPARAM(p.x, p.y);
}

bool IsChild() { return std::getenv("QV_SMALLWND_CHILD") != nullptr; }

} // namespace

// Unregistering the module's classes takes every class of the process's module at once, so the
// check runs in a process of its own: this test started again with the variable set.
TEST(SmallWnd, ItsClassIsRegisteredOnceAndGoesWithTheModulesClasses) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (IsChild()) {
        {
            TProbeWnd a, b;
            ASSERT_NE(a.wnd, nullptr);
            ASSERT_NE(b.wnd, nullptr);
            EXPECT_TRUE(::GetClassInfoExW(ThisModule(), kProbeClass, &wc));
            EXPECT_FALSE(::GetClassInfoExW(nullptr, kProbeClass, &wc)) << "the class is the module's, not global";
            EXPECT_EQ(::GetClassLongPtrW(a.wnd, GCLP_WNDPROC), ::GetClassLongPtrW(b.wnd, GCLP_WNDPROC));
        }
        UnregisterModuleClasses();
        EXPECT_FALSE(::GetClassInfoExW(ThisModule(), kProbeClass, &wc)) << "taken back with the module's classes";
        return;
    }
    wchar_t exe[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::wstring cmd =
        L"\"" + std::wstring(exe) + L"\" --gtest_filter=SmallWnd.ItsClassIsRegisteredOnceAndGoesWithTheModulesClasses";
    // The child writes no test report: the run's report of this executable is the parent's.
    wchar_t report[MAX_PATH * 2] = {};
    const bool hasReport = ::GetEnvironmentVariableW(L"GTEST_OUTPUT", report, MAX_PATH * 2) > 0;
    ::SetEnvironmentVariableW(L"GTEST_OUTPUT", nullptr);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"QV_SMALLWND_CHILD", L"1"));
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(L"QV_SMALLWND_CHILD", nullptr);
    if (hasReport) ::SetEnvironmentVariableW(L"GTEST_OUTPUT", report);
    ASSERT_TRUE(started);
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u) << "the check in its own process failed";
}

// A handler that throws never reaches the host: the guard logs it with the window and the
// message, and the message gets the window's fault answer (DefWindowProc says HTCLIENT here).
TEST(SmallWnd, AThrowingHandlerIsLoggedAndAnsweredByTheGuard) {
    struct Case {
        const char* name;
        int kind;
        TSmallWnd::TFaultAnswer onFault;
        LRESULT answer;
        const char* logged; // nullptr: nothing is logged
    };
    using FA = TSmallWnd::TFaultAnswer;
    const Case cases[] = {
        {"std::exception", 1, FA::DefWindowProc, HTCLIENT, "probe failed"},
        {"int", 2, FA::DefWindowProc, HTCLIENT, "unknown exception"},
        {"silent abort", 3, FA::DefWindowProc, HTCLIENT, nullptr},
        {"answered 0", 1, FA::Zero, 0, "probe failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLogCapture log;
        TProbeWnd w(c.onFault);
        ASSERT_NE(w.wnd, nullptr);
        const LPARAM at = ScreenPoint(w.wnd, 5, 5);
        EXPECT_EQ(::SendMessageW(w.wnd, WM_NCHITTEST, 0, at), HTCLIENT) << "no fault yet";
        ::SendMessageW(w.wnd, WM_PROBE_THROW, c.kind, 0);
        EXPECT_EQ(::SendMessageW(w.wnd, WM_NCHITTEST, 0, at), c.answer);
        if (!c.logged) {
            EXPECT_TRUE(log.Entries().empty());
            continue;
        }
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string e = log.Entries()[0];
        EXPECT_NE(e.find("Exception: TProbeWnd.WndProc(" + std::to_string(WM_NCHITTEST) + ", 0, "), std::string::npos)
            << e;
        EXPECT_NE(e.find(c.logged), std::string::npos) << e;
    }
}

// WM_PAINT reaches Paint with the DC of BeginPaint and is ended even when the painter throws;
// WM_PRINTCLIENT paints on the DC it brings.
TEST(SmallWnd, PaintReachesThePaintMethodWithAReadyDC) {
    TLogCapture log;
    TProbeWnd w;
    ASSERT_NE(w.wnd, nullptr);
    ::ShowWindow(w.wnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(w.wnd);
    w.paints = 0;
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throwing painter" : "painter");
        w.paintThrows = throws;
        w.paintDC = nullptr;
        ::InvalidateRect(w.wnd, nullptr, FALSE);
        ::UpdateWindow(w.wnd);
        EXPECT_NE(w.paintDC, nullptr);
        EXPECT_FALSE(::GetUpdateRect(w.wnd, nullptr, FALSE)) << "EndPaint validated the window";
    }
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(log.Entries().size(), 1u) << "the throwing painter is logged";

    w.paintThrows = false;
    HDC mem = ::CreateCompatibleDC(nullptr);
    EXPECT_EQ(::SendMessageW(w.wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT), 0);
    EXPECT_EQ(w.paintDC, mem);
    ::DeleteDC(mem);
}

// The object learns its window during creation and forgets it when someone else destroys it.
TEST(SmallWnd, ForgetsItsWindowWhenItsParentDestroysIt) {
    HWND parent =
        ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    TProbeWnd w(TSmallWnd::TFaultAnswer::DefWindowProc, parent);
    ASSERT_NE(w.wnd, nullptr);
    EXPECT_EQ(::GetParent(w.wnd), parent);
    const HWND child = w.wnd;
    ::DestroyWindow(parent);
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_EQ(w.wnd, nullptr);
}

} // namespace qv

namespace qv {

// A window's object is found from the window only for a window of the base; an object given to
// its window is deleted after the window's last message, whoever destroys it.
TEST(SmallWnd, OfFindsTheObjectAndAGivenObjectGoesWithItsWindow) {
    static int destroyed = 0;
    struct TGiven : TProbeWnd {
        ~TGiven() override { ++destroyed; }
    };
    destroyed = 0;
    auto* w = new TGiven;
    ASSERT_NE(w->wnd, nullptr);
    EXPECT_EQ(TSmallWnd::Of(w->wnd), w);
    HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TSmallWnd::Of(other), nullptr) << "a window of another class";
    ::DestroyWindow(other);
    w->GiveToWnd();
    HWND h = w->wnd;
    ::DestroyWindow(h);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(TSmallWnd::Of(h), nullptr);
}

} // namespace qv
