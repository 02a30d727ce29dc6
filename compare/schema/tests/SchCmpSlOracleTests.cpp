// The SQLite round trip: two database files built from fixtures that hold every kind of
// difference, compared with the factory rules, everything selected, the script run on the
// target; the schema of both (sqlite_master read by the sqlite3 program) must then agree, a
// second compare must find nothing, and the target's rows must still be there. Native only.
#ifndef _WIN32
#include "compare/schema/tests/SchCmpOracle.h"
#include "db/DbHelpers.h"
#include "db/tests/SqliteFile.h"

#include <clocale>
#include <filesystem>

namespace qv {

namespace {
namespace fs = std::filesystem;

std::string SqliteSchema(const std::string& file) {
    return RunCommand("sqlite3 '" + file + "' \"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY 1, 2\"");
}

class SlOracle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        // The machine's driver manager hands the SQLite driver (which has no wide entries) text in
        // the process's character set: the UTF-8 of the environment, as a Windows driver's wide
        // entries would take it, instead of the C locale's, which loses every name beyond Latin-1.
        std::setlocale(LC_CTYPE, "");
        rules = FactoryRules(dbSqlite);
        dir = fs::temp_directory_path() / "qvc_sl_oracle";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string Make(const char* name, const char* fixture) {
        const std::string file = (dir / name).string();
        int status = 0;
        RunCommand("sqlite3 '" + file + "' < " + std::string(QV_TEST_DATA_DIR) + "/" + fixture + " >&2", &status);
        EXPECT_EQ(status, 0) << fixture;
        return file;
    }
    void Compare(TSchemaCompare& cmp, TFactoryManager& src, TFactoryManager& trg) {
        cmp.hasTarget = true;
        ASSERT_TRUE(ResolveSide(cmp.objInfo[0], *src.am, {L"main"}, 2));
        ASSERT_TRUE(ResolveSide(cmp.objInfo[1], *trg.am, {L"main"}, 2));
        cmp.objInfo[0].pref = cmp.objInfo[1].pref = rules.get();
        cmp.ignoreFlags = kIgnoreMapNames | kIgnoreSystem | kIgnoreConstrNames | kIgnoreNewlines;
        cmp.InitCompare();
        cmp.Compare();
        EXPECT_EQ(cmp.loadErrors, L"") << EncodeUtf8(cmp.lastLoadError);
        EXPECT_EQ(cmp.ruleErrors, L"");
    }
    std::unique_ptr<TSchemaComparePref> rules;
    fs::path dir;
};

} // namespace

TEST_F(SlOracle, TwoFilesAgreeAfterTheScript) {
    const std::string src = Make("src.db", "sl_src.sql"), trg = Make("trg.db", "sl_trg.sql");
    {
        TFactoryManager s, t;
        ASSERT_TRUE(s.Connect(dbSqlite, SqliteFileConnInfo(src)));
        ASSERT_TRUE(t.Connect(dbSqlite, SqliteFileConnInfo(trg)));
        TSchemaCompare cmp;
        Compare(cmp, s, t);
        EXPECT_GT(cmp.diffCount, 0);
        SelectEverything(cmp.CmpRoot());
        const std::wstring script = cmp.GenerateSyncSQL();
        EXPECT_EQ(cmp.genErrors, L"");
        TExecMsgArr msgs;
        EXPECT_TRUE(ExecuteScript(script, *t.am->dbm, L"", msgs)) << ExecErrors(msgs) << "\n--- script:\n"
                                                                  << EncodeUtf8(script);
    }
    EXPECT_EQ(SqliteSchema(trg), SqliteSchema(src));
    TFactoryManager s, t;
    ASSERT_TRUE(s.Connect(dbSqlite, SqliteFileConnInfo(src)));
    ASSERT_TRUE(t.Connect(dbSqlite, SqliteFileConnInfo(trg)));
    TSchemaCompare again;
    Compare(again, s, t);
    EXPECT_EQ(again.diffCount, 0) << Differences(again.CmpRoot());
    auto rows = ExecQueryTable(*t.am->dbm, L"SELECT name FROM customers ORDER BY id", 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RowsCnt(), 2) << "the rebuilt table keeps its rows";
    EXPECT_EQ(rows->GetCell(0, 0), L"Ann");
}

} // namespace qv
#endif
