// The command-line compare through its environment: every parameter, the messages of each
// failure and their exit code, the script written, printed, opened and executed, and the log.
#include "compare/schema/tests/SchCmpOracle.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MyFileIO.h"
#include "foundation/tests/TestFiles.h"

#include <filesystem>

namespace qv {

namespace {
namespace fs = std::filesystem;

// Fixture over one live PostgreSQL connection that serves both sides. The two schemas differ in
// three ways the tests rely on: table t lacks column z in the target, fresh exists only in the
// source, and gone only in the target.
class CmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion inside SetUp also skips the test body, so no test runs without a
        // connection.
        ASSERT_TRUE(pg.Connect(dbPostgre, PgConnInfo()));
        // The drops come first because the fixture has no teardown: the schemas of the previous
        // test, perhaps altered by its exec run, are still there.
        ASSERT_TRUE(Executed(
            *pg.am, std::initializer_list<const wchar_t*>{
                        L"DROP SCHEMA IF EXISTS qv_cl_src CASCADE", L"DROP SCHEMA IF EXISTS qv_cl_trg CASCADE",
                        L"CREATE SCHEMA qv_cl_src", L"CREATE SCHEMA qv_cl_trg",
                        L"CREATE TABLE qv_cl_src.t (a integer, b text, z integer NOT NULL)",
                        L"CREATE TABLE qv_cl_src.fresh (x integer)", L"CREATE TABLE qv_cl_trg.t (a integer, b text)",
                        L"CREATE TABLE qv_cl_trg.gone (y integer)"}));
        rules = FactoryRules(dbPostgre);
        dir = fs::temp_directory_path() / "qvc_cmdline";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Gives the three outcomes of a lookup: Dev is found and connected, Down is found but
        // yields nullptr, and every other name is not found.
        env.findConnection = [this](const std::wstring& name, bool& found) -> TAssistManager* {
            found = name == L"Dev" || name == L"Down";
            return name == L"Dev" ? pg.am.get() : nullptr;
        };
        env.ruleSets = {rules.get()};
        env.out = [this](const std::wstring& l) { out += l + L"\n"; };
        env.err = [this](const std::wstring& l) { err += l + L"\n"; };
        env.saveFile = [](const std::wstring& f, const std::wstring& t) { return SaveFileBytes(f, EncodeUtf8(t)); };
        // Only records the command line, so the open action launches nothing and the test can
        // inspect what would have been started.
        env.startProgram = [this](const std::wstring& p, const std::wstring& a) {
            started = p + L" " + a;
            return true;
        };
        env.editorProgram = L"Scrivlet64.exe";
        env.tempDir = dir.wstring() + L"/";
    }
    // Runs one compare and returns its exit code. The target connection is always Dev with no rule
    // name. Empty flags stand for 157, that is 1 + 4 + 8 + 16 + 128, the letters n, s, f, c and l,
    // so names are mapped to the target by default.
    int Run(const std::wstring& srcConn, const std::wstring& srcObj, const std::wstring& dstObj,
            const std::wstring& action = L"", const std::wstring& flags = L"", const std::wstring& ign = L"",
            const std::wstring& outFile = L"", const std::wstring& logFile = L"", const std::wstring& srcRule = L"") {
        out.clear();
        err.clear();
        // Trees are loaded from the catalogue cache, and an earlier run in the same test may have
        // changed the tables; without clearing, the compare could see the old state.
        pg.am->cache->Clear(true);
        TSchemaCompare cmp;
        return cmp.ExecFromCmdLine(srcConn, srcObj, srcRule, L"Dev", dstObj, L"", flags, ign, action, outFile, logFile,
                                   env);
    }
    TFactoryManager pg;
    std::unique_ptr<TSchemaComparePref> rules;
    fs::path dir;
    TSchCmpCmdEnv env;
    // Run empties out and err but not started, which keeps the last command line handed to
    // startProgram.
    std::wstring out, err, started;
};

} // namespace

