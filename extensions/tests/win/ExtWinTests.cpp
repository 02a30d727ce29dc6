// Extension runs with their windows: a form left open runs its handlers on posted clicks and
// may refuse to close; the object dialog wrapper around a unit's form (its pictures are left
// to look at) and its result; the build log; the data file shared by two readers and refused
// to a build while mapped; the crash report of a failing script.
#include <windows.h>

#include <gtest/gtest.h>

#include "extensions/ExtManager.h"
#include "extensions/win/BuildLogForm.h"
#include "extensions/win/DDLWrapperForm.h"
#include "extensions/win/ExtForms.h"
#include "extensions/win/ExtPlatform.h"
#include "extensions/tests/ExtTestSupport.h"
#include "foundation/win/CrashHook.h"
#include "script/tests/ScriptTestSupport.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

using test::TFakeExt;
using test::TTempFolder;

// Turns wide text into the narrow UTF-8 that a failure message can stream, so a failed check shows
// the header it was looking at.
std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// Builds the XML that sits beside a unit and describes it to the manager. Just the command name
// and dlgtype vary between tests; dlgtype 3 in the wrapper test comes with a visible create box,
// while the units run or built without a wrapper use 0 or 1.
std::string Dialog(const std::string& cmd, int dlg) {
    return "<qvext type=\"2\" cmdname=\"" + cmd + "\" dbtype=\"7\" dbminver=\"\"><objdialog objtype=\"table\" " +
           "prnobjtype=\"\" dlgtype=\"" + std::to_string(dlg) + "\"/></qvext>";
}

// Gives a test its own extensions folder, a manager over it and a capture of what scripts write.
// The capture is declared after out, the string it fills, so it is destroyed first even if
// TearDown is skipped.
class ExtWin : public ::testing::Test {
protected:
    TTempFolder tmp;
    std::unique_ptr<TExtensionManager> mgr;
    std::wstring out;
    std::unique_ptr<test::TOutputCapture> capture;

    void SetUp() override {
        InstallExtensionsWin();
        InitScriptApi();
        // The folder is process-wide state reached through a reference, so TearDown has to empty
        // it again or a later test would start with a path into a deleted temporary folder.
        ExtensionsDir() = tmp.Path(L"extensions");
        std::filesystem::create_directories(std::filesystem::path(ExtensionsDir()));
        mgr = std::make_unique<TExtensionManager>();
        mgr->DataDir = tmp.Dir();
        capture = std::make_unique<test::TOutputCapture>(out);
    }
    void TearDown() override {
        // The capture goes before the manager, and the queue is drained last so that messages
        // still waiting are handled here and not in the next test.
        capture.reset();
        mgr.reset();
        ExtensionsDir().clear();
        PumpQueued();
    }
    void Write(const std::wstring& rel, const std::string& text) { tmp.Write(L"extensions/" + rel, text); }
    // Looks the unit up by its full path, so the manager must have loaded the folder first. The
    // pointer refers to an object the manager holds.
    TUnitInfo* Unit(const std::wstring& rel) { return mgr->FindUnit(tmp.Path(L"extensions/" + rel)); }
};

