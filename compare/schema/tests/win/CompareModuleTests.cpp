// The compare's module as a target's commands reach it under Wine, on the PostgreSQL test server:
// the data compare window, the schema and job compare windows on the saved connections and the editor's own, with the
// options' rule sets and the editor's context; the script handed to the editor the window came
// from while that editor lives; the object tree pane of the editor's connection; and a target
// without options or connection naming what is missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "compare/data/win/DataCompareForm.h"
#include "compare/win/CompareSelTreeFrame.h"
#include "compare/schema/win/SchCmpTreePan.h"
#include "compare/schema/win/SchemaCompareForm.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/CommandTable.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "module/Module.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/BaseForm.h"
#include "ui/win/DockPan.h"

namespace qv {

extern const TModule CompareModule;

namespace {

// One saved connection, the test server's, whose context match the test chooses.
struct OneSaved final : ISavedConns {
    TConnectPref pref{nullptr};
    TDbSession* session = nullptr;
    int byContext = 0;
    int Count() override { return 1; }
    TConnectPref* Pref(int i) override { return i == 0 ? &pref : nullptr; }
    TDbSession* Session(int i) override { return i == 0 ? session : nullptr; }
    int Find(const std::wstring& caption) override { return caption == pref.Caption() ? 0 : -1; }
    int FindByContext(TDbType, const std::wstring&, const std::wstring&) override { return byContext; }
};

// A target as its commands see it: the test's options, connection and window, and what it was
// asked to open or found missing.
struct Target final : TCmdHost {
    TTargetPref* pref = nullptr;
    TDbSession* session = nullptr;
    HWND wnd = nullptr;
    std::vector<TOpenDoc> opened;
    std::vector<std::wstring> missing;
    TTargetPref* Pref() override { return pref; }
    TDbSession* Session() override { return session; }
    uintptr_t Window() override { return uintptr_t(wnd); }
    bool OpenDocument(const TOpenDoc& d) override {
        opened.push_back(d);
        return true;
    }
    std::vector<HWND> editorsAttached;
    bool AttachEditorWindow(uintptr_t w) override {
        editorsAttached.push_back(HWND(w));
        return true;
    }
    void Missing(uint32_t, const std::wstring& what) override { missing.push_back(what); }
};

// The process's own-editor target as the target layer would attach it: what was asked.
std::vector<std::pair<HWND, std::wstring>> attachedNamed;
bool AttachNamed(uintptr_t wnd, const wchar_t* name) {
    attachedNamed.emplace_back(HWND(wnd), name);
    return true;
}

struct NoRunner final : ICmdRunner {
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}
};

// The module's answer to command id on target.
intptr_t RunCmd(Target& target, unsigned id) {
    for (const TCmdRow& r : CompareModule.rows)
        if (id >= r.first && id <= r.last) {
            NoRunner runner;
            return r.run(TCmdCall{target, runner, r, id, 0});
        }
    ADD_FAILURE() << "no row for " << id;
    return -1;
}

class CompareModuleCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(root_.Load()) << "the shipped options file"; }
    void SetUp() override {
        SetFormsIniFileName((std::filesystem::temp_directory_path() / "qv-cmpmod-forms.ini").wstring());
        ASSERT_TRUE(fm.Connect(dbPostgre, PgConnInfo()));
        fm.pref.root = &root_;
        saved.pref.FCaption = L"Saved PostgreSQL";
        saved.session = &fm.am->session;
        attachedNamed.clear();
        CompareModule.start(TModuleEnv{.savedConns = &saved, .attachNamedTarget = &AttachNamed});
        tpref.root = &root_;
        target.pref = &tpref;
        target.session = &fm.am->session;
        target.wnd = ::CreateWindowExW(0, L"STATIC", L"editor", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                       nullptr, nullptr);
        ASSERT_NE(target.wnd, nullptr);
        PublishCmdHost(uintptr_t(target.wnd), &target);
    }
    void TearDown() override {
        WithdrawCmdHost(&target);
        for (TfmSchemaCompare* f : OpenSchemaCompares()) delete f;
        for (TfmDataCompare* f : OpenDataCompares()) delete f;
        for (TSchemaCmpTreePane* p : OpenSchCmpTreePanes()) DestroyPaneWindow(p);
        PumpQueued();
        if (target.wnd) ::DestroyWindow(target.wnd);
        CompareModule.stop();
        fm.pref.root = nullptr;
        SetFormsIniFileName({});
    }
    std::size_t RuleSets() const {
        std::size_t n = 0;
        for (int i = 0; root_.schemaCmp && i < root_.schemaCmp->Count(); ++i)
            n += dynamic_cast<TSchemaComparePref*>(root_.schemaCmp->Kid(i)) != nullptr;
        return n;
    }

    static inline TPrefsRoot root_{DecodeUtf8(QV_FACTORY_FILE)};
    TFactoryManager fm;
    OneSaved saved;
    TTargetPref tpref{nullptr};
    Target target;
};

