// The Actipro adapter against the stand-in of the add-in's IAseEditor object (tools/asestandin).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "edit/win/AseCtrl.h"
#include "edit/win/EditChoiceWin.h"
#include "tools/asestandin/AseStandIn.h"

namespace qv {

namespace {

struct AseHost {
    HWND top, editor;
    AseHost() {
        top = ::CreateWindowExW(0, L"Static", L"Toad", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
        editor = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, top, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    }
    ~AseHost() {
        ReleaseASE();
        ::DestroyWindow(top);
    }
    TWndHandle ed() const { return reinterpret_cast<TWndHandle>(editor); }
};

struct NotAnEditor : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

} // namespace

TEST(ActiproEC, TheInterfaceIsKeptOnlyWhenTheObjectHasIt) {
    AseHost host;
    NotAnEditor other;
    EXPECT_EQ(SetASE(&other), E_NOINTERFACE);
    EXPECT_EQ(AseEditor(), nullptr);
    // No Actipro assembly in this process: nothing is created and the window is no editor.
    ASSERT_EQ(GetActiproEditorKind(), 0);
    EXPECT_FALSE(IsActiproEditor(host.ed(), kAseEditorClassId));
    EXPECT_EQ(AseEditor(), nullptr);

    TAseStandIn ase;
    ase.editors = {host.editor};
    EXPECT_EQ(SetASE(&ase), S_OK);
    EXPECT_EQ(ase.refs, 2);
    EXPECT_TRUE(IsActiproEditor(host.ed(), kAseEditorClassId));
    EXPECT_FALSE(IsActiproEditor(reinterpret_cast<TWndHandle>(host.top), kAseEditorClassId));
    TAseStandIn second;
    EXPECT_EQ(SetASE(&second), S_OK); // a second hand-over replaces the first
    EXPECT_EQ(ase.refs, 1);
    ReleaseASE();
    EXPECT_EQ(second.refs, 1);
}

TEST(ActiproEC, ReadsAndEditsThroughTheAddIn) {
    AseHost host;
    TAseStandIn ase;
    ase.editors = {host.editor};
    ase.text = L"select a\nfrom emp\nwhere x = 1";
    ASSERT_EQ(SetASE(&ase), S_OK);
    TActiproEC ec(host.ed(), nullptr, false);
    EXPECT_EQ(ec.code, ecActipro);
    EXPECT_EQ(ec.GutterWidth(), 30);
    EXPECT_EQ(ec.GetText(), ase.text);
    EXPECT_EQ(ec.GetLineCount(), 3);
    EXPECT_EQ(ec.GetLinePos(2), 18);
    EXPECT_EQ(ec.GetLineLen(1), 8);
    EXPECT_EQ(ec.GetLineNum(20), 2);
    EXPECT_EQ(ec.GetLineHeight(), 15);
    TEditPos at{12, 1, 12, 1};
    ASSERT_TRUE(ec.GetLine(&at));
    EXPECT_EQ(CachedLine(ec), L"from emp");
    EXPECT_EQ(ec.line.pos.sPos, 9);

    TEditPos sel{14, 1, 17, 1};
    ec.SetCurSel(&sel);
    TEditPos got;
    EXPECT_EQ(ec.GetCurSel(&got), 14);
    EXPECT_EQ(got.ePos, 17);
    EXPECT_EQ(got.sLine, 1);
    ec.PutText(L"dept");
    EXPECT_EQ(ase.text, L"select a\nfrom dept\nwhere x = 1");
    TEditToken t;
    t.pos = TEditPos{18, 1, 18, 1};
    ASSERT_TRUE(ec.GetTokenL(t, 1));
    EXPECT_EQ(t.Text(), L"dept");
    TEditPos del{0, 0, 7, 0};
    ec.DelCurSel(&del);
    EXPECT_EQ(ase.text, L"a\nfrom dept\nwhere x = 1");
    EXPECT_EQ(ec.GetCoord(1, 4), (TPoint{30 + 7 * 2, 15}));
    TEditPos caret{4, 1, 4, 1};
    ec.SetCurSel(&caret);
    EXPECT_EQ(ec.GetCaret(), (TPoint{30 + 7 * 2, 15}));
    EXPECT_EQ(ec.GetCoordPos(30 + 7 * 3, 15 + 2), (TPoint{5, 1}));
    ec.ScrollTopLine(2);
    EXPECT_EQ(ase.topLine, 2);
    ec.SetText(L"x");
    EXPECT_EQ(ase.text, L"x");

    std::unique_ptr<TEditCtrl> made(CreateEditCtrl(ecActipro, host.ed(), nullptr, false));
    EXPECT_NE(dynamic_cast<TActiproEC*>(made.get()), nullptr);
}

TEST(ActiproEC, FailuresOfTheAddInGiveTheFallbacks) {
    AseHost host;
    TAseStandIn ase;
    ase.editors = {host.editor};
    ase.text = L"one\ntwo";
    ASSERT_EQ(SetASE(&ase), S_OK);
    TActiproEC ec(host.ed(), nullptr, false);
    ase.failMethod = 5;
    EXPECT_EQ(ec.GetLineHeight(), 17);
    ase.failMethod = 2;
    TEditPos p;
    EXPECT_EQ(ec.GetCurSel(&p), -2);
    EXPECT_EQ(p.sPos, -2);
    ase.failMethod = 13;
    EXPECT_EQ(ec.GetCoord(0, 1), (TPoint{0, 0}));
    ase.failMethod = 14;
    EXPECT_EQ(ec.GetCoordPos(40, 3), (TPoint{-1, -1}));
    ase.failMethod = 9; // the line's text cannot be read: the cache keeps its characters
    TEditPos at{5, 1, 5, 1};
    ec.GetLine(&at);
    EXPECT_EQ(ec.line.len, 3);
    ase.failMethod = 4;
    EXPECT_EQ(ec.GetLineCount(), 0);
    ReleaseASE(); // without the add-in every read answers nothing
    EXPECT_EQ(ec.GetText(), L"");
    EXPECT_EQ(ec.GetCurSel(&p), -2);
}

TEST(ActiproEC, ClientRectLeavesRoomForTheControlsScrollBars) {
    AseHost host;
    TAseStandIn ase;
    ase.editors = {host.editor};
    ASSERT_EQ(SetASE(&ase), S_OK);
    TActiproEC ec(host.ed(), nullptr, false);
    RECT c;
    ::GetClientRect(host.editor, &c);
    EXPECT_EQ(ec.ClientRect(), (TRect{0, 1, int(c.right) - 2, int(c.bottom) - 2}));
    // A vertical scroll bar child at the right edge, a horizontal one at the bottom.
    HWND v = ::CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, c.right - 17, 0, 17,
                               c.bottom - 17, host.editor, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND h = ::CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, c.bottom - 17, c.right - 17,
                               17, host.editor, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(ec.ClientRect(), (TRect{0, 1, int(c.right) - 19, int(c.bottom) - 19}));
    ::ShowWindow(v, SW_HIDE); // hidden bars take no room
    EXPECT_EQ(ec.ClientRect(), (TRect{0, 1, int(c.right) - 2, int(c.bottom) - 19}));
    ::DestroyWindow(h);
    ::DestroyWindow(v);
}

} // namespace qv
