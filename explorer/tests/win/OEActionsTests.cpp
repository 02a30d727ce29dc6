// The explorer's "Update Statistics" and "New DB Object" dialogs under Wine, driven from a timer
// inside their modal loops; statistics run on the PostgreSQL test server over a table whose name
// carries a double quote. Each dialog leaves a picture in the temporary folder.
#include "assist/cache/SchCmpTypes.h"
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "exec/worker/ProcessList.h"
#include "explorer/win/OEActions.h"
#include "explorer/tests/win/DialogSteps.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

using dialogsteps::TDrive;

// Text beyond 511 characters is cut off, and the zeroed buffer yields an empty string if the
// window gives no text.
std::wstring Caption(HWND w) {
    wchar_t buf[512] = {};
    ::GetWindowTextW(w, buf, 512);
    return buf;
}

// Prints the full path as well as returning it, so the test's output tells where to find the
// picture.
std::wstring Png(const char* name) {
    const fs::path p = fs::temp_directory_path() / name;
    std::printf("picture: %s\n", p.string().c_str());
    return p.wstring();
}

// Each test gets its own connection and a freshly built schema, since gtest makes a new fixture
// object per test. The tests work through the inherited manager `am` and the preferences `pref`.
class OEDialogs : public ::testing::Test, protected TFactoryManager {
protected:
    void SetUp() override {
        ASSERT_TRUE(Connect(dbPostgre, PgConnInfo()));
        // There is no clean-up after a test, so the schema may survive from an earlier run;
        // dropping it first with CASCADE makes the script repeatable. In SQL a doubled quote
        // inside a quoted identifier stands for one, so the first table's real name is odd"name.
        ASSERT_TRUE(Executed(
            *am, std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS q7w_main CASCADE", L"CREATE SCHEMA q7w_main",
                                           L"CREATE TABLE q7w_main.\"odd\"\"name\" (id int, n text)",
                                           L"CREATE TABLE q7w_main.plain (id int)"}));
        // The schema has just been recreated, so anything cached about it beforehand could
        // describe dropped objects.
        am->cache->Clear(true);
        ASSERT_TRUE(am->InitAssistData(ad));
    }
    // Carries the target from FindObject to the dialog. The tests rely on pobj[3] being set when a
    // table was found and null when only a schema was.
    TAssistData ad;
};

// Returns the statistics dialog as the base form type, which is what the driver's steps receive;
// they cast it back.
TCustomForm* StatForm() { return OpenUpdateStatDialog(); }

} // namespace

