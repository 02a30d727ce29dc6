// The Oracle client and manager against the stand-in client library of tools/fakeoci, which
// serves scripted sessions and lists every call made out of order; and the homes and service
// names of the connection dialog.
#include "db/DbClient.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/OraClient.h"
#include "db/OraHomes.h"
#include "db/OraManager.h"
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstring>
#include <thread>

namespace qv {

namespace {

struct Fake {
    void* lib = DbLoadLibrary(DecodeUtf8(std::string(QV_FAKEOCI)));
    // Looks up an export by name at each use. The cast is unchecked, so the F written at the call
    // has to match the exported function's signature exactly, down to the integer widths.
    template <class F>
    F Fn(const char* name) {
        return reinterpret_cast<F>(DbGetProc(lib, name));
    }
    void Reset() { Fn<void (*)()>("FakeOciReset")(); }
    void User(const char* u, const char* p, uint32_t mode) {
        Fn<void (*)(const char*, const char*, uint32_t)>("FakeOciAddUser")(u, p, mode);
    }
    // The statement text is the key: Col, Row, Error and Blocking attach to a statement by passing
    // the same text, and the manager must later send that text for the script to apply.
    void Stmt(const char* sql, uint16_t type, uint32_t affected = 0) {
        Fn<void (*)(const char*, uint16_t, uint32_t)>("FakeOciAddStmt")(sql, type, affected);
    }
    // Adds the next column of a select, in order. The size is in bytes, also for character
    // columns; for timestamps prec carries the fractional digits. The defaults for form and csid
    // suit ordinary text, and a national column passes its own pair.
    void Col(const char* sql, const char* name, uint16_t type, uint16_t size, int16_t prec = 0, int8_t scale = 0,
             uint8_t form = 1, uint16_t csid = 873) {
        Fn<void (*)(const char*, const char*, uint16_t, uint16_t, int16_t, int8_t, uint8_t, uint16_t)>("FakeOciAddCol")(
            sql, name, type, size, prec, scale, form, csid);
    }
    // Takes one value per column, parted by '|', with '~' for NULL. For example "-3|~|2024-02-29
    // 00:00:00" is a row whose second column is NULL.
    void Row(const char* sql, const char* values) {
        Fn<void (*)(const char*, const char*)>("FakeOciAddRow")(sql, values);
    }
    // With onParse set, the error comes up already when the statement is parsed; without it, only
    // when the statement is executed. The offset is the 0-based character position in the
    // statement text.
    void Error(const char* sql, int code, const char* msg, uint16_t offset, bool onParse) {
        Fn<void (*)(const char*, int, const char*, uint16_t, int)>("FakeOciAddError")(sql, code, msg, offset, onParse);
    }
    // Makes the execution of this statement hang until it is broken off from another thread.
    void Blocking(const char* sql) { Fn<void (*)(const char*)>("FakeOciSetBlocking")(sql); }
    void Drop() { Fn<void (*)()>("FakeOciDropConnections")(); }
    // Returns the number of handles still allocated and copies out the violations and the call
    // log. Reading clears neither, so a test can look at the log repeatedly and TearDown still
    // sees every violation. Each text gets a buffer of 65536 bytes, and its size is passed along.
    int Report(std::string& viol, std::string& log) {
        std::vector<char> v(1 << 16), l(1 << 16);
        int live =
            Fn<int (*)(char*, int, char*, int)>("FakeOciReport")(v.data(), int(v.size()), l.data(), int(l.size()));
        viol = v.data();
        log = l.data();
        return live;
    }
    std::string Log() {
        std::string v, l;
        Report(v, l);
        return l;
    }
    // Tells how the last date and time descriptor was filled: "construct" with the offset, or the
    // value followed by the format it was converted with.
    std::string LastText() {
        char b[512];
        Fn<void (*)(char*, int)>("FakeOciLastText")(b, sizeof b);
        return b;
    }
};

// Gives each test a freshly scripted server, a manager that is not yet connected, and hooks that
// record user messages instead of showing them. The checks in TearDown hold for every test here,
// so a test that provokes a violation on purpose has to clear it itself.
class Oci : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to look up
        // functions in a library that did not load.
        ASSERT_NE(fake.lib, nullptr) << QV_FAKEOCI;
        fake.Reset();
        fake.User("SCOTT", "tiger", 0);
        fake.User("SYS", "manager", ociSysDba);
        fake.User("OPER", "opsecret", ociSysOper);
        // The hooks are shared by the whole process. Texts and box flags are pushed together, so
        // boxes[i] belongs to shown[i], and a test that clears one must clear the other.
        DbUiHooks().showError = [this](const std::wstring& t, bool box) {
            shown.push_back(t);
            boxes.push_back(box);
        };
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
        conn.dbType = dbOracle;
        conn.dcType = dcOci;
        conn.srvName = L"FAKEDB";
        conn.userName = L"SCOTT";
        conn.userPswd = L"tiger";
        conn.dll = DecodeUtf8(std::string(QV_FAKEOCI));
    }
    // Every test ends with no call out of order and, once the manager is gone, no handle left.
    void TearDown() override {
        // The manager has to go before the count is taken: its own session and handles would
        // otherwise be reported as left behind.
        m.reset();
        std::string viol, log;
        EXPECT_EQ(fake.Report(viol, log), 0) << "handles left behind\n" << log;
        EXPECT_EQ(viol, "") << log;
        // The hooks hold a pointer to this fixture, which is destroyed after the test. Putting the
        // defaults back keeps a later message from reaching a dead object.
        DbUiHooks() = TDbUiHooks();
    }
    // The assertion leaves only this helper when it fails. The test is marked as failed, but its
    // body carries on after the call.
    void Connect() { ASSERT_TRUE(m->Connect(conn)) << EncodeUtf8(m->lastError); }

    Fake fake;
    TDbConnInfo conn;
    // Held by pointer so that TearDown can destroy it before counting handles, and so that a test
    // can put a new manager in its place.
    std::unique_ptr<TOciDBM> m = std::make_unique<TOciDBM>();
    std::vector<std::wstring> shown, trays;
    std::vector<bool> boxes;
};

// Lengths come back from the client in bytes, while the text is UTF-16. "12.5" has length 8, which
// makes 4 units.
std::wstring W(const char16_t* s, int bytes) { return Utf16ToWide(s, size_t(bytes) / 2); }

