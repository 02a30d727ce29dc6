// The panes a tab keeps in its document's state: the code structure with its hidden kinds and
// filter and the bird's view beside one attached editor are read as the state's bits, and the
// same state opens them beside another editor, the code structure filtered as before.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "aids/SqlRefList.h"
#include "aids/win/BirdViewPan.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefTarget.h"
#include "aids/win/SqlRefUnit.h"
#include "aids/tasklist/win/TaskListPan.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/win/DocManagerWin.h"
#include "explorer/win/DBExplorerPan.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "module/Module.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockablePan.h"
#include "ui/win/FloatingHost.h"

namespace qv {

// Drives the whole trip of a tab's pane state over real windows. The fixture points the options,
// log and pane forms at a temporary folder and builds a host window holding two edit controls. The
// test attaches a target to each edit, opens panes by command on the first, reads them into a
// TTabState, applies that to the second and reads it back for comparison. The redirected settings
// are process-wide, so SetUp must run before anything attaches, and TearDown clears them.
extern const TModule SqlRefModule;
extern const TModule BirdViewModule;

namespace fs = std::filesystem;

namespace {

// The commands that open the panes, dispatched as the engine's module table would.
void StartPaneModules() {
    static const TModule* const table[] = {&SqlRefModule, &BirdViewModule};
    // The static's initializer runs once per process, so later calls from SetUp don't start the
    // modules again; the comma expression only supplies a value to store.
    static const bool started = (StartModules(table), true);
    (void)started;
}

constexpr const wchar_t* kScript = L"SELECT a FROM orders;\r\nUPDATE items SET a = 1;\r\n";

class DocTabTools : public testing::Test {
protected:
    // The process id keeps simultaneous runs apart, but tests within one process share the name,
    // so SetUp empties the folder first.
    fs::path dir = fs::temp_directory_path() / ("qv_doctools_" + std::to_string(::GetCurrentProcessId()));
    HWND main = nullptr, edits[2] = {};

    void SetUp() override {
        InstallWin32Seams();
        StartPaneModules();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"docmng_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        SetPaneFormsIniFileName((dir / "forms.ini").wstring());
        delete TargetList;
        // Cleared at once, or TearDown's delete would free the same list again if nothing had
        // replaced it.
        TargetList = nullptr;
        // Appending an empty component leaves the folder path ending in a separator.
        LoadSqlRefList((fs::path(QV_SQLREF_OUT) / "").wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"tools host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20,
                                 20, 1000, 700, nullptr, nullptr, nullptr, nullptr);
        // The edits sit at y 0 and 320, each 300 high, so they don't overlap. As children of main
        // they are destroyed with it.
        for (int i = 0; i < 2; ++i)
            edits[i] = ::CreateWindowExW(0, L"EDIT", kScript, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0,
                                         i * 320, 980, 300, main, nullptr, nullptr, nullptr);
        PumpQueued();
    }
    // Runs even when an assertion ends SetUp early, so main may still be null here.
    void TearDown() override {
        ClosePanes(nullptr, nullptr, L"");
        if (::IsWindow(main)) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        PumpQueued();
        SetPaneFormsIniFileName({});
        PrefsFileOverride.clear();
        SqlRefList.clear();
        FreeSqlRefRules();
        std::error_code ec;
        // The error_code overload keeps a file still in use from throwing out of the teardown.
        fs::remove_all(dir, ec);
    }
    TTargetManager* Attach(int i) {
        auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edits[i], nullptr, kTestTarget));
        if (t && !SqlRefList.empty()) t->pref->sqlRef = SqlRefList[0].id;
        return t;
    }
};

} // namespace

TEST_F(DocTabTools, PanesAndTheirStatesGoFromOneTabToTheNext) {
    ASSERT_FALSE(SqlRefList.empty()) << "the catalogue of the build's rule files";
    TTargetManager* a = Attach(0);
    ASSERT_NE(a, nullptr);
    TTabState none;
    // Filled beforehand so the check below proves that reading overwrites an old value with empty.
    none.structureState = L"left over";
    ReadTabTools(*a, none);
    EXPECT_EQ(none.dockTools, 0);
    EXPECT_EQ(none.bottomTools, 0);
    EXPECT_EQ(none.structureState, L"");

    ASSERT_EQ(a->DoCmd(60896, 0), 1) << "Show Code Structure";
    a->DoCmd(60923, 0); // Show Bird's Eye View
    PumpQueued();
    TSqlRefManager* ma = TargetSqlRefManager(a->CmdHost());
    ASSERT_TRUE(ma && ma->idxPan);
    ma->idxPan->SetToolState(L"A orders");
    TTabState s;
    ReadTabTools(*a, s);
    // Both bits together make 3; equality also rules out any further docked pane.
    EXPECT_EQ(s.dockTools, 1 | 2);
    EXPECT_EQ(s.structureState, L"A orders");
    EXPECT_EQ(s.bottomTools, 0);

    // The state opens the same panes beside the second editor, and nothing more.
    TTargetManager* b = Attach(1);
    ASSERT_NE(b, nullptr);
    // Only s carries anything from the first target to the second.
    ApplyTabTools(*b, s);
    PumpQueued();
    TSqlRefManager* mb = TargetSqlRefManager(b->CmdHost());
    ASSERT_TRUE(mb && mb->idxPan);
    EXPECT_TRUE(mb->IdxShowing());
    EXPECT_EQ(mb->idxPan->ToolState(), L"A orders");
    EXPECT_NE(GetBirdViewPan(edits[1]), nullptr);
    EXPECT_FALSE(mb->TocShowing());
    EXPECT_EQ(GetTaskListPan(edits[1]), nullptr);
    EXPECT_EQ(GetDBExplorerPan(edits[1]), nullptr);
    TTabState back;
    ReadTabTools(*b, back);
    EXPECT_EQ(back.dockTools, s.dockTools);
    EXPECT_EQ(back.structureState, s.structureState);
}

} // namespace qv
