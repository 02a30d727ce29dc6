// "Show Database Explorer" on an attached editor whose target names no assistance preference of
// its own (the connection's kind chooses it, as for a program's own editor): the explorer docks
// at the editor's left all the same, once per editor.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetManager.h"
#include "explorer/win/DBExplorerPan.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/Docking.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(TargetExplorer, DocksBesideAnEditorWhoseTargetHasNoAssistanceReferenceOfItsOwn) {
    InstallWin32Seams();
    SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return 1; };
    const fs::path dir = fs::temp_directory_path() / "qv_target_explorer";
    fs::create_directories(dir);
    ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
    PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
    SetLogFileName((dir / "log.txt").wstring());
    HWND main = ::CreateWindowExW(0, L"STATIC", L"explorer host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                  30, 30, 760, 520, nullptr, nullptr, nullptr, nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 740, 480, main,
                                  nullptr, nullptr, nullptr);
    ::SetFocus(edit);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pref, nullptr);
    ASSERT_NE(t->AssistMng(), nullptr);
    PumpQueued();
    // The target's own completion manager (as a connection's kind makes one), while the target's
    // preference names none.
    TAssistPref* own = t->pref->assist;
    ASSERT_NE(own, nullptr);
    t->indAssist = std::make_unique<TAssistManager>(own);
    t->pref->assist = nullptr;
    ASSERT_EQ(t->AssistMng(), t->indAssist.get());

    EXPECT_EQ(GetDBExplorerPan(edit), nullptr);
    EXPECT_EQ(t->DoCmd(cmdDatabaseExplorer, 0), 1);
    TDBExplorerPan* p = GetDBExplorerPan(edit);
    ASSERT_NE(p, nullptr) << "the explorer opened";
    EXPECT_EQ(p->Docked(), dcEdLeft);
    EXPECT_EQ(t->DoCmd(cmdDatabaseExplorer, 0), 1);
    EXPECT_EQ(GetDBExplorerPan(edit), p) << "brought forward, not made again";
    PumpMessages(200);
    RECT pr{}, er{};
    ::GetWindowRect(p->Window(), &pr);
    ::GetWindowRect(edit, &er);
    EXPECT_LE(pr.right, er.left + 2) << "beside the editor, not over it";

    t->pref->assist = own; // the options of later tests as they were
    AttachDetachWindow(edit);
    ::DestroyWindow(main);
    delete TargetList;
    TargetList = nullptr;
    SysSeams().msgBox = nullptr;
}

} // namespace
} // namespace qv
