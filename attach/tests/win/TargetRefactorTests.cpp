// The refactorings in an attached editor under Wine, on every test server: an EDIT of this
// process attached as the test host's target and connected on attach takes the product's
// commands as the host sends them (WM_COMMAND to the editor). Qualify Object Names shows its
// result in the preview and writes it on OK; Rename Local Variable asks for the name in the
// prompt; Extract View and Extract Procedure create the object from the preview and put the call
// in the editor; the hint's Edit link writes the object's code with its header rewritten.
#include "aids/search/win/SearchForms.h"
#include "attach/win/MultiConnManager.h"
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "attach/TargetCompletion.h"
#include "attach/tests/win/ServerDatabase.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AppIntf.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "attach/win/TargetSearch.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/Win32Seams.h"
#include "module/TextCompare.h"
#include "refactor/DependUnit.h"
#include "refactor/win/DependForm.h"
#include "refactor/win/RefactPrvForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/PromptDlg.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

const std::string kPid = std::to_string(::GetCurrentProcessId());

std::wstring Text(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0) + 1), L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), LPARAM(s.data()))));
    return s;
}

struct TRefServer {
    const char* name;
    TDbType dbType;
    TDcType dcType;
};

const TRefServer kServers[] = {
    {"PostgreSQL", dbPostgre, dcPgLib},
    {"MariaDB", dbMySql, dcMySql},
    {"SQLite", dbSqlite, dcOdbc},
};

void PrintTo(const TRefServer& s, std::ostream* os) { *os << s.name; }

// What the dialogs of a command meet, in order: each step gets the preview or the prompt open
// at the time (the other null) from a timer inside their modal loop.
using TStep = std::function<void(TfmRefactPreview*, TfmPromptDlg*)>;
std::vector<TStep> gSteps;
ULONGLONG gSince = 0;
void CALLBACK DialogTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmRefactPreview* f = OpenRefactPreview();
    TfmPromptDlg* p = OpenPromptDialog();
    HWND w = f && f->HandleAllocated() ? f->Handle() : p && p->HandleAllocated() ? p->Handle() : nullptr;
    if (!w || !::IsWindowVisible(w)) return;
    if (gSteps.empty()) {
        // A dialog nobody expected is closed after a while: the test fails instead of hanging.
        if (::GetTickCount64() - gSince > 8000) {
            ADD_FAILURE() << "a dialog stayed open";
            ::PostMessageW(w, WM_CLOSE, 0, 0);
            gSince = ::GetTickCount64();
        }
        return;
    }
    TStep step = gSteps.front();
    gSteps.erase(gSteps.begin());
    gSince = ::GetTickCount64();
    step(f && w == f->Handle() ? f : nullptr, f && w == f->Handle() ? nullptr : p);
}

struct TDialogDriver {
    UINT_PTR timer;
    explicit TDialogDriver(std::vector<TStep> steps) {
        gSteps = std::move(steps);
        gSince = ::GetTickCount64();
        timer = ::SetTimer(nullptr, 0, 50, DialogTick);
    }
    ~TDialogDriver() {
        ::KillTimer(nullptr, timer);
        gSteps.clear();
    }
    bool AllTaken() const { return gSteps.empty(); }
};

class TargetRefactor : public testing::TestWithParam<TRefServer> {
protected:
    fs::path dir = fs::path("Z:/tmp/qv_target_refactor_" + kPid + "_" + GetParam().name);
    std::wstring dbName = DecodeUtf8("qvtr_" + kPid);
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    static inline std::vector<std::wstring> boxes;

