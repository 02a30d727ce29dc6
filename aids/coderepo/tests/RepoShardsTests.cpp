// A refresh whose new objects are indexed on threads answers every search exactly as one that
// wrote them itself, reports the same progress, and writes nothing when a thread fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/RepoSearch.h"
#include "aids/coderepo/RepoShards.h"
#include "aids/coderepo/tests/RepoFixture.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {
namespace {

const TRepoFillOptions kSerial{1, 1};
const TRepoFillOptions kThreads{3, 1};

// One repository file, made as the store makes it.
struct TRepoFile {
    std::string file;
    std::unique_ptr<TSQLiteDatabase> db;
    explicit TRepoFile(const std::filesystem::path& dir) : file((dir / "qvCodeRepo.db").string()) {
        db = std::make_unique<TSQLiteDatabase>(file);
        db->GetTable("PRAGMA journal_mode=WAL");
        db->ExecSQL(kCodeRepoCreateSql);
        PrepareKeyTable(*db);
    }
};

// Everything a search can tell of a match: the ranked list with its ranks and the engine's
// match statistics (row and word counts of the whole index among them), and the reuse search's
// rows with their code and match offsets, both in their own order.
std::vector<std::string> Answers(TSQLiteDatabase& db, const std::string& match) {
    std::vector<std::string> out;
    auto ranked = db.GetTable(kContextSearchSql, {match});
    for (; !ranked->EOF_(); ranked->Next())
        out.push_back(ranked->FieldAsString(0) + "|" + ranked->FieldAsString(1) + "|" + ranked->FieldAsString(2));
    auto stats = db.GetTable(
        "SELECT DOCID, rank(matchinfo(QV_CODE_DUMP), 0.0, 0.0, 1.0), "
        "hex(matchinfo(QV_CODE_DUMP, 'pcnalx')) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ? "
        "ORDER BY 2 DESC, 1",
        {match});
    for (; !stats->EOF_(); stats->Next())
        out.push_back(stats->FieldAsString(0) + "|" + std::to_string(stats->FieldAsDouble(1)) + "|" +
                      stats->FieldAsString(2));
    auto reuse = db.GetTable(std::string(kReuseSearchSql) + "ORDER BY DOCID", {match});
    for (; !reuse->EOF_(); reuse->Next())
        out.push_back(reuse->FieldAsString(0) + "|" + reuse->FieldAsString(1) + "|" + reuse->FieldAsString(2) + "|" +
                      reuse->FieldAsString(3) + "|" + reuse->FieldAsString(4));
    return out;
}

std::vector<std::string> Keys(TSQLiteDatabase& db) {
    std::vector<std::string> out;
    auto t = db.GetTable("SELECT DOCID, OBJNAME, OBJTIME FROM QV_CODE_KEYS ORDER BY DOCID");
    for (; !t->EOF_(); t->Next())
        out.push_back(t->FieldAsString(0) + "|" + t->FieldAsString(1) + "|" + t->FieldAsString(2));
    return out;
}

// Words as the servers' code has them: identifiers with "_", keywords, numbers, a few letters
// beyond ASCII; some words come often in one routine, so that ranks differ.
const wchar_t* const kWords[] = {L"emp_dept", L"emp",    L"order_id", L"orders", L"sum",      L"amount",
                                 L"select",   L"where",  L"x_y_z",    L"total",  L"straße",   L"Größe",
                                 L"_lead",    L"trail_", L"42",       L"9_a",    L"customer", L"invoice_line"};

class RepoShards : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEngine();
        // A refresh's log copy holds its file open for a while; on Windows the folder could
        // not be emptied before it ends.
        WaitForRepoLogCopy();
        dir_ = FreshDir("shards");
        std::filesystem::create_directories(dir_ / "serial");
        std::filesystem::create_directories(dir_ / "threads");
        // What the repository holds before: three objects, one of which changes.
        cat.schemas[L"db.app"] = {{L"emp_dept_sync", otProc, EncodeDate(2026, 3, 1)},
                                  {L"totals", otFunc, EncodeDate(2026, 3, 2)}};
        cat.code[L"emp_dept_sync"] = L"create procedure emp_dept_sync() begin update emp_dept set x = 1; end";
        cat.code[L"totals"] = L"create function totals() returns int return (select sum(amount) from orders)";
    }
    void TearDown() override { WaitForRepoLogCopy(); }
    // 1,500 new routines in three schemas.
    void AddMany() {
        unsigned seed = 7;
        for (int s = 0; s < 3; ++s) {
            auto& rows = cat.schemas[L"db.gen" + std::to_wstring(s)];
            for (int i = 0; i < 500; ++i) {
                const std::wstring name = L"gen" + std::to_wstring(s) + L"_obj_" + std::to_wstring(i);
                rows.push_back({name, i % 4 == 0 ? otTrigger : otFunc, EncodeDate(2026, 4, 1 + i % 20)});
                std::wstring code = L"create function " + name + L"() as $$ select ";
                for (int w = 0; w < 12 + i % 30; ++w) {
                    seed = seed * 1103515245u + 12345u;
                    code += kWords[(seed >> 8) % (sizeof kWords / sizeof kWords[0])];
                    code += w % 5 == 4 ? L" from t where " : L", ";
                }
                cat.code[name] = code + L"1 $$";
            }
        }
        cat.schemas[L"db.app"][1].time += 1; // changed
        cat.code[L"totals"] = L"create function totals() returns int return (select sum(price) from orders)";
    }
    std::filesystem::path dir_;
    TFakeCatalogue cat;
};

