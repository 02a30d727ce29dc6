// The MariaDB round trip: two databases of one server built from fixtures that hold every kind of
// difference, compared with the factory rules, everything selected, the script run on the target;
// mariadb-dump --no-data of both must then agree, a second compare must find nothing, and the
// target's rows must still be there. The dump tool is the judge, so these run natively only.
#ifndef _WIN32
#include "compare/schema/tests/SchCmpOracle.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

// mariadb, mariadb-dump: the client programs, the password through the environment.
std::string MyTool(const char* tool, const std::string& args) {
    std::string quoted;
    for (char c : Env("QV_MY_PSWD")) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "MYSQL_PWD='" + quoted + "' " + tool + " -h " + Env("QV_MY_HOST") + " -P " + Env("QV_MY_PORT") + " -u " +
           Env("QV_MY_USER") + " " + args;
}

// The database's schema as mariadb-dump writes it; comments, blank lines and the tables' next
// AUTO_INCREMENT values (the rows', not the schema's) left out.
std::string SchemaDump(const std::string& db) {
    const std::string dump =
        RunCommand(MyTool("mariadb-dump", "--no-data --skip-comments --skip-dump-date --routines --triggers " + db));
    std::istringstream in(dump);
    std::string line, out;
    const std::regex autoInc(" AUTO_INCREMENT=[0-9]+");
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        out += std::regex_replace(line, autoInc, "") + "\n";
    }
    return out;
}

class MyOracle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(admin.Connect(dbMySql, MyConnInfo()));
        rules = FactoryRules(dbMySql);
    }
    void Recreate(const char* db, const char* fixture) {
        for (const std::wstring& s : {std::wstring(L"DROP DATABASE IF EXISTS ") + DecodeUtf8(db),
                                      std::wstring(L"CREATE DATABASE ") + DecodeUtf8(db) +
                                          L" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"})
            ASSERT_TRUE(admin.am->dbm->ExecNonQuery(s)) << EncodeUtf8(admin.am->dbm->lastError);
        int status = 0;
        RunCommand(MyTool("mariadb", "--default-character-set=utf8mb4 " + std::string(db) + " < " + QV_TEST_DATA_DIR +
                                         "/" + fixture + " >&2"),
                   &status);
        ASSERT_EQ(status, 0) << fixture;
    }
    void Compare(TSchemaCompare& cmp, const char* src, const char* trg) {
        cmp.hasTarget = true;
        ASSERT_TRUE(ResolveSide(cmp.objInfo[0], *admin.am, {DecodeUtf8(src)}, 2));
        ASSERT_TRUE(ResolveSide(cmp.objInfo[1], *admin.am, {DecodeUtf8(trg)}, 2));
        cmp.objInfo[0].pref = cmp.objInfo[1].pref = rules.get();
        cmp.ignoreFlags = kIgnoreMapNames | kIgnoreSystem | kIgnoreConstrNames | kIgnoreNewlines;
        cmp.InitCompare();
        cmp.Compare();
        EXPECT_EQ(cmp.loadErrors, L"") << EncodeUtf8(cmp.lastLoadError);
        EXPECT_EQ(cmp.ruleErrors, L"");
    }
    TFactoryManager admin;
    std::unique_ptr<TSchemaComparePref> rules;
};

} // namespace

TEST_F(MyOracle, TwoDatabasesAgreeAfterTheScript) {
    Recreate("qv_sc_msrc", "my_src.sql");
    Recreate("qv_sc_mtrg", "my_trg.sql");
    {
        admin.am->cache->Clear(true);
        TSchemaCompare cmp;
        Compare(cmp, "qv_sc_msrc", "qv_sc_mtrg");
        EXPECT_GT(cmp.diffCount, 0);
        SelectEverything(cmp.CmpRoot());
        const std::wstring script = cmp.GenerateSyncSQL();
        EXPECT_EQ(cmp.genErrors, L"");
        TExecMsgArr msgs;
        EXPECT_TRUE(ExecuteScript(script, *admin.am->dbm, L"", msgs)) << ExecErrors(msgs) << "\n--- script:\n"
                                                                      << EncodeUtf8(script);
    }
    const std::string dumps[2] = {SchemaDump("qv_sc_msrc"), SchemaDump("qv_sc_mtrg")};
    if (dumps[0] != dumps[1]) {
        std::ofstream(fs::temp_directory_path() / "qvc_my_src.dump") << dumps[0];
        std::ofstream(fs::temp_directory_path() / "qvc_my_trg.dump") << dumps[1];
    }
    EXPECT_TRUE(dumps[0] == dumps[1]) << "mariadb-dump of both sides differs: diff "
                                      << fs::temp_directory_path().string() << "/qvc_my_{src,trg}.dump";
    admin.am->cache->Clear(true);
    TSchemaCompare again;
    Compare(again, "qv_sc_msrc", "qv_sc_mtrg");
    EXPECT_EQ(again.diffCount, 0) << Differences(again.CmpRoot());
    auto rows = ExecQueryTable(*admin.am->dbm, L"SELECT name FROM qv_sc_mtrg.customers ORDER BY id", 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RowsCnt(), 2) << "the rebuilt table keeps its rows";
    EXPECT_EQ(rows->GetCell(0, 0), L"Ann");
}

} // namespace qv
#endif
