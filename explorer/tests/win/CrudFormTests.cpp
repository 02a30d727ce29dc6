// The SQL Code Generator wizard under Wine over the PostgreSQL test server: the generator's
// templates and the ticked objects, the variables page with its pick list, the run executed on
// the server with its log, and the script written with a file per object.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "exec/worker/ProcessList.h"
#include "explorer/win/CrudForm.h"
#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Texts of the message boxes asked so far. RecordBox answers each with OK, so no modal box stops
// the test, and SetUp empties the list before each test.
std::vector<std::wstring> gBoxes;
int RecordBox(const std::wstring& text, const std::wstring&, unsigned) {
    gBoxes.push_back(text);
    return IDOK;
}

// Pixels of a colour in a window's client area as the screen shows it (one copy of the screen).
int ColorCount(HWND w, COLORREF c) {
    // A client rectangle starts at 0,0, so right and bottom serve as width and height below.
    RECT r{};
    ::GetClientRect(w, &r);
    // The copy is taken from the screen's own DC, so the client origin has to be turned into
    // screen coordinates. Whatever covers the window is counted too.
    POINT o{0, 0};
    ::ClientToScreen(w, &o);
    HDC screen = ::GetDC(nullptr), mem = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with mem: a new memory DC holds a 1x1 monochrome
    // bitmap, and a bitmap compatible with it would lose the colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, r.right, r.bottom);
    // The previous bitmap is kept so that it can be selected back before DeleteObject; a bitmap
    // still selected into a DC must not be deleted.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, r.right, r.bottom, screen, o.x, o.y, SRCCOPY);
    int n = 0;
    // Only exact matches count, so the blended pixels at the edges of smoothed text are left out
    // and callers compare with a low threshold.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) n += ::GetPixel(mem, x, y) == c;
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return n;
}

// Fixture with a live connection, a crud_main schema of three tables and one generator, "Grants".
// The assist manager holds pointers to the static preferences and query view, which outlive it.
class CrudFormWin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        // The schema is dropped first because an interrupted run may have left it behind. The
        // table it's has a quote in its name so that quoting can be checked in the generated SQL,
        // and log collects what the templates insert.
        for (const wchar_t* s : {L"DROP SCHEMA IF EXISTS crud_main CASCADE", L"CREATE SCHEMA crud_main",
                                 L"CREATE TABLE crud_main.orders (id int)", L"CREATE TABLE crud_main.\"it's\" (id int)",
                                 L"CREATE TABLE crud_main.log (obj varchar(100), who varchar(40))"})
            ASSERT_TRUE(am->dbm->ExecNonQuery(s)) << EncodeUtf8(am->dbm->lastError);
        am->cache->Clear(true);
        auto* g = static_cast<TBulksPref*>(bulks.AddKid());
        // The cast relies on the group having been built with the TBulksPref class, which decides
        // what AddKid makes.
        g->FCaption = L"Grants";
        g->dbType = dbPostgre;
        auto* v = static_cast<TBulkVarPref*>(g->variables->AddKid());
        v->FCaption = L"WHO";
        v->displayName = L"Grant to";
        v->editType = veDropDownList;
        // One choice per line: index 0 is alice, index 1 is bob.
        v->values = L"alice\r\nbob";
        // As the test sees it, usage 0 is ticked and stays so, 1 starts ticked and 2 starts
        // unticked.
        auto add = [&](const wchar_t* caption, const wchar_t* body, uint8_t mode, uint8_t usage) {
            auto* t = static_cast<TBulkPref*>(g->AddKid());
            t->FCaption = caption;
            t->body = body;
            t->execMode = mode;
            t->usageMode = usage;
        };
        // The object name lands inside a string literal, so it's must arrive there with its quote
        // doubled.
        add(L"log", L"INSERT INTO crud_main.log VALUES ('$REFACTORING_OBJECT$', '$WHO$')", 0, 0);
        // Both selected tables are empty, so each run of this template adds a row reading rows=0.
        add(L"count", L"INSERT INTO crud_main.log SELECT 'rows', COUNT(*)::text FROM $OBJECT(t)$", 0, 1);
        // Must stay unticked: run by mistake, it would drop the log table that the later checks
        // read.
        add(L"never", L"DROP SCHEMA crud_main CASCADE", 0, 2);
        BulkExpander() = [](HWND, const std::wstring& body, const std::vector<std::wstring>& names,
                            const std::function<std::wstring(size_t)>& value, std::wstring& out) {
            out = body;
            for (size_t i = 0; i < names.size(); ++i)
                for (size_t at; (at = out.find(L"$" + names[i] + L"$")) != std::wstring::npos;)
                    out.replace(at, names[i].size() + 2, value(i));
            return true;
        };
        gBoxes.clear();
        SysSeams().msgBox = RecordBox;
    }
    // GoogleTest calls this even when an ASSERT ended SetUp early, so the manager and its
    // connection are checked before use. The seams are process-wide and must not keep this test's
    // functions.
    void TearDown() override {
        SysSeams().msgBox = nullptr;
        BulkExpander() = nullptr;
        if (am && am->dbm) (void)am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS crud_main CASCADE");
    }
    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TPrefGroup bulks{nullptr, &PrefClassOf<TBulksPref>};
};

} // namespace