    std::wstring SqliteFile() { return DecodeUtf8(dir.string().substr(2)) + L"/refactor.db"; }

    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        InstallWin32Seams();
        boxes.clear();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            boxes.push_back(text);
            return int(mb::IdOk);
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string made = MakeServerDatabase(GetParam().dbType, dbName);
        ASSERT_TRUE(made.empty()) << made;
        const TRefServer& s = GetParam();
        const fs::path file = dir / "Quorvane.qvs";
        ASSERT_TRUE(WriteTestOptions(
            file, L"attach_tests.exe",
            [&](TConnectPref& c) { FillServerConn(c, s.dbType, s.dcType, dbName, SqliteFile()); }, s.dbType));
        {
            // Names get their schema; the edited code goes to a file and no program is started.
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            auto* tp = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
            ASSERT_TRUE(tp && tp->rfPrefs);
            tp->rfPrefs->addSchema = qwSchema;
            tp->fileOpen = 1;
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        InstallExecDisplayWin();
        main = ::CreateWindowExW(0, L"STATIC", L"refactoring host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 760, 460,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 740, 400,
                                 main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        ::SetFocus(edit);
        PumpQueued();
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->AssistMng(), nullptr);
        ASSERT_TRUE(t->AssistMng()->dbm && t->AssistMng()->dbm->connected) << "the target connects on attach";
        for (const wchar_t* sql :
             {L"CREATE TABLE qr_orders(id int, qty int)", L"INSERT INTO qr_orders VALUES (1, 5), (2, 0)"})
            ASSERT_TRUE(Dbm().ExecNonQuery(sql)) << EncodeUtf8(Dbm().lastError);
        t->AssistMng()->cache->Clear(true);
    }
    void TearDown() override {
        if (::IsWindow(main)) ::DestroyWindow(main);
        PumpQueued();
        FreeTargetAssistPan();
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SetTargetCompletion(nullptr);
        TableShowHostFactory() = nullptr;
        ExecStatusProc() = nullptr;
        SysSeams().msgBox = nullptr;
        PrefsFileOverride.clear();
        DropServerDatabase(GetParam().dbType, dbName);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    TDBManager& Dbm() { return *t->AssistMng()->dbm; }
    // The text and the selection [a, b) as offsets into it.
    void SetText(const std::wstring& text, size_t a = 0, size_t b = 0) {
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(edit, EM_SETSEL, WPARAM(a), LPARAM(b));
        PumpQueued();
    }
    void SelectText(const std::wstring& part) {
        const std::wstring all = Text(edit);
        const size_t a = all.find(part);
        ASSERT_NE(a, std::wstring::npos);
        ::SendMessageW(edit, EM_SETSEL, WPARAM(a), LPARAM(a + part.size()));
    }
    // The command as the host's menu sends it.
    void Command(uint16_t cmd) { ::SendMessageW(edit, WM_COMMAND, cmd, 0); }
    std::wstring Schema() {
        return GetParam().dbType == dbPostgre ? L"public" : GetParam().dbType == dbMySql ? dbName : L"main";
    }
    void Shot(TfmRefactPreview& f, const std::string& what) {
        ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(DecodeUtf8(std::string("target_refactor_") + GetParam().name + "_" + what + ".png"), f.Handle());
    }
};

void Click(TButton* b) { ::PostMessageW(b->Handle(), BM_CLICK, 0, 0); }

} // namespace

// Qualify Object Names on the whole text: the count in an information box, the result in the
// preview, the editor's text replaced on OK and left as it was on Cancel.
TEST_P(TargetRefactor, QualifyNamesReviewedInThePreviewThenWritten) {
    const std::wstring text = L"-- orders\r\nSELECT qty FROM qr_orders o WHERE id = 1";
    const std::wstring want = L"-- orders\r\nSELECT o.qty FROM " + Schema() + L".qr_orders o WHERE o.id = 1";
    SetText(text);
    // The qualified text is reviewed beside the original in the text compare (its window is the
    // source-control windows' own case): here the compare records what it was shown and answers.
    class TAnswer final : public ITextCompare {
    public:
        bool ok = false;
        std::wstring shownNew, shownOrg;
        bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText) override {
            shownNew = newText;
            shownOrg = orgText;
            return ok;
        }
        void ShowFiles(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) override {}
    } answer;
    ITextCompare* const installed = TextCompare();
    SetTextCompare(&answer);
    struct TRestore {
        ITextCompare* c;
        ~TRestore() { SetTextCompare(c); }
    } restore{installed};
    Command(cmdQualifyNames);
    EXPECT_EQ(EncodeUtf8(answer.shownNew), EncodeUtf8(want));
    EXPECT_EQ(answer.shownOrg, text);
    EXPECT_EQ(Text(edit), text) << "Cancel: the editor keeps its text";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(L"Code refactoring completed. 3 object name(s) modified", 0), 0u) << EncodeUtf8(boxes[0]);
    answer.ok = true;
    Command(cmdQualifyNames);
    EXPECT_EQ(EncodeUtf8(Text(edit)), EncodeUtf8(want));
    const std::wstring qualified = Text(edit);
    EXPECT_TRUE(Dbm().ExecNonQuery(qualified.substr(qualified.find(L"SELECT")))) << EncodeUtf8(Dbm().lastError);
}