TEST_F(OEDialogs, UpdateStatisticsOnATableRunsTheChosenStatementAndLogsIt) {
    ASSERT_TRUE(am->FindObject(L"q7w_main.\"odd\"\"name\"", ad, ObjBit(otTable), 2));
    ASSERT_NE(ad.pobj[3], nullptr);
    std::wstring caption, log;
    std::vector<std::wstring> choices;
    bool closeEnabled = true, execEnabledAfter = true;
    // The driver must exist before Execute is called, because Execute does not return until the
    // dialog closes. Its steps run in order inside that modal loop. A step returning true hands
    // over to the next; one returning false is tried again later.
    TDrive drive(StatForm, {
                               [&](TCustomForm* f) {
                                   auto* d = static_cast<TfrmUpdateStat*>(f);
                                   caption = Caption(d->Handle());
                                   for (auto* c : d->choices) choices.push_back(c->Caption());
                                   // This choice leaves a trace the last check can tell apart: a
                                   // plain ANALYZE does not set last_vacuum in PostgreSQL, and
                                   // neither does VACUUM FULL.
                                   d->choices[1]->SetChecked(true); // VACUUM ANALYZE
                                   return true;
                               },
                               [&](TCustomForm* f) {
                                   EXPECT_TRUE(SaveWindowPng(Png("qv-oe-update-stat.png"), f->Handle()));
                                   static_cast<TfrmUpdateStat*>(f)->btnExec->Click();
                                   return true;
                               },
                               [&](TCustomForm* f) {
                                   auto* d = static_cast<TfrmUpdateStat*>(f);
                                   // Polls until the run is over, so the log and the button states
                                   // below are the final ones.
                                   if (d->Running()) return false;
                                   log = d->LogText();
                                   closeEnabled = d->btnCancel->Enabled();
                                   execEnabledAfter = d->btnExec->Enabled();
                                   return true;
                               },
                               [&](TCustomForm* f) {
                                   EXPECT_TRUE(SaveWindowPng(Png("qv-oe-update-stat-log.png"), f->Handle()));
                                   // The same button cancels before a run and closes the dialog
                                   // after it.
                                   EXPECT_EQ(static_cast<TfrmUpdateStat*>(f)->btnCancel->Caption(), L"Close");
                                   static_cast<TfrmUpdateStat*>(f)->btnCancel->Click();
                                   return true;
                               },
                           });
    // True means a run was started, not that it succeeded; the cancelled run further down also
    // expects true.
    EXPECT_TRUE(TfrmUpdateStat::Execute(am.get(), &ad));
    EXPECT_TRUE(drive.Finished());
    EXPECT_NE(caption.find(L"Update Statistics for Table \""), std::wstring::npos) << EncodeUtf8(caption);
    // The caption shows the quoted identifier, with its inner quote doubled, whereas the log line
    // checked below shows the bare name with a single quote.
    EXPECT_NE(caption.find(L".\"q7w_main\".\"odd\"\"name\""), std::wstring::npos) << EncodeUtf8(caption);
    EXPECT_EQ(choices, (std::vector<std::wstring>{L"ANALYZE table", L"VACUUM (reclaim free space) and ANALYZE table",
                                                  L"VACUUM FULL (full rebuild) and ANALYZE table"}));
    EXPECT_NE(log.find(L"q7w_main.odd\"name ... OK"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"Completed successfully"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_TRUE(closeEnabled);
    EXPECT_FALSE(execEnabledAfter);
    bool ok = true;
    // The catalogue stores the name unquoted, hence the single quote here. The table was created
    // in SetUp, and autovacuum is recorded in another column, so a value in last_vacuum comes from
    // this run.
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm,
                                    L"SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = 'q7w_main' AND "
                                    L"relname = 'odd\"name' AND last_vacuum IS NOT NULL",
                                    &ok)),
              L"1");
}

TEST_F(OEDialogs, UpdateStatisticsOnASchemaSaysTablesAndCancelRunsNothing) {
    // No type bits are given, and the name resolves to the schema alone, leaving the table slot
    // null.
    ASSERT_TRUE(am->FindObject(L"q7w_main", ad, 0, 1));
    ASSERT_EQ(ad.pobj[3], nullptr);
    std::vector<std::wstring> choices;
    std::wstring caption;
    TDrive drive(StatForm, {[&](TCustomForm* f) {
                     auto* d = static_cast<TfrmUpdateStat*>(f);
                     caption = Caption(d->Handle());
                     for (auto* c : d->choices) choices.push_back(c->Caption());
                     // Closes the dialog without pressing Execute, which is why Execute returns
                     // false below.
                     d->btnCancel->Click();
                     return true;
                 }});
    EXPECT_FALSE(TfrmUpdateStat::Execute(am.get(), &ad));
    EXPECT_TRUE(drive.Finished());
    EXPECT_NE(caption.find(L"Update Statistics for Schema \""), std::wstring::npos) << EncodeUtf8(caption);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], L"ANALYZE tables");
    // A kind without statements shows no dialog.
    pref.dbType = dbDB2;
    // The driver has used up its only step, so a dialog opened here would have nothing to close
    // it.
    EXPECT_FALSE(TfrmUpdateStat::Execute(am.get(), &ad));
    pref.dbType = dbPostgre;
}

