// The PostgreSQL round trip: two databases (and two schemas of one) built from fixtures that hold
// every kind of difference, compared with the factory rules, everything selected, the script run
// on the target; pg_dump of both sides must then agree, a second compare must find nothing, and
// the target's rows must still be there. pg_dump is the judge, so these run natively only.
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

// An unset variable and an empty one both come back as "", so callers can't tell them apart.
std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

// psql, pg_dump: the test server's client programs, password through the environment.
std::string PgTool(const char* tool, const std::string& db, const std::string& args) {
    const std::string bin = Env("QV_PG_BIN").empty() ? std::string("/usr/bin") : Env("QV_PG_BIN");
    std::string pw = Env("QV_PG_PSWD");
    std::string quoted;
    // A quote can't be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char c : pw) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "PGPASSWORD='" + quoted + "' " + bin + "/" + tool + " -h " + Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") +
           " -U " + Env("QV_PG_USER") + " -d " + db + " " + args;
}

// pg_dump's schema of a database (or one schema of it), its comments, settings and blank lines
// left out, a schema name replaced when asked.
std::string SchemaDump(const std::string& db, const std::string& schema = "", const std::string& as = "") {
    std::string cmd = PgTool("pg_dump", db, "-s --no-owner --no-privileges");
    // The shell strips the single quotes and pg_dump gets the name in double quotes, which keep
    // its capitals and its space; a bare pattern would be folded to lower case.
    if (!schema.empty()) cmd += " -n '\"" + schema + "\"'";
    const std::string dump = RunCommand(cmd);
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line)) {
        // rfind with position 0 tests the start of the line only. The \restrict pair carries a key
        // that differs from run to run, so two dumps of equal schemas would never match with it
        // left in.
        if (line.empty() || line.rfind("--", 0) == 0 || line.rfind("SET ", 0) == 0 ||
            line.rfind("\\restrict", 0) == 0 || line.rfind("\\unrestrict", 0) == 0 ||
            line.rfind("SELECT pg_catalog.set_config", 0) == 0)
            continue;
        if (!as.empty())
            for (const std::string& from : {"\"" + schema + "\"", schema}) {
                // The search resumes behind the inserted name, so a replacement that contains the
                // old name is not replaced again.
                for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + as.size()))
                    line.replace(at, from.size(), as);
            }
        out += line + "\n";
    }
    return out;
}

// The admin connection only creates the databases; the tests open managers of their own for the
// compared sides. The compares borrow the rules by raw pointer, so the fixture must keep them
// alive.
class PgOracle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(admin.Connect(dbPostgre, PgConnInfo()));
        rules = FactoryRules(dbPostgre);
    }
    void Recreate(const char* db, const char* fixture) {
        ASSERT_TRUE(admin.am->dbm->ExecNonQuery(std::wstring(L"DROP DATABASE IF EXISTS ") + DecodeUtf8(db)))
            << EncodeUtf8(admin.am->dbm->lastError);
        // Drop and create go as separate calls because PostgreSQL refuses both inside a
        // transaction block, and several statements sent in one string count as one.
        ASSERT_TRUE(admin.am->dbm->ExecNonQuery(std::wstring(L"CREATE DATABASE ") + DecodeUtf8(db)))
            << EncodeUtf8(admin.am->dbm->lastError);
        int status = 0;
        const std::string file = std::string(QV_TEST_DATA_DIR) + "/" + fixture;
        // Without ON_ERROR_STOP psql would carry on after a failed statement and still exit with
        // 0. Its output goes to standard error, as RunCommand captures standard output.
        RunCommand(PgTool("psql", db, "-q -v ON_ERROR_STOP=1 -f " + file + " >&2"), &status);
        // This is the wait status from pclose, not the bare exit code: an exit with 3 shows up as
        // 768.
        ASSERT_EQ(status, 0) << fixture;
    }
    ::testing::AssertionResult Open(TFactoryManager& m, const char* db) {
        TDbConnInfo c = PgConnInfo();
        // A PostgreSQL connection is bound to one database, so each side needs its own manager.
        c.dbName = DecodeUtf8(db);
        return m.Connect(dbPostgre, c);
    }
    // A compare of the two sides' contexts; the merged tree stays in cmp.
    void Compare(TSchemaCompare& cmp, TFactoryManager& src, TFactoryManager& trg,
                 std::initializer_list<std::wstring> srcPath, std::initializer_list<std::wstring> trgPath) {
        cmp.hasTarget = true;
        // Paths start at the database level: one name fills pobj[1], a second one fills pobj[2]
        // with the schema.
        ASSERT_TRUE(ResolveSide(cmp.objInfo[0], *src.am, srcPath));
        ASSERT_TRUE(ResolveSide(cmp.objInfo[1], *trg.am, trgPath));
        cmp.objInfo[0].pref = cmp.objInfo[1].pref = rules.get();
        cmp.ignoreFlags = kIgnoreMapNames | kIgnoreSystem | kIgnoreConstrNames | kIgnoreNewlines;
        cmp.InitCompare();
        cmp.Compare();
        // A side that loaded only in part could look equal by accident, so difference counts mean
        // something only when both error texts are empty.
        EXPECT_EQ(cmp.loadErrors, L"") << EncodeUtf8(cmp.lastLoadError);
        EXPECT_EQ(cmp.ruleErrors, L"");
    }
    // Synchronises the target and checks the judges.
    void Synchronise(TSchemaCompare& cmp, TFactoryManager& trg) {
        // The selection has to come before the script is generated; it marks equal nodes too.
        SelectEverything(cmp.CmpRoot());
        const std::wstring script = cmp.GenerateSyncSQL();
        EXPECT_EQ(cmp.genErrors, L"");
        TExecMsgArr msgs;
        const bool ok = ExecuteScript(script, *trg.am->dbm, L"", msgs);
        EXPECT_TRUE(ok) << ExecErrors(msgs) << "\n--- script:\n" << EncodeUtf8(script);
    }
    TFactoryManager admin;
    std::unique_ptr<TSchemaComparePref> rules;
};

} // namespace