TEST_F(Oci, LogsOnInEachModeAndReportsRefusals) {
    // One logon attempt: the authentication type and account go in, and the table gives the
    // session mode expected in the log and, for a refusal, the error code. Types 0, 1 and 2 must
    // become modes 0, 2 and 4. SCOTT is known only in mode 0, so asking for mode 2 with the right
    // password gives ORA-01031 and not ORA-01017.
    struct Case {
        uint8_t auth;
        const char* user;
        const char* pswd;
        bool ok;
        const char* log;
        const char* err;
    };
    const Case cases[] = {
        {0, "SCOTT", "tiger", true, "OCISessionBegin mode 0", ""},
        {1, "SYS", "manager", true, "OCISessionBegin mode 2", ""},
        {2, "OPER", "opsecret", true, "OCISessionBegin mode 4", ""},
        {0, "SCOTT", "Wr0ngPass!", false, "OCISessionBegin mode 0", "ORA-01017"},
        {1, "SCOTT", "tiger", false, "OCISessionBegin mode 2", "ORA-01031"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + std::to_string(c.auth));
        // Each case starts with an empty log, so a mode found there was requested by this case and
        // not by an earlier one. The accounts are scripted again after the reset.
        fake.Reset();
        fake.User("SCOTT", "tiger", 0);
        fake.User("SYS", "manager", ociSysDba);
        fake.User("OPER", "opsecret", ociSysOper);
        shown.clear();
        boxes.clear();
        TDbConnInfo ci = conn;
        ci.authType = c.auth;
        ci.userName = DecodeUtf8(std::string(c.user));
        ci.userPswd = DecodeUtf8(std::string(c.pswd));
        m = std::make_unique<TOciDBM>();
        EXPECT_EQ(m->Connect(ci), c.ok) << EncodeUtf8(m->lastError);
        EXPECT_EQ(m->connected, c.ok);
        EXPECT_NE(fake.Log().find(c.log), std::string::npos) << fake.Log();
        if (c.ok) {
            // The major version sits in the high 16 bits and the minor in the low ones: 19 * 65536
            // + 3 = 1245187 stands for 19.3.
            EXPECT_EQ(m->GetServerVsn(), (19u << 16) + 3u);
            // A clone logs on by itself, so it needs the authentication type as well as the name
            // and password; without it a SYS clone would ask for an ordinary session and be
            // refused.
            auto clone = m->Clone(false);
            EXPECT_TRUE(clone->connected);
            EXPECT_EQ(clone->dbConn.authType, c.auth);
            clone.reset();
            m->Disconnect();
            // The two calls must be neighbours in this order: the session is ended while the
            // server is still attached.
            EXPECT_NE(fake.Log().find("OCISessionEnd\nOCIServerDetach"), std::string::npos) << fake.Log();
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(boxes[0]);
            EXPECT_NE(EncodeUtf8(m->lastError).find(c.err), std::string::npos) << EncodeUtf8(m->lastError);
            EXPECT_NE(EncodeUtf8(m->lastError).find("OCISessionBegin"), std::string::npos);
            // The message names the failing call and the server's error, but neither the stored
            // text nor the one shown to the user may contain the password that was tried.
            EXPECT_EQ(m->lastError.find(ci.userPswd), std::wstring::npos);
            EXPECT_EQ(shown[0].find(ci.userPswd), std::wstring::npos);
        }
        m.reset();
        std::string viol, log;
        EXPECT_EQ(fake.Report(viol, log), 0) << log;
        EXPECT_EQ(viol, "");
    }
}

TEST_F(Oci, UnknownServiceAndMissingLibraryAreReported) {
    conn.srvName = L"NOWHERE";
    EXPECT_FALSE(m->Connect(conn));
    EXPECT_NE(EncodeUtf8(m->lastError).find("ORA-12154"), std::string::npos);
    EXPECT_NE(EncodeUtf8(m->lastError).find("OCIServerAttach"), std::string::npos);
    // The same manager is used again with another library file. The load fails before any server
    // call, and the client of the first attempt must be gone too, not kept as if it still matched
    // the connection.
    conn.dll = L"no-such-oci-library.so";
    EXPECT_FALSE(m->Connect(conn));
    EXPECT_NE(EncodeUtf8(m->lastError).find("Can't load Oracle OCI.DLL"), std::string::npos);
    EXPECT_TRUE(boxes.back());
    EXPECT_EQ(m->client, nullptr);
}

TEST_F(Oci, QueryRunsWithZeroIterationsAndFetchesNumberTextAndDate) {
    const char* q = "select id, name, born from people";
    fake.Stmt(q, ociStmtSelect);
    // Precision 10 and scale 2 must show up in the type name. The value is kept as decimal text,
    // so its digits do not pass through a binary floating-point number.
    fake.Col(q, "ID", 2, 22, 10, 2);
    fake.Col(q, "NAME", 1, 20);
    fake.Col(q, "BORN", 12, 7);
    fake.Row(q, "12.5|Smith|1999-12-31 23:59:58");
    fake.Row(q, "-3|~|2024-02-29 00:00:00");
    fake.Stmt("insert into t values (1)", ociStmtInsert, 1);
    Connect();

    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), false, false)) << EncodeUtf8(m->lastError);
    TDescArr d;
    TExecMsgArr msgs;
    ASSERT_TRUE(m->DescribeCols(d, 1, 0, &msgs));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].typeName, L"NUMBER(10,2)");
    EXPECT_EQ(d[0].rawStorage, rsDECIMALSTR);
    EXPECT_EQ(d[1].typeName, L"VARCHAR2(20)");
    EXPECT_EQ(d[1].rawSize, 20);
    EXPECT_EQ(d[2].typeName, L"DATE");
    EXPECT_EQ(d[2].rawStorage, rsDATETIME);

    char16_t num[40], name[40];
    uint8_t born[7];
    int16_t ind[3] = {};
    uint16_t len[3] = {};
    TOciDefRec defs[3];
    // The fields are the define handle, filled in by Define, then the 1-based column position, the
    // buffer and its size in bytes, the type to convert to, and where to put the NULL indicator
    // and the length. The number is asked for as text (1) and the date in its 7-byte form (12).
    defs[0] = {nullptr, 1, num, sizeof num, 1, &ind[0], &len[0]};
    defs[1] = {nullptr, 2, name, sizeof name, 1, &ind[1], &len[1]};
    defs[2] = {nullptr, 3, born, sizeof born, 12, &ind[2], &len[2]};
    for (auto& r : defs) ASSERT_TRUE(m->Define(&r)) << EncodeUtf8(m->lastError);
    EXPECT_NE(defs[0].hDef, nullptr);

    // The count goes both ways: rows wanted on the way in, rows delivered on the way out. It has
    // to be set again before each fetch, since the end of the data leaves it at 0.
    uint32_t n = 1;
    ASSERT_TRUE(m->Fetch(n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(W(num, len[0]), L"12.5");
    EXPECT_EQ(W(name, len[1]), L"Smith");
    TSQLDateTime dt;
    TOciDBM::RawTimeToWinTime(born, len[2], dt);
    EXPECT_EQ(dt.ToString(), L"1999-12-31 23:59:58");
    n = 1;
    ASSERT_TRUE(m->Fetch(n));
    EXPECT_EQ(W(num, len[0]), L"-3");
    // An indicator of -1 means NULL. The name buffer then holds nothing to rely on, so only the
    // indicator is looked at.
    EXPECT_EQ(ind[1], -1);
    TOciDBM::RawTimeToWinTime(born, len[2], dt);
    EXPECT_EQ(dt.year, 2024);
    EXPECT_EQ(dt.day, 29);
    n = 1;
    // The end of the data also returns false; fetch_res is what tells it from a failure.
    EXPECT_FALSE(m->Fetch(n));
    EXPECT_EQ(m->fetch_res, ociNoData);
    EXPECT_EQ(n, 0u);

    ASSERT_TRUE(m->Execute(L"insert into t values (1)", false, false)) << EncodeUtf8(m->lastError);
    std::string log = fake.Log();
    // A select is executed with 0 iterations because no output buffers are defined yet and the
    // rows are fetched later. For the insert the count is the number of times it runs, so it must
    // be 1; with 0 no row would be inserted.
    EXPECT_NE(log.find("OCIStmtPrepare select id, name, born from people\nOCIStmtExecute iters 0 mode 0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("OCIStmtPrepare insert into t values (1)\nOCIStmtExecute iters 1 mode 0"), std::string::npos)
        << log;
    TDescArr none;
    TExecMsgArr rows;
    // Without a result set there are no columns to describe. The call returns false and reports
    // the affected row count as a message instead.
    EXPECT_FALSE(m->DescribeCols(none, 1, 0, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].errMsg.find(L"1 row"), std::wstring::npos) << EncodeUtf8(rows[0].errMsg);
}

TEST_F(Oci, DescribeAndParseCheckNeverRunTheStatement) {
    const char* q = "select a from t";
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "A", 1, 10);
    fake.Col(q, "", 2, 22);
    fake.Stmt("create table x (a int)", 5);
    Connect();
    TDescArr d;
    ASSERT_TRUE(m->Describe(L"select a from t", d));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].colName, L"A");
    // A column without a name gets a placeholder text, so the list of columns has no blank
    // heading.
    EXPECT_EQ(d[1].colName, L"(No name)");
    TExecMsgArr errs;
    // The result is the number of errors found: 0 for a statement that parses, and -1 when the
    // kind of statement is not checked at all. Empty text counts as correct.
    EXPECT_EQ(m->SyntaxCheck(L"select a from t", 15, errs), 0);
    EXPECT_EQ(m->SyntaxCheck(L"create table x (a int)", 22, errs), -1);
    EXPECT_EQ(m->SyntaxCheck(L"", 0, errs), 0);
    EXPECT_TRUE(errs.empty());
    std::string log = fake.Log();
    // Mode 16 only describes the statement and mode 256 only parses it. Mode 0 would run it, which
    // is why the log must not contain that mode with either iteration count.
    EXPECT_NE(log.find("iters 0 mode 16"), std::string::npos) << log;
    EXPECT_NE(log.find("iters 0 mode 256"), std::string::npos) << log;
    EXPECT_EQ(log.find("iters 0 mode 0\n"), std::string::npos) << "a statement was executed:\n" << log;
    EXPECT_EQ(log.find("iters 1 mode 0\n"), std::string::npos) << "a statement was executed:\n" << log;
}