// The script's main block shows the form and ends, so RunUnit returns 0 while the window is still
// there. From then on the test acts through posted messages, and the script's handlers run when
// the test pumps them.
TEST_F(ExtWin, AFormLeftOpenRunsItsHandlersAndMayRefuseToClose) {
    // The variable allow starts as False and changes only in the checkbox handler, which makes the
    // first close refused and the one after the tick accepted. Both handlers that write a line do
    // so after their assignment, so seeing the line means the assignment is done.
    Write(L"modeless.pas",
          "var allow: Boolean;\r\n"
          "procedure btnGoClick(Sender: TObject); begin btnGo.Caption := 'clicked'; WriteLn('click'); end;\r\n"
          "procedure chkAllowClick(Sender: TObject); begin allow := chkAllow.Checked; end;\r\n"
          "procedure fmModelessCloseQuery(Sender: TObject; var CanClose: Boolean);\r\n"
          "begin CanClose := allow; WriteLn('may close ', allow); end;\r\n"
          "begin allow := False; fmModeless.Show; end.");
    Write(L"modeless.dfm",
          "object fmModeless: TForm\n  Caption = 'Modeless extension'\n  ClientWidth = 300\n  ClientHeight = 100\n"
          "  OnCloseQuery = fmModelessCloseQuery\n"
          "  object btnGo: TButton\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 25\n"
          "    Caption = 'Go'\n    OnClick = btnGoClick\n  end\n"
          "  object chkAllow: TCheckBox\n    Left = 10\n    Top = 50\n    Width = 150\n    Height = 17\n"
          "    Caption = 'Allow closing'\n    OnClick = chkAllowClick\n  end\nend\n");
    Write(L"modeless.xml", Dialog("Modeless", 0));
    mgr->LoadExtensions();
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    EXPECT_EQ(mgr->RunUnit(ext.get(), Unit(L"modeless.pas"), false), 0);
    HWND form = ::FindWindowW(nullptr, L"Modeless extension");
    ASSERT_NE(form, nullptr) << "the form shown by its script lives on";
    EXPECT_TRUE(::GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "its own taskbar button";
    // The buttons are found by their text among the form's direct children. Go must be looked up
    // before the click, because its handler changes the caption and a later search for that text
    // would find nothing.
    HWND go = ::FindWindowExW(form, nullptr, nullptr, L"Go");
    HWND allow = ::FindWindowExW(form, nullptr, nullptr, L"Allow closing");
    ASSERT_TRUE(go && allow);
    ::PostMessageW(go, BM_CLICK, 0, 0);
    // Waiting for the written line is enough to read the caption safely afterwards: the handler
    // sets the caption first and writes second.
    EXPECT_TRUE(PumpUntil([&] { return out.find(L"click") != std::wstring::npos; }));
    wchar_t caption[64] = {};
    ::GetWindowTextW(go, caption, 64);
    EXPECT_STREQ(caption, L"clicked");

    ::PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return out.find(L"may close FALSE") != std::wstring::npos; }));
    // The line is written inside the close query, before the form acts on the answer. Draining the
    // queue gives a wrongly accepted close the chance to destroy the window before it is checked.
    PumpQueued();
    EXPECT_TRUE(::IsWindow(form)) << "CanClose := False keeps the form";

    ::PostMessageW(allow, BM_CLICK, 0, 0);
    // The click has to be handled before the close query runs, since the handler is what copies
    // the tick into allow.
    PumpQueued();
    ::PostMessageW(form, WM_CLOSE, 0, 0);
    // The window goes while messages are being dispatched, hence the wait on the handle instead of
    // a check straight after the post.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(form); })) << "an unowned form frees itself when closed";
}

// With the form's default name and no creation this returns "ALTER TABLE orders ADD note
// varchar(40)", the exact text the test expects on the SQL page and in the connection. The main
// block is empty because the dialog calls ComposeSQL itself.
const char* kDialogUnit =
    "function ComposeSQL: string;\r\n"
    "begin\r\n"
    "  if edName.Text = '' then begin Result := ''; Exit; end;\r\n"
    "  if Context.IsCreate then Result := 'CREATE TABLE ' + edName.Text + ' (id int)'\r\n"
    "  else Result := 'ALTER TABLE ' + edName.Text + ' ADD note varchar(40)';\r\n"
    "end;\r\n"
    "begin end.";
// The form has several controls, so Wrap does not take it for a lent page control and docks it
// whole on a "Definition" page.
const char* kDialogForm =
    "object fmTable: TForm\n  Caption = 'Edit Table'\n  ClientWidth = 500\n  ClientHeight = 300\n"
    "  object lbName: TLabel\n    Left = 8\n    Top = 12\n    Width = 60\n    Height = 15\n    Caption = 'Name:'\n  "
    "end\n"
    "  object edName: TEdit\n    Left = 80\n    Top = 8\n    Width = 200\n    Height = 23\n    Text = 'orders'\n  end\n"
    "  object chkLog: TCheckBox\n    Left = 80\n    Top = 40\n    Width = 200\n    Height = 17\n"
    "    Caption = 'Keep a log of changes'\n  end\nend\n";