TEST_F(CrudFormWin, TheWizardRunsTheTemplatesOnTheTickedObjects) {
    // With no templates at all the wizard is not made: the caller gets nullptr and the user one
    // message.
    TPrefGroup none(nullptr, &PrefClassOf<TBulksPref>);
    EXPECT_EQ(ShowCRUDForm(*am, &none, nullptr, L"", -1), nullptr);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(L"There are no code generation templates available"), std::wstring::npos);

    // A generator whose variable draws its values from a query keeps the picks in one database.
    auto* owned = static_cast<TBulksPref*>(bulks.AddKid());
    owned->FCaption = L"Owned";
    owned->dbType = dbPostgre;
    auto* ov = static_cast<TBulkVarPref*>(owned->variables->AddKid());
    ov->FCaption = L"OWNER";
    ov->values = L"SELECT rolname FROM pg_roles";
    static_cast<TBulkPref*>(owned->AddKid())->FCaption = L"noop";

    TfmCRUD* f = ShowCRUDForm(*am, &bulks, nullptr, L"crud_main.orders,crud_main.it's", -1);
    ASSERT_NE(f, nullptr);
    PumpMessages(300);
    EXPECT_EQ(f->cbWork->GetText(), L"Grants");
    EXPECT_FALSE(f->fmSelObjs->tree->DbModel().SingleDatabaseAsked());
    // The change handler is called by hand after each new index, since Win32 sends no selection
    // notice for a choice made by code.
    f->cbWork->SetItemIndex(1);
    f->cbWorkChange();
    EXPECT_TRUE(f->fmSelObjs->tree->DbModel().SingleDatabaseAsked());
    f->cbWork->SetItemIndex(0);
    f->cbWorkChange();
    EXPECT_FALSE(f->fmSelObjs->tree->DbModel().SingleDatabaseAsked());
    ASSERT_EQ(f->lvObjs->ItemCount(), 3);
    HWND lv = f->lvObjs->Handle();
    EXPECT_TRUE(ListView_GetCheckState(lv, 0));
    EXPECT_TRUE(ListView_GetCheckState(lv, 1));
    EXPECT_FALSE(ListView_GetCheckState(lv, 2)) << "offered unticked";
    // An always-used template cannot be unticked.
    ListView_SetCheckState(lv, 0, FALSE);
    f->UpdateState();
    EXPECT_TRUE(ListView_GetCheckState(lv, 0));
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the bracket is left open.
    EXPECT_EQ(f->Caption().rfind(L"SQL Code Generator - Step 1 of 3 (", 0), 0u) << EncodeUtf8(f->Caption());
    EXPECT_EQ(f->btnNext->Caption(), L"Next");
    EXPECT_TRUE(f->btnNext->Enabled()) << "objects and templates are ticked";
    EXPECT_FALSE(f->btnSave->Enabled()) << "the variables come first";
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv_crud_objects.png").wstring(), f->Handle()));

    // The variables page: a pick list without a choice keeps the user there.
    f->ExecuteClick(false);
    EXPECT_EQ(f->pcMain->ActivePage(), f->tabVars);
    EXPECT_EQ(f->btnNext->Caption(), L"Execute");
    EXPECT_EQ(f->Caption().rfind(L"SQL Code Generator - Step 2 of 3", 0), 0u);
    // The same click that would execute is refused while the pick list has no choice: the page
    // stays and a message is asked.
    f->ExecuteClick(false);
    EXPECT_EQ(f->pcMain->ActivePage(), f->tabVars);
    ASSERT_FALSE(gBoxes.empty());
    EXPECT_EQ(gBoxes.back(), L"Value must be selected.");
    TComboBox* pick = nullptr;
    for (int i = 0; i < f->tabVars->ControlCount() && !pick; ++i)
        pick = dynamic_cast<TComboBox*>(f->tabVars->Controls(i));
    ASSERT_NE(pick, nullptr);
    // Picks bob, the value expected in the log rows and later in the script.
    pick->SetItemIndex(1);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv_crud_variables.png").wstring(), f->Handle()));

    // Executed on the server, object by object, listed as a background job while it runs.
    TProcessList jobs;
    // Copies of the entries at every change. The job is gone from the list once the run ends, so
    // its name, owner and progress can be checked only from these.
    std::vector<TqvProcessInfo> seen;
    jobs.OnChanged = [&](TProcessList& l) {
        for (const TqvProcessInfo& p : l.Snapshot()) seen.push_back(p);
    };
    // The global list is swapped only for the run and put back before the first ASSERT, which
    // could leave the test while the pointer still named the local list.
    TProcessList* const was = ProcessList;
    ProcessList = &jobs;
    f->ExecuteClick(false);
    ProcessList = was;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].cmdID, int32_t(cmdCodeGenerator));
    EXPECT_EQ(seen[0].Name, L"SQL code generate");
    EXPECT_EQ(seen[0].Owner, reinterpret_cast<uintptr_t>(f->Handle()));
    EXPECT_NE(seen[0].connInfo, L"");
    // The change that removes the job leaves an empty snapshot and adds nothing, so the last copy
    // shows the job's final state.
    EXPECT_EQ(seen.back().Progress, 100) << "the progress reached the end";
    EXPECT_EQ(jobs.Count(), 0u) << "ended with the run";
    EXPECT_EQ(f->pcMain->ActivePage(), f->tsLog);
    EXPECT_EQ(f->LastRun().objects, 2);
    EXPECT_EQ(f->LastRun().errors, 0) << EncodeUtf8(f->LogText());
    // Two objects times the two ticked templates, log and count, gives 4 statements.
    EXPECT_EQ(f->LastRun().executed, 4);
    EXPECT_TRUE(f->updCache);
    bool ok = false;
    const std::wstring rows = ExecQueryText(*am->dbm, L"SELECT obj || '=' || who FROM crud_main.log ORDER BY 1", &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(rows.find(L"it's=bob"), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_NE(rows.find(L"orders=bob"), std::wstring::npos);
    EXPECT_NE(rows.find(L"rows=0"), std::wstring::npos);
    const std::wstring log = f->LogText();
    EXPECT_NE(log.find(L"Start Code Generator \"Grants\""), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"Execute code from template: log"), std::wstring::npos);
    EXPECT_NE(log.find(L"End Code Generator"), std::wstring::npos);
    // With FALSE as its wParam, PBM_GETRANGE returns the upper limit of the range.
    const LRESULT barHigh = ::SendMessageW(f->pbProgress->Handle(), PBM_GETRANGE, FALSE, 0);
    EXPECT_EQ(::SendMessageW(f->pbProgress->Handle(), PBM_GETPOS, 0, 0), barHigh) << "the bar is full at the end";
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // ColorCount reads the screen, so the repaint has to be finished before the colours are
    // counted.
    PumpMessages(200);
    EXPECT_GT(ColorCount(f->reLog->Handle(), RGB(0, 0x80, 0)), 20) << "the executed templates in green";
    EXPECT_GT(ColorCount(f->reLog->Handle(), RGB(0, 0, 0xFF)), 20) << "the objects in blue";
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv_crud_log.png").wstring(), f->Handle()));

    // Back, then a script with a file per object; nothing more runs on the server.
    f->BackClick();
    EXPECT_EQ(f->pcMain->ActivePage(), f->tsObjects);
    f->chbFilePerObject->SetChecked(true);
    const fs::path dir = fs::temp_directory_path() / "qv_crud_script";
    // Files of an earlier run would make the exists checks below pass without a script being
    // written.
    fs::remove_all(dir);
    fs::create_directories(dir);
    f->ExecuteClick(false); // to the variables
    // The second click writes the script instead of executing. The choice of bob made before the
    // first run is still in force.
    f->ExecuteClick(true, (dir / "all.sql").wstring());
    EXPECT_FALSE(f->LastRun().failed) << EncodeUtf8(f->LastRun().error);
    EXPECT_TRUE(fs::exists(dir / "crud_main.orders.sql"));
    EXPECT_TRUE(fs::exists(dir / "crud_main.it's.sql"));
    std::stringstream s;
    {
        // The inner block closes the file before remove_all, because Windows does not delete a
        // file that is open without delete sharing.
        std::ifstream in(dir / "crud_main.it's.sql", std::ios::binary);
        s << in.rdbuf();
    }
    EXPECT_NE(s.str().find("VALUES ('it''s', 'bob')"), std::string::npos) << s.str();
    // The first run left 4 rows, two from each template; executing the script's statements as well
    // would have made it 8.
    const std::wstring count = ExecQueryText(*am->dbm, L"SELECT COUNT(*) FROM crud_main.log", &ok);
    EXPECT_NE(count.find(L"4"), std::wstring::npos) << "the script executed nothing: " << EncodeUtf8(count);
    fs::remove_all(dir);
    // The form is freed while the messages are pumped, so f must not be used from here on;
    // OpenCRUDForm is asked instead.
    f->btnClose->Click();
    PumpMessages(200);
    EXPECT_EQ(OpenCRUDForm(), nullptr) << "closed and freed";
}

} // namespace qv
