// The refactoring preview under Wine on the real PostgreSQL server: the proposed name and code,
// a name change rewriting the code, a failed creation keeping the dialog open with the name
// selected, Enter in the name box creating the view and the editor getting its call; the
// review of qualified names taking the edited text on OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "Scintilla.h"

#include "assist/EditUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "edit/MemEditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/SeamsGuard.h"
#include "module/TextCompare.h"
#include "refactor/win/RefactPrvForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/BaseForm.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// The queue lives in a function because Tick is a plain timer callback with no place for test
// data. Each test fills it before it opens the dialog.
std::vector<std::function<void(TfmRefactPreview&)>>& Steps() {
    static std::vector<std::function<void(TfmRefactPreview&)>> s;
    return s;
}
// Counts ticks in a row that find the dialog visible with no step left. At 60 ms a tick, the limit
// of 150 is about nine seconds.
int gIdleTicks = 0;
// Runs at most one step per tick, and only while the preview is on screen, so a step's effects are
// settled through the message loop before the next step looks at them.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TfmRefactPreview* f = OpenRefactPreview();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    if (Steps().empty()) {
        // A dialog that should have closed by now is cancelled: the test fails instead of hanging.
        if (++gIdleTicks == 150) ::PostMessageW(f->btnCancel->Handle(), BM_CLICK, 0, 0);
        return;
    }
    gIdleTicks = 0;
    auto step = Steps().front();
    // The step is copied and taken off the queue before it runs. A step may pump messages, as
    // Repaint does, and a tick arriving meanwhile would otherwise run the same step a second time.
    Steps().erase(Steps().begin());
    step(*f);
}

std::wstring WinText(HWND w) {
    wchar_t b[512] = {};
    ::GetWindowTextW(w, b, 512);
    return b;
}

void Repaint(TfmRefactPreview& f) {
    ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
}

class RefactPrvWin : public testing::Test {
protected:
    // The process id in the name keeps test processes that run side by side from sharing one
    // settings file.
    fs::path ini = fs::temp_directory_path() / ("qv_refactprv_" + std::to_string(::GetCurrentProcessId()) + ".ini");
    void SetUp() override { SetFormsIniFileName(ini.wstring()); }
    void TearDown() override {
        // The steps capture locals of the finished test by reference, so none may stay behind for
        // the next test.
        Steps().clear();
        SetFormsIniFileName(L"");
        fs::remove(ini);
    }
};

} // namespace

TEST_F(RefactPrvWin, ExtractViewThroughThePreview) {
    TFactoryManager m;
    ASSERT_TRUE(m.Connect(dbPostgre, PgConnInfo()));
    // The views are dropped before the table, because PostgreSQL refuses to drop a table that a
    // view still depends on. That matters when an earlier run left qr_w1 behind.
    ASSERT_TRUE(Executed(
        *m.am, std::vector<std::wstring>{L"DROP VIEW IF EXISTS qr_w1", L"DROP VIEW IF EXISTS qr_taken",
                                         L"DROP TABLE IF EXISTS qr_wt", L"CREATE TABLE qr_wt(id int, name text)",
                                         L"CREATE VIEW qr_taken AS SELECT 1 AS one"}));
    TEditManager em(new TMemEditCtrl());
    auto* mem = static_cast<TMemEditCtrl*>(em.ec);
    mem->SetText(L"-- list\nSELECT id, name FROM qr_wt WHERE id > 2\n");
    em.dbType = dbPostgre;
    // The first line with its line break has 8 characters and the query has 39, so the selection
    // runs from 8 to 47 and leaves out the final line break.
    TEditPos sel{8, 1, 47, 1};
    mem->SetCurSel(&sel);

    TSeamsGuard g;
    // Static, so the message box replacement can reach it without a capture. It is emptied first
    // because a repeated run in the same process would find the old texts.
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    std::wstring caption, firstName, firstCode, renamedCode, nameLabel, selected;
    bool stayedOpen = false;
    Steps() = {
        [&](TfmRefactPreview& f) {
            caption = WinText(f.Handle());
            firstName = f.edName->GetText();
            nameLabel = f.lbName->Caption();
            firstCode = f.Code();
            // An object of that name exists already: the server's error, the dialog stays.
            ::SendMessageW(f.edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"qr_taken"));
            ::SendMessageW(f.btnOk->Handle(), BM_CLICK, 0, 0);
        },
        [&](TfmRefactPreview& f) {
            // Read one tick after the failed OK, so it shows that the dialog outlived the server's
            // error.
            stayedOpen = ::IsWindowVisible(f.Handle()) != 0;
            // EM_GETSEL fills in the start and the end of the selection. With the whole of
            // qr_taken selected these are 0 and 8, and substr gives back the full name.
            DWORD a = 0, b = 0;
            ::SendMessageW(f.edName->Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
            selected = f.edName->GetText().substr(a, b - a);
            ::SendMessageW(f.edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"qr_w1"));
            renamedCode = f.Code();
            Repaint(f);
            SaveWindowPng(L"refactor_preview_extract_view.png", f.Handle());
            // Enter in the name box creates the object.
            ::SetFocus(f.edName->Handle());
            ::PostMessageW(f.edName->Handle(), WM_KEYDOWN, VK_RETURN, 1);
        },
    };
    // A timer without a window is served by whatever message loop the thread is running, so the
    // steps reach the dialog while RunRefactorCommand is still waiting for it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, Tick);
    TRefactorCmdEnv env;
    env.em = &em;
    env.am = m.am.get();
    ASSERT_TRUE(RunRefactorCommand(cmdExtractView, env));
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(OpenRefactPreview(), nullptr);
    EXPECT_EQ(caption, L"Quorvane - Refactoring - Extract View");
    EXPECT_EQ(firstName, L"View1");
    EXPECT_EQ(nameLabel, L"View Name:");
    EXPECT_EQ(firstCode, L"CREATE VIEW View1 AS\r\nSELECT id, name FROM qr_wt WHERE id > 2");
    EXPECT_EQ(renamedCode, L"CREATE VIEW qr_w1 AS\r\nSELECT id, name FROM qr_wt WHERE id > 2");
    // One box and no more: the taken name fails once, and creating qr_w1 afterwards raises no
    // message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"qr_taken"), std::wstring::npos);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(selected, L"qr_taken");
    // Just the selected query is replaced by the call; the comment line above and the line break
    // after it stay.
    EXPECT_EQ(mem->GetText(), L"-- list\nSELECT * FROM qr_w1\n");
    // Reading from the view proves that it exists on the server, not merely that the editor's text
    // changed.
    EXPECT_TRUE(m.am->dbm->ExecNonQuery(L"SELECT * FROM qr_w1")) << EncodeUtf8(m.am->dbm->lastError);
}