TEST_F(Oci, ErrorsArePositionedAndPlSqlReportsSplitByLine) {
    // Offset 9 is "form": line 2 (0-based 1), column 2, the word and the separator after it.
    const char* bad = "select a\n  form t";
    fake.Stmt(bad, ociStmtSelect);
    fake.Error(bad, 923, "ORA-00923: FROM keyword not found where expected\n", 11, true);
    const char* plsql = "begin\n  x := 1;\n  y;\nend;";
    fake.Stmt(plsql, ociStmtBegin);
    // One server message can carry several errors, each an ORA-06550 line with the position
    // followed by the line with the reason. The offset is 0 here, so the positions can only come
    // from the text.
    fake.Error(plsql, 6550,
               "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'X' must be declared\n"
               "ORA-06550: line 3, column 3:\nPLS-00313: 'Y' not declared in this scope\n",
               0, true);
    const char* grant = "grant select on t to u";
    fake.Stmt(grant, 17);
    Connect();

    TExecMsgArr errs;
    EXPECT_EQ(m->SyntaxCheck(L"select a\n  form t", 17, errs), 1);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].errMsg, L"ORA-00923: FROM keyword not found where expected");
    EXPECT_EQ(errs[0].errLine, 1);
    EXPECT_EQ(errs[0].errPos, 2);
    EXPECT_EQ(errs[0].errLen, 5);

    errs.clear();
    EXPECT_EQ(m->SyntaxCheck(L"begin\n  x := 1;\n  y;\nend;", 25, errs), 2);
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0].errLine, 1);
    EXPECT_EQ(errs[0].errPos, 2);
    EXPECT_NE(errs[0].errMsg.find(L"PLS-00201"), std::wstring::npos);
    // Each record holds its own error only; the text of the second must not trail along in the
    // first.
    EXPECT_EQ(errs[0].errMsg.find(L"PLS-00313"), std::wstring::npos);
    EXPECT_EQ(errs[1].errLine, 2);
    EXPECT_EQ(errs[1].errPos, 2);
    EXPECT_EQ(errs[1].errMsg.back(), L'e'); // trailing line feed dropped

    // A statement kind that is not parse-checked (not select/DML/block) is left alone.
    errs.clear();
    EXPECT_EQ(m->SyntaxCheck(L"grant select on t to u", 22, errs), -1);

    // The execution's own report: ORA-06550 without "column" defaults the position to 0.
    EDbError e(nullptr, L"ORA-06550: line 7:\nPLS-00103", 6550);
    TExecMsgArr split;
    EXPECT_TRUE(TOciDBM::AddOraLineErrors(&e, split));
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].errLine, 6);
    EXPECT_EQ(split[0].errPos, 0);
    // Any other error code is turned down, since only ORA-06550 texts carry the line positions
    // this function splits by.
    EDbError other(nullptr, L"ORA-00942: table or view does not exist", 942);
    EXPECT_FALSE(TOciDBM::AddOraLineErrors(&other, split));
}

TEST_F(Oci, Error900BecomesTheNotSupportedMessage) {
    const char* s = "select";
    fake.Stmt(s, ociStmtSelect);
    fake.Error(s, 900, "ORA-00900: invalid SQL statement", 0, true);
    Connect();
    TExecMsgArr errs;
    EXPECT_EQ(m->SyntaxCheck(L"select", 6, errs), 1);
    ASSERT_EQ(errs.size(), 1u);
    // ORA-00900 is replaced by a text of our own: it says that this kind of statement cannot be
    // checked, not that a word in it is wrong. It still counts as one error.
    EXPECT_EQ(errs[0].errMsg, L"SQL Syntax Check is not supported for this type of SQL statement.");
}

TEST_F(Oci, ExecutionErrorsCarryNoPassword) {
    // Here the secret is part of the statement itself, so an error message that quoted the
    // statement would give it away. The error is set for execution, not for parsing.
    const char* s = "alter user scott identified by N3wSecret";
    fake.Stmt(s, 7, 0);
    fake.Error(s, 1031, "ORA-01031: insufficient privileges", 0, false);
    Connect();
    EXPECT_FALSE(m->Execute(L"alter user scott identified by N3wSecret", false, false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(EncodeUtf8(m->lastError).find("ORA-01031"), std::string::npos);
    EXPECT_EQ(m->lastError.find(L"N3wSecret"), std::wstring::npos) << EncodeUtf8(m->lastError);
    EXPECT_EQ(shown[0].find(L"N3wSecret"), std::wstring::npos);
    TExecMsgArr errs;
    // The message list gets the server's error alone, without the trailing or surrounding text
    // that lastError may add.
    m->GetExecMessages(errs);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].errMsg, L"ORA-01031: insufficient privileges");
}