// A run is listed in the process's job list while it runs, and the list's Cancel stops it
// before its next table, as Stop does.
TEST_F(OEDialogs, AStatisticsRunIsAListedJobThatTheListCancels) {
    // The schema holds two tables, so there is work left for the cancel to prevent.
    ASSERT_TRUE(am->FindObject(L"q7w_main", ad, 0, 1));
    TProcessList list;
    TProcessList* const saved = ProcessList;
    // The global list is swapped for a local one, to be observed in isolation. It has to be put
    // back before `list` goes out of scope.
    ProcessList = &list;
    // The owner is the dialog's window handle stored as an integer. Posting only queues the
    // message, so the dialog handles the cancel when it next processes messages.
    list.postCancel = [](uintptr_t owner) { ::PostMessageW(reinterpret_cast<HWND>(owner), WM_APP_CANCELJOB, 0, 0); };
    std::vector<TqvProcessInfo> seen;
    // The entry is recorded before the size is tested, so only the very first sighting cancels. If
    // cancelling raises another change, that nested call finds a size of 2 or more and does not
    // cancel again.
    list.OnChanged = [&](TProcessList& l) {
        for (const TqvProcessInfo& p : l.Snapshot()) {
            seen.push_back(p);
            if (seen.size() == 1) l.CancelProcess(p.ID);
        }
    };
    HWND dialog = nullptr;
    std::wstring log;
    TDrive drive(StatForm, {[&](TCustomForm* f) {
                                dialog = f->Handle();
                                static_cast<TfrmUpdateStat*>(f)->btnExec->Click();
                                return true;
                            },
                            [&](TCustomForm* f) {
                                auto* d = static_cast<TfrmUpdateStat*>(f);
                                if (d->Running()) return false;
                                log = d->LogText();
                                d->btnCancel->Click();
                                return true;
                            }});
    EXPECT_TRUE(TfrmUpdateStat::Execute(am.get(), &ad));
    // Restored ahead of the ASSERT below, which would leave the test early and keep the global
    // pointing at a dead object.
    ProcessList = saved;
    EXPECT_TRUE(drive.Finished());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].Name, L"Update statistics");
    EXPECT_EQ(seen[0].Owner, reinterpret_cast<uintptr_t>(dialog));
    EXPECT_FALSE(seen[0].connInfo.empty());
    EXPECT_EQ(list.Count(), 0u) << "the job ends with the run";
    // In the log " ... " separates a table's name from its result, as in odd"name ... OK, so its
    // absence means no table got that far.
    EXPECT_EQ(log.find(L" ... "), std::wstring::npos) << "no table ran after the cancel: " << EncodeUtf8(log);
}

TEST_F(OEDialogs, NewDbObjectEnablesOkOnlyWithAChoice) {
    // Both start opposite to the expected values, so the checks fail if the first step never runs.
    bool okFirst = false, okNone = true;
    TDrive drive([] { return static_cast<TCustomForm*>(OpenNewDBObjectDialog()); },
                 {[&](TCustomForm* f) {
                      auto* d = static_cast<TfrmNewDBObject*>(f);
                      okFirst = d->btnOk->Enabled();
                      // Each type in its compare picture, an unknown one in the plain object's.
                      EXPECT_NE(d->ListView->SmallImages(), nullptr);
                      // A known type's picture is its index plus 15, so index 0 would be picture
                      // 15; the unknown "Gizmo" gets 14, just before that range.
                      EXPECT_EQ(d->ListView->Items(0)->ImageIndex, SchCmpTypeIndex(L"Table") + 15);
                      EXPECT_EQ(d->ListView->Items(3)->ImageIndex, SchCmpTypeIndex(L"Sequence") + 15);
                      EXPECT_EQ(d->ListView->Items(4)->ImageIndex, 14);
                      d->ListView->SetItemIndex(-1);
                      // Called by hand after the selection is changed in code, so that OK's state
                      // is worked out again before it is read.
                      d->ListViewChange();
                      okNone = d->btnOk->Enabled();
                      d->ListView->SetItemIndex(2);
                      d->ListViewChange();
                      return true;
                  },
                  [&](TCustomForm* f) {
                      EXPECT_TRUE(SaveWindowPng(Png("qv-oe-new-object.png"), f->Handle()));
                      static_cast<TfrmNewDBObject*>(f)->btnOk->Click();
                      return true;
                  }});
    // The result is the zero-based position in the list passed in: row 2, "Procedure", was
    // selected.
    EXPECT_EQ(OEChooseNewObject({L"Table", L"View", L"Procedure", L"Sequence", L"Gizmo"}), 2);
    EXPECT_TRUE(drive.Finished());
    EXPECT_TRUE(okFirst);
    EXPECT_FALSE(okNone);
    // With nothing to offer the answer is -1, the value for no choice.
    EXPECT_EQ(OEChooseNewObject({}), -1);
}

} // namespace qv