// Extract View: the selection becomes a view named in the preview, created on the server, and
// the editor gets its call in place of the selection.
TEST_P(TargetRefactor, ExtractViewCreatesTheViewAndPutsItsCall) {
    SetText(L"-- report\r\nSELECT id, qty FROM qr_orders WHERE qty > 1\r\n-- end");
    SelectText(L"SELECT id, qty FROM qr_orders WHERE qty > 1");
    std::wstring code;
    {
        TDialogDriver d({[&](TfmRefactPreview* f, TfmPromptDlg*) {
            ASSERT_NE(f, nullptr);
            ::SendMessageW(f->edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"qr_v1"));
            code = f->Code();
            Shot(*f, "extract_view");
            Click(f->btnOk);
        }});
        Command(cmdExtractView);
        EXPECT_TRUE(d.AllTaken());
    }
    // The selection is laid out in the kind's formatting style.
    EXPECT_EQ(EncodeUtf8(code),
              "CREATE VIEW qr_v1 AS\r\nSELECT id,\r\n       qty\r\n  FROM qr_orders\r\n WHERE qty > 1");
    EXPECT_EQ(EncodeUtf8(Text(edit)), "-- report\r\nSELECT * FROM qr_v1\r\n-- end");
    EXPECT_EQ(ExecQueryText(Dbm(), L"SELECT count(*) FROM qr_v1"), L"1");
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.empty() ? L"" : boxes[0]);
}

// Extract Procedure inside a routine: the variables the selection uses become the parameters,
// the procedure is created and the call replaces the statement; the outer routine then runs.
TEST_P(TargetRefactor, ExtractProcedureWithTheVariablesItUses) {
    const TDbType db = GetParam().dbType;
    if (db == dbSqlite) {
        // SQLite has no procedures: the command does nothing, no dialog opens.
        SetText(L"SELECT 1", 0, 8);
        TDialogDriver d({});
        Command(cmdExtractProcedure);
        EXPECT_EQ(Text(edit), L"SELECT 1");
        EXPECT_TRUE(boxes.empty());
        return;
    }
    const std::wstring stmt = L"UPDATE qr_orders SET qty = a + x WHERE id = a AND qty < b";
    const std::wstring outer =
        db == dbMySql
            ? L"CREATE PROCEDURE qr_outer(IN a INT, IN b INT)\r\nBEGIN\r\n  DECLARE x INT DEFAULT 1;\r\n  " + stmt +
                  L";\r\nEND"
            : L"CREATE FUNCTION qr_outer(a int, b int) RETURNS int LANGUAGE plpgsql AS $$\r\nDECLARE x int := 1;\r\n"
              L"BEGIN\r\n  " +
                  stmt + L";\r\n  RETURN 1;\r\nEND $$";
    SetText(outer);
    SelectText(stmt);
    std::wstring code;
    {
        TDialogDriver d({[&](TfmRefactPreview* f, TfmPromptDlg*) {
            ASSERT_NE(f, nullptr);
            ::SendMessageW(f->edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"qr_p1"));
            code = f->Code();
            Shot(*f, "extract_procedure");
            Click(f->btnOk);
        }});
        Command(cmdExtractProcedure);
        EXPECT_TRUE(d.AllTaken());
    }
    EXPECT_NE(code.find(L"qr_p1"), std::wstring::npos) << EncodeUtf8(code);
    const std::wstring text = Text(edit);
    EXPECT_NE(text.find(L"  CALL qr_p1(a, x, b);\r\n"), std::wstring::npos) << EncodeUtf8(text);
    EXPECT_EQ(text.find(L"UPDATE"), std::wstring::npos) << "the statement moved into the procedure";
    ASSERT_TRUE(Dbm().ExecNonQuery(text)) << EncodeUtf8(text + L": " + Dbm().lastError);
    ASSERT_TRUE(Dbm().ExecNonQuery(db == dbMySql ? L"CALL qr_outer(1, 10)" : L"SELECT qr_outer(1, 10)"))
        << EncodeUtf8(Dbm().lastError);
    EXPECT_EQ(ExecQueryText(Dbm(), L"SELECT qty FROM qr_orders WHERE id = 1"), L"2");
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.empty() ? L"" : boxes[0]);
}