TEST_F(Oci, BreakFromAnotherThreadEndsARunningStatementQuietly) {
    const char* s = "begin dbms_lock.sleep(60); end;";
    fake.Stmt(s, ociStmtBegin, 0);
    fake.Blocking(s);
    Connect();
    // Execute holds its own thread until the statement ends, so the cancel has to come from a
    // second one. The 200 milliseconds let Execute reach the blocking call first; a break sent
    // before that would have nothing to end.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m->StmtCancel();
    });
    auto t0 = std::chrono::steady_clock::now();
    bool ok = m->Execute(L"begin dbms_lock.sleep(60); end;", false, false);
    // The thread uses the manager and has to be joined before it goes out of scope, as destroying
    // a running std::thread ends the program.
    canceller.join();
    EXPECT_FALSE(ok);
    // The limit is far above the 200 milliseconds of the delay and far below the 60 seconds the
    // statement asks for, so it holds on a slow machine and still shows that the break worked.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_TRUE(shown.empty()) << EncodeUtf8(shown.front()); // ORA-01013 is not an error box
    // Cancelling ends the statement only. The session stays usable.
    EXPECT_TRUE(m->connected);
    EXPECT_NE(fake.Log().find("OCIBreak"), std::string::npos);
}

TEST_F(Oci, LostConnectionDisconnectsWithTheTrayNotice) {
    fake.Stmt("select 1 from dual", ociStmtSelect);
    fake.Col("select 1 from dual", "1", 2, 22);
    Connect();
    // The connection is cut while the manager still believes it is connected, so the loss is first
    // noticed inside Execute. That must clear the connected flag and give one tray notice, with no
    // error box.
    fake.Drop();
    EXPECT_FALSE(m->Execute(L"select 1 from dual", false, false));
    EXPECT_FALSE(m->connected);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_EQ(trays[0], L"Lost database connection.");
}

TEST_F(Oci, TimestampsAndIntervalsConvertBothWays) {
    const char* q = "select ts, tsz, ym, ds from v";
    fake.Stmt(q, ociStmtSelect);
    // For the timestamps the precision argument is the number of fractional digits, so the 6 given
    // for TSZ has to come back as decimals.
    fake.Col(q, "TS", 187, 11, 9, 0);
    fake.Col(q, "TSZ", 188, 13, 6, 0);
    fake.Col(q, "YM", 189, 5, 0, 2);
    fake.Col(q, "DS", 190, 11, 6, 2);
    fake.Row(q, "2024-03-01 10:20:30.500000000|2024-03-01 10:20:30.000001000 +05:30|-1-6|3 04:05:06");
    fake.Row(q, "2020-01-02 03:04:05.000000000|2020-01-02 03:04:05.000000000 Europe/Paris|2-0|0 00:00:01");
    Connect();
    ASSERT_TRUE(m->Execute(L"select ts, tsz, ym, ds from v", false, false));
    TDescArr d;
    ASSERT_TRUE(m->DescribeCols(d, 1, 0, nullptr));
    EXPECT_EQ(d[1].typeName, L"TIMESTAMP WITH TIME ZONE");
    EXPECT_EQ(d[1].colKind, 2);
    EXPECT_EQ(d[1].decimals, 6);
    EXPECT_EQ(d[1].rawStorage, rsDATETIMETZ);
    EXPECT_EQ(d[2].rawStorage, rsINTERVALYM);

    // These types are not fetched into plain buffers but into descriptors. Each is allocated with
    // the descriptor type that matches its column, and the define is given the address of the
    // pointer, with the size of a pointer.
    void* desc[4] = {};
    const uint32_t dtypes[4] = {68, 69, 62, 63};
    const uint16_t types[4] = {187, 188, 189, 190};
    int16_t ind[4] = {};
    TOciDefRec defs[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(m->client->oci.OCIDescriptorAlloc(m->server->hEnv, &desc[i], dtypes[i], 0, nullptr), 0);
        defs[i] = {nullptr, uint32_t(i + 1), &desc[i], sizeof(void*), types[i], &ind[i], nullptr};
        ASSERT_TRUE(m->Define(&defs[i]));
    }
    uint32_t n = 1;
    ASSERT_TRUE(m->Fetch(n));
    TSQLDateTime ts, tz;
    m->OCIDateTimeToSQL(desc[0], 187, ts);
    // The expected text has 21 characters and up to 22 are compared, so the check also fails if a
    // zero follows the 5: the fraction is written without trailing zeros.
    EXPECT_EQ(ts.ToString().substr(0, 22), L"2024-03-01 10:20:30.5");
    EXPECT_TRUE(ts.Has(dtpFraction));
    m->OCIDateTimeToSQL(desc[1], 188, tz);
    EXPECT_EQ(tz.timezone_hour, 5);
    EXPECT_EQ(tz.timezone_minute, 30);
    EXPECT_FALSE(tz.Has(dtpTimeZoneName)); // an offset, not a region
    // The fraction counts nanoseconds, so .000001 second is 1000.
    EXPECT_EQ(tz.fraction, 1000u);
    TSQLInterval ym, ds;
    m->OCIIntervalToSQL(desc[2], 189, ym);
    // The sign is kept apart and the fields stay positive: "-1-6" is negative, 1 year, 6 months.
    EXPECT_TRUE(ym.negative);
    EXPECT_EQ(ym.year, 1);
    EXPECT_EQ(ym.month, 6);
    m->OCIIntervalToSQL(desc[3], 190, ds);
    EXPECT_EQ(ds.day, 3);
    EXPECT_EQ(ds.second, 6);

    // Written back: an offset through the constructor, a region through the text form.
    m->OCIDateTimeFromSQL(desc[1], tz);
    EXPECT_EQ(fake.LastText(), "construct +05:30");
    TSQLDateTime west = tz;
    // West of Greenwich both parts of the offset are negative. The text still has a single sign:
    // -3 and -30 give "-03:30".
    west.timezone_hour = -3;
    west.timezone_minute = -30;
    m->OCIDateTimeFromSQL(desc[1], west);
    EXPECT_EQ(fake.LastText(), "construct -03:30");
    // The second row lands in the same descriptors and replaces what was just written into them,
    // so no new define is needed.
    n = 1;
    ASSERT_TRUE(m->Fetch(n));
    TSQLDateTime region;
    m->OCIDateTimeToSQL(desc[1], 188, region);
    EXPECT_EQ(region.timezone_name, "Europe/Paris");
    m->OCIDateTimeFromSQL(desc[1], region);
    EXPECT_NE(fake.LastText().find("| YYYY-MM-DD hh24:mi:ss TZR"), std::string::npos) << fake.LastText();
    // A region name followed by a daylight saving abbreviation needs a format with both parts, TZR
    // and TZD; the region alone is converted with TZR only.
    region.timezone_name = "US/Pacific PDT";
    m->OCIDateTimeFromSQL(desc[1], region);
    EXPECT_NE(fake.LastText().find(" TZR TZD"), std::string::npos) << fake.LastText();

    TSQLInterval back;
    back.negative = true;
    back.year = 4;
    back.month = 2;
    m->OCIIntervalFromSQL(desc[2], 189, back);
    TSQLInterval again;
    m->OCIIntervalToSQL(desc[2], 189, again);
    EXPECT_TRUE(again.negative);
    EXPECT_EQ(again.year, 4);
    EXPECT_EQ(again.month, 2);
    // The statement's defines point at these descriptors, so it is closed first. The descriptors
    // are then freed by hand while the manager still has its client and environment; otherwise
    // TearDown would count them as left behind.
    m->StmtClose(true);
    for (int i = 0; i < 4; ++i) m->client->oci.OCIDescriptorFree(desc[i], dtypes[i]);
}