using TSaid = std::vector<std::pair<std::wstring, int>>;
TRepoProgressProc Record(TSaid& said) {
    return [&said](const std::wstring* t, int pc) {
        said.emplace_back(t ? *t : L"", pc);
        return false;
    };
}

TEST_F(RepoShards, IndexedOnThreadsTheRepositoryAnswersAsWrittenInOne) {
    TRepoFile serial(dir_ / "serial"), threads(dir_ / "threads");
    FillCodeRepository(*serial.db, cat, nullptr, kSerial);
    FillCodeRepository(*threads.db, cat, nullptr, kSerial);
    AddMany();
    TSaid saidSerial, saidThreads;
    const TRepoFillResult a = FillCodeRepository(*serial.db, cat, Record(saidSerial), kSerial);
    const TRepoFillResult b = FillCodeRepository(*threads.db, cat, Record(saidThreads), kThreads);
    EXPECT_EQ(b.updated, 1501);
    EXPECT_EQ(b.indexed, 1502);
    EXPECT_EQ(b.failed, 0);
    EXPECT_EQ(b.summary, a.summary);
    EXPECT_EQ(saidThreads, saidSerial) << "the same texts at the same percentages";
    EXPECT_EQ(threads.db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP_segdir WHERE level >= 3"), 3)
        << "one merged segment from each thread";
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(std::filesystem::exists(threads.file + "-part" + std::to_string(k))) << "its file is removed";

    const char* const queries[] = {"emp_dept",
                                   "emp",
                                   "order_id",
                                   "_lead",
                                   "trail_",
                                   "9_a",
                                   "straße",
                                   "GRÖßE",
                                   "sum",
                                   "price",
                                   "ord*",
                                   "\"select emp_dept\"",
                                   "emp_dept OR x_y_z",
                                   "total amount",
                                   "customer NEAR/2 invoice_line",
                                   "gen1_obj_17",
                                   "42"};
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Keys(*threads.db), Keys(*serial.db));
        for (const char* q : queries) {
            SCOPED_TRACE(q);
            const auto expected = Answers(*serial.db, q);
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(Answers(*threads.db, q), expected);
        }
    };
    same("after the refresh");
    // Later writes of single objects go on from there: a new segment each, the threads' ones untouched.
    auto& rows = cat.schemas[L"db.gen1"];
    for (int i : {17, 300}) {
        rows[size_t(i)].time += 1;
        cat.code[rows[size_t(i)].name] += L" -- x_y_z changed";
    }
    FillCodeRepository(*serial.db, cat, nullptr, kSerial);
    const TRepoFillResult c = FillCodeRepository(*threads.db, cat, nullptr, kThreads);
    EXPECT_EQ(c.updated, 2);
    EXPECT_EQ(threads.db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP_segdir WHERE level >= 3"), 3);
    same("after two changed objects");
}

// A cancel keeps what was collected before it, as a refresh writing its batches does.
TEST_F(RepoShards, ACancelledRefreshKeepsWhatTheThreadsIndexedBeforeIt) {
    TRepoFile serial(dir_ / "serial"), threads(dir_ / "threads");
    FillCodeRepository(*serial.db, cat, nullptr, kSerial);
    FillCodeRepository(*threads.db, cat, nullptr, kSerial);
    AddMany();
    auto cancelAt700 = [](int& adds) {
        return [&adds](const std::wstring* t, int) { return t && t->rfind(L"Adding", 0) == 0 && ++adds == 700; };
    };
    int addsSerial = 0, addsThreads = 0;
    const TRepoFillResult a = FillCodeRepository(*serial.db, cat, cancelAt700(addsSerial), kSerial);
    const TRepoFillResult b = FillCodeRepository(*threads.db, cat, cancelAt700(addsThreads), kThreads);
    EXPECT_FALSE(b.completed);
    EXPECT_EQ(b.summary,
              L"Update canceled. 700 objects have been updated; Context search located 701 indexed objects "
              L"in FTS code repository.");
    EXPECT_EQ(b.summary, a.summary);
    EXPECT_EQ(Keys(*threads.db), Keys(*serial.db));
    for (const char* q : {"emp_dept", "price", "x_y_z"}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(Answers(*threads.db, q), Answers(*serial.db, q));
    }
}