// Rename Local Variable at the caret: the prompt proposes the name, every use of the variable
// takes the new one and nothing else changes. PostgreSQL's kind has the command disabled.
TEST_P(TargetRefactor, RenameLocalVariableThroughThePrompt) {
    const std::wstring text =
        L"CREATE PROCEDURE p(IN a INT)\r\nBEGIN\r\n  DECLARE x INT;\r\n  SET x = a;\r\n  SELECT x, 'x';\r\nEND";
    const size_t caret = text.find(L"x = a");
    SetText(text, caret, caret);
    std::wstring proposed, prompt;
    TDialogDriver d({[&](TfmRefactPreview*, TfmPromptDlg* p) {
        ASSERT_NE(p, nullptr);
        proposed = p->Edit->GetText();
        prompt = p->LabelText->Caption();
        ::SendMessageW(p->Edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"total"));
        Click(p->btnOk);
    }});
    Command(cmdRenameVariable);
    if (GetParam().dbType == dbPostgre) {
        EXPECT_EQ(Text(edit), text) << "disabled for the kind";
        EXPECT_EQ(gSteps.size(), 1u) << "no prompt";
        return;
    }
    EXPECT_TRUE(d.AllTaken());
    EXPECT_EQ(proposed, L"x");
    EXPECT_EQ(prompt, L"Enter new name for variable \"x\"");
    EXPECT_EQ(EncodeUtf8(Text(edit)),
              "CREATE PROCEDURE p(IN a INT)\r\nBEGIN\r\n  DECLARE total INT;\r\n  SET total = a;\r\n  SELECT total, "
              "'x';\r\nEND");
}

// Renaming a column through the dependencies wizard opened at the editor's request: the view and
// the editor's text are rewritten, and what the wizard wrote counts into the target's typing
// statistics ("qty2" twice; an object altered in place 10 more, as MariaDB's view is).
TEST_P(TargetRefactor, AColumnRenamedThroughTheWizardCountsIntoTheStatistics) {
    TAssistManager& am = *t->AssistMng();
    ASSERT_TRUE(Dbm().ExecNonQuery(L"CREATE VIEW qr_v AS SELECT id, qty FROM qr_orders"))
        << EncodeUtf8(Dbm().lastError);
    am.cache->Clear(true);
    SetText(L"SELECT qty FROM qr_orders");
    TAssistData ad;
    ASSERT_TRUE(am.InitAssistData(ad));
    ASSERT_TRUE(am.FindObject(Schema() + L".qr_orders", ad, 0, 2));
    ad.qType = qtColumns;
    am.CacheGetData(ad);
    ad.pobj[4] = am.cache->FindObj(ad.pobj[3], L"qty", 0);
    ASSERT_NE(ad.pobj[4], nullptr);
    ad.filter = L"qty2";
    ASSERT_TRUE(t->pref && t->pref->statist.active);
    t->pref->statist.typedQV = 0;
    am.ExecuteQVCommand(TargetAssistOf(*t), cmdRename, ad, 0);
    TfmDependencies* f = OpenDependencies();
    ASSERT_TRUE(f && f->model) << "the request's command opens the wizard";
    struct TClose {
        ~TClose() {
            if (TfmDependencies* w = OpenDependencies()) delete w;
        }
    } close;
    EXPECT_EQ(f->model->newName, L"qty2");
    f->cbBackupDir->SetText(dir.wstring());
    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    f->btnNextClick();
    ASSERT_EQ(f->page, 2);
    std::wstring log;
    for (const TLogLine& l : f->model->log) log += l.caption + L": " + l.text + L"\n";
    EXPECT_EQ(Text(edit), L"SELECT qty2 FROM qr_orders") << EncodeUtf8(log);
    // MariaDB's view names its column by the alias, which stays.
    const std::wstring viewCol = GetParam().dbType == dbMySql ? L"qty" : L"qty2";
    EXPECT_TRUE(Dbm().ExecNonQuery(L"SELECT id, " + viewCol + L" FROM qr_v")) << EncodeUtf8(log);
    EXPECT_TRUE(Dbm().ExecNonQuery(L"SELECT qty2 FROM qr_orders")) << EncodeUtf8(log);
    EXPECT_EQ(t->pref->statist.typedQV, GetParam().dbType == dbMySql ? 2 * 4 + 10 : 2 * 4) << EncodeUtf8(log);
}