TEST_F(Oci, NationalAndRawColumnsAreTypedAndBound) {
    const char* q = "select n, r, id from t where k = :k";
    fake.Stmt(q, ociStmtSelect);
    // The size is 20 bytes, and each character takes 2 in this set, so the type name and the
    // column length must say 10.
    fake.Col(q, "N", 1, 20, 0, 0, 2, 2000); // NVARCHAR2(10) in AL16UTF16
    fake.Col(q, "R", 23, 4);
    fake.Col(q, "ID", 11, 18);
    fake.Row(q, "abc|DEADBEEF|AAAR3sAAEAAAACXAAA");
    Connect();
    // The order matters: a bind belongs to a prepared statement, and its value has to be in place
    // before Execute runs it.
    ASSERT_TRUE(m->Prepare(L"select n, r, id from t where k = :k", false));
    char16_t val[] = u"x";
    // The actual length is in bytes and leaves out the terminator: one UTF-16 unit is 2, although
    // the buffer is 4 bytes long. The 2 after the placeholder name in the record counts the
    // characters of ":k".
    uint16_t alen = 2;
    TOciBindRec b{nullptr, u":k", 2, val, sizeof val, ociNationalText, nullptr, &alen, 0};
    ASSERT_TRUE(m->Bind(&b));
    EXPECT_NE(b.hBind, nullptr);
    ASSERT_TRUE(m->Execute());
    TDescArr d;
    ASSERT_TRUE(m->DescribeCols(d, 1, 0, nullptr));
    EXPECT_EQ(d[0].typeName, L"NVARCHAR2(10)");
    EXPECT_EQ(d[0].colLen, 10);
    EXPECT_EQ(d[0].colKind, 1);
    EXPECT_EQ(d[0].rawTypeId, ociNationalText);
    EXPECT_EQ(d[1].typeName, L"BINARY(4)");
    EXPECT_EQ(d[1].rawStorage, rsBINARY);
    EXPECT_EQ(d[2].typeName, L"ROWID(18)");
    EXPECT_EQ(d[2].rawStorage, rsCHAR);
    uint8_t raw[8];
    char16_t rid[32];
    uint16_t len[2] = {};
    // Raw data is fetched as bytes, so "DEADBEEF" fills 4 of them and not 8 characters. The row id
    // is fetched as text like any string.
    TOciDefRec r{nullptr, 2, raw, sizeof raw, 23, nullptr, &len[0]};
    TOciDefRec i{nullptr, 3, rid, sizeof rid, 1, nullptr, &len[1]};
    ASSERT_TRUE(m->Define(&r));
    ASSERT_TRUE(m->Define(&i));
    uint32_t n = 1;
    ASSERT_TRUE(m->Fetch(n));
    ASSERT_EQ(len[0], 4);
    EXPECT_EQ(raw[0], 0xDE);
    EXPECT_EQ(raw[3], 0xEF);
    EXPECT_EQ(W(rid, len[1]), L"AAAR3sAAEAAAACXAAA");
    EXPECT_FALSE(m->Bind(nullptr));
}

TEST_F(Oci, AdoptsTheHostsServiceContextAndLeavesItsSessionAlone) {
    fake.Stmt("select 1 from dual", ociStmtSelect);
    fake.Col("select 1 from dual", "1", 2, 22);
    Connect(); // stands for the host program's own session
    TOciDBM adopter;
    // The client functions have to be loaded before a context can be adopted. The adopter creates
    // no session of its own; it works on the one the first manager logged on with.
    ASSERT_TRUE(adopter.InitOci(conn.dll));
    EXPECT_TRUE(adopter.AdoptContext(m->server->hCtx));
    EXPECT_TRUE(adopter.connected);
    EXPECT_TRUE(adopter.intercepted);
    EXPECT_EQ(adopter.ServerVsn, (19u << 16) + 3u);
    EXPECT_TRUE(adopter.Execute(L"select 1 from dual", false, false)) << EncodeUtf8(adopter.lastError);
    adopter.Disconnect();
    EXPECT_FALSE(adopter.connected);
    // Disconnecting an adopter lets go of the context without ending the session or detaching the
    // server, because both belong to the host. The last statement shows the host can still use
    // them.
    EXPECT_EQ(fake.Log().find("OCISessionEnd"), std::string::npos);
    EXPECT_EQ(fake.Log().find("OCIServerDetach"), std::string::npos);
    EXPECT_TRUE(m->Execute(L"select 1 from dual", false, false)) << EncodeUtf8(m->lastError);
}

TEST_F(Oci, SwitchingTheLibraryFileReplacesClientAndServer) {
    Connect();
    // The address serves only for comparison: naming the same file again must keep the loaded
    // client, while a different file must replace it, even if that leaves no client because the
    // load fails.
    TOciClient* first = m->client.get();
    m->Disconnect();
    EXPECT_TRUE(m->InitOci(conn.dll));
    EXPECT_EQ(m->client.get(), first);
    EXPECT_FALSE(m->InitOci(L"./no-such-oci-library.so"));
    EXPECT_EQ(m->client, nullptr);
}