TEST_F(CompareModuleCommands, OpenTheWindowsOnTheTargetsConnectionsAndHandItTheScript) {
    // The editor's connection is the saved one: the saved connections as they are, it checked.
    ASSERT_EQ(RunCmd(target, cmdCompareSchema), 1);
    ASSERT_EQ(OpenSchemaCompares().size(), 1u);
    TfmSchemaCompare* f = OpenSchemaCompares().back();
    EXPECT_EQ(f->Caption(), L"Schema Compare");
    EXPECT_TRUE(f->taskName.empty());
    ASSERT_EQ(f->host.conns.size(), 1u);
    EXPECT_EQ(f->host.conns[0].caption, L"Saved PostgreSQL");
    ASSERT_TRUE(f->host.conns[0].open);
    EXPECT_EQ(f->host.conns[0].open(), fm.am.get()) << "the saved entry opens its own manager";
    EXPECT_EQ(f->host.ctxConn, 0);
    ASSERT_TRUE(f->host.ctx);
    EXPECT_EQ(f->host.ctx->dbName, TestEnv("QV_PG_DB"));
    EXPECT_EQ(f->host.ruleSets.size(), RuleSets());
    EXPECT_GT(RuleSets(), 0u);
    EXPECT_NE(f->host.filtersFile.find(L"scfilters.xml"), std::wstring::npos);
    // The script goes to the editor the window came from, and nowhere once that editor went.
    ASSERT_TRUE(f->host.openInEditor);
    EXPECT_TRUE(f->host.openInEditor(L"ALTER TABLE t ADD c integer;", L"sync.sql", L"qvtest", L"conn"));
    ASSERT_EQ(target.opened.size(), 1u);
    EXPECT_EQ(target.opened[0].text, L"ALTER TABLE t ADD c integer;");
    EXPECT_EQ(target.opened[0].fileName, L"sync.sql");
    EXPECT_EQ(target.opened[0].db, L"qvtest");
    EXPECT_EQ(target.opened[0].connInfo, L"conn");
    EXPECT_TRUE(target.opened[0].path.empty());
    // The script's editor is an editor of that target; once it went, of the process's target
    // for the product's own editor windows.
    HWND editor = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(f->host.attachEditor);
    EXPECT_TRUE(f->host.attachEditor(editor));
    EXPECT_EQ(target.editorsAttached, std::vector<HWND>{editor});
    EXPECT_TRUE(attachedNamed.empty());
    WithdrawCmdHost(&target);
    EXPECT_FALSE(f->host.openInEditor(L"x", L"sync.sql", L"", L""));
    EXPECT_EQ(target.opened.size(), 1u);
    EXPECT_TRUE(f->host.attachEditor(editor));
    ASSERT_EQ(attachedNamed.size(), 1u);
    EXPECT_EQ(attachedNamed[0].first, editor);
    EXPECT_EQ(attachedNamed[0].second, L"Quorvane Code Editor");
    EXPECT_EQ(target.editorsAttached.size(), 1u);
    ::DestroyWindow(editor);
    PublishCmdHost(uintptr_t(target.wnd), &target);

    // An editor connection that is none of the saved ones comes first, and the job compare
    // opens as its own window.
    saved.byContext = -1;
    ASSERT_EQ(RunCmd(target, cmdCompareJobs), 1);
    ASSERT_EQ(OpenSchemaCompares().size(), 2u);
    TfmSchemaCompare* j = OpenSchemaCompares().back();
    EXPECT_EQ(j->Caption(), L"Job Compare");
    EXPECT_EQ(j->taskName, L"Jobs");
    ASSERT_EQ(j->host.conns.size(), 2u);
    EXPECT_EQ(j->host.conns[0].am, fm.am.get());
    EXPECT_EQ(j->host.conns[0].value, -1);
    EXPECT_EQ(j->host.conns[1].caption, L"Saved PostgreSQL");
    EXPECT_EQ(j->host.ctxConn, -1);
    EXPECT_TRUE(target.missing.empty());
}