TEST_F(CmdLine, EveryFailureHasItsMessageAndExitCodeOne) {
    const std::wstring db = TestEnv("QV_PG_DB");
    // Each row spoils one argument and leaves the others valid, so the expected message can come
    // only from that argument. The last row pairs a database (level 1) with a schema (level 2).
    const struct {
        const char* name;
        std::wstring srcConn, srcObj, dstObj, srcRule, message;
    } cases[] = {
        {"unknown connection", L"Nope", db, db, L"", L"Source connection \"Nope\" not found."},
        {"connection down", L"Down", db, db, L"", L"Source connection failed."},
        {"unknown object", L"Dev", db + L".no_such", db, L"", L"Source object \"" + db + L".no_such\" not found."},
        {"unknown rules", L"Dev", db, db, L"Mine", L"Source schema compare rules \"Mine\" not found."},
        {"levels differ", L"Dev", db, db + L".qv_cl_trg", L"", L"Incompatible source and destination roots."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Run(k.srcConn, k.srcObj, k.dstObj, L"", L"", L"", L"", L"", k.srcRule), 1);
        // Compares the whole error stream, so a second message after the first would fail too.
        EXPECT_EQ(err, k.message + L"\n");
    }
    // Must follow the loop, whose cases need a rule set to be present.
    env.ruleSets.clear();
    EXPECT_EQ(Run(L"Dev", db, db), 1);
    EXPECT_EQ(err, L"There is no default compare rules for PostgreSQL.\n");
}

TEST_F(CmdLine, TheScriptIsPrintedSavedAndLogged) {
    const std::wstring db = TestEnv("QV_PG_DB");
    const std::wstring outFile = (dir / "sync.sql").wstring(), logFile = (dir / "run.log").wstring();
    EXPECT_EQ(Run(L"Dev", db + L".qv_cl_src", db + L".\"qv_cl_trg\"", L"", L"ns", L"", outFile, logFile), 0)
        << EncodeUtf8(err);
    EXPECT_NE(out.find(L"Schema synchronization script:\n\n"), std::wstring::npos);
    EXPECT_NE(out.find(L"CREATE TABLE \"qv_cl_trg\".\"fresh\""), std::wstring::npos) << EncodeUtf8(out);
    // Table t exists on both sides, so its missing column arrives as an ALTER, unlike fresh, which
    // is created whole.
    EXPECT_NE(out.find(L"ALTER TABLE \"qv_cl_trg\".\"t\" ADD COLUMN \"z\" integer NOT NULL;"), std::wstring::npos);
    EXPECT_EQ(out.find(L"gone"), std::wstring::npos) << "a target-only table is never dropped unasked";
    const std::string saved = ReadFileBytes(dir / "sync.sql");
    EXPECT_NE(saved.find("CREATE TABLE \"qv_cl_trg\".\"fresh\""), std::string::npos);
    const std::string log = ReadFileBytes(dir / "run.log");
    EXPECT_NE(log.find("Loading Tables"), std::string::npos) << "the progress lines";
    EXPECT_NE(log.find("Schema synchronization script:"), std::string::npos);
    // Ignored types leave their statements out.
    EXPECT_EQ(Run(L"Dev", db + L".qv_cl_src", db + L".qv_cl_trg", L"", L"", L"Column"), 0);
    EXPECT_EQ(out.find(L"ADD COLUMN"), std::wstring::npos);
}

// The editor gets the target's connection without its password; "exec" fails with the first
// failing statement (a NOT NULL column added to a table with rows) and says so.
TEST_F(CmdLine, OpenHandsNoPasswordAndAFailedStatementFailsExec) {
    const std::wstring db = TestEnv("QV_PG_DB");
    EXPECT_EQ(Run(L"Dev", db + L".qv_cl_src", db + L".qv_cl_trg", L"OPEN"), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(started.rfind(L"Scrivlet64.exe -c:\"", 0), 0u) << EncodeUtf8(started);
    EXPECT_EQ(started.find(TestEnv("QV_PG_PSWD")), std::wstring::npos) << "never the password";
    EXPECT_EQ(UpperStr(started).find(L"USERPSW"), std::wstring::npos);
    // With a row in the table, PostgreSQL refuses to add z as NOT NULL without a default, which
    // supplies the failing statement.
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"INSERT INTO qv_cl_trg.t VALUES (1, 'x')"));
    EXPECT_EQ(Run(L"Dev", db + L".qv_cl_src", db + L".qv_cl_trg", L"exec"), 1);
    EXPECT_NE(err.find(L"Error: "), std::wstring::npos);
    EXPECT_EQ(out.find(L"Execution completed without errors."), std::wstring::npos);
    // Once the table is empty the same ALTER is valid, so the identical command must now succeed.
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(L"DELETE FROM qv_cl_trg.t"));
    EXPECT_EQ(Run(L"Dev", db + L".qv_cl_src", db + L".qv_cl_trg", L"exec"), 0) << EncodeUtf8(err);
    EXPECT_NE(out.find(L"Execution completed without errors."), std::wstring::npos);
}

} // namespace qv