TEST(OciTypes, StorageKindsAndDateBytes) {
    struct Case {
        int type, size;
        TRawStorage st;
    };
    // The type code alone does not settle the storage: an integer (3) of 4 bytes is a 32-bit
    // number, but one of 3 bytes fits no integer kind and is kept as raw bytes.
    const Case cases[] = {{1, 0, rsCHAR},          {131, 0, rsWCHAR},       {3, 4, rsINT32},     {3, 3, rsBINARY},
                          {68, 8, rsUINT64},       {4, 8, rsDOUBLE},        {12, 7, rsDATETIME}, {184, 7, rsDATE},
                          {188, 13, rsDATETIMETZ}, {190, 11, rsINTERVALDS}, {113, 0, rsBINARY}};
    for (auto c : cases) EXPECT_EQ(TOciDBM::RawIdToStorageId(c.type, c.size), c.st) << c.type;
    EXPECT_EQ(TOciDBM::RawIdFromStorageId(rsWCHAR), 131);
    // The way back is not a mirror image. A year-to-month interval is stored as a total of months,
    // so it maps to the integer type, and decimal text maps to character data.
    EXPECT_EQ(TOciDBM::RawIdFromStorageId(rsINTERVALYM), 3);
    EXPECT_EQ(TOciDBM::RawIdFromStorageId(rsDECIMALSTR), 1);
    EXPECT_EQ(OciDefineType(113), 23);
    EXPECT_EQ(OciDefineType(232), 1);
    EXPECT_EQ(OciDescriptorType(232), 70);
    EXPECT_EQ(OciTypeName(232), L"TIMESTAMP WITH LOCAL TIME ZONE");

    TSQLDateTime v;
    v.year = 1899;
    v.month = 12;
    v.day = 30;
    v.hour = 0;
    v.minute = 59;
    v.second = 7;
    uint8_t b[7];
    TOciDBM::RawTimeFromWinTime(v, b);
    // The 7-byte date stores century and year with 100 added and the time parts with 1 added. 1899
    // gives 118 and 199, month 12 and day 30 stay as they are, and 00:59:07 becomes 1, 60, 8.
    const uint8_t want[7] = {118, 199, 12, 30, 1, 60, 8};
    EXPECT_EQ(std::memcmp(b, want, 7), 0);
    TSQLDateTime r;
    // With only the first 4 bytes given there is no time. It must be marked as absent, not read as
    // midnight.
    TOciDBM::RawTimeToWinTime(b, 4, r); // date only
    EXPECT_TRUE(r.Has(dtpDate));
    EXPECT_FALSE(r.Has(dtpTime));
    EXPECT_EQ(r.year, 1899);
}

TEST(OciHomes, TnsNamesWithIncludesAndComments) {
    TOciHomes names;
    ASSERT_TRUE(ReadTnsNames(DecodeUtf8(std::string(QV_TEST_DATA_DIR) + "/tns/tnsnames.ora"), names));
    std::vector<std::wstring> got;
    for (auto& n : names) got.push_back(n.name);
    // Names come in the order they are met, with those of included files among them. Duplicates or
    // names from comments would show up as extra entries.
    EXPECT_EQ(got, (std::vector<std::wstring>{L"FAKEDB", L"SALES", L"HR_PROD", L"BACK_REF", L"LAST_ONE"}));
    // A failed read also empties the list. It still holds the five names from above, and keeping
    // them would pass old names off as this file's.
    EXPECT_FALSE(ReadTnsNames(L"/no/such/tnsnames.ora", names));
    EXPECT_TRUE(names.empty());
}

TEST(OciHomes, WhereTheNamesFileLives) {
    // A null argument leaves the field unset, as for a home whose registry key lacks that value.
    auto key = [](const wchar_t* name, const wchar_t* path) {
        TOciHomeKey k;
        if (name) k.homeName = name;
        if (path) k.homePath = path;
        return k;
    };
    TOciHomeSource src;
    src.oracleKeyOpens = true;
    // The middle home has no path and must be skipped. That leaves two homes, and with the entry
    // for the names file in front of them the list has three. One path ends in a backslash and one
    // does not, so both forms are tested.
    src.keys = {key(L"OraClient11", L"C:\\ora11"), key(L"Broken", nullptr), key(L"OraDb19", L"C:\\ora19\\")};
    TOciHomes h;
    GetOciHomes(h, src); // no TNS_ADMIN, no default home: the last complete home
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].path, L"C:\\ora19\\network\\admin\\");
    EXPECT_EQ(h[0].code, 2);
    EXPECT_EQ(h[1].path, L"C:\\ora11\\");
    // A named default home wins over the rule that takes the last complete one.
    src.defaultHome = L"OraClient11";
    GetOciHomes(h, src);
    EXPECT_EQ(h[0].name, L"OraClient11");
    EXPECT_EQ(h[0].path, L"C:\\ora11\\network\\admin\\");
    // TNS_ADMIN wins over every home. It already names the folder of the file, so only the closing
    // backslash is added and no network\admin; code 1 marks this source, where 2 marked a home.
    src.tnsAdmin = L"D:\\tns";
    GetOciHomes(h, src);
    EXPECT_EQ(h[0].path, L"D:\\tns\\");
    EXPECT_EQ(h[0].code, 1);
    // If the Oracle key cannot be opened, no homes are listed, but the entry from TNS_ADMIN
    // remains.
    src.oracleKeyOpens = false;
    GetOciHomes(h, src);
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].code, 1);
}

} // namespace

} // namespace qv

namespace qv {

// The compile errors of the object the last statement created come from ALL_ERRORS, one
// message per row: line made 0-based, the position kept, the text as the server wrote it.
TEST_F(Oci, CompileErrorsAreReadFromAllErrorsRows) {
    const char* create = "CREATE OR REPLACE PACKAGE BODY app.pkg IS PROCEDURE p IS BEGIN x; END; END;";
    // The query is compared as text, so its spelling has to match the code that builds it. Type,
    // owner and name are taken from the CREATE statement: "app.pkg" is written without quotes
    // there, so it must be looked up as APP and PKG.
    const char* q =
        "SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE TYPE = 'PACKAGE BODY' AND OWNER = 'APP' AND "
        "NAME = 'PKG' ORDER BY \"SEQUENCE\"";
    fake.Stmt(create, 5);
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "LINE", 2, 22);
    fake.Col(q, "POSITION", 2, 22);
    fake.Col(q, "TEXT", 1, 400);
    fake.Row(q, "1|41|PLS-00201: identifier 'X' must be declared");
    fake.Row(q, "1|41|PL/SQL: Statement ignored");
    fake.Row(q, "12|3|~"); // a row without text keeps the empty message
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(create)), false, false)) << EncodeUtf8(m->lastError);
    // GetOraCompileErrors learns which object to ask about from this stored text, so it has to be
    // the full statement as executed.
    EXPECT_EQ(m->stmt_txt, DecodeUtf8(std::string(create)));
    TExecMsgArr errs;
    GetOraCompileErrors(*m, errs);
    ASSERT_EQ(errs.size(), 3u) << fake.Log();
    EXPECT_EQ(errs[0].errLine, 0);
    EXPECT_EQ(errs[0].errPos, 41);
    EXPECT_EQ(errs[0].errMsg, L"PLS-00201: identifier 'X' must be declared");
    EXPECT_EQ(errs[1].errMsg, L"PL/SQL: Statement ignored");
    EXPECT_EQ(errs[2].errLine, 11);
    EXPECT_EQ(errs[2].errPos, 3);
    EXPECT_EQ(errs[2].errMsg, L"");
    for (const TExecMessage& e : errs) EXPECT_EQ(e.errType, 0);
    const std::string log = fake.Log();
    EXPECT_NE(log.find(std::string("OCIStmtPrepare ") + q), std::string::npos) << log;

    // A statement that creates no compiled object asks nothing.
    errs.clear();
    // Only the stored text is changed and nothing is executed. That is enough, since the function
    // decides by this text whether there is an object to ask about.
    m->stmt_txt = L"create table t (a int)";
    GetOraCompileErrors(*m, errs);
    EXPECT_TRUE(errs.empty());
}

} // namespace qv