// The editor's stored connection is the saved one of its name only with the same settings: the
// same name with another password comes first in the tree as the editor's own, whatever server
// it shares with the saved one.
TEST_F(CompareModuleCommands, TheEditorsConnectionIsASavedOneOnlyWithItsSettings) {
    saved.pref.srvName = L"db.example";
    saved.pref.userPswd = L"one";
    TConnectPref own{nullptr};
    own.FCaption = saved.pref.FCaption;
    own.srvName = saved.pref.srvName;
    TConnectPref* const keep = fm.am->connPref;
    struct TBack {
        TAssistManager& am;
        TConnectPref* pref;
        ~TBack() { am.connPref = pref; }
    } back{*fm.am, keep};
    const struct {
        const wchar_t* pswd;
        int64_t ctxConn;
        size_t conns;
    } cases[] = {{L"one", 0, 1}, {L"two", -1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.pswd));
        own.userPswd = c.pswd;
        fm.am->connPref = &own;
        ASSERT_EQ(RunCmd(target, cmdCompareData), 1);
        TfmDataCompare* f = OpenDataCompares().back();
        EXPECT_EQ(f->host.ctxConn, c.ctxConn);
        ASSERT_EQ(f->host.conns.size(), c.conns);
        if (c.ctxConn < 0) EXPECT_EQ(f->host.conns[0].am, fm.am.get());
    }
}

// 61069 opens a new data compare window each time, on the saved connections with the editor's
// schema selected.
TEST_F(CompareModuleCommands, CompareDataOpensTheDataCompareWindowOnTheEditorsContext) {
    ASSERT_EQ(RunCmd(target, cmdCompareData), 1);
    ASSERT_EQ(RunCmd(target, cmdCompareData), 1);
    ASSERT_EQ(OpenDataCompares().size(), 2u);
    TfmDataCompare* f = OpenDataCompares().back();
    EXPECT_EQ(f->Caption(), L"Data Compare");
    ASSERT_EQ(f->host.conns.size(), 1u);
    EXPECT_EQ(f->host.conns[0].caption, L"Saved PostgreSQL");
    EXPECT_EQ(f->host.ctxConn, 0);
    ASSERT_TRUE(f->host.ctx);
    EXPECT_EQ(f->host.ctx->dbName, TestEnv("QV_PG_DB"));
    // The editor's schema selected in the scope tree, nothing checked for the user yet.
    PVirtualNode sel = f->objTree->tree->Model().GetFirstSelected();
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(f->objTree->tree->DbModel().NodeData(sel), nullptr);
    EXPECT_EQ(f->objTree->tree->DbModel().NodeData(sel)->name, f->host.ctx->schemaName);
    EXPECT_EQ(f->objTree->CheckedCount(), 0);
    EXPECT_TRUE(f->rbScope[1]->Checked());
    EXPECT_EQ(f->GetToolInfo().cmd, cmdCompareData);
    EXPECT_TRUE(target.missing.empty());
}

