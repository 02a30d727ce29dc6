// A routed context menu: the click reaches the owner's callback through the subclass chain, whose
// guard stops a callback that throws, and the route goes with its window.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "foundation/tests/win/LogCapture.h"
#include "foundation/win/Subclass.h"
#include "ui/win/ContextMenuRoute.h"

namespace qv {

TEST(ContextMenuRoute, TheCallbackRunsBehindTheSubclassGuard) {
    TLogCapture log;
    HWND w = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    int calls = 0;
    POINT at{};
    RouteContextMenu(w, [&](POINT p) {
        ++calls;
        at = p;
        if (calls == 2) throw std::runtime_error("menu failed");
    });
    EXPECT_TRUE(IsSubclassed(w)) << "on the subclass chain";
    EXPECT_EQ(::SendMessageW(w, WM_CONTEXTMENU, WPARAM(w), MAKELPARAM(30, 40)), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    EXPECT_EQ(::SendMessageW(w, WM_CONTEXTMENU, WPARAM(w), MAKELPARAM(1, 2)), 0) << "the guard answers";
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].find("menu failed"), std::string::npos);
    ::DestroyWindow(w);
    EXPECT_FALSE(IsSubclassed(w));
}

} // namespace qv