namespace qv {

// A long value read in pieces: fetch needs data, the piece and its define are asked for, a
// buffer is given for exactly that piece, and the fetch fills it, until the last piece.
TEST_F(Oci, LongValuesAreReadPieceByPiece) {
    const char* q = "select id, doc from docs";
    std::string doc;
    // The repeating alphabet makes lost or swapped pieces visible: a piece of 1000 characters
    // starts 12 letters further on than the one before, since 1000 = 38 * 26 + 12.
    for (int i = 0; i < 2600; ++i) doc += char('a' + i % 26);
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "ID", 2, 22);
    fake.Col(q, "DOC", 112, 4000);
    fake.Row(q, ("7|" + doc).c_str());
    fake.Row(q, "8|~");
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), false, false)) << EncodeUtf8(m->lastError);
    TDescArr d;
    ASSERT_TRUE(m->DescribeCols(d, 1, 0, nullptr));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].colKind, 1); // read piece by piece

    char16_t id[40];
    int16_t ind[2] = {};
    uint16_t len[2] = {};
    TOciDefRec defs[2];
    defs[0] = {nullptr, 1, id, sizeof id, 1, &ind[0], &len[0]};
    // There is no buffer at define time, only the largest possible length. With dynFetch set, each
    // piece gets its buffer just before the fetch that fills it.
    defs[1] = {nullptr, 2, nullptr, 0x7FFFFFFF, 1, &ind[1], &len[1]};
    defs[1].dynFetch = true;
    for (auto& r : defs) ASSERT_TRUE(m->Define(&r)) << EncodeUtf8(m->lastError);

    uint32_t n = 1;
    // Needing data is not a failure: Fetch returns true and fetch_res says that the row is not
    // complete yet.
    ASSERT_TRUE(m->Fetch(n));
    ASSERT_EQ(m->fetch_res, ociNeedData);
    std::u16string got;
    std::vector<uint8_t> pieces;
    char16_t chunk[1000]; // 2000 bytes a piece: 2600 characters come in three pieces
    // Declared outside the loop because it is used in both directions: SetPieceInfo gets the room
    // in the buffer, and the Fetch after it leaves the number of bytes written here.
    uint32_t alen = 0;
    while (m->fetch_res == ociNeedData) {
        void* h = nullptr;
        uint8_t piece = 0;
        m->GetPieceInfo(h, piece);
        ASSERT_EQ(h, defs[1].hDef);
        pieces.push_back(piece);
        // Has to be set again for each piece, as the previous fetch has overwritten it with the
        // size of its own piece.
        alen = sizeof chunk;
        m->SetPieceInfo(h, chunk, alen, piece);
        n = 1;
        m->Fetch(n);
        got.append(chunk, alen / 2);
    }
    EXPECT_EQ(m->fetch_res, 0);
    EXPECT_EQ(m->pieceInd, 0);
    // The first piece is marked 1 and those after it 2. The 5200 bytes arrive as 2000, 2000 and
    // 1200, and the end is recognised by fetch_res no longer asking for data.
    EXPECT_EQ(pieces, (std::vector<uint8_t>{1, 2, 2}));
    EXPECT_EQ(got.size(), doc.size());
    EXPECT_EQ(std::string(got.begin(), got.end()), doc);
    EXPECT_EQ(W(id, len[0]), L"7");
    const std::string log = fake.Log();
    EXPECT_NE(log.find("OCIStmtSetPieceInfo piece 1 2000 bytes\npiece 1 2000 bytes\nOCIStmtGetPieceInfo piece 2"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("piece 2 1200 bytes"), std::string::npos) << log;

    // A null long value comes without pieces.
    n = 1;
    ASSERT_TRUE(m->Fetch(n));
    EXPECT_EQ(m->fetch_res, 0);
    // The indicator alone tells that the value is NULL, so the piece loop must not be entered for
    // it.
    EXPECT_EQ(ind[1], -1);
    n = 1;
    EXPECT_FALSE(m->Fetch(n));
}

// The stand-in refuses a fetch that skips the piece set-up, so a wrong sequence fails a test.
TEST_F(Oci, StandInRefusesAFetchBeforeThePieceIsSet) {
    const char* q = "select doc from docs";
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "DOC", 112, 4000);
    fake.Row(q, "long text");
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), false, false));
    TOciDefRec def{nullptr, 1, nullptr, 0x7FFFFFFF, 1, nullptr, nullptr};
    def.dynFetch = true;
    ASSERT_TRUE(m->Define(&def));
    uint32_t n = 1;
    ASSERT_TRUE(m->Fetch(n));
    ASSERT_EQ(m->fetch_res, ociNeedData);
    n = 1;
    EXPECT_FALSE(m->Fetch(n)); // no GetPieceInfo / SetPieceInfo in between
    std::string viol, log;
    fake.Report(viol, log);
    EXPECT_NE(viol.find("fetch while the piece of a long value is not set up"), std::string::npos) << viol;
    // The violation was caused on purpose. It is cleared here because TearDown fails a test that
    // has one left.
    fake.Fn<void (*)()>("FakeOciClearViolations")();
}

} // namespace qv