// RunUnit blocks while the dialog is modal, so the checks and the closing click are handed to
// ModalShot as callbacks that run while the window is up. The same steps run twice: once ending in
// Cancel with result 0, once in Save with result 1.
TEST_F(ExtWin, TheWrapperShowsTheDefinitionAndTheSqlPagesAndSaves) {
    Write(L"table.pas", kDialogUnit);
    Write(L"table.dfm", kDialogForm);
    Write(L"table.xml", Dialog("Edit Table", 3));
    mgr->LoadExtensions();
    // Gives null until a wrapper has registered itself, then the handle of the newest one. RunUnit
    // creates the dialog internally, so the list of open wrappers is how the test gets hold of it.
    auto wrapper = [] { return OpenDDLWrappers().empty() ? HWND(nullptr) : OpenDDLWrappers().back()->Handle(); };
    auto shot = [&](const wchar_t* png, bool sqlPage, bool save, TIntf<IqvExtenstionInterface>& ext) {
        // Minus one is neither of the expected results, so a run that did not return a value
        // cannot pass for Cancel or Save.
        int result = -1;
        EXPECT_EQ(ModalShot(
                      png, wrapper,
                      [&](HWND) {
                          TExtDDLWrapperForm* w = OpenDDLWrappers().back();
                          EXPECT_TRUE(w->chbCreate->Visible());
                          EXPECT_EQ(w->pcTabs->PageCount(), 2);
                          EXPECT_EQ(w->pcTabs->Pages(0)->Caption(), L"Definition");
                          EXPECT_EQ(w->Caption(), L"Edit Table");
                          if (sqlPage) {
                              w->pcTabs->SetActivePageIndex(1);
                              // The direct call fills the memo whether or not setting the page
                              // index from code fires the change handler.
                              w->RefreshSql();
                              EXPECT_EQ(w->DDLCode->GetMemoText(), L"ALTER TABLE orders ADD note varchar(40)");
                          }
                      },
                      [&](HWND) {
                          TExtDDLWrapperForm* w = OpenDDLWrappers().back();
                          if (save)
                              w->SaveClick();
                          else
                              w->btnCancel->Click();
                      },
                      [&] { result = mgr->RunUnit(ext.get(), Unit(L"table.pas"), true); }),
                  0);
        return result;
    };
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    // A borrowed pointer to look inside the fake; ext keeps the object alive for both runs.
    auto* fake = static_cast<TFakeExt*>(ext.get());
    EXPECT_EQ(shot(L"ext_wrapper_definition.png", false, false, ext), 0) << "Cancel without a Save";
    EXPECT_EQ(shot(L"ext_wrapper_sql.png", true, true, ext), 1) << "a Save that ran";
    // Both runs share this connection, so a list of exactly one statement also proves that the
    // cancelled dialog ran nothing.
    EXPECT_EQ(fake->conn->ran, std::vector<std::wstring>{L"ALTER TABLE orders ADD note varchar(40)"});
    EXPECT_TRUE(OpenDDLWrappers().empty());
}

// Wraps a built form directly, without RunUnit or a modal loop. The form's single control is a
// page control, so its two pages are kept and SQL is added behind them: General 0, More 1, SQL 2,
// with no "Definition" page.
TEST_F(ExtWin, AFormOfOnePageControlLendsItsPages) {
    Write(L"paged.pas", "function ComposeSQL: string; begin Result := 'select 1'; end; begin end.");
    Write(L"paged.dfm",
          "object fmPaged: TForm\n  Caption = 'Paged'\n  object pc: TPageControl\n    Left = 0\n    Top = 0\n"
          "    Width = 400\n    Height = 300\n    object tsGeneral: TTabSheet\n      Caption = 'General'\n    end\n"
          "    object tsMore: TTabSheet\n      Caption = 'More'\n    end\n  end\nend\n");
    mgr->LoadExtensions();
    IRunForm* form = mgr->BuildUnit(nullptr, Unit(L"paged.pas"));
    TfsRoutineInfo compose = form->Script()->FindRoutine(L"ComposeSQL");
    auto w = std::make_unique<TExtDDLWrapperForm>(nullptr);
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    w->Wrap(dynamic_cast<TRunForm*>(form), compose, ext.get(), false);
    ASSERT_EQ(w->pcTabs->PageCount(), 3);
    EXPECT_EQ(w->pcTabs->Pages(0)->Caption(), L"General");
    EXPECT_EQ(w->pcTabs->Pages(2)->Caption(), L"SQL");
    EXPECT_FALSE(w->chbCreate->Visible()) << "no create box for a dialog that is not create-or-alter";
}

// Builds one unit that compiles and one that does not, and follows the Close button from disabled
// to enabled. The build still returns true with a broken unit; the failure shows up as a line in
// the log.
TEST_F(ExtWin, TheBuildLogColoursItsLinesAndClosesOnlyAfterTheBuild) {
    Write(L"good.pas", "begin end.");
    Write(L"good.xml", Dialog("Good", 1));
    // The expected position 1:12 is the semicolon: "begin" takes columns 1 to 5, x is 7, the
    // assignment sign 9 and 10, and the semicolon, where an expression should start, is 12.
    Write(L"bad.pas", "begin x := ; end.");
    Write(L"bad.xml", Dialog("Bad", 1));
    TfrmExtBuildLog* log = TfrmExtBuildLog::Open();
    EXPECT_FALSE(log->btnClose->Enabled());
    // Kept apart from log because closing frees the form; after the click the checks may use this
    // handle and Current(), but not log.
    HWND wnd = log->Handle();
    EXPECT_TRUE(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(::GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU) << "no caption-bar buttons";
    ASSERT_TRUE(mgr->BuildAll(nullptr, log));
    EXPECT_TRUE(log->btnClose->Enabled());
    const std::wstring text = log->logMemo->GetText();
    EXPECT_NE(text.find(L"Found 2 units."), std::wstring::npos);
    EXPECT_NE(text.find(L"Error in unit bad at 1:12"), std::wstring::npos);
    // Lets pending paint messages through so the picture shows the finished log.
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"ext_build_log.png", wnd));
    log->btnClose->Click();
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(wnd); }));
    EXPECT_EQ(TfrmExtBuildLog::Current(), nullptr);
}

