// Visual Studio editors as targets: the WPF views the add-in announces one at a time, and the
// second look at native text panes before they are attached (stand-ins of tools/vsviewstandin).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "assist/EditUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetForm.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/hostbarsstandin/HostBarsStandIn.h"
#include "tools/vsviewstandin/VsViewStandIn.h"
#include "attach/win/HostBars.h"
#include "attach/win/HostMenu.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* title, void* extra0 = nullptr) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    wc.cbWndExtra = sizeof(void*);
    ::RegisterClassW(&wc);
    HWND w = ::CreateWindowExW(0, cls, title, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(extra0));
    return w;
}

class VsTargets : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_vs_targets_" + std::to_string(::GetCurrentProcessId()));
    HWND top = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::create_directories(dir);
        const fs::path file = dir / "Quorvane.qvs";
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe"));
        {
            // The target the add-in's views attach as, for this test program.
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
            t->FCaption = L"MS Visual Studio";
            t->exeName = L"attach_tests.exe";
            t->clsName = L"HwndWrapper*,VsTextEditPane";
            t->SetDbType(dbSqlServer, false, nullptr);
            t->initRefs.GetRefs(*t);
            t->integr = tiNone; // no add-in bars here (their missing add-in would be warned of)
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override {
        ::DestroyWindow(top);
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SysSeams().msgBox = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(VsTargets, TheAddInsViewsAttachMoveAndGoAway) {
    TQvViewStandIn qv;
    qv.view.buffer.SetText(L"select 1\nfrom dual");
    HWND first = Child(top, L"HwndWrapper[attach_tests;;1]", L"");
    HWND second = Child(top, L"HwndWrapper[attach_tests;;2]", L"");

    // Not the add-in's view object: nothing happens.
    AttachWPFFrameEvent(&qv.view, 0);
    EXPECT_EQ(TargetList, nullptr);
    // Event 1 makes the list and attaches nothing; so does a view without an editor window.
    AttachWPFFrameEvent(&qv, 1);
    ASSERT_NE(TargetList, nullptr);
    AttachWPFFrameEvent(&qv, 0);
    EXPECT_TRUE(TargetList->trgList.empty());

    qv.editor = first;
    AttachWPFFrameEvent(&qv, 0);
    TTargetManager* t = TTargetManager::Get(first);
    ASSERT_NE(t, nullptr);
    auto* wpf = dynamic_cast<TWpfTextEdit*>(t->edit->ec);
    ASSERT_NE(wpf, nullptr);
    EXPECT_EQ(wpf->qvPtr, reinterpret_cast<intptr_t>(&qv));
    EXPECT_EQ(wpf->GetLineCount(), 2);

    // The host moved the view to another window: the same target follows it.
    qv.editor = second;
    AttachWPFFrameEvent(&qv, 0);
    EXPECT_EQ(TTargetManager::Get(first), nullptr);
    EXPECT_EQ(TTargetManager::Get(second), t);
    EXPECT_EQ(t->wnd, second);
    EXPECT_EQ(TargetList->trgList.size(), 1u);

    AttachWPFFrameEvent(&qv, 2);
    EXPECT_EQ(TTargetManager::Get(second), nullptr);
    EXPECT_TRUE(TargetList->trgList.empty());
}

// The add-in draws the marks of its views itself: each paint of the view's window sends the
// bookmarked lines in view as line marks in their tints, once per change, and the engine paints
// no tint of its own over the view.
TEST_F(VsTargets, BookmarksReachTheAddInAsLineMarksAndAreNotPainted) {
    TQvViewStandIn qv;
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"select " + std::to_wstring(i) + L" from dual\n";
    qv.view.buffer.SetText(text);
    qv.client = {0, 0, 300, 200};
    qv.editor = Child(top, L"HwndWrapper[attach_tests;;7]", L"");
    ::SetClassLongPtrW(qv.editor, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(::GetStockObject(WHITE_BRUSH)));
    ::ShowWindow(top, SW_SHOWNOACTIVATE);
    AttachWPFFrameEvent(&qv, 0);
    TTargetManager* t = TTargetManager::Get(qv.editor);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->edit->ec->UseAdornments());
    auto caretTo = [&](long line) {
        qv.view.anchorLine = qv.view.endLine = line, qv.view.anchorCol = qv.view.endCol = 0;
    };
    auto repaint = [&] {
        ::InvalidateRect(qv.editor, nullptr, TRUE);
        ::UpdateWindow(qv.editor);
    };
    constexpr int32_t tint4 = 0xFECDE6, tint1 = 0xFEECCD; // the line tints of bookmarks 4 and 1
    constexpr uint32_t bmfHiliLines = 4;                  // "Highlight Lines"

    caretTo(2);
    t->DoCmd(60965, '4');
    caretTo(5);
    t->DoCmd(60965, '1');
    repaint();
    ASSERT_FALSE(qv.received.empty());
    EXPECT_EQ(qv.received.back(), (std::vector<int32_t>{1, tint4, 2, 1, tint1, 5})) << "in line order";
    const size_t sent = qv.received.size();
    repaint();
    EXPECT_EQ(qv.received.size(), sent) << "an unchanged batch is not sent again";
    // The view's own pixels stay as the host drew them: no tint over line 2 (y 32 to 48).
    HDC dc = ::GetDC(qv.editor);
    EXPECT_EQ(::GetPixel(dc, 150, 40), RGB(255, 255, 255));
    ::ReleaseDC(qv.editor, dc);

    // A bookmark scrolled out of view leaves the batch; the one removed too.
    t->edit->ec->ScrollTopLine(4);
    repaint();
    EXPECT_EQ(qv.received.back(), (std::vector<int32_t>{1, tint1, 5}));
    caretTo(5);
    t->DoCmd(60965, '1'); // toggled off
    repaint();
    EXPECT_EQ(qv.received.back(), (std::vector<int32_t>{-1000})) << "no marks left: nil";
    // Without "Highlight Lines" no mark is sent.
    t->pref->bmFlags &= ~int32_t(bmfHiliLines);
    t->edit->ec->ScrollTopLine(0);
    repaint();
    EXPECT_EQ(qv.received.back(), (std::vector<int32_t>{-1000}));
    AttachWPFFrameEvent(&qv, 2);
}

TEST_F(VsTargets, NativeTextPanesOfResultsAndMessagesAreNotAttached) {
    TVsViewStandIn view, results;
    view.buffer.SetText(L"select 1");
    HWND doc = Child(top, L"GenericPane", L"SQLQuery1.sql");
    HWND pane = Child(Child(doc, L"Static", L""), L"VsTextEditPane", L"", &view);
    HWND res = Child(Child(Child(top, L"GenericPane", L"Results"), L"Static", L""), L"VsTextEditPane", L"", &results);

    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(pane, nullptr, L"MS Visual Studio"));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(dynamic_cast<TVsTextEC*>(t->edit->ec), nullptr);
    ASSERT_NE(TargetList, nullptr);
    EXPECT_EQ(TargetList->CheckWnd(res, L"MS Visual Studio"), nullptr);
    EXPECT_EQ(TTargetManager::Get(res), nullptr);
}