TEST_F(RefactPrvWin, QualifiedNamesReviewedBeforeTheyReplaceTheText) {
    std::wstring shown;
    Steps() = {[&](TfmRefactPreview& f) {
        shown = f.Code();
        // Qualifying creates no object, so there is no name to ask for.
        EXPECT_FALSE(f.edName->Visible());
        // The added line makes the edited text differ from the proposed one, so the last check
        // fails if OK hands back the proposal instead of the edit.
        f.SetCode(shown + L"\r\n-- checked");
        Repaint(f);
        SaveWindowPng(L"refactor_preview_qualify.png", f.Handle());
        ::SendMessageW(f.btnOk->Handle(), BM_CLICK, 0, 0);
    }};
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, Tick);
    std::wstring text = L"SELECT o.qty FROM public.qr_orders o";
    EXPECT_TRUE(ShowQualifyPreview(text, dbPostgre, 2));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(shown, L"SELECT o.qty FROM public.qr_orders o");
    EXPECT_EQ(text, L"SELECT o.qty FROM public.qr_orders o\r\n-- checked");
}

// With a text compare installed, Qualify Object Names shows the original beside the qualified
// text there; Ok replaces the editor's text, Cancel leaves it.
TEST_F(RefactPrvWin, QualifyShowsTheTextCompareAndKeepsTheTextOnCancel) {
    TFactoryManager m;
    ASSERT_TRUE(m.Connect(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(Executed(
        *m.am, std::vector<std::wstring>{L"DROP TABLE IF EXISTS qr_qc", L"CREATE TABLE qr_qc(id int, qty int)"}));
    // Stands in for the compare window: it records both texts and answers at once with the preset
    // result, so no window has to be operated.
    class TFakeCompare final : public ITextCompare {
    public:
        bool answer = false;
        std::wstring shownNew, shownOrg;
        bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText) override {
            shownNew = newText;
            shownOrg = orgText;
            return answer;
        }
        void ShowFiles(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) override {}
    } compare;
    SetTextCompare(&compare);
    const std::wstring original = L"SELECT qty FROM qr_qc";
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        TEditManager em(new TMemEditCtrl());
        auto* mem = static_cast<TMemEditCtrl*>(em.ec);
        mem->SetText(original);
        em.dbType = dbPostgre;
        compare.answer = ok;
        // Emptied before each round, so the text recorded in the Cancel round cannot satisfy the
        // check of the Ok round.
        compare.shownNew.clear();
        TRefactorCmdEnv env;
        env.em = &em;
        env.am = m.am.get();
        // In this mode the table gains its schema and the column gains its table name: qty becomes
        // qr_qc.qty and qr_qc becomes public.qr_qc.
        env.mode = qwSchema;
        env.ui.info = [](const std::wstring&) {};
        ASSERT_TRUE(RunRefactorCommand(cmdQualifyNames, env));
        EXPECT_EQ(compare.shownOrg, original);
        EXPECT_EQ(compare.shownNew, L"SELECT qr_qc.qty FROM public.qr_qc");
        EXPECT_EQ(mem->GetText(), ok ? compare.shownNew : original);
        EXPECT_EQ(OpenRefactPreview(), nullptr); // the preview is not shown
    }
    // The compare object is a local of this test, so the registration has to end before it goes
    // out of scope.
    SetTextCompare(nullptr);
}

} // namespace qv
