// The Eclipse adapter against the stand-in of the plug-in's bridge window (tools/eclipsebridge).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "edit/win/EditChoiceWin.h"
#include "edit/win/EditJava.h"
#include "foundation/win/Win32Seams.h"
#include "tools/eclipsebridge/EclipseBridge.h"

namespace qv {

namespace {

const wchar_t* SwtClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SWT_Window0";
        ::RegisterClassW(&wc);
        return L"SWT_Window0";
    }();
    return name;
}

struct SwtHost {
    HWND top, editor, plain;
    SwtHost() {
        top = ::CreateWindowExW(0, SwtClass(), L"Eclipse", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
        HWND shell = ::CreateWindowExW(0, SwtClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 480, 380, top, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
        editor = ::CreateWindowExW(0, SwtClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 400, 300,
                                   shell, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        plain = ::CreateWindowExW(0, SwtClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, shell,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ResetEclipseBridge();
    }
    ~SwtHost() {
        ::DestroyWindow(top);
        ResetEclipseBridge();
    }
    TWndHandle ed() const { return reinterpret_cast<TWndHandle>(editor); }
};

std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

} // namespace

TEST(EclipseEC, WithoutBridgeWindowEveryRequestAnswersNothing) {
    SwtHost host;
    EXPECT_EQ(GetEditCode(host.ed()), ecJavaSwt);
    EXPECT_FALSE(IsEclipseEditor(host.ed()));
    EXPECT_EQ(EclipseSendMsg(host.ed(), ecmLineCount, 0, 0), 0);
    std::unique_ptr<TEditCtrl> ec(CreateEditCtrl(ecJavaSwt, host.ed(), nullptr, false));
    ASSERT_NE(ec, nullptr);
    EXPECT_EQ(dynamic_cast<TEclipseEC*>(ec.get()), nullptr); // the standard adapter instead
    TEclipseEC direct(host.ed(), nullptr, false);
    TEditPos p;
    EXPECT_EQ(direct.GetCurSel(&p), -2);
    EXPECT_EQ(direct.GetCoordPos(10, 10), (TPoint{-1, -1}));
}

TEST(EclipseEC, OnlyDrivenWindowsWithBothScrollBarsAreEditors) {
    SwtHost host;
    TEclipseBridgeStandIn bridge(host.top);
    bridge.editors = {host.editor, host.plain};
    EXPECT_TRUE(IsEclipseEditor(host.ed()));
    EXPECT_FALSE(IsEclipseEditor(reinterpret_cast<TWndHandle>(host.plain))); // no WS_HSCROLL
    bridge.editors = {};
    EXPECT_FALSE(IsEclipseEditor(host.ed())); // a window the plug-in does not drive
}

TEST(EclipseEC, ReadsAndEditsThroughTheRecord) {
    SwtHost host;
    TEclipseBridgeStandIn bridge(host.top);
    bridge.editors = {host.editor};
    bridge.text = L"select a\nfrom emp\nwhere x = 1";
    std::unique_ptr<TEditCtrl> made(CreateEditCtrl(ecJavaSwt, host.ed(), nullptr, false));
    auto* ec = dynamic_cast<TEclipseEC*>(made.get());
    ASSERT_NE(ec, nullptr);
    EXPECT_EQ(ec->code, ecJavaSwt);

    EXPECT_EQ(ec->GetLineCount(), 3);
    EXPECT_EQ(ec->GetLinePos(1), 9);
    EXPECT_EQ(ec->GetLineLen(1), 8);
    EXPECT_EQ(ec->GetLineNum(12), 1);
    EXPECT_EQ(ec->GetLineHeight(), 16);
    TEditPos at{12, 1, 12, 1};
    ASSERT_TRUE(ec->GetLine(&at));
    EXPECT_EQ(CachedLine(*ec), L"from emp");
    EXPECT_EQ(ec->line.pos.sPos, 9);
    EXPECT_EQ(ec->GetText(), L"select a\r\nfrom emp\r\nwhere x = 1");

    TEditPos sel{14, 1, 17, 1};
    ec->SetCurSel(&sel);
    TEditPos got;
    EXPECT_EQ(ec->GetCurSel(&got), 14);
    EXPECT_EQ(got.ePos, 17);
    EXPECT_EQ(got.sLine, 1);
    EXPECT_EQ(got.eLine, 1);
    ec->PutText(L"dept");
    EXPECT_EQ(bridge.text, L"select a\nfrom dept\nwhere x = 1");

    TEditToken t;
    t.pos = TEditPos{18, 1, 18, 1};
    ASSERT_TRUE(ec->GetTokenL(t, 1));
    EXPECT_EQ(t.Text(), L"dept");

    TEditPos del{0, 0, 7, 0};
    ec->DelCurSel(&del);
    EXPECT_EQ(bridge.text, L"a\nfrom dept\nwhere x = 1");

    EXPECT_EQ(ec->GetCoord(1, 4), (TPoint{4 + 8 * 2, 16}));
    EXPECT_EQ(ec->GetCoordPos(4 + 8 * 3, 16 + 3), (TPoint{5, 1}));
    ec->ScrollTopLine(2);
    EXPECT_EQ(bridge.topLine, 2);

    ec->SetText(L"x");
    EXPECT_EQ(bridge.text, L"x");

    // During each request the plug-in saw the editor; between requests the record names none.
    for (HWND w : bridge.windowsSeen) EXPECT_EQ(w, host.editor);
    EXPECT_EQ(bridge.RecordWindowNow(), nullptr);
}

TEST(EclipseEC, TextOutsideTheAnsiCodePageArrivesAsItsReplacement) {
    SwtHost host;
    TEclipseBridgeStandIn bridge(host.top);
    bridge.editors = {host.editor};
    InstallWin32Seams(); // the engine's text conversions use the system's ANSI code page
    TEclipseEC ec(host.ed(), nullptr, false);
    const std::wstring sent = L"n = '\u4E2D\u00E9'";
    ec.PutText(sent.c_str());
    char expect[64] = {};
    const int n = ::WideCharToMultiByte(CP_ACP, 0, sent.c_str(), int(sent.size()), expect, 64, nullptr, nullptr);
    EXPECT_EQ(bridge.lastPut, std::string(expect, size_t(n)));
    if (::GetACP() != CP_UTF8) EXPECT_NE(bridge.lastPut.find('?'), std::string::npos);
}

} // namespace qv