namespace qv {
namespace {

// The bytes of a stored cell; nullopt for NULL.
std::optional<std::string> StoreCell(TTableData& t, int col, int row) {
    // A row is one block of cells, and the column is located inside it. The length is stored with
    // the cell: a negative one means NULL, while 0 is an empty value and gives an empty string.
    const uint8_t* w = TBaseTableData::FindCell(t.RowData(row), col);
    const int32_t len = TBaseTableData::CellLen(w);
    if (len < 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(TBaseTableData::CellData(w)), size_t(len));
}
// The store keeps text as UTF-16, so an expected value is compared through its raw bytes, two for
// each unit.
std::string Utf16Bytes(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}

TEST_F(Oci, TheStoreFetchesEveryKindOfColumn) {
    const char* q = "select id, name, born, ts, ym, ds, doc from every_kind";
    std::string doc;
    for (int i = 0; i < 5000; ++i) doc += char('a' + i % 26); // 10,000 bytes of UTF-16
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "ID", 2, 22, 10, 2);
    fake.Col(q, "NAME", 1, 20);
    fake.Col(q, "BORN", 12, 7);
    fake.Col(q, "TS", 187, 11, 9, 0);
    fake.Col(q, "YM", 189, 5, 0, 2);
    fake.Col(q, "DS", 190, 11, 6, 2);
    fake.Col(q, "DOC", 8, 4000);
    fake.Row(q, ("-12.5|Smith of ten|1999-12-31 23:59:58|2024-03-01 10:20:30.500000000|-1-6|"
                 "-1 02:00:00|" +
                 doc)
                    .c_str());
    fake.Row(q, "~|~|~|~|~|~|~");
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), true, false)) << EncodeUtf8(m->lastError);
    TTableData t(m.get());
    ASSERT_TRUE(t.FetchAll(0)) << EncodeUtf8(m->lastError);
    EXPECT_FALSE(t.fetchFailed) << EncodeUtf8(t.fetchError);
    ASSERT_EQ(t.RowsCnt(), 2);
    // The number is stored as single-byte text, unlike the character column after it, which is
    // stored as UTF-16.
    EXPECT_EQ(StoreCell(t, 0, 0), "-12.5");
    EXPECT_EQ(t.cols[1].rawStorage, rsWCHAR);
    EXPECT_EQ(StoreCell(t, 1, 0), Utf16Bytes(u"Smith of ten"));
    TSQLDateTime born, ts;
    const auto b = StoreCell(t, 2, 0), s = StoreCell(t, 3, 0);
    ASSERT_TRUE(b && s);
    born.ReadFromBuffer(reinterpret_cast<const uint8_t*>(b->data()), b->size());
    EXPECT_EQ(born.ToString(), L"1999-12-31 23:59:58");
    ts.ReadFromBuffer(reinterpret_cast<const uint8_t*>(s->data()), s->size());
    EXPECT_EQ(ts.fraction, 500000000u);
    int32_t months = 0;
    const auto ym = StoreCell(t, 4, 0);
    ASSERT_TRUE(ym && ym->size() == 4);
    std::memcpy(&months, ym->data(), 4);
    // Years and months become one signed number: -(1 * 12 + 6) = -18.
    EXPECT_EQ(months, -18);
    // Minus one day two hours: day to second (10), the sign apart, the fields positive.
    const auto ds = StoreCell(t, 5, 0);
    // The cell is packed: 1 byte for the kind, 2 for the sign and 5 fields of 4 bytes, 23 in all.
    // The sign and the fields start at offsets 1 and 3, which are not aligned, so they are copied
    // out and not read through a cast pointer.
    ASSERT_TRUE(ds && ds->size() == 23);
    EXPECT_EQ(uint8_t((*ds)[0]), 10);
    uint16_t sign;
    uint32_t f[5];
    std::memcpy(&sign, ds->data() + 1, 2);
    std::memcpy(f, ds->data() + 3, 20);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(f[0], 1u);
    EXPECT_EQ(f[1], 2u);
    // The long value came in pieces of at most 4001 bytes and is one cell.
    EXPECT_EQ(StoreCell(t, 6, 0), Utf16Bytes(std::u16string(doc.begin(), doc.end())));
    const std::string log = fake.Log();
    EXPECT_NE(log.find("piece 1 4001 bytes"), std::string::npos) << log;
    for (int c = 0; c < 7; ++c) EXPECT_EQ(StoreCell(t, c, 1), std::nullopt) << c;
}

TEST_F(Oci, AValueCutToItsBufferFailsTheFetch) {
    // The describe says 5 characters, the server sends 9 (a column whose size changed): the
    // client cuts the value and says so in its indicator.
    const char* q = "select code from codes";
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "CODE", 1, 5);
    fake.Row(q, "ab");
    fake.Row(q, "abcdefghi");
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), true, false)) << EncodeUtf8(m->lastError);
    TTableData t(m.get());
    // FetchAll still returns true here; the cut value is reported by fetchFailed and fetchError,
    // so a caller has to look at those as well.
    ASSERT_TRUE(t.FetchAll(0));
    EXPECT_TRUE(t.fetchFailed);
    EXPECT_NE(t.fetchError.find(L"CODE is longer than its buffer"), std::wstring::npos) << EncodeUtf8(t.fetchError);
    // The failing block's rows are dropped, never shown as the whole result.
    EXPECT_EQ(t.RowsCnt(), 0);
}

// Timestamps and intervals written back go through descriptors of their own type: the
// fraction, the offset or region and both interval kinds reach the statement exactly, a plain
// DATE stays 7 bytes, and every descriptor is freed after its statement (TearDown: no handle
// left, no call out of order).
TEST_F(Oci, WrittenTimestampsAndIntervalsKeepFractionsZonesAndSigns) {
    const char* q = "select id, born, ts, tsz, ym, ds from t_kinds";
    fake.Stmt(q, ociStmtSelect);
    fake.Col(q, "ID", 2, 22, 10, 0);
    fake.Col(q, "BORN", 12, 7);
    fake.Col(q, "TS", 187, 11, 9, 0);
    fake.Col(q, "TSZ", 188, 13, 9, 0);
    fake.Col(q, "YM", 189, 5, 0, 2);
    fake.Col(q, "DS", 190, 11, 9, 2);
    // The values are chosen to show any loss: nine fractional digits, an offset that is negative
    // and not a whole hour, and negative intervals of both kinds. The second row adds a region
    // name and NULLs.
    fake.Row(q,
             "1|1999-12-31 23:59:58|2024-03-01 10:20:30.123456789|2024-03-01 10:20:30.000001000 -03:30|-1-6|"
             "-3 04:05:06.000000700");
    fake.Row(q, "2|~|2020-01-02 03:04:05.000000000|2020-01-02 03:04:05.000000000 Europe/Paris|2-0|~");
    // The script knows only this text, so the insert must quote the names and number the
    // placeholders from 0 in column order.
    const char* ins =
        "INSERT INTO \"T_KINDS\" (\"ID\",\"BORN\",\"TS\",\"TSZ\",\"YM\",\"DS\") VALUES (:b0,:b1,:b2,:b3,:b4,:b5)";
    fake.Stmt(ins, ociStmtInsert, 1);
    fake.Stmt("COMMIT", 0);
    Connect();
    ASSERT_TRUE(m->Execute(DecodeUtf8(std::string(q)), true, false)) << EncodeUtf8(m->lastError);
    TTableData t(m.get());
    ASSERT_TRUE(t.FetchAll(0)) << EncodeUtf8(m->lastError);
    ASSERT_EQ(t.RowsCnt(), 2) << EncodeUtf8(t.fetchError) << fake.Log();
    // The target table is set by hand, and the insert is built with this name, whatever the query
    // read from.
    t.tblName = L"T_KINDS";
    std::vector<std::wstring> log;
    // Writes rows 0 to 1, both included, with bound values, and returns the number of rows
    // inserted.
    EXPECT_EQ(t.ExecInsertDML(
                  *m, 0, 1, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, ikBind, 0),
              2)
        << (log.empty() ? std::string() : EncodeUtf8(log.front())) << fake.Log();
    char b[4096];
    fake.Fn<void (*)(char*, int)>("FakeOciBound")(b, sizeof b);
    // The report has one line per bound value and a blank line after each execution: two runs of
    // the insert, then the COMMIT. A NULL must arrive as NULL, and the region as its name, not
    // turned into an offset.
    EXPECT_EQ(std::string(b),
              ":b0=1\n:b1=1999-12-31 23:59:58\n:b2=2024-03-01 10:20:30.123456789\n"
              ":b3=2024-03-01 10:20:30.000001000 -03:30\n:b4=-1-6\n:b5=-3 04:05:06.000000700\n\n"
              ":b0=2\n:b1=NULL\n:b2=2020-01-02 03:04:05.000000000\n:b3=2020-01-02 03:04:05.000000000 Europe/Paris\n"
              ":b4=2-0\n:b5=NULL\n\n"
              "\n"); // COMMIT binds nothing
    std::string viol, calls;
    fake.Report(viol, calls);
    EXPECT_EQ(viol, "");
}

} // namespace
} // namespace qv