// Management Studio's text panes with the add-in's bars (the stand-in of tools/hostbarsstandin):
// a pane it refuses hides the bars for it, a target taken again shows them again.
class SsmsBars : public VsTargets {
protected:
    static constexpr const wchar_t* kSsms = L"MS SQL Server Management Studio";
    TBarsStandIn bars;

    void SetUp() override {
        VsTargets::SetUp();
        const fs::path file = dir / "Quorvane.qvs";
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        for (int i = 0; i < root.targets->Count(); ++i) // the Visual Studio target keeps to its WPF views
            static_cast<TTargetPref*>(root.targets->Kid(i))->clsName = L"HwndWrapper*";
        auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
        t->FCaption = kSsms;
        t->exeName = L"ssms.exe,attach_tests.exe";
        t->clsName = L"VsTextEditPane";
        t->SetDbType(dbSqlServer, false, nullptr);
        t->initRefs.GetRefs(*t);
        t->integr = tiFull;
        t->showToolbar = true;
        ASSERT_TRUE(root.Save());
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        FreePopupUnit();
        ASSERT_TRUE(RegisterBarsStandIn(bars, HostBarsClassId(hbSms)));
    }
    void TearDown() override {
        VsTargets::TearDown();
        FreePopupUnit();
        RevokeBarsStandIn();
    }
    bool AllShown() const { return bars.showMenu && bars.showCtx && bars.showToolbar; }
    bool NoneShown() const { return !bars.showMenu && !bars.showCtx && !bars.showToolbar; }
};

TEST_F(SsmsBars, ARefusedXmlPaneHidesTheBarsAndATargetTakenAgainShowsThem) {
    TVsViewStandIn view, plan;
    view.buffer.SetText(L"select 1");
    plan.buffer.SetText(L"<ShowPlanXML/>");
    HWND pane =
        Child(Child(Child(top, L"GenericPane", L"SQLQuery1.sql"), L"Static", L""), L"VsTextEditPane", L"", &view);
    HWND xml = Child(Child(Child(top, L"GenericPane", L"plan.xml"), L"Static", L""), L"VsTextEditPane", L"", &plan);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(pane, nullptr, kSsms));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->pref->IsTargetSSMS());
    ASSERT_TRUE(PopupInitBars({L"Quorvane.Sms.dll", hbSms}, t->pref, pane));
    ASSERT_EQ(HostBars(), static_cast<IQvHostBars*>(&bars));
    EXPECT_TRUE(AllShown());

    bars.Clear();
    EXPECT_EQ(TargetList->CheckWnd(xml, kSsms), nullptr);
    EXPECT_EQ(bars.calls, (std::vector<std::wstring>{L"ShowBars"}));
    EXPECT_EQ(bars.barsWnd, xml);
    EXPECT_TRUE(NoneShown()) << "hidden for the refused pane";

    bars.Clear();
    EXPECT_EQ(TargetList->CheckWnd(pane, kSsms), t);
    EXPECT_EQ(bars.calls, (std::vector<std::wstring>{L"ShowBars"}));
    EXPECT_EQ(bars.barsWnd, pane);
    EXPECT_TRUE(AllShown());
    // Shown already: taking the target again asks nothing of the bars.
    bars.Clear();
    EXPECT_EQ(TargetList->CheckWnd(pane, kSsms), t);
    EXPECT_TRUE(bars.calls.empty());
}

} // namespace

