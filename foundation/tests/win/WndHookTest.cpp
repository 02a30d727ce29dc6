#include "foundation/win/WndHook.h"

#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "TestEquipment.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

std::vector<MSG> received;
int timerProcCalls = 0;

LRESULT CALLBACK RecordProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN || msg == WM_NULL || msg == WM_TIMER)
        received.push_back(MSG{wnd, msg, wParam, lParam, 0, {}});
    if (msg == WM_TIMER) return 0;
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

LONG ownCount = 0;
LRESULT CALLBACK OwnHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (msg->message == WM_KEYDOWN) {
            ++ownCount;
            if (msg->wParam == VK_F6) msg->message = WM_NULL;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerProcCalls; }

struct HookTest : ::testing::Test {
    HWND wnd = nullptr, other = nullptr;
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvHookTestWnd";
        ::RegisterClassW(&wc);
        wnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
        other = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                  nullptr);
        ASSERT_TRUE(wnd && other);
        PumpQueued(1);
        received.clear();
    }
    void TearDown() override {
        ::DestroyWindow(wnd);
        ::DestroyWindow(other);
    }
    int Count(UINT msg, WPARAM wParam) const {
        int n = 0;
        for (const MSG& m : received) n += m.message == msg && m.wParam == wParam;
        return n;
    }
};

TEST_F(HookTest, ThreadMessageHookFromALibraryOrOwnCodeSeesPostedKeysAndSwallowsOne) {
    for (bool fromDll : {true, false}) {
        SCOPED_TRACE(fromDll ? "library" : "own code");
        std::unique_ptr<TWndHook> hook;
        LONG (*count)() = nullptr;
        if (fromDll) {
            hook = std::make_unique<TWndHook>(TestDll("qvtarget.dll"), "QvGetMsgProc", WH_GETMESSAGE);
            ASSERT_NE(hook->hDll, nullptr);
            count = reinterpret_cast<LONG (*)()>(reinterpret_cast<void*>(::GetProcAddress(hook->hDll, "QvHookCount")));
            auto swallow = reinterpret_cast<void (*)(WPARAM)>(
                reinterpret_cast<void*>(::GetProcAddress(hook->hDll, "QvHookSwallow")));
            ASSERT_TRUE(count && swallow);
            swallow(VK_F6);
        } else {
            hook = std::make_unique<TWndHook>(nullptr, OwnHook, WH_GETMESSAGE);
            count = [] { return ownCount; };
        }
        const LONG before = count();
        ASSERT_TRUE(hook->SetHook(::GetCurrentThreadId()));
        HHOOK installed = hook->hook;
        EXPECT_TRUE(hook->SetHook(0)) << "a second SetHook changes nothing";
        EXPECT_EQ(hook->hook, installed);

        received.clear();
        for (WPARAM vk : {WPARAM('A'), WPARAM(VK_F6), WPARAM('B')}) ::PostMessageW(wnd, WM_KEYDOWN, vk, 0);
        PumpUntil([&] { return Count(WM_KEYDOWN, 'B') == 1; }); // posted last
        EXPECT_EQ(count() - before, 3);
        EXPECT_EQ(Count(WM_KEYDOWN, 'A'), 1);
        EXPECT_EQ(Count(WM_KEYDOWN, 'B'), 1);
        EXPECT_EQ(Count(WM_KEYDOWN, VK_F6), 0) << "swallowed";
        EXPECT_EQ(Count(WM_NULL, VK_F6), 1);

        EXPECT_TRUE(hook->UnHook());
        EXPECT_EQ(hook->hook, nullptr);
        EXPECT_FALSE(hook->UnHook());
        ::PostMessageW(wnd, WM_KEYDOWN, VK_F6, 0);
        PumpUntil([&] { return Count(WM_KEYDOWN, VK_F6) == 1; });
        EXPECT_EQ(count() - before, 3);
        EXPECT_EQ(Count(WM_KEYDOWN, VK_F6), 1);
    }
}