TEST_F(PgOracle, TwoDatabasesAgreeAfterTheScript) {
    Recreate("qv_sc_src", "pg_src.sql");
    Recreate("qv_sc_trg", "pg_trg.sql");
    {
        TFactoryManager src, trg;
        ASSERT_TRUE(Open(src, "qv_sc_src"));
        ASSERT_TRUE(Open(trg, "qv_sc_trg"));
        // Declared after the managers so that it is destroyed first, as its sides point into their
        // caches.
        TSchemaCompare cmp;
        Compare(cmp, src, trg, {L"qv_sc_src"}, {L"qv_sc_trg"});
        // Makes sure the fixtures really differ; otherwise an empty script would pass the rest.
        EXPECT_GT(cmp.diffCount, 0);
        Synchronise(cmp, trg);
    }
    const std::string dumps[2] = {SchemaDump("qv_sc_src"), SchemaDump("qv_sc_trg")};
    if (dumps[0] != dumps[1]) {
        std::ofstream(fs::temp_directory_path() / "qvc_pg_src.dump") << dumps[0];
        std::ofstream(fs::temp_directory_path() / "qvc_pg_trg.dump") << dumps[1];
    }
    // Compared as a bool so that a failure names the two files instead of printing both dumps
    // whole.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "pg_dump of both sides differs: diff " << fs::temp_directory_path().string()
                                      << "/qvc_pg_{src,trg}.dump";
    // New managers, so the second compare does not reuse objects cached before the script ran.
    TFactoryManager src, trg;
    ASSERT_TRUE(Open(src, "qv_sc_src"));
    ASSERT_TRUE(Open(trg, "qv_sc_trg"));
    TSchemaCompare again;
    Compare(again, src, trg, {L"qv_sc_src"}, {L"qv_sc_trg"});
    EXPECT_EQ(again.diffCount, 0) << Differences(again.CmpRoot());
    EXPECT_EQ(again.CmpRoot()->state, coEqual);
    auto rows = ExecQueryTable(*trg.am->dbm, L"SELECT name FROM app.customers ORDER BY id", 0);
    ASSERT_TRUE(rows);
    // Fatal on a mismatch, because the next line reads the first row.
    ASSERT_EQ(rows->RowsCnt(), 2) << "the rebuilt table keeps its rows";
    EXPECT_EQ(rows->GetCell(0, 0), L"Ann");
}

TEST_F(PgOracle, TwoSchemasOfOneDatabaseAgreeAfterTheScript) {
    Recreate("qv_sc_one", "pg_schemas.sql");
    {
        TFactoryManager one, other;
        // Both managers connect to the same database, giving each side its own context and cache.
        ASSERT_TRUE(Open(one, "qv_sc_one"));
        ASSERT_TRUE(Open(other, "qv_sc_one"));
        TSchemaCompare cmp;
        Compare(cmp, one, other, {L"qv_sc_one", L"Src Schema"}, {L"qv_sc_one", L"tgt"});
        // The expected text is exactly 30 characters long; what follows "on" is left unchecked.
        EXPECT_EQ(cmp.objInfo[0].rootName.substr(0, 30), L"schema qv_sc_one.Src Schema on");
        Synchronise(cmp, other);
    }
    // Only the source dump is renamed, to tgt, so that both texts speak of the same schema.
    const std::string dumps[2] = {SchemaDump("qv_sc_one", "Src Schema", "tgt"), SchemaDump("qv_sc_one", "tgt")};
    if (dumps[0] != dumps[1]) {
        std::ofstream(fs::temp_directory_path() / "qvc_pgs_src.dump") << dumps[0];
        std::ofstream(fs::temp_directory_path() / "qvc_pgs_trg.dump") << dumps[1];
    }
    EXPECT_TRUE(dumps[0] == dumps[1]) << "pg_dump of both schemas differs: diff " << fs::temp_directory_path().string()
                                      << "/qvc_pgs_{src,trg}.dump";
    TFactoryManager one, other;
    ASSERT_TRUE(Open(one, "qv_sc_one"));
    ASSERT_TRUE(Open(other, "qv_sc_one"));
    TSchemaCompare again;
    Compare(again, one, other, {L"qv_sc_one", L"Src Schema"}, {L"qv_sc_one", L"tgt"});
    EXPECT_EQ(again.diffCount, 0) << Differences(again.CmpRoot());
    // Name is quoted because PostgreSQL would fold it to lower case otherwise.
    auto rows = ExecQueryTable(*other.am->dbm, L"SELECT \"Name\" FROM tgt.parent ORDER BY id", 0);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RowsCnt(), 2);
}

} // namespace qv
#endif
