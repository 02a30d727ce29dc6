// Every window of the tabbed editor answers through the small-window base, whose guard keeps a
// failing handler from reaching the program (the base's own tests throw through it): the frame,
// the bars' band, the search panel, the print preview and the single-instance receiver.
#include <gtest/gtest.h>

#include <windows.h>

#include "editors/win/EditorBars.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/EditorPrint.h"
#include "editors/win/EditFrm.h"
#include "editors/win/ScrivletMain.h"
#include "editors/win/SingleInst.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/SmallWnd.h"

using namespace qv;

TEST(EditorWindows, EachIsOnTheGuardedSmallWindowBase) {
    InstallWin32Seams();
    ASSERT_TRUE(RegisterSynMemoClasses());
    ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>(L"");
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    EXPECT_NE(TSmallWnd::Of(main->Handle()), nullptr) << "the frame";
    ASSERT_NE(main->Bars(), nullptr);
    EXPECT_NE(TSmallWnd::Of(main->Bars()->Band()), nullptr) << "the bars' band";

    HWND panel = EditorHookCreateSearchPanel(main->Handle());
    EXPECT_NE(TSmallWnd::Of(panel), nullptr) << "the search panel";
    ::DestroyWindow(panel); // the panel goes with its window
    EXPECT_EQ(TSmallWnd::Of(panel), nullptr);

    std::wstring error;
    ASSERT_TRUE(ShowPrintPreview(main->Handle(), main->Frame(0)->Master(), TPrintSetup{}, TPrintContext{}, error));
    HWND preview = ::FindWindowW(L"TScrivletPrintPreview", nullptr);
    EXPECT_NE(TSmallWnd::Of(preview), nullptr) << "the print preview";
    ::DestroyWindow(preview);

    TecSingleInstance instance(L"GuardProbe", siNone, nullptr);
    EXPECT_FALSE(instance.Loaded(false, {}));
    EXPECT_NE(TSmallWnd::Of(instance.Receiver()), nullptr) << "the single-instance receiver";

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    main.reset();
    TSyntEditMain::SetAskHandler(nullptr);
}