namespace {

// The target options dialog through the list: for a window no preference takes, a new one for
// this program and the window's class; on OK it is kept and saved and its windows attached.
class TargetShowForm : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_show_form_" + std::to_string(::GetCurrentProcessId()));
    fs::path file = dir / "Quorvane.qvs";
    HWND top = nullptr, edit = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe"));
        {
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            for (int i = 0; i < root.targets->Count(); ++i)
                static_cast<TTargetPref*>(root.targets->Kid(i))->clsName = L"Scintilla"; // no target takes an EDIT
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = new TTargetList();
        TargetList->PrefsLoad(nullptr, false);
        top = ::CreateWindowExW(0, L"STATIC", L"form host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                                nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 480, 260, top,
                                 nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        ::DestroyWindow(top);
        delete TargetList;
        TargetList = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int SavedEditTargets() {
        TPrefsRoot root(file.wstring());
        if (!root.Load()) return -1;
        int n = 0;
        for (int i = 0; i < root.targets->Count(); ++i)
            if (static_cast<TTargetPref*>(root.targets->Kid(i))->clsName == L"Edit") ++n;
        return n;
    }
    // Presses the dialog's button once its modal loop runs.
    static void PressSoon(bool ok) {
        static bool pressOk;
        pressOk = ok;
        ::SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
            ::KillTimer(nullptr, id);
            if (TfmTarget* f = TargetFormInstance()) {
                if (pressOk)
                    f->btnOkClick(f->btnOk);
                else
                    f->btnCancelClick(f->btnCancel);
            }
        });
    }
};

TEST_F(TargetShowForm, CancelKeepsNothingAndOkAddsSavesAndAttaches) {
    const int before = TargetList->prefs->targets->Count();
    PressSoon(false);
    EXPECT_FALSE(TargetList->PrefsShowForm(nullptr, edit));
    EXPECT_EQ(TargetList->prefs->targets->Count(), before);
    EXPECT_EQ(TTargetManager::Get(edit), nullptr);
    EXPECT_EQ(SavedEditTargets(), 0);

    PressSoon(true);
    EXPECT_TRUE(TargetList->PrefsShowForm(nullptr, edit));
    EXPECT_EQ(TargetList->prefs->targets->Count(), before + 1);
    TTargetManager* t = TTargetManager::Get(edit);
    ASSERT_NE(t, nullptr) << "the new global preference attaches its windows";
    EXPECT_EQ(t->pref->clsName, L"Edit");
    EXPECT_EQ(t->pref->exeName, L"attach_tests.exe");
    EXPECT_EQ(SavedEditTargets(), 1);
    // Asked again for an attached window: its own preference, nothing new.
    PressSoon(true);
    EXPECT_TRUE(TargetList->PrefsShowForm(nullptr, edit));
    EXPECT_EQ(TargetList->prefs->targets->Count(), before + 1);
    EXPECT_EQ(TTargetManager::Get(edit), t);
    EXPECT_EQ(SavedEditTargets(), 1);
}

TEST_F(TargetShowForm, OkShowsTheHostsBarsForTheWindowAndCancelLeavesThem) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FreePopupUnit();
    TBarsStandIn bars;
    ASSERT_TRUE(RegisterBarsStandIn(bars, HostBarsClassId(hbSms)));
    TTargetPref* any = static_cast<TTargetPref*>(TargetList->prefs->targets->Kid(0));
    ASSERT_TRUE(PopupInitBars({L"Quorvane.Sms.dll", hbSms}, any, top));
    ShowHostBars(any, top, true);
    bars.Clear();

    PressSoon(false);
    EXPECT_FALSE(TargetList->PrefsShowForm(nullptr, edit));
    EXPECT_TRUE(bars.calls.empty());
    PressSoon(true);
    EXPECT_TRUE(TargetList->PrefsShowForm(nullptr, edit));
    EXPECT_EQ(bars.calls, (std::vector<std::wstring>{L"ShowBars"}));
    EXPECT_EQ(bars.barsWnd, edit);
    EXPECT_TRUE(bars.showCtx) << "the new target's context-menu entry";
    FreePopupUnit();
    RevokeBarsStandIn();
}

} // namespace

} // namespace qv