// The hint's Edit link on a view: the code written for editing has its header rewritten so that
// running it replaces the view, and it runs on the server.
TEST_P(TargetRefactor, EditObjectWritesTheCodeWithItsHeaderRewritten) {
    const TDbType db = GetParam().dbType;
    ASSERT_TRUE(Dbm().ExecNonQuery(L"CREATE VIEW qr_ev AS SELECT id FROM qr_orders")) << EncodeUtf8(Dbm().lastError);
    TAssistManager& am = *t->AssistMng();
    am.cache->Clear(true);
    TAssistData ad;
    ad.dbType = db;
    ad.qType = qtDatabases;
    const int dbs = am.CacheGetData(ad);
    ASSERT_GT(dbs, 1);
    ad.pobj[1] =
        db == dbPostgre ? am.cache->FindObjIn(dbs, dbName, ObjBit(otDatabase)) : &am.cache->obj[size_t(dbs)][0];
    ASSERT_NE(ad.pobj[1], nullptr);
    ad.qType = qtSchemas;
    const int sch = am.CacheGetData(ad);
    ASSERT_GT(sch, 1);
    ad.pobj[2] = am.cache->FindObjIn(sch, Schema(), ObjBit(otSchema));
    ASSERT_NE(ad.pobj[2], nullptr);
    ad.qType = qtObjects;
    const int objs = am.CacheGetData(ad);
    ASSERT_GT(objs, 1);
    TCacheObject* view = am.cache->FindObjIn(objs, L"qr_ev", ObjBit(otView));
    ASSERT_NE(view, nullptr);

    wchar_t tmp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, tmp);
    const fs::file_time_type before = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    t->ExecObjCmd(cmdEditObject, view);
    fs::path written;
    for (const auto& e : fs::directory_iterator(tmp)) {
        const std::wstring n = e.path().filename().wstring();
        if (n.rfind(L"qr_ev ", 0) == 0 && e.path().extension() == ".sql" && e.last_write_time() >= before)
            written = e.path();
    }
    ASSERT_FALSE(written.empty()) << "no file for the view's code";
    std::ifstream in(written, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    fs::remove(written);
    const std::wstring code = DecodeUtf8(ss.str());
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.empty() ? L"" : boxes[0]);
    // PostgreSQL replaces the view; MariaDB and SQLite drop it and create it again.
    EXPECT_EQ(code.find(db == dbPostgre ? L"CREATE OR REPLACE VIEW" : L"DROP VIEW"), 0u) << EncodeUtf8(code);
    // Each part between the batch delimiter's lines runs (without one, each terminated statement).
    std::wstring delim = am.pref ? am.pref->batchDelim : std::wstring();
    if (delim.empty()) delim = L";";
    size_t from = 0, runs = 0;
    while (from < code.size()) {
        const std::wstring end = delim == L";" ? delim : L"\r\n" + delim;
        size_t to = code.find(end, from);
        if (to == std::wstring::npos) to = code.size();
        const std::wstring part = TrimStr(code.substr(from, to - from));
        if (!part.empty()) {
            EXPECT_TRUE(Dbm().ExecNonQuery(part)) << EncodeUtf8(part + L": " + Dbm().lastError);
            ++runs;
        }
        from = to + end.size();
    }
    EXPECT_GE(runs, db == dbPostgre ? 1u : 2u) << EncodeUtf8(code);
    EXPECT_EQ(ExecQueryText(Dbm(), L"SELECT count(*) FROM qr_ev"), L"2");
}