TEST_F(HookTest, FailuresAreLoggedOnceAndLeaveAHookThatDoesNothing) {
    TLogCapture log;
    TWndHook noDll(L"Z:\\no\\such\\hook.dll", "QvGetMsgProc", WH_GETMESSAGE);
    TWndHook noProc(TestDll("qvtarget.dll"), "QvNoSuchProc", WH_GETMESSAGE);
    EXPECT_FALSE(noDll.SetHook(::GetCurrentThreadId()));
    EXPECT_FALSE(noProc.SetHook(::GetCurrentThreadId()));
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind("Error: HU: LoadLibrary(Z:\\no\\such\\hook.dll): GetLastError = ", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1].rfind("Error: HU: GetProcAddress(QvNoSuchProc): GetLastError = 7F", 0), 0u) << entries[1];

    // A thread hook for a thread that does not exist.
    TWndHook badThread(nullptr, OwnHook, WH_GETMESSAGE);
    EXPECT_FALSE(badThread.SetHook(0xFFFFFF00));
    entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].rfind("Error: HU: SetWindowsHookEx(3,", 0), 0u) << entries[2];
    EXPECT_NE(entries[2].find(",0,FFFFFF00): GetLastError = "), std::string::npos) << entries[2];
    EXPECT_TRUE(log.Boxes().empty());
}

TEST_F(HookTest, WindowTimerFiresStopsAndMovesBetweenWindows) {
    TWndTimer timer(wnd, 77, 25);
    timer.Stop(); // not active: nothing
    EXPECT_FALSE(timer.active);
    timer.Start(0);
    EXPECT_TRUE(timer.active);
    PumpUntil([&] { return Count(WM_TIMER, 77) >= 2; });
    EXPECT_GE(Count(WM_TIMER, 77), 2) << "the default interval was used";

    timer.Stop();
    EXPECT_FALSE(timer.active);
    PumpQueued();
    received.clear();
    PumpMessages(200); // time for a tick that must not come
    EXPECT_EQ(Count(WM_TIMER, 77), 0);

    timer.SetWnd(wnd, true); // same window: starts a stopped timer
    EXPECT_TRUE(timer.active);
    const UINT_PTR id = timer.setId;
    timer.SetWnd(wnd, true); // and leaves a running one alone
    EXPECT_EQ(timer.setId, id);

    timer.SetWnd(other, false);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.wnd, other);
    timer.SetWnd(other, true);
    PumpQueued();
    received.clear();
    PumpMessages(200); // time for a tick on the first window, which must not come
    PumpUntil([&] {
        int n = 0;
        for (const MSG& m : received) n += m.message == WM_TIMER && m.hwnd == other;
        return n >= 2;
    });
    int onOther = 0, onFirst = 0;
    for (const MSG& m : received)
        if (m.message == WM_TIMER) (m.hwnd == other ? onOther : onFirst)++;
    EXPECT_GE(onOther, 2);
    EXPECT_EQ(onFirst, 0);
}

TEST_F(HookTest, TimerWithoutWindowCallsItsProcedureUntilDestroyed) {
    timerProcCalls = 0;
    {
        TWndTimer timer(nullptr, 0, 20, CountTimer);
        timer.Start(0);
        ASSERT_TRUE(timer.active);
        const UINT_PTR first = timer.setId;
        timer.Start(30); // a new system timer; only the last is remembered
        EXPECT_NE(timer.setId, first);
        ::KillTimer(nullptr, first);
        PumpUntil([] { return timerProcCalls >= 2; });
        EXPECT_GE(timerProcCalls, 2);
    }
    PumpQueued();
    const int after = timerProcCalls;
    PumpMessages(150); // time for a call that must not come
    EXPECT_EQ(timerProcCalls, after) << "destruction killed the timer";
}

} // namespace

} // namespace qv