// Two refreshes of one repository at once (two processes, or two threads of one) never share
// the share files: the second gets none, its refresh writes one batch after the other, and
// both end whole. The lock is the system's (a file held exclusively), so this holds across
// processes on every platform, and under Wine too.
TEST_F(RepoShards, ASecondRefreshAtOnceLeavesTheFirstsShareFilesAlone) {
    TRepoFile repo(dir_ / "threads");
    FillCodeRepository(*repo.db, cat, nullptr, kSerial);
    AddMany();
    {
        TRepoShards first(repo.file, 2, 0, 0);
        EXPECT_THROW(TRepoShards(repo.file, 2, 0, 0), std::system_error);
        // The other refresh goes on without threads and stores everything.
        const TRepoFillResult r = FillCodeRepository(*repo.db, cat, nullptr, kThreads);
        EXPECT_EQ(r.updated, 1501);
        EXPECT_EQ(r.failed, 0);
        EXPECT_EQ(repo.db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 1502);
    }
    // Once the first is done, the files are free again.
    EXPECT_NO_THROW(TRepoShards(repo.file, 2, 0, 0));
}

// A failing thread loses its share, and so the whole refresh fails: the repository keeps what
// it held, the changed object included, and the next refresh stores everything.
TEST_F(RepoShards, AThreadThatFailsLeavesTheRepositoryAsItWas) {
    TRepoFile repo(dir_ / "threads");
    FillCodeRepository(*repo.db, cat, nullptr, kSerial);
    const auto keys = Keys(*repo.db);
    const auto totals = Answers(*repo.db, "amount");
    AddMany();
    // The second thread's file cannot be made: a folder with a file in it stands in its place.
    std::filesystem::create_directories(repo.file + "-part1");
    std::ofstream(repo.file + "-part1/held").put('x');
    const TRepoFillResult r = FillCodeRepository(*repo.db, cat, nullptr, kThreads);
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(r.failed, 1501);
    EXPECT_EQ(r.indexed, 2);
    EXPECT_EQ(r.summary,
              L"1501 objects could not be stored; Context search located 2 indexed objects in FTS code "
              L"repository.");
    EXPECT_EQ(Keys(*repo.db), keys);
    EXPECT_EQ(Answers(*repo.db, "amount"), totals) << "the changed object was not written either";
    EXPECT_EQ(repo.db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'emp_dept OR orders'"), 2);
    EXPECT_FALSE(std::filesystem::exists(repo.file + "-part0")) << "the other threads' files are removed";

    std::filesystem::remove_all(repo.file + "-part1");
    const TRepoFillResult again = FillCodeRepository(*repo.db, cat, nullptr, kThreads);
    EXPECT_EQ(again.updated, 1501);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(repo.db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS"), 1502);
    EXPECT_EQ(repo.db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH 'price'"), 1);
}

// Another process adds rows while the threads index: their DOCIDs may be taken, so the objects
// are written one by one instead, and the result is the one a refresh writing them itself has.
TEST_F(RepoShards, RowsAddedByAnotherProcessMeanwhileEndAsWithoutThreads) {
    TRepoFile serial(dir_ / "serial"), threads(dir_ / "threads");
    FillCodeRepository(*serial.db, cat, nullptr, kSerial);
    FillCodeRepository(*threads.db, cat, nullptr, kSerial);
    AddMany();
    const std::string key = EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"srv", L"db", L"gen2", otFunc, L"gen2_obj_9"));
    TSQLiteDatabase* other = nullptr;
    cat.onDdl = [&](const TRepoObjectRow& o) {
        if (o.name != L"gen0_obj_3") return;
        other->ExecSQL("INSERT INTO QV_CODE_DUMP(OBJTIME, OBJCODE, OBJNAME) VALUES('x', 'older emp_dept', ?)", {key});
        other->ExecSQL("INSERT INTO QV_CODE_KEYS(OBJNAME, DOCID, OBJTIME) VALUES(?, ?, 'x')",
                       {key, std::to_string(other->GetLastInsertRowID())});
    };
    TSQLiteDatabase otherSerial(serial.file), otherThreads(threads.file);
    other = &otherSerial;
    FillCodeRepository(*serial.db, cat, nullptr, kSerial);
    other = &otherThreads;
    const TRepoFillResult r = FillCodeRepository(*threads.db, cat, nullptr, kThreads);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(threads.db->GetTableValue("SELECT count(*) FROM QV_CODE_KEYS WHERE OBJNAME = ?", {key}), 1);
    EXPECT_EQ(Keys(*threads.db), Keys(*serial.db));
    for (const char* q : {"emp_dept", "gen2_obj_9", "order_id", "x_y_z"}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(Answers(*threads.db, q), Answers(*serial.db, q));
    }
}

} // namespace
} // namespace qv