// The two multi-server searches open from their commands as the host sends them, over the
// editor's connection among the others.
TEST_P(TargetRefactor, TheMultiServerSearchesOpenFromTheirCommands) {
    ASSERT_EQ(OpenCodeSearch(), nullptr);
    // The tree opens at the editor's context: with no name at the caret, its database and
    // schema.
    const std::wstring text = L"SELECT qty FROM qr_orders ";
    SetText(text, text.size(), text.size());
    Command(cmdCodeSearch);
    TfmCodeSearch* code = OpenCodeSearch();
    ASSERT_NE(code, nullptr);
    {
        const auto& sel = code->objTree->tree->Model().SelectedNodes();
        ASSERT_EQ(sel.size(), 1u);
        EXPECT_TRUE(EqualText(code->objTree->tree->DbModel().NodeName(sel[0]), Schema()))
            << EncodeUtf8(code->objTree->tree->DbModel().NodeName(sel[0]));
    }
    Command(cmdDataSearch);
    TfmDataSearch* data = OpenDataSearch();
    ASSERT_NE(data, nullptr);
    for (const TDbTreeModel* m : {&code->objTree->tree->DbModel(), &data->objTree->tree->DbModel()}) {
        const auto& conns = m->Connections();
        EXPECT_TRUE(
            std::any_of(conns.begin(), conns.end(), [&](const TDbTreeConn& c) { return c.am == t->AssistMng(); }));
    }
    // A second command brings the open window back rather than a second one; its group combo
    // lists the stored groups, and a group chosen shows only its members (and the editor's own).
    TPrefsRoot* root = MultiConnManager()->GetPrefsRoot();
    ASSERT_NE(root, nullptr);
    auto* none = static_cast<TConnectGrPref*>(root->connGrs->AddKid());
    none->FCaption = L"Nobody";
    none->assoc.assign(size_t(root->conns->Count()), L'0');
    Command(cmdCodeSearch);
    EXPECT_EQ(OpenCodeSearch(), code);
    EXPECT_EQ(code->objTree->cbConnGr->Items()->Count(), 2);
    ASSERT_TRUE(code->objTree->onGroup);
    const size_t all = code->objTree->tree->DbModel().Connections().size();
    code->objTree->onGroup(0);
    for (const TDbTreeConn& c : code->objTree->tree->DbModel().Connections())
        EXPECT_LT(c.value, 0) << EncodeUtf8(c.caption);
    code->objTree->onGroup(-1);
    EXPECT_EQ(code->objTree->tree->DbModel().Connections().size(), all);
    root->connGrs->DelKid(none);
    code->Release();
    data->Release();
    PumpQueued();
    // The application interface's command opens each window too, with no editor behind it:
    // the saved connections only, none of them the editor's.
    if (!QvApplication) CreateProcessListAndApp();
    ASSERT_EQ(OpenCodeSearch(), nullptr);
    QvApplication->ExecCommand(cmdCodeSearch);
    code = OpenCodeSearch();
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(::IsWindowVisible(code->Handle()));
    QvApplication->ExecCommand(cmdDataSearch);
    data = OpenDataSearch();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(::IsWindowVisible(data->Handle()));
    for (const TDbTreeModel* m : {&code->objTree->tree->DbModel(), &data->objTree->tree->DbModel()})
        for (const TDbTreeConn& c : m->Connections()) EXPECT_NE(c.am, t->AssistMng());
    code->Release();
    data->Release();
    PumpQueued();
    FreeMultiConnManager();
}

