// The extension manager over a folder of units: what the scan makes of the files, which object
// dialogs a request gets, building and running units with their forms, events, used units and
// resources, the object dialog's result, the crash report's fields, and the build of the data
// file that later processes run from.
#include <gtest/gtest.h>

#include "extensions/DDLWrapper.h"
#include "extensions/ExtBridges.h"
#include "extensions/ExtManager.h"
#include "extensions/ScriptReg.h"
#include "extensions/StdLib.h"
#include "extensions/tests/ExtTestSupport.h"
#include "foundation/MyFileIO.h"
#include "script/tests/ScriptTestSupport.h"
#include "ui/dfm/tests/TestClasses.h"

namespace qv {
namespace {

using test::TFakeExt;
using test::TLogCapture;
using test::TTempFolder;

std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// Makes the manifest of an object dialog. As the tests use it, dlg is 0 for a custom command, 1
// for alter, 2 for create and 3 for both. The text goes in unescaped, so the arguments must hold
// no quotes, ampersands or angle brackets.
std::string Dialog(const std::string& cmd, int db, const std::string& ver, const std::string& obj,
                   const std::string& prn, int dlg) {
    return "<qvext type=\"2\" cmdname=\"" + cmd + "\" dbtype=\"" + std::to_string(db) + "\" dbminver=\"" + ver +
           "\"><objdialog objtype=\"" + obj + "\" prnobjtype=\"" + prn + "\" dlgtype=\"" + std::to_string(dlg) +
           "\"/></qvext>";
}
// Has no objdialog element, so the unit is a form for other units to use and is not offered as a
// command.
const char* kSecondaryForm = "<qvext type=\"0\" cmdname=\"\" dbtype=\"0\" dbminver=\"\"/>";

// Tests write their files below a temporary extensions folder, call LoadExtensions, and then look
// up or run units. The scan has to come after the writes, since Unit finds just what was scanned.
// SetUp replaces global state (folder, form factory, wrapper hook) that TearDown has to put back.
class ExtManager : public ::testing::Test {
protected:
    TTempFolder tmp;
    std::unique_ptr<TExtensionManager> mgr;
    // What the scripts print with WriteLn, a line feed after each call. It is declared before
    // capture, which holds a reference to it.
    std::wstring out;
    std::unique_ptr<test::TOutputCapture> capture;
    // What the object dialog wrapper does with the model; its result is the wrapper's.
    std::function<int(TDDLWrapperModel&, IRunForm&)> wrapper;
    // Stays 0 when a unit ran without the object dialog's wrapper.
    int wrapperRuns = 0;
    TRunFormFactory prevRunForms;
    decltype(ExtManagerUi().runDdlWrapper) prevWrapper;