// The explorer's and the hints' compare commands come with their request: the window opens at
// the request's object (the data compare at a table) or schema (the schema compare) on its
// connection, that node selected in the scope tree.
TEST_F(CompareModuleCommands, TheExplorersCommandsOpenTheCompareAtTheirObject) {
    TDBManager& dbm = *fm.am->dbm;
    for (const wchar_t* sql : {L"DROP SCHEMA IF EXISTS zq_cmpreq CASCADE", L"CREATE SCHEMA zq_cmpreq",
                               L"CREATE TABLE zq_cmpreq.t1(id int)", L"CREATE TABLE zq_cmpreq.t2(id int)"})
        ASSERT_TRUE(dbm.ExecNonQuery(sql)) << EncodeUtf8(dbm.lastError);
    fm.am->cache->Clear(true);
    struct TExplorerTarget final : TAssistTarget {
        HWND w = nullptr;
        TAssistManager* mng = nullptr;
        TEditManager* EditMng() override { return nullptr; }
        TAssistManager* AssistMng() override { return mng; }
        uintptr_t WindowId() override { return uintptr_t(w); }
        int GetDbContext(TDbConnInfo&, bool) override { return 0; }
    } at;
    at.w = target.wnd;
    at.mng = fm.am.get();
    TAssistData table;
    ASSERT_TRUE(fm.am->InitAssistData(table));
    ASSERT_TRUE(fm.am->FindObject(L"zq_cmpreq.t2", table, 0, 2));
    ASSERT_NE(table.pobj[3], nullptr);
    TAssistData schema = table;
    schema.pobj[3] = nullptr;
    auto shot = [](TBaseForm& f, const wchar_t* png) {
        ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(png, f.Handle());
    };
    fm.am->ExecuteQVCommand(&at, cmdCompareData, table, 0);
    if (!OpenDataCompares().empty()) shot(*OpenDataCompares()[0], L"data_compare_at_explorer_table.png");
    fm.am->ExecuteQVCommand(&at, cmdCompareSchema, schema, 0);
    if (!OpenSchemaCompares().empty()) shot(*OpenSchemaCompares()[0], L"schema_compare_at_explorer_schema.png");
    fm.am->trm = nullptr;
    ASSERT_EQ(OpenDataCompares().size(), 1u) << "the data compare opened";
    ASSERT_EQ(OpenSchemaCompares().size(), 1u) << "the schema compare opened";
    TfmDataCompare* d = OpenDataCompares()[0];
    ASSERT_TRUE(d->host.ctx);
    EXPECT_EQ(d->host.ctx->objName, L"t2");
    const std::pair<TfrmCompareSelTree*, const wchar_t*> cases[] = {{d->objTree, L"t2"},
                                                                    {OpenSchemaCompares()[0]->objTree, L"zq_cmpreq"}};
    for (const auto& [tree, name] : cases) {
        PVirtualNode sel = tree->tree->Model().GetFirstSelected();
        ASSERT_NE(sel, nullptr) << EncodeUtf8(name);
        EXPECT_EQ(tree->tree->DbModel().NodeName(sel), name);
    }
    EXPECT_TRUE(target.missing.empty());
    (void)dbm.ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_cmpreq CASCADE");
}

TEST_F(CompareModuleCommands, TheTreePaneOpensOnTheEditorsConnection) {
    ASSERT_EQ(RunCmd(target, cmdSchemaCompareTree), 1);
    EXPECT_TRUE(target.missing.empty());
    ASSERT_EQ(OpenSchCmpTreePanes().size(), 1u);
    TSchemaCmpTreePane* p = OpenSchCmpTreePanes().back();
    EXPECT_EQ(p->Caption().rfind(L"PostgreSQL ", 0), 0u) << EncodeUtf8(p->Caption());
    ASSERT_NE(p->form, nullptr);
    EXPECT_FALSE(p->form->lblError->Visible()) << EncodeUtf8(p->form->lblError->Caption());
    DestroyPaneWindow(p);
    PumpQueued();
    EXPECT_TRUE(OpenSchCmpTreePanes().empty());
}

TEST_F(CompareModuleCommands, ATargetWithoutOptionsOrConnectionSaysWhatIsMissing) {
    Target bare;
    for (unsigned id : {cmdCompareSchema, cmdCompareJobs, cmdSchemaCompareTree}) EXPECT_EQ(RunCmd(bare, id), 0) << id;
    EXPECT_EQ(bare.missing,
              (std::vector<std::wstring>{L"schema compare rules", L"schema compare rules", L"the completion manager"}));
    EXPECT_TRUE(OpenSchemaCompares().empty());
}

} // namespace
} // namespace qv