// Builds the data file, maps it from two further managers standing in for two processes, and
// checks that deleting and rebuilding are refused until both have gone.
TEST_F(ExtWin, TwoReadersMapTheDataFileAndABuildWaitsForThem) {
    Write(L"a.pas", "begin WriteLn('from the file'); end.");
    Write(L"a.xml", Dialog("A", 0));
    TfrmExtBuildLog* log = TfrmExtBuildLog::Open();
    ASSERT_TRUE(mgr->BuildAll(nullptr, log));
    // The log must be closed and pumped away here, since nothing else in the test would free it.
    log->btnClose->Click();
    PumpQueued();
    const std::wstring file = mgr->DataFileName();
    auto first = std::make_unique<TExtensionManager>(), second = std::make_unique<TExtensionManager>();
    first->DataDir = second->DataDir = tmp.Dir();
    ASSERT_TRUE(first->LoadBuildData());
    ASSERT_TRUE(second->LoadBuildData()) << "a second process maps it as well";
    EXPECT_EQ(second->Units().size(), 1u);
    EXPECT_TRUE(ExtDataFileInUse(file));
    EXPECT_FALSE(::DeleteFileW(file.c_str())) << "nobody deletes it while it is mapped";
    std::vector<std::wstring> boxes;
    {
        test::TLogCapture quiet;
        EXPECT_FALSE(mgr->BuildAll(nullptr, nullptr));
        // Copied out because the capture, with its list of boxes, ends with this scope.
        boxes = quiet.boxes;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"data file is in use"), std::wstring::npos);
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    EXPECT_EQ(second->RunUnit(ext.get(), second->Units()[0].get(), true), 0);
    // An exact match, not a search: the earlier build compiled the same unit under the same
    // capture, so one single line shows that building did not run it.
    EXPECT_EQ(out, L"from the file\n");
    first.reset();
    second.reset();
    EXPECT_FALSE(ExtDataFileInUse(file));
}

// Runs a script that raises and reads the report header inside the catch block. The first call
// carries the unit and position, and that call uses them up, so the second must not mention a
// script unit.
TEST_F(ExtWin, ACrashReportOfAFailingScriptNamesItsUnitAndPosition) {
    Write(L"sub/raise.pas", "begin\r\n  WriteLn('before');\r\n  raise Exception.Create('script failed');\r\nend.");
    Write(L"sub/raise.xml", Dialog("Raise", 0));
    // the process's manager, the one the crash reporter asks
    TExtensionManager& m = ExtensionManager();
    m.DataDir = tmp.Dir();
    m.LoadExtensions();
    TUnitInfo* u = m.FindUnit(tmp.Path(L"extensions/sub/raise.pas"));
    ASSERT_NE(u, nullptr);
    std::wstring header, later;
    try {
        m.RunUnit(nullptr, u, true);
        // Reached only if the script's exception did not get out of RunUnit, which would otherwise
        // let the test go on with empty headers.
        ADD_FAILURE() << "no error";
    } catch (const fs::EScriptError& e) {
        EXPECT_EQ(e.Message(), L"script failed");
        // what a boundary appends when it logs the error it caught
        header = GetBugReportHeader();
        later = GetBugReportHeader();
    }
    EXPECT_NE(header.find(L"script unit"), std::wstring::npos) << U8(header);
    EXPECT_NE(header.find(L"sub\\raise.pas"), std::wstring::npos) << U8(header);
    EXPECT_NE(header.find(L"script position"), std::wstring::npos);
    EXPECT_EQ(later.find(L"script unit"), std::wstring::npos) << "one report only";
    // TearDown resets just the fixture's own manager. Without this the process-wide one would go
    // on pointing at the temporary folder.
    FreeExtensionManager();
}

} // namespace
} // namespace qv