    // Registers the bridges, the script API and the test classes before a manager exists, so that
    // scripts and form texts can name TTestForm and its controls.
    void SetUp() override {
        RegisterPortableBridges();
        InitScriptApi();
        for (const TClassInfo* c : {&TTestControl::StaticClass(), &TTestButton::StaticClass(),
                                    &TTestList::StaticClass(), &TTestForm::StaticClass()})
            AddClassByTypeInfo(fsGlobalUnit(), *c);
        // the test classes' forms are plain run forms, whatever a Windows test installed before
        prevRunForms = SetRunFormFactory(nullptr);
        // The old hook is kept here and handed back in TearDown; otherwise a later test would call
        // into a fixture that is gone.
        prevWrapper = ExtManagerUi().runDdlWrapper;
        // The folder is a global that the scan reads, so it is set before the manager is made and
        // emptied again afterwards.
        ExtensionsDir() = tmp.Path(L"extensions");
        std::filesystem::create_directories(std::filesystem::path(ExtensionsDir()));
        mgr = std::make_unique<TExtensionManager>();
        mgr->DataDir = tmp.Dir();
        capture = std::make_unique<test::TOutputCapture>(out);
        // Stands in for the dialog window: it builds the model as the real wrapper would and hands
        // it to the test's own function. That function is read when the dialog runs, so a test may
        // assign it after SetUp. Without one the result is 0, as for a plain cancel.
        ExtManagerUi().runDdlWrapper = [this](IRunForm* form, const TfsRoutineInfo& sqlFunc,
                                              IqvExtenstionInterface* intf, bool allowCreate) {
            std::unique_ptr<TComponent> owned(&form->Component()); // the wrapper takes the form over
            TDDLWrapperModel model(sqlFunc, intf, allowCreate);
            ++wrapperRuns;
            return wrapper ? wrapper(model, *form) : 0;
        };
    }
    // The hook refers to this fixture, so it is replaced first. The manager is destroyed while the
    // folder and the form factory it worked with are still in place.
    void TearDown() override {
        ExtManagerUi().runDdlWrapper = std::move(prevWrapper);
        capture.reset();
        mgr.reset();
        ExtensionsDir().clear();
        SetRunFormFactory(std::move(prevRunForms));
    }
    // The full path of a file below the extensions folder, the form in which units are found and
    // error messages name them.
    std::wstring Ext(const std::wstring& rel) const { return tmp.Path(L"extensions/" + rel); }
    void Write(const std::wstring& rel, const std::string& text) const { tmp.Write(L"extensions/" + rel, text); }
    // A missing unit is recorded as a failure and null is returned, because ASSERT cannot leave a
    // function that has a result.
    TUnitInfo* Unit(const std::wstring& rel) {
        TUnitInfo* u = mgr->FindUnit(Ext(rel));
        if (!u) ADD_FAILURE() << "no unit " << U8(rel);
        return u;
    }
    // Runs the unit; the error's message, or empty.
    std::wstring Run(const std::wstring& rel, IqvExtenstionInterface* ctx = nullptr, int* result = nullptr) {
        TIntf<IqvExtenstionInterface> own;
        if (!ctx) {
            own = TIntf<IqvExtenstionInterface>(new TFakeExt);
            ctx = own.get();
        }
        try {
            int r = mgr->RunUnit(ctx, Unit(rel), true);
            // Not reached when the run throws, so callers start with -1 to tell "no result" from
            // 0.
            if (result) *result = r;
        } catch (const fs::EScriptError& e) {
            // Compile errors come this way too, as the syntax test shows; anything that is not a
            // script error goes through to gtest and fails the test.
            return e.Message();
        }
        return L"";
    }
};

// ---- the scan

TEST_F(ExtManager, TheScanMakesUnitsOfPascalFilesWithTheirFormsAndManifests) {
    Write(L"plain.pas", "begin end.");
    Write(L"withform.pas", "begin end.");
    Write(L"withform.dfm", "object f: TTestForm\nend\n");
    // In a subfolder and with an upper-case extension: neither may keep the scan from finding it.
    Write(L"sub/deeper/dlg.PAS", "begin end.");
    Write(L"sub/deeper/dlg.xml", Dialog("Edit", 7, "9.2", "table", "", 1));
    Write(L"badroot.pas", "begin end.");
    // A manifest with the wrong root is logged and does not cost the unit: it stays in the list as
    // a secondary form.
    Write(L"badroot.xml", "<other/>");
    // A form and a manifest without a .pas beside them make no unit, which is why five base names
    // give four units.
    Write(L"orphan.dfm", "object f: TTestForm\nend\n");
    Write(L"orphan.xml", Dialog("Orphan", 7, "", "table", "", 1));
    TLogCapture log;
    mgr->LoadExtensions();
    ASSERT_EQ(mgr->Units().size(), 4u);
    EXPECT_EQ(Unit(L"plain.pas")->UnitType, suSecondaryUnit);
    EXPECT_EQ(Unit(L"withform.pas")->UnitType, suSecondaryForm);
    EXPECT_EQ(Unit(L"withform.pas")->FormFile, Ext(L"withform.dfm"));
    TUnitInfo* dlg = mgr->FindUnit(Ext(L"sub/deeper/dlg.PAS"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->UnitType, suObjDialog);
    // The version is packed with the major number in the high 16 bits and the minor in the low:
    // "9.2" becomes 9 * 65536 + 2 = 589826. Packed versions can therefore be compared as plain
    // integers.
    EXPECT_EQ(dlg->DbVerNum, (9u << 16) + 2);
    EXPECT_EQ(Unit(L"badroot.pas")->UnitType, suSecondaryForm);
    EXPECT_TRUE(log.Logged("Failed to load " + U8(Ext(L"badroot.xml")) + "\r\nInvalid Quorvane Extension manifest"));
    EXPECT_TRUE(log.boxes.empty()) << "the log only";
    // The scan compiles nothing; compiling waits for a run or a build.
    for (auto& u : mgr->Units()) EXPECT_FALSE(u->Compiled());
}

// ---- choosing object dialogs

TEST_F(ExtManager, ObjectDialogsAreChosenByKindDatabaseVersionAndObjectType) {
    const uint32_t v92 = (9u << 16) + 2, v10 = 10u << 16;
    Write(L"any.pas", "begin end.");
    // Kind 2 and version 99 would rule this dialog out of the queries below; it is the "*" that
    // sets both aside.
    Write(L"any.xml", Dialog("Anywhere", 2, "99", "*", "", 0));
    Write(L"custom.pas", "begin end.");
    Write(L"custom.xml", Dialog("Count rows", 7, "10", "", "", 0));
    Write(L"nocmd.pas", "begin end.");
    Write(L"nocmd.xml", Dialog("", 7, "", "table", "", 0));
    Write(L"alter9.pas", "begin end.");
    // Needs 9.2, so it competes with the create-or-alter dialog, which asks for 9, and with the
    // two that ask for 10.
    Write(L"alter9.xml", Dialog("Alter table", 7, "9.2", "table", "", 1));
    Write(L"alter10.pas", "begin end.");
    Write(L"alter10.xml", Dialog("Alter table 10", 7, "10", "table,view", "", 1));
    Write(L"alter10b.pas", "begin end.");
    Write(L"alter10b.xml", Dialog("Alter table 10 again", 7, "10", "table", "", 1));
    Write(L"both.pas", "begin end.");
    // Type 3 takes part in both the alter and the create queries.
    Write(L"both.xml", Dialog("Create table", 7, "9", "table", "", 3));
    Write(L"create10.pas", "begin end.");
    // Differs from "Create table" just in case, for the command name and the object type, so the
    // two count as one command and the newer one wins from version 10 on.
    Write(L"create10.xml", Dialog("create TABLE", 7, "10", "TABLE", "", 2));
    Write(L"index.pas", "begin end.");
    // An index belongs to a table, so this dialog is offered on the table, its parent type, and
    // not on the index itself.
    Write(L"index.xml", Dialog("Create index", 7, "", "index", "table", 2));
    Write(L"form.pas", "begin end.");
    Write(L"form.xml", kSecondaryForm);
    mgr->LoadExtensions();
    // Returns the command names in the order GetCommands left them. The list is taken by value, so
    // a case can start with entries already in it without touching the caller's.
    auto names = [&](int db, uint32_t ver, const std::wstring& obj, const std::wstring& sub, TScriptDlgType kind,
                     std::vector<TUnitInfo*> list = {}) {
        mgr->GetCommands(db, ver, obj, sub, kind, list);
        std::vector<std::wstring> r;
        for (TUnitInfo* u : list) r.push_back(u->CmdName);
        return r;
    };
    using TNames = std::vector<std::wstring>;
    // "*" is any kind, any version, any object; an empty type is any object of its kind
    EXPECT_EQ(names(0, 0, L"view", L"", dtCustom), TNames{L"Anywhere"});
    EXPECT_EQ(names(7, v10, L"proc", L"", dtCustom), (TNames{L"Anywhere", L"Count rows"}));
    // One below 10.0 is 9.65535 in packed form, the highest version that must still be refused.
    EXPECT_EQ(names(7, v10 - 1, L"proc", L"", dtCustom), TNames{L"Anywhere"}) << "below the minimum version";
    EXPECT_EQ(names(7, v10, L"proc", L"col", dtCustom), TNames{}) << "custom commands have no sub-objects";
    // alter: one dialog, the first with the highest version the server supports
    EXPECT_EQ(names(7, v92, L"table", L"", dtAlter), TNames{L"Alter table"}) << "9.2 beats 9";
    // 9.1 is below the 9.2 that "Alter table" needs, which leaves the dialog asking for 9.
    EXPECT_EQ(names(7, (9u << 16) + 1, L"table", L"", dtAlter), TNames{L"Create table"}) << "create-or-alter";
    EXPECT_EQ(names(7, v10, L"table", L"", dtAlter), TNames{L"Alter table 10"}) << "the first of equal versions";
    // The "-" as sub-object counts as none, so the request is about the view itself.
    EXPECT_EQ(names(7, v10, L"VIEW", L"-", dtAlter), TNames{L"Alter table 10"}) << "comma lists ignore case";
    // create: one per command name and object type, the newest that applies
    EXPECT_EQ(names(7, v10, L"table", L"", dtCreate), (TNames{L"Create index", L"create TABLE"}));
    // At 9.2 the dialog that needs 10 drops out and the older "Create table" comes back; the index
    // dialog names no minimum and stays.
    EXPECT_EQ(names(7, v92, L"table", L"", dtCreate), (TNames{L"Create index", L"Create table"}));
    // a dialog that creates a child inside the context object
    EXPECT_EQ(names(7, v10, L"table", L"index,column", dtCreate), TNames{L"Create index"});
    // No dialog here creates a column, so the parent type alone is not enough for a match.
    EXPECT_EQ(names(7, v10, L"table", L"column", dtCreate), TNames{});
    // what the list held before is merged and sorted with the rest
    TUnitInfo keep;
    keep.CmdName = L"Zzz first";
    TUnitInfo early;
    early.CmdName = L"aaa";
    // The sort ignores case: by character codes "Anywhere" would come before "aaa". The entries
    // passed in are kept even though they fit no query.
    EXPECT_EQ(names(7, v10, L"proc", L"", dtCustom, {&keep, &early}),
              (TNames{L"aaa", L"Anywhere", L"Count rows", L"Zzz first"}));
}

// ---- building and running

const char* kDialogForm =
    "object fmDlg: TTestForm\n"
    "  object btnOk: TTestButton\n"
    "    Caption = 'Go'\n"
    "    OnClick = OkClick\n"
    "  end\n"
    "  object btnOther: TTestButton\n"
    "    OnClick = NoSuchRoutine\n"
    "  end\n"
    "end\n";

// With neither a form nor a ComposeSQL function the unit is a plain script: RunUnit executes the
// main block, the wrapper is not called and the result is 0. What is freed is the running script;
// the compiled code stays with the unit.
TEST_F(ExtManager, AUnitWithoutFormOrComposeRunsItsMainBlockAndIsFreed) {
    Write(L"hello.pas", "begin WriteLn('main ran'); end.");
    Write(L"hello.xml", Dialog("Hello", 7, "", "*", "", 0));
    mgr->LoadExtensions();
    int result = -1;
    EXPECT_EQ(Run(L"hello.pas", nullptr, &result), L"");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, L"main ran\n");
    EXPECT_EQ(wrapperRuns, 0);
    EXPECT_TRUE(Unit(L"hello.pas")->Compiled());
    EXPECT_EQ(Unit(L"hello.pas")->FormBin, nullptr);
}

// Follows one dialog from start to save: the main block runs first and prints the caption "Go",
// then the wrapper clicks the button, the script's handler changes the caption, and ComposeSQL
// reads it back from the control. The script reaches the form's components by their bare names.
TEST_F(ExtManager, AnObjectDialogRunsInTheWrapperWithItsEventsBoundToRoutines) {
    Write(L"dlg.pas",
          "var clicks: Integer;\r\n"
          "procedure OkClick(Sender: TObject); begin Inc(clicks); btnOk.Caption := 'clicked ' + IntToStr(clicks); "
          "end;\r\n"
          "function ComposeSQL: string; begin Result := 'ALTER TABLE t ADD ' + btnOk.Caption; end;\r\n"
          "begin WriteLn(fmDlg.Name, ' ', btnOk.Caption, ' ', Self.Name, ' ', Context.IsCreate); end.");
    Write(L"dlg.dfm", kDialogForm);
    Write(L"dlg.xml", Dialog("Alter", 7, "", "table", "", 3));
    mgr->LoadExtensions();
    std::vector<std::wstring> composed;
    wrapper = [&](TDDLWrapperModel& m, IRunForm& form) {
        EXPECT_TRUE(m.CreateBoxVisible()) << "create-or-alter, context not in create mode";
        auto* ok = dynamic_cast<TTestButton*>(form.Component().FindComponent(L"btnOk"));
        EXPECT_NE(ok, nullptr);
        // Calling the event is the click: it enters the script's OkClick, which raises clicks to
        // 1.
        if (ok && ok->OnClick) ok->OnClick(ok);
        auto* other = dynamic_cast<TTestButton*>(form.Component().FindComponent(L"btnOther"));
        EXPECT_FALSE(other && other->OnClick) << "a handler that is no routine is dropped";
        // Composing runs the script's function again, so the statement holds the caption as it is
        // after the click.
        composed.push_back(m.RefreshSql());
        std::wstring msg;
        EXPECT_EQ(m.Save(msg), TDDLWrapperModel::srSaved);
        // True says that the dialog closed after a successful save, which makes the run's result
        // 1.
        return m.Result(true);
    };
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    // The cast is valid because ext was just made from a TFakeExt; fake does not own the object
    // and must not be used once ext is gone.
    auto* fake = static_cast<TFakeExt*>(ext.get());
    int result = -1;
    ASSERT_EQ(Run(L"dlg.pas", ext.get(), &result), L"");
    EXPECT_EQ(out, L"fmDlg Go fmDlg FALSE\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(composed, std::vector<std::wstring>{L"ALTER TABLE t ADD clicked 1"});
    // The same text that was composed is what the save sent to the connection, once.
    EXPECT_EQ(fake->conn->ran, std::vector<std::wstring>{L"ALTER TABLE t ADD clicked 1"});
    TUnitInfo* u = Unit(L"dlg.pas");
    EXPECT_NE(u->FormBin, nullptr);
    // The bindings of events to routines are compiled apart from the unit's code and kept with it
    // for the next run.
    EXPECT_NE(u->EventsIL, nullptr);

    // a second run takes the compiled path: the same form, events and result
    out.clear();
    composed.clear();
    // Without a context of the caller's this run gets a new fake one. The count is 1 again and not
    // 2: the script's variables and the form are made afresh for each run, while the compiled code
    // is reused.
    ASSERT_EQ(Run(L"dlg.pas", nullptr, &result), L"");
    EXPECT_EQ(out, L"fmDlg Go fmDlg FALSE\n");
    EXPECT_EQ(composed, std::vector<std::wstring>{L"ALTER TABLE t ADD clicked 1"});
}

TEST_F(ExtManager, TheDialogsResultSaysWhetherASaveRanAndSucceeded) {
    // Empty SQL means there is nothing to save, so the case with createMode false ends in
    // srNoChanges without touching the connection.
    Write(L"dlg.pas",
          "function ComposeSQL: string; begin\r\n"
          "  if Context.IsCreate then Result := 'CREATE x' else Result := '';\r\n"
          "end;\r\n"
          "begin end.");
    Write(L"dlg.xml", Dialog("Create", 7, "", "table", "", 3));
    mgr->LoadExtensions();
    struct TCase {
        const char* what;
        // What the fake connection answers to its Execute calls, in order; empty where no
        // statement may be sent.
        std::vector<bool> executes;
        bool createMode;
        std::vector<TDDLWrapperModel::TSaveResult> saves; // in order, then Cancel unless the last saved
        int result;
        // The message after the last save; a later successful save empties the text of an earlier
        // failure.
        const wchar_t* lastMessage;
    } cases[] = {
        {"cancel without a save", {}, true, {}, 0, L""},
        {"a save that fails, then cancel",
         {false},
         true,
         {TDDLWrapperModel::srFailed},
         2,
         L"Changes have not been saved due to errors.\r\nORA-00942: table or view does not exist"},
        {"fails, then saves", {false, true}, true, {TDDLWrapperModel::srFailed, TDDLWrapperModel::srSaved}, 1, L""},
        {"nothing to save", {}, false, {TDDLWrapperModel::srNoChanges}, 0, kNoChangesText},
    };
    // The fails-then-saves case shows the rule: the first Execute gives false, so the first Save
    // is srFailed and sets the message; the second gives true, so the message is cleared and the
    // result is 1 and not 2. Having nothing to save counts as no attempt and gives 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TIntf<IqvExtenstionInterface> ext(new TFakeExt);
        auto* fake = static_cast<TFakeExt*>(ext.get());
        fake->conn->results = c.executes;
        fake->ctx->FIsCreate = c.createMode;
        std::wstring message;
        wrapper = [&](TDDLWrapperModel& m, IRunForm&) {
            // The box is shown for a create-or-alter dialog opened on an existing object; in
            // create mode there is nothing to switch to.
            EXPECT_EQ(m.CreateBoxVisible(), !c.createMode);
            bool saved = false;
            for (TDDLWrapperModel::TSaveResult expect : c.saves) {
                EXPECT_EQ(m.Save(message), expect);
                // Only the last save counts for how the dialog closes: a success after a failure
                // is a success.
                saved = expect == TDDLWrapperModel::srSaved;
            }
            return m.Result(saved);
        };
        int result = -1;
        ASSERT_EQ(Run(L"dlg.pas", ext.get(), &result), L"");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(message, c.lastMessage);
    }
}

// A script has no other way to refuse than to show a message, so a message shown while composing
// has to cancel the SQL even though ComposeSQL did return text.
TEST_F(ExtManager, TheCreateBoxRecomposesAndAShownMessageStopsTheSql) {
    Write(L"dlg.pas",
          "function ComposeSQL: string; begin\r\n"
          "  if Context.IsCreate then Result := 'CREATE t' else Result := 'ALTER t';\r\n"
          "  if Pos('bad', Context.ObjectName) = 0 then ShowMessage('the name is missing');\r\n"
          "end;\r\n"
          "begin end.");
    Write(L"dlg.xml", Dialog("Create", 7, "", "table", "", 3));
    mgr->LoadExtensions();
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    auto* fake = static_cast<TFakeExt*>(ext.get());
    wrapper = [&](TDDLWrapperModel& m, IRunForm&) {
        // ComposeSQL returned 'ALTER t' here, yet the model gives back an empty string.
        EXPECT_EQ(m.RefreshSql(), L"") << "the script showed a message: no SQL";
        std::wstring msg;
        // Not the same as srNoChanges or srFailed: the save stops before the connection is used.
        EXPECT_EQ(m.Save(msg), TDDLWrapperModel::srNotComposed);
        // Switching the box changes the context's IsCreate and composes again at once. The script
        // still shows its message, so the new SQL is empty as well.
        EXPECT_EQ(m.SetCreate(true), L"");
        EXPECT_TRUE(fake->ctx->FIsCreate);
        return m.Result(false);
    };
    int result = -1;
    ASSERT_EQ(Run(L"dlg.pas", ext.get(), &result), L"");
    // A save that was not composed does not count as failed, so the result is 0 and not 2.
    EXPECT_EQ(result, 0) << "nothing was tried";
    EXPECT_TRUE(fake->conn->ran.empty());
}

// ---- used units and resources

TEST_F(ExtManager, AUsedFormUnitIsReachedByItsFormsNameWithRoutinesPropertiesAndComponents) {
    // The pair GetTitle and SetTitle is reached from outside as the property fmOther.Title, Twice
    // as a method of the form and btnX as its component. The setter adds brackets, so the output
    // shows that it ran and that the variable was not simply assigned.
    Write(L"lib/other.pas",
          "var FTitle: string;\r\n"
          "function GetTitle: string; begin Result := FTitle; end;\r\n"
          "procedure SetTitle(s: string); begin FTitle := '[' + s + ']'; end;\r\n"
          "function Twice(n: Integer): Integer; begin Result := n * 2; end;\r\n"
          "procedure _Hidden; begin end;\r\n"
          "begin FTitle := 'start'; WriteLn('other main'); end.");
    Write(L"lib/other.dfm", "object fmOther: TTestForm\n  object btnX: TTestButton\n    Caption = 'X'\n  end\nend\n");
    Write(L"lib/other.xml", kSecondaryForm);
    // Has neither a form nor a manifest, so its text joins the script that uses it and Helper is
    // called without a qualifier.
    Write(L"helpers.pas", "function Helper: string; begin Result := 'helped'; end;");
    Write(L"main.pas",
          "uses 'lib\\other.pas', 'helpers.pas';\r\n"
          "begin\r\n"
          "  WriteLn(fmOther.Title, ' ', fmOther.Twice(21), ' ', fmOther.btnX.Caption, ' ', Helper);\r\n"
          "  fmOther.Title := 'set';\r\n"
          "  WriteLn(fmOther.Title);\r\n"
          "end.");
    Write(L"main.xml", Dialog("Main", 7, "", "*", "", 0));
    mgr->LoadExtensions();
    ASSERT_EQ(Run(L"main.pas"), L"");
    // The used unit's main block runs first: it sets FTitle to 'start' and prints. Then come the
    // title, Twice(21) = 42, the caption X and Helper's result, and last the title as the setter
    // left it.
    EXPECT_EQ(out, L"other main\nstart 42 X helped\n[set]\n");
    TUnitInfo* main = Unit(L"main.pas");
    TUnitInfo* other = Unit(L"lib/other.pas");
    ASSERT_NE(main->Used, nullptr);
    EXPECT_EQ(*main->Used, std::vector<TUnitInfo*>{other}) << "a secondary unit is text, not a used form";
    // Counts the units that use this one: main.pas alone.
    EXPECT_EQ(other->UsingCount, 1);
    EXPECT_TRUE(other->Compiled());
    // A unit joined as text is compiled as part of its user and never gets code of its own.
    EXPECT_FALSE(Unit(L"helpers.pas")->Compiled());

    out.clear();
    ASSERT_EQ(Run(L"main.pas"), L"") << "the compiled path builds the used unit again";
    // The title is 'start' again although the first run left '[set]', so a used unit's variables
    // do not live on between runs.
    EXPECT_EQ(out, L"other main\nstart 42 X helped\n[set]\n");
}

// Each group of files fails in its own way. The units in the loops have forms because a used form
// unit is compiled as a unit of its own, and that is where going round in circles is found.
TEST_F(ExtManager, UsesThatCannotBeResolvedNameTheUnitsInvolved) {
    Write(L"a.pas", "uses 'b.pas'; begin end.");
    Write(L"a.dfm", "object fmA: TTestForm\nend\n");
    Write(L"b.pas", "uses 'a.pas'; begin end.");
    Write(L"b.dfm", "object fmB: TTestForm\nend\n");
    // The two names differ only in case and mean the same unit, so the second one is a duplicate
    // on every file system.
    Write(L"twice.pas", "uses 'f.pas', 'F.pas'; begin end.");
    Write(L"f.pas", "begin end.");
    Write(L"f.dfm", "object fmF: TTestForm\nend\n");
    Write(L"c.pas", "uses 'd.pas'; begin end.");
    Write(L"c.dfm", "object fmC: TTestForm\nend\n");
    Write(L"d.pas", "uses 'e.pas'; begin end.");
    Write(L"d.dfm", "object fmD: TTestForm\nend\n");
    Write(L"e.pas", "uses 'c.pas'; begin end.");
    Write(L"e.dfm", "object fmE: TTestForm\nend\n");
    // A loop of length one; it is reported as a circular use and not as a cross-reference.
    Write(L"self.pas", "uses 'self.pas'; begin end.");
    Write(L"self.dfm", "object fmS: TTestForm\nend\n");
    Write(L"missing.pas", "uses 'nowhere.pas'; begin end.");
    // The extension decides what a uses entry means: .pas is looked up among the units, while .xml
    // is a resource file, and each has its own message.
    Write(L"nores.pas", "uses 'nowhere.xml'; begin end.");
    Write(L"broken.pas", "uses 'bad.pas'; begin end.");
    Write(L"bad.pas", "begin WriteLn(1 +); end.");
    Write(L"bad.dfm", "object fmBad: TTestForm\nend\n");
    mgr->LoadExtensions();
    // Returns an assertion result instead of a bool, so that a failure prints the message that was
    // really given.
    auto has = [](const std::wstring& msg, const std::wstring& part) {
        return msg.find(part) != std::wstring::npos ? testing::AssertionSuccess()
                                                    : testing::AssertionFailure() << U8(msg);
    };
    // Two units that use each other directly get this message; the longer loop below prints the
    // whole chain.
    EXPECT_TRUE(has(Run(L"a.pas"), L"Cross-reference to unit 'a.pas' from unit 'b'"));
    EXPECT_TRUE(has(Run(L"twice.pas"), L"Duplicate uses of unit 'F.pas' from unit 'twice'"));
    EXPECT_TRUE(has(Run(L"c.pas"), L"Circular use of units: c -> d -> e -> c"));
    EXPECT_TRUE(has(Run(L"self.pas"), L"Circular use of units: self -> self"));
    EXPECT_TRUE(has(Run(L"missing.pas"), L"Unit " + Ext(L"nowhere.pas") + L" is not found."));
    EXPECT_TRUE(has(Run(L"nores.pas"), L"Resource file " + Ext(L"nowhere.xml") + L" does not exist."));
    // the used unit's own compile error is the error, with its name and position
    try {
        // Called directly because Run would reduce the exception to its text, and the unit name
        // and position are what this case is about.
        mgr->RunUnit(nullptr, Unit(L"broken.pas"), true);
        ADD_FAILURE() << "no error";
    } catch (const ECompileError& e) {
        EXPECT_EQ(e.UnitName, L"bad");
        // Column 18 of the unit's first line is the closing bracket after "1 +", where an operand
        // was expected.
        EXPECT_EQ(e.ErrorPos, L"1:18");
        // The failing unit is the used one, not broken.pas, with which the run began.
        EXPECT_EQ(mgr->LastUnit(), Ext(L"bad.pas"));
    }
    EXPECT_FALSE(Unit(L"bad.pas")->Compiled());
    ASSERT_NE(Unit(L"bad.pas")->CodeIL, nullptr);
    // After a failed compile the code object is there but has no content, so a CodeIL that is not
    // null does not yet mean a compiled unit; ask Compiled() instead.
    EXPECT_EQ(Unit(L"bad.pas")->CodeIL->Size(), 0);
}

// The file's data is held once by the manager and shared between units, while the object a script
// works on is made for that script. A script may change its object without the next one seeing it.
TEST_F(ExtManager, AResourceFileIsReadOnceAndEachScriptGetsItsOwnObject) {
    Write(L"res/types.xml", "<types><item name=\"int\"/></types>");
    Write(L"res/words.txt", "alpha\r\nbeta\r\n");
    Write(L"res/blob.dat", "x");
    // The object is named after the file without its extension: types is an XML document and words
    // a list of lines counted from 0, so words[1] is "beta".
    Write(L"first.pas",
          "uses 'res\\types.xml', 'res\\words.txt';\r\n"
          "begin WriteLn(types.Root.Items[0].Prop['name'], ' ', words.Count, ' ', words[1]); words.Add('mine'); end.");
    Write(L"second.pas", "uses 'res\\words.txt'; begin WriteLn(words.Count); end.");
    Write(L"first.xml", Dialog("First", 7, "", "*", "", 0));
    Write(L"second.xml", Dialog("Second", 7, "", "*", "", 0));
    mgr->LoadExtensions();
    ASSERT_EQ(Run(L"first.pas"), L"");
    ASSERT_EQ(Run(L"second.pas"), L"");
    // The second script still counts two words although the first added 'mine' to its own list.
    EXPECT_EQ(out, L"int 2 beta\n2\n");
    // Three uses of two files give two entries; blob.dat lies in the folder but no unit names it,
    // so it is not read.
    EXPECT_EQ(mgr->ResFiles().size(), 2u);
    ASSERT_NE(Unit(L"second.pas")->Resources, nullptr);
    ASSERT_EQ(Unit(L"second.pas")->Resources->size(), 1u);
    // words.txt stands second in first.pas and first in second.pas, hence the indexes 1 and 0 for
    // the same shared entry.
    EXPECT_EQ((*Unit(L"first.pas")->Resources)[1], (*Unit(L"second.pas")->Resources)[0]);

    // Drops the compiled code and the resources read for it. The units themselves stay in the
    // list, so they can still be looked up and built again.
    mgr->ClearBuildData();
    EXPECT_TRUE(mgr->ResFiles().empty());
    EXPECT_FALSE(Unit(L"first.pas")->Compiled());
    EXPECT_EQ(Unit(L"first.pas")->Resources, nullptr);
}

// ---- errors and the crash report

TEST_F(ExtManager, AFailedRunLeavesTheReportFieldsOfTheFailingStatementForOneReport) {
    Write(L"sub/boom.pas",
          "procedure Fail; begin raise Exception.Create('boom'); end;\r\n"
          "begin\r\n"
          "  try\r\n"
          "    Fail;\r\n"
          "  finally\r\n"
          "    WriteLn('cleanup');\r\n"
          "  end;\r\n"
          "end.");
    Write(L"sub/boom.xml", Dialog("Boom", 7, "", "*", "", 0));
    Write(L"quiet.pas", "begin end.");
    Write(L"quiet.xml", Dialog("Quiet", 7, "", "*", "", 0));
    Write(L"syntax.pas", "begin\r\n  WriteLn(;\r\nend.");
    Write(L"syntax.xml", Dialog("Syntax", 7, "", "*", "", 0));
    mgr->LoadExtensions();
    std::wstring unit, pos;
    EXPECT_FALSE(mgr->TakeReportFields(unit, pos)) << "no run, no fields";

    // The finally block runs while the exception is on its way, and the exception still arrives.
    EXPECT_EQ(Run(L"sub/boom.pas"), L"boom");
    EXPECT_EQ(out, L"cleanup\n");
    ASSERT_TRUE(mgr->TakeReportFields(unit, pos));
    // The unit may come back empty when the failing statement is in the unit that was run, so the
    // caller fills that in itself. The short name is relative to the extensions folder, without
    // the extension: "sub/boom", with the platform's separator.
    EXPECT_EQ(GetUnitNameOfFile(unit.empty() ? Ext(L"sub/boom.pas") : unit),
              L"sub" + std::wstring(1, std::filesystem::path::preferred_separator) + L"boom");
    EXPECT_EQ(pos.substr(0, 2), L"1:") << U8(pos) << ": the raise, not the finally block's statements";
    EXPECT_FALSE(mgr->TakeReportFields(unit, pos)) << "one report only";

    ASSERT_EQ(Run(L"quiet.pas"), L"");
    EXPECT_FALSE(mgr->TakeReportFields(unit, pos)) << "a run that ends well removes the hook";

    // A compile error leaves report fields too, although no statement ran.
    EXPECT_NE(Run(L"syntax.pas"), L"");
    ASSERT_TRUE(mgr->TakeReportFields(unit, pos));
    EXPECT_EQ(unit, Ext(L"syntax.pas"));
    EXPECT_EQ(pos, L"2:11");
}

// ---- the data file

class ExtBuild : public ExtManager {
protected:
    // Records what a build reports. In these tests kind 0 announces a unit being compiled, 1 a
    // stage of the build, 2 an error and 3 a unit that is left out.
    struct TLog : IExtBuildLog {
        std::vector<std::pair<int, std::wstring>> lines;
        std::vector<int> progress;
        bool done = false;
        void LogMsg(const std::wstring& msg, int kind) override { lines.push_back({kind, msg}); }
        void SetProgress(int p) override { progress.push_back(p); }
        void Done() override { done = true; }
        // Compares the whole text and the kind, so a message logged under another kind does not
        // count.
        bool Has(int kind, const std::wstring& msg) const {
            for (auto& l : lines)
                if (l.first == kind && l.second == msg) return true;
            return false;
        }
    };
};

// Having nothing to build is a success: the stages are logged with zero counts, the progress still
// reaches its end and a file is written.
TEST_F(ExtBuild, AnEmptyFolderBuildsAFileWithoutUnits) {
    TLog log;
    ASSERT_TRUE(mgr->BuildAll(nullptr, &log));
    EXPECT_TRUE(log.Has(1, L"Start building extensions"));
    EXPECT_TRUE(log.Has(1, L"Found 0 units."));
    EXPECT_TRUE(log.Has(1, L"Saving 0 units"));
    EXPECT_TRUE(log.Has(1, L"End building extensions"));
    EXPECT_TRUE(log.done);
    ASSERT_FALSE(log.progress.empty());
    // The scale runs to 1000, not 100, and the last step must reach it even when there are no
    // units.
    EXPECT_EQ(log.progress.back(), 1000);
    std::string bytes;
    ASSERT_TRUE(LoadFileBytes(mgr->DataFileName(), bytes));
    // The length is given because the bytes include zeros, at the first of which a plain literal
    // would end.
    EXPECT_EQ(bytes, std::string("\x3C\xA8\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
}

// First builds a folder that mixes sound, unused and failing units, then deletes the sources and
// lets a second manager run the dialog from the data file alone.
TEST_F(ExtBuild, TheFileHoldsTheDialogsAndTheFormsTheyUseAndRunsWithoutTheSources) {
    Write(L"dlg.pas",
          "uses 'part.pas', 'text.pas', 'res\\words.txt';\r\n"
          "procedure OkClick(Sender: TObject); begin WriteLn('click ', fmPart.Name, ' ', words[0]); end;\r\n"
          "function ComposeSQL: string; begin Result := Shout('drop'); end;\r\n"
          "begin WriteLn('dlg main'); end.");
    Write(L"dlg.dfm", kDialogForm);
    Write(L"dlg.xml", Dialog("Drop", 7, "9", "table", "", 1));
    Write(L"part.pas", "begin WriteLn('part main'); end.");
    Write(L"part.dfm", "object fmPart: TTestForm\nend\n");
    Write(L"part.xml", kSecondaryForm);
    // A unit without a form is compiled into its user, so Shout must work later although text.pas
    // is not among the saved units.
    Write(L"text.pas", "function Shout(s: string): string; begin Result := UpperCase(s); end;");
    Write(L"unused.pas", "begin end.");
    Write(L"unused.dfm", "object fmUnused: TTestForm\nend\n");
    Write(L"broken.pas", "begin x := ; end.");
    Write(L"broken.xml", Dialog("Broken", 7, "", "table", "", 2));
    // the columns' draw event has no bridge: binding it does not compile
    Write(L"badevent.pas", "procedure ColDraw(Sender: TObject); begin end; begin end.");
    Write(L"badevent.dfm",
          "object fmBad: TTestForm\n  object lst: TTestList\n    Columns = <\n      item\n"
          "        OnDraw = ColDraw\n      end>\n  end\nend\n");
    Write(L"badevent.xml", Dialog("Bad event", 7, "", "table", "", 2));
    Write(L"res/words.txt", "w0\r\n");
    TLog log;
    // Two units do not compile, yet the build as a whole succeeds: their errors are logged and the
    // others are saved.
    ASSERT_TRUE(mgr->BuildAll(nullptr, &log));
    EXPECT_TRUE(out.empty()) << "the build runs nothing: " << U8(out);
    // The .pas files: dlg, part, text, unused, broken and badevent.
    EXPECT_TRUE(log.Has(1, L"Found 6 units."));
    EXPECT_TRUE(log.Has(0, L"Compile unit " + Ext(L"dlg.pas")));
    bool brokenLogged = false, eventLogged = false;
    for (auto& [kind, msg] : log.lines) {
        // Compared by its beginning, up to the line number; the column and the reason are left
        // open.
        if (kind == 2 && msg.starts_with(L"Error in unit broken at 1:")) brokenLogged = true;
        if (kind == 2 && msg.starts_with(L"Error in unit  at ")) eventLogged = true;
    }
    EXPECT_TRUE(brokenLogged);
    EXPECT_TRUE(eventLogged) << "an event binding's error names no unit";
    EXPECT_TRUE(log.Has(3, L"Secondary unit " + Ext(L"unused.pas") + L" is not used anywhere; it is unloaded."));
    // Of the six, dlg and the form it uses, part, remain: text.pas went into dlg's code,
    // unused.pas is dropped, and broken.pas and badevent.pas failed.
    EXPECT_TRUE(log.Has(1, L"Saving 2 units"));
    EXPECT_EQ(log.progress.back(), 1000);

    // a later process: the units come from the file, compiled, and run without the sources
    std::filesystem::remove_all(std::filesystem::path(ExtensionsDir()));
    auto later = std::make_unique<TExtensionManager>();
    // The same folder as the first manager's, so both arrive at the same data file name.
    later->DataDir = tmp.Dir();
    ASSERT_TRUE(later->LoadBuildData());
    ASSERT_EQ(later->Units().size(), 2u);
    ASSERT_EQ(later->ResFiles().size(), 1u);
    std::vector<TUnitInfo*> dialogs;
    // Exactly the minimum version "9" is enough.
    later->GetCommands(7, 9u << 16, L"table", L"", dtAlter, dialogs);
    ASSERT_EQ(dialogs.size(), 1u);
    TUnitInfo* dlg = dialogs[0];
    EXPECT_TRUE(dlg->Compiled());
    // The form comes from the data file along with the code, so there is no form file to name.
    EXPECT_EQ(dlg->FormFile, L"");
    ASSERT_EQ(dlg->Used->size(), 1u);
    // The unit keeps the path of its source as its name, even though no file is there any more.
    EXPECT_EQ((*dlg->Used)[0]->FileName, Ext(L"part.pas"));
    std::wstring composed;
    // The hook is global, so this function also serves the second manager's run.
    wrapper = [&](TDDLWrapperModel& m, IRunForm& form) {
        auto* ok = dynamic_cast<TTestButton*>(form.Component().FindComponent(L"btnOk"));
        if (ok && ok->OnClick) ok->OnClick(ok);
        composed = m.RefreshSql();
        return 0;
    };
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    EXPECT_EQ(later->RunUnit(ext.get(), dlg, true), 0);
    // The used form's main block runs before the dialog's own, and both before the wrapper clicks.
    // The click reads the part's form and the word list, which shows that both were restored from
    // the file.
    EXPECT_EQ(out, L"part main\ndlg main\nclick fmPart w0\n");
    EXPECT_EQ(composed, L"DROP");

    // after ClearBuildData a unit from the file compiles from its source, which is gone
    later->ClearBuildData();
    // The pointer is still good: clearing the build data keeps the unit and takes away its code.
    EXPECT_FALSE(dlg->Compiled());
    EXPECT_THROW(later->RunUnit(ext.get(), dlg, true), fs::EScriptError);
}

TEST_F(ExtBuild, AFileInUseIsLeftAloneAndDamagedFilesGiveNoUnits) {
    // Any content will do, as long as it can be recognised later and is not a valid data file.
    tmp.Write(L"qvDbMgmt.sep", "old");
    // The probe is global, so it is taken out again right after the build, before the loading
    // checks below.
    SetDataFileInUseProbe([](const std::wstring&) { return true; });
    // Hides the fixture's capture of script output; this one collects log entries and message
    // boxes.
    TLogCapture capture;
    TLog log;
    EXPECT_FALSE(mgr->BuildAll(nullptr, &log));
    SetDataFileInUseProbe(nullptr);
    EXPECT_TRUE(log.lines.empty()) << "no build log";
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0], L"Quorvane extensions data file is in use. Cloase all targets and repeat operation.");
    std::string bytes;
    ASSERT_TRUE(LoadFileBytes(mgr->DataFileName(), bytes));
    // The check for use comes before any writing, so the refused build leaves the old content byte
    // for byte.
    EXPECT_EQ(bytes, "old");

    // Three bytes are no valid data file: the error is logged and turned into false, and no
    // exception reaches the caller.
    EXPECT_FALSE(mgr->LoadBuildData());
    EXPECT_TRUE(capture.Logged("Extension manager exception: Invalid extensions data file format."));
    std::filesystem::remove(std::filesystem::path(mgr->DataFileName()));
    EXPECT_FALSE(mgr->LoadBuildData()) << "no file";
}

} // namespace
} // namespace qv