// The searches opened at a request's object (the explorer's selection, a hint's object) select
// that object on the editor's connection; a context on another server's connection opens at
// the saved connection of that server, with the kind's objects of its schema checked and the
// connection groups drawn each after its picture.
TEST_P(TargetRefactor, TheSearchesOpenAtTheRequestsObjectOnItsConnection) {
    TAssistManager& am = *t->AssistMng();
    const std::wstring text = L"SELECT qty FROM qr_orders";
    SetText(text, text.size() - 3, text.size() - 3);
    TAssistData ad;
    ASSERT_TRUE(am.CaretObject(*TargetAssistOf(*t), ad));
    ASSERT_TRUE(ad.pobj[3] && EqualText(ad.pobj[3]->name(), L"qr_orders"));
    am.ExecuteQVCommand(TargetAssistOf(*t), cmdDataSearch, ad, 0);
    TfmDataSearch* data = OpenDataSearch();
    ASSERT_NE(data, nullptr) << "the request's command opens the window";
    TqvDbTreeView& dt = *data->objTree->tree;
    auto topOf = [](PVirtualNode n) {
        while (n && n->Parent()) n = n->Parent();
        return n;
    };
    auto connValue = [&](TqvDbTreeView& tv, PVirtualNode n) -> int64_t {
        const int c = tv.DbModel().NodeConnection(topOf(n));
        return c < 0 ? int64_t(-2) : tv.DbModel().Connections()[size_t(c)].value;
    };
    {
        const auto& sel = dt.Model().SelectedNodes();
        ASSERT_EQ(sel.size(), 1u);
        EXPECT_TRUE(EqualText(dt.DbModel().NodeName(sel[0]), L"qr_orders"));
        const int c = dt.DbModel().NodeConnection(topOf(sel[0]));
        ASSERT_GE(c, 0);
        const TDbTreeConn& conn = dt.DbModel().Connections()[size_t(c)];
        EXPECT_TRUE(conn.am == &am ||
                    (conn.value >= 0 && MultiConnManager()->GetPref(int(conn.value))->IsEqv(*am.connPref)))
            << "on the editor's own connection";
        const int64_t row = dt.Model().RowOf(sel[0]);
        EXPECT_GE(row, dt.Model().TopRow());
        EXPECT_LT(row, dt.Model().TopRow() + dt.VisibleRowCapacity()) << "scrolled into view";
    }
    data->Release();
    PumpQueued();
    // An explorer folder's request (its schema, the folder's kinds): the schema's tables checked.
    {
        TAssistData folder = ad;
        folder.pobj[3] = folder.pobj[4] = nullptr;
        folder.filterTypes = ObjBit(otTable);
        am.ExecuteQVCommand(TargetAssistOf(*t), cmdDataSearch, folder, 0);
        TfmDataSearch* f = OpenDataSearch();
        ASSERT_NE(f, nullptr);
        TqvDbTreeView& ft = *f->objTree->tree;
        std::vector<std::wstring> checked;
        for (PVirtualNode n = ft.Model().GetFirstChecked(); n; n = ft.Model().GetNextChecked(n))
            if (const TDbTreeNode* d = ft.DbModel().NodeData(n); d && d->nodeType == dbeObject && d->type == otTable)
                checked.push_back(ft.DbModel().NodeName(n));
        EXPECT_EQ(checked, std::vector<std::wstring>{L"qr_orders"});
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(DecodeUtf8(std::string("data_search_at_folder_") + GetParam().name + ".png"), f->Handle());
        f->Release();
        PumpQueued();
    }
    // No caller connection: the context's kind, server and database name the saved one.
    TAssistData cur;
    ASSERT_TRUE(am.InitAssistData(cur));
    TDbTreeContext ctx{cur.GetCtxDB(), cur.GetCtxSchema(), L"", otTable};
    ctx.dbType = GetParam().dbType;
    ctx.srvName = am.connPref ? am.connPref->srvName : std::wstring();
    ASSERT_TRUE(TargetOpenSearchAt(nullptr, nullptr, cmdDataSearch, &ctx));
    TfmDataSearch* code = OpenDataSearch();
    ASSERT_NE(code, nullptr);
    TqvDbTreeView& ct = *code->objTree->tree;
    ASSERT_FALSE(ct.DbModel().Connections().empty());
    EXPECT_EQ(ct.DbModel().Connections()[0].value, 0) << "no node of a caller";
    bool found = false;
    for (PVirtualNode n = ct.Model().GetFirstChecked(); n; n = ct.Model().GetNextChecked(n))
        if (EqualText(ct.DbModel().NodeName(n), L"qr_orders")) {
            found = true;
            EXPECT_EQ(connValue(ct, n), 0);
        }
    EXPECT_TRUE(found) << "the schema's tables are checked";
    EXPECT_TRUE(ct.Model().SelectedNodes().empty()) << "checking selects nothing";
    // The group combo draws the group picture (the blue drum) left of its text.
    TComboBox& gr = *code->objTree->cbConnGr;
    ::RedrawWindow(code->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    SaveWindowPng(DecodeUtf8(std::string("search_open_at_context_") + GetParam().name + ".png"), code->Handle());
    HDC dc = ::GetDC(gr.Handle());
    int blue = 0;
    for (int x = 2; x < 22; ++x)
        for (int y = 2; y < 20; ++y) {
            const COLORREF c = ::GetPixel(dc, x, y);
            if (GetBValue(c) > 150 && GetRValue(c) < 100) ++blue;
        }
    ::ReleaseDC(gr.Handle(), dc);
    EXPECT_GT(blue, 10) << "the group picture";
    code->Release();
    PumpQueued();
    FreeMultiConnManager();
}

// The search window's connection menu on the saved connections: a rename is stored in the
// options file and shown by a window opened later; the editor's own connection (not one of
// the saved ones here: it has no stored entry of its own) is the first node, which cannot be
// renamed, changed or deleted; a deleted connection leaves the file and the tree.
TEST_P(TargetRefactor, TheConnectionMenuRenamesAndDeletesSavedConnections) {
    auto saved = [&]() -> std::vector<std::wstring> {
        TPrefsRoot root(PrefsFileOverride);
        EXPECT_TRUE(root.Load());
        std::vector<std::wstring> names;
        if (auto* conns = dynamic_cast<TConnectGrPref*>(root.TopGroup(L"conns")))
            for (int i = 0; i < conns->Count(); ++i) names.push_back(conns->Kid(i)->Caption());
        return names;
    };
    auto has = [](const std::vector<std::wstring>& v, const std::wstring& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    Command(cmdCodeSearch);
    TfmCodeSearch* f = OpenCodeSearch();
    ASSERT_NE(f, nullptr);
    {
        TfrmDBTreeMC& mc = *f->objTree;
        auto top = [&](unsigned i) { return mc.tree->Model().Child(nullptr, i); };
        const auto& conns = mc.tree->DbModel().Connections();
        ASSERT_EQ(conns.size(), 2u);
        EXPECT_EQ(conns[0].value, -1);
        EXPECT_EQ(conns[0].am, t->AssistMng());
        ASSERT_EQ(conns[1].value, 0);
        const std::wstring oldName = conns[1].caption;
        // The editor's own connection: disconnect and refresh only.
        mc.tree->SelectNode(top(0));
        mc.BuildMenu();
        EXPECT_FALSE(mc.miRename1->FEnabled);
        EXPECT_FALSE(mc.miChange1->FEnabled);
        EXPECT_FALSE(mc.miDelete1->FEnabled);
        EXPECT_TRUE(mc.miDisconnect->FEnabled);
        EXPECT_FALSE(mc.RenameConnectionTo(top(0), L"Mine"));
        bool allowed = true;
        mc.tree->OnEditing(*mc.tree, top(0), 0, allowed);
        EXPECT_FALSE(allowed);
        // The saved one, its menu opened from the Menu button with the "Connection" submenu.
        mc.tree->SelectNode(top(1));
        MovePointerTo({0, 0});
        // The last item ("Connection") and into its submenu.
        EXPECT_EQ(MenuShot(L"code_search_connection_menu.png", mc.Handle(), {VK_UP, VK_RIGHT},
                           [&] { mc.btnMenu->OnClick(mc.btnMenu); }),
                  2)
            << "the menu and its Connection submenu";
        mc.BuildMenu();
        EXPECT_TRUE(mc.miRename1->FEnabled);
        EXPECT_TRUE(mc.miDelete1->FEnabled);
        mc.tree->OnEditing(*mc.tree, top(1), 0, allowed);
        EXPECT_TRUE(allowed);
        ASSERT_TRUE(mc.RenameConnectionTo(top(1), L"Renamed connection"));
        const auto names = saved();
        EXPECT_TRUE(has(names, L"Renamed connection"));
        EXPECT_FALSE(has(names, oldName));
    }
    f->Release();
    PumpQueued();
    Command(cmdCodeSearch);
    f = OpenCodeSearch();
    ASSERT_NE(f, nullptr);
    TfrmDBTreeMC& again = *f->objTree;
    ASSERT_EQ(again.tree->DbModel().Connections().size(), 2u);
    EXPECT_EQ(again.tree->DbModel().Connections()[1].caption, L"Renamed connection");
    again.tree->SelectNode(again.tree->Model().Child(nullptr, 1));
    again.DeleteConnection();
    EXPECT_EQ(again.tree->DbModel().Connections().size(), 1u);
    EXPECT_FALSE(has(saved(), L"Renamed connection"));
    f->Release();
    PumpQueued();
    FreeMultiConnManager();
}

INSTANTIATE_TEST_SUITE_P(Servers, TargetRefactor, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<TRefServer>& i) { return std::string(i.param.name); });

} // namespace qv
