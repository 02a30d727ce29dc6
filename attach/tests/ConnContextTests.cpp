// Host connection context and the connection-info string: captions from a fixture table must
// select the same stored connection once written out and applied back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assist/cache/ManagerConnInfo.h"
#include "attach/ConnContext.h"
#include "attach/ConnInfo.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

// Starts with one empty field and opens another at each tab, so n tabs give n + 1 fields and an
// empty or trailing column is kept. The fixture needs that, because an empty user or password is a
// real expected value and the columns are read by index.
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> r(1);
    for (wchar_t ch : line) {
        if (ch == L'\t')
            r.emplace_back();
        else
            r.back() += ch;
    }
    return r;
}

// The fixture is read line by line, so a caption with line breaks has to spell them as backslash
// sequences. There is no escape for the backslash itself: a text with "\new" in it would also get
// a line break.
std::wstring Unescape(std::wstring s) {
    ReplaceAllStr(s, L"\\r", L"\r");
    ReplaceAllStr(s, L"\\n", L"\n");
    return s;
}

// Translates the first fixture column. An unknown word becomes None, so a mistyped host is not
// reported here; the row simply runs without a host.
TCtxHost HostOf(const std::wstring& s) {
    if (s == L"devenv") return TCtxHost::VsDevenv;
    if (s == L"ssms") return TCtxHost::VsSsms;
    if (s == L"wpf") return TCtxHost::Wpf;
    if (s == L"mysqlwb") return TCtxHost::MySqlWB;
    return TCtxHost::None;
}

// Stands in for the host application. One text field answers for the caption, the WPF connection
// string and the Workbench text, so a test sets host and text and leaves it to GetDbContext to
// pick the reader. The stored connections are borrowed and must outlive the source.
class FakeSource : public TDbContextSource {
public:
    TCtxHost host = TCtxHost::None;
    std::wstring text;
    bool ignore = false, workbench = true;
    TWinUser logon{L"CORP\\alice", true};
    const TConnectGrPref* conns = nullptr;
    TCtxHost Host() const override { return host; }
    bool IgnoreUICtx() const override { return ignore; }
    std::wstring CaptionText() override { return text; }
    std::wstring WpfConnStr() override { return text; }
    // Fills the text even when it reports failure, so a test can prove that the return value is
    // respected although usable text arrived.
    bool WorkbenchText(std::wstring& t) override {
        t = text;
        return workbench;
    }
    TWinUser LoggedOnUser() override { return logon; }
    const TConnectGrPref* StoredConns() override { return conns; }
};

// Records what SetConnInfo does to a target. Calls are logged in order as short strings that the
// tests compare literally, so changing a wording here breaks them. The kind starts as Oracle,
// which makes a switch to another kind visible.
class FakeTarget : public IConnInfoTarget {
public:
    TPrefsRoot& root;
    TTargetPref* pref;
    TTargetPrefSel sel;
    int kind = dbOracle;
    bool hasDbm = true, ssms = false, intercept = false;
    std::vector<std::wstring> calls;
    TConnectPref* dbConn = nullptr;
    // Adds a new target entry to the root for each fake, so two fakes on the same root share
    // stored connections but not a target entry, unless a test reassigns pref.
    explicit FakeTarget(TPrefsRoot& r) : root(r), pref(static_cast<TTargetPref*>(r.targets->AddKid())) {}
    void* Self() override { return this; }
    TTargetPref& Pref() override { return *pref; }
    TPrefsRoot& Root() override { return root; }
    TTargetPrefSel& Sel() override { return sel; }
    int GetdbType() override { return kind; }
    // Also updates kind, so later GetdbType and AssistDbType calls within the same SetConnInfo see
    // the new value, as they would on a real target.
    void SetdbType(int k) override {
        kind = k;
        calls.push_back(L"SetdbType " + std::to_wstring(k));
    }
    int AssistDbType() override { return kind; }
    bool IsSsmsHost() override { return ssms; }
    bool HasDbManager() override { return hasDbm; }
    void DbDisconnect() override { calls.push_back(L"Disconnect"); }
    void DbSetConn(TConnectPref* c) override {
        dbConn = c;
        calls.push_back(L"SetConn " + c->Caption());
    }
    bool DbConnect() override {
        calls.push_back(L"Connect");
        return true;
    }
    void DbChangeDb(const std::wstring& db) override { calls.push_back(L"ChangeDb " + db); }
    bool DbInterceptSqlServer() override { return intercept; }
};

// Appends to the root's list and returns the entry still held there, so callers can add a port or
// password afterwards. The order of calls is the order of the list, and FillStored depends on it.
TConnectPref* AddConn(TPrefsRoot& r, const std::wstring& caption, TDbType kind, const std::wstring& srv,
                      const std::wstring& db, int auth, const std::wstring& user) {
    auto* c = static_cast<TConnectPref*>(r.conns->AddKid());
    c->FCaption = caption;
    c->dbType = kind;
    c->dcType = dcOdbc;
    c->srvName = srv;
    c->dbName = db;
    c->authType = uint8_t(auth);
    c->userName = user;
    return c;
}

// The stored connections every row chooses from. wb-b comes first and has the same user as
// wb-a on another server: its password must never be taken for wb-a's server.
void FillStored(TPrefsRoot& r) {
    // The first two entries share server and database and differ in authentication and user, so
    // picking the right one takes more than a server match.
    AddConn(r, L"prod-main", dbSqlServer, L"SRV01", L"Sales", 1, L"");
    AddConn(r, L"prod-bob", dbSqlServer, L"SRV01", L"Sales", 0, L"bob")->userPswd = L"bob-pw";
    AddConn(r, L"dev-dotted", dbSqlServer, L"dev.corp.local", L"hr", 1, L"");
    auto* b = AddConn(r, L"wb-b", dbMySql, L"mysql2", L"shop", 0, L"root");
    b->srvPort = L"3306";
    b->userPswd = L"secret-b";
    auto* a = AddConn(r, L"wb-a", dbMySql, L"mysql1", L"shop", 0, L"root");
    a->srvPort = L"3306";
    a->userPswd = L"secret-a";
}

// The target's working connection before the host is read.
void StartConn(TConnectPref& c, TCtxHost host) {
    c.FCaption = L"working copy";
    c.srvName = L"OLD";
    c.dbName = L"old";
    c.dcType = dcOdbc;
    if (host == TCtxHost::MySqlWB) {
        c.dbType = dbMySql;
        c.authType = 0;
    } else {
        c.dbType = dbSqlServer;
        c.authType = 1;
    }
}

// Builds the info string from a connection the way a manager would report it. The state keeps a
// pointer to the connection, which therefore has to live until the text has been written.
std::wstring FullInfo(const TConnectPref& c, bool connected = false) {
    TConnInfoState st;
    st.dbType = c.dbType;
    st.dcType = c.dcType;
    st.connected = connected;
    st.name = c.Caption();
    st.pref = &c;
    st.srvName = c.srvName;
    st.dbName = c.dbName;
    st.userName = c.userName;
    TConnInfo out;
    WriteManagerConnInfo(out, st, false, L"");
    return out.Text();
}

} // namespace

// Columns by index: 0 host, 1 host text, 2 expected change, 3 server, 4 database, 5 user, 6
// authentication, 7 password, 8 caption of the stored connection to be selected, or "+" when a new
// entry is expected. A row goes host text, GetDbContext, FullInfo, SetConnInfo, and must end at
// the connection named in column 8.
TEST(ConnContext, CaptionTableSelectsTheSameStoredConnectionAfterTheRoundTrip) {
    std::wifstream in(QV_TEST_DATA_DIR "/host_captions.txt");
    ASSERT_TRUE(in.good());
    std::wstring line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == L'#') continue;
        const auto f = SplitTabs(line);
        // An assertion, not an expectation: the code below indexes up to f[8], so a row with a
        // missing tab must end the test.
        ASSERT_EQ(f.size(), 9u) << "fixture row: " << EncodeUtf8(line);
        SCOPED_TRACE(EncodeUtf8(line));
        ++rows;
        // A new root per row, because applying a "+" row adds a connection that a later row could
        // otherwise match.
        TPrefsRoot root(L"");
        FillStored(root);
        FakeSource src;
        src.host = HostOf(f[0]);
        src.text = Unescape(f[1]);
        src.conns = root.conns.get();
        TConnectPref conn(nullptr);
        StartConn(conn, src.host);
        const TConnectPref before = conn;
        const TDbContextResult res = GetDbContext(src, &conn, true);
        ASSERT_EQ(res.change, std::stoi(f[2]));
        // A row without a change uses just the first three columns, but must still have all nine.
        // The connection has to equal its earlier copy, so a partial write is caught as well.
        if (res.change == 0) {
            EXPECT_TRUE(conn.IsEqv(before));
            EXPECT_EQ(conn.srvName, L"OLD");
            continue;
        }
        EXPECT_EQ(conn.srvName, f[3]);
        EXPECT_EQ(conn.dbName, f[4]);
        // The user is left unchecked for devenv and WPF hosts and under Windows authentication, so
        // column 5 has no effect in those rows.
        if (src.host != TCtxHost::VsDevenv && src.host != TCtxHost::Wpf && !(conn.authType == 1))
            EXPECT_EQ(conn.userName, f[5]);
        EXPECT_EQ(conn.authType, std::stoi(f[6]));
        EXPECT_EQ(conn.userPswd, f[7]);

        FakeTarget trm(root);
        const TSetConnInfoResult applied = SetConnInfo(trm, FullInfo(conn));
        ASSERT_TRUE(applied.applied) << EncodeUtf8(applied.error);
        ASSERT_NE(applied.conn, nullptr);
        if (f[8] == L"+") {
            EXPECT_TRUE(applied.added);
            EXPECT_TRUE(applied.conn->isTemporary);
            EXPECT_EQ(applied.conn->srvName, conn.srvName);
            EXPECT_EQ(applied.conn->userName, conn.userName);
            // The new entry is found again the next time, not added twice.
            FakeTarget again(root);
            // Counted after the first call has added its entry. Equal counts and the same pointer
            // show that the written string identifies the temporary entry well enough to find it
            // again.
            const int count = root.conns->Count();
            const TSetConnInfoResult second = SetConnInfo(again, FullInfo(conn));
            EXPECT_EQ(second.conn, applied.conn);
            EXPECT_EQ(root.conns->Count(), count);
        } else {
            EXPECT_FALSE(applied.added);
            EXPECT_EQ(applied.conn->Caption(), f[8]);
        }
        EXPECT_EQ(trm.dbConn, applied.conn);
        EXPECT_EQ(trm.kind, conn.dbType);
    }
    // Guards against a fixture that lost its rows or consists of comments, with which the loop
    // would pass without checking anything.
    EXPECT_GE(rows, 20);
}

// A name without a domain is compared with the part after the backslash, one with a domain with
// the whole logon, both ignoring case. "malice" and "xcorp\alice" end in the right text and "alic"
// begins it, so suffix or prefix matching would fail here. An empty name counts as the logged-on
// user.
TEST(ConnContext, WindowsAuthenticationNeedsTheWholeLogonName) {
    const TWinUser logon{L"CORP\\alice", true};
    struct {
        const wchar_t* user;
        bool match;
    } cases[] = {{L"CORP\\alice", true}, {L"corp\\ALICE", true},   {L"alice", true},         {L"", true},
                 {L"malice", false},     {L"xcorp\\alice", false}, {L"OTHER\\alice", false}, {L"alic", false}};
    for (const auto& c : cases) EXPECT_EQ(IsLoggedOnUser(c.user, logon), c.match) << EncodeUtf8(c.user);
    EXPECT_TRUE(IsLoggedOnUser(L"anyone", TWinUser{})); // an unreadable logon counts as a match
}

// The steps share one connection and build on each other. The result is 0 for nothing written, 1
// for a new database and 2 for a new server; the caption "SRV01.Sales - SQLQuery1.sql" yields
// server SRV01 and database Sales.
TEST(ConnContext, NothingIsWrittenWhenIgnoredUnchangedOrWithoutTheAddIn) {
    FakeSource src;
    src.host = TCtxHost::VsDevenv;
    src.text = L"SRV01.Sales - SQLQuery1.sql";
    TConnectPref conn(nullptr);
    conn.srvName = L"srv01";
    conn.dbName = L"SALES";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 0); // same server and database, case aside
    EXPECT_EQ(conn.srvName, L"srv01");
    EXPECT_EQ(GetDbContext(src, &conn, false).change, 2); // not checkOnly: always the server
    EXPECT_EQ(conn.srvName, L"SRV01");
    // Now just the database differs from the caption, so the result drops from 2 to 1. The timeout
    // and driver text checked below were not set by the test; they come from GetDbContext.
    conn.dbName = L"other";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 1);
    EXPECT_EQ(conn.dbName, L"Sales");
    EXPECT_EQ(conn.TimeOut1(), 3);
    EXPECT_EQ(conn.dll, L"Driver={SQL Server}");

    src.ignore = true;
    // Differs from the caption's Sales on purpose: without the ignore flag this call would return
    // 1. The value stays in place for the remaining calls, and the last line confirms that none of
    // them wrote to it.
    conn.dbName = L"other";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 0);
    EXPECT_EQ(GetDbContext(src, nullptr, true).change, 0);
    src.ignore = false;
    src.host = TCtxHost::VsOther; // a Visual Studio family host that names no connection
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 0);
    src.host = TCtxHost::MySqlWB;
    src.workbench = false;
    // Complete and different from the connection, so the result 0 is due to the failed read and
    // not to missing data.
    src.text = L"Host: h\nSchema: s\nUser: u";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 0);
    EXPECT_EQ(conn.dbName, L"other");
}

TEST(ConnContext, WorkbenchWithoutUserOnlyFollowsTheDatabase) {
    FakeSource src;
    src.host = TCtxHost::MySqlWB;
    src.text = L"Schema: shop\r\nHost: elsewhere\r\n"; // the host line without a user is ignored
    TConnectPref conn(nullptr);
    conn.dbType = dbMySql;
    conn.srvName = L"mysql1";
    conn.dbName = L"old";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 0); // no user name on the connection yet
    // The schema already differed in the call before, yet nothing happened. Setting the user is
    // the one change between the two calls, so a connection without a user is not followed.
    conn.userName = L"root";
    EXPECT_EQ(GetDbContext(src, &conn, true).change, 1);
    EXPECT_EQ(conn.dbName, L"shop");
    EXPECT_EQ(conn.srvName, L"mysql1");
}

TEST(ConnContext, WorkbenchAsksForThePasswordOfAnUnknownServer) {
    TPrefsRoot root(L"");
    FillStored(root);
    FakeSource src;
    src.host = TCtxHost::MySqlWB;
    src.conns = root.conns.get();
    // The port is part of the server's identity: wb-a is stored as mysql1 on 3306, so 3307 finds
    // no entry even though host, schema and user agree.
    src.text = L"Host: mysql1:3307\nSchema: shop\nUser: root\n"; // wb-a's server on another port
    TConnectPref conn(nullptr);
    conn.dbType = dbMySql;
    conn.userName = L"admin";
    // A password is present beforehand to show that it is cleared. Keeping it would send the old
    // login's password to a different server.
    conn.userPswd = L"admin-pw";
    const TDbContextResult r = GetDbContext(src, &conn, true);
    EXPECT_EQ(r.change, 2);
    EXPECT_TRUE(r.needPassword);
    EXPECT_EQ(conn.userPswd, L"");
    EXPECT_EQ(conn.srvPort, L"3307");
    EXPECT_EQ(conn.dll, L"Driver={MySQL ODBC 5.1 Driver}");
}

// In an ODBC connection string these keys select the driver or data source or write a file, so a
// host value must not carry them. A key counts when it is a whole word followed by an equals sign,
// in either case and with blanks allowed, as in "dsn = y". "my-driver-host" has no equals sign and
// "mydsn=1" is a longer word, so both pass. A tab is refused by itself.
TEST(ConnContext, HostValuesNamingConnectionKeysAreRefused) {
    struct {
        const wchar_t* v;
        bool unsafe;
    } cases[] = {{L"SRV01", false},         {L"my-driver-host", false}, {L"a=b", false},
                 {L"Driver={x}", true},     {L"x;dsn = y", true},       {L"FileDsn=c:\\x.dsn", true},
                 {L"s;SAVEFILE=out", true}, {L"tab\there", true},       {L"mydsn=1", false}};
    for (const auto& c : cases) EXPECT_EQ(IsUnsafeConnValue(c.v), c.unsafe) << EncodeUtf8(c.v);
}

// The first flag makes the third text, or the caption after it, replace the first path;
// "~auto1.sql" gives way to "Report Q3.sql". The window title counts only when the second flag is
// set and is cut before " - ". Anything after the .sql extension is dropped, whatever its case:
// "b.SQL.bak" becomes "b.SQL".
TEST(ConnContext, DocumentNameSourcesAndCuts) {
    struct {
        TDocNameSource s;
        // True keeps the directory, false reduces the result to the file name.
        bool full;
        const wchar_t* want;
    } cases[] = {
        {{L"C:\\work\\q1.sql", false, L"", L"", false, L""}, false, L"q1.sql"},
        {{L"C:\\work\\q1.sql", false, L"", L"", false, L""}, true, L"C:\\work\\q1.sql"},
        {{L"C:\\t\\~tmp.sql", true, L"C:\\d\\report.sql", L"", false, L""}, true, L"C:\\d\\report.sql"},
        {{L"", true, L"C:\\d\\~auto1.sql", L"Report Q3.sql", false, L""}, false, L"Report Q3.sql"},
        {{L"", false, L"", L"", true, L"SQLQuery1.sql - SRV01.Sales (sa (53))*"}, false, L"SQLQuery1.sql"},
        {{L"", false, L"", L"", false, L"SQLQuery1.sql - SRV01"}, false, L""},
        {{L"C:\\a\\b.SQL.bak", false, L"", L"", false, L""}, true, L"C:\\a\\b.SQL"},
    };
    for (const auto& c : cases) EXPECT_EQ(DocumentName(c.s, c.full), c.want);
}

// ---- the connection-info string ----

TEST(ConnInfo, ApplyingChoosesNamedOrRefusesOrLeavesTheManagerAlone) {
    // Shared by all blocks, while each block has its own target and so an empty call log. Entries
    // added by one block remain for the next, which is why counts are taken inside the block that
    // needs them.
    TPrefsRoot root(L"");
    FillStored(root);
    {
        FakeTarget t(root);
        EXPECT_FALSE(SetConnInfo(t, L"server=SRV01;database=Sales").applied); // no dbtype
        EXPECT_TRUE(t.calls.empty());
    }
    {
        FakeTarget t(root); // a bare caption: the stored connection of that name, of any kind
        const auto r = SetConnInfo(t, L"prod-bob");
        EXPECT_EQ(r.conn, root.conns->FindConn(L"prod-bob", dbSqlServer));
        EXPECT_EQ(t.kind, dbSqlServer);
        EXPECT_EQ(t.calls.back(), L"Connect") << "a connection named on a command line is opened";
        EXPECT_FALSE(SetConnInfo(t, L"no such connection").applied);
        EXPECT_FALSE(SetConnInfo(t, L"no such connection").error.empty());
    }
    {
        FakeTarget t(root); // a stored connection named without a server: its kind wins
        // Unlike the bare caption above, a string with keys selects the connection without opening
        // it: the log ends with SetConn and has no Connect after it.
        const auto r = SetConnInfo(t, L"dbtype=1;name=prod-bob");
        EXPECT_EQ(r.conn, root.conns->FindConn(L"prod-bob", dbSqlServer));
        EXPECT_EQ(t.kind, dbSqlServer);
        EXPECT_EQ(t.calls.back(), L"SetConn prod-bob");
    }
    {
        FakeTarget t(root);
        const int count = root.conns->Count();
        // Quotes keep a semicolon inside a value, so the extra key arrives as part of dll or
        // server and has to be found there. The port is refused because "14x" is not entirely
        // digits.
        for (const wchar_t* bad :
             {L"dbtype=1;server=SRV01;dll=\"Driver={SQL Server};DSN=evil\"", L"dbtype=1;server=\"SRV01;FILEDSN=x\"",
              L"dbtype=1;server=s;srvport=14x", L"dbtype=1;server=s;dll=\"Driver={a};SAVEFILE=b\""}) {
            const auto r = SetConnInfo(t, bad);
            EXPECT_FALSE(r.applied) << EncodeUtf8(bad);
            EXPECT_FALSE(r.error.empty());
        }
        // Count and log together show that refusal comes before any side effect: no entry was
        // added and the target was not called.
        EXPECT_EQ(root.conns->Count(), count);
        EXPECT_TRUE(t.calls.empty());
    }
    {
        FakeTarget t(root);
        t.ssms = true; // Management Studio keeps the host's own session
        // Assigned directly and not through SetdbType, so the log starts empty.
        t.kind = dbSqlServer;
        SetConnInfo(t, L"dbtype=1;server=SRV01;database=Sales;authtype=1");
        EXPECT_TRUE(t.calls.empty());
    }
    {
        FakeTarget t(root);
        t.kind = dbSqlServer;
        t.intercept = true;
        // Names a database but no server. With the intercept on, a single ChangeDb is expected,
        // without selecting or opening a connection.
        SetConnInfo(t, L"dbtype=1;database=Archive");
        ASSERT_EQ(t.calls.size(), 1u);
        EXPECT_EQ(t.calls[0], L"ChangeDb Archive");
    }
    {
        FakeTarget t(root); // a new entry for SQL Server with Windows authentication keeps no user
        t.kind = dbSqlServer;
        // NEW1 is not among the stored servers, so an entry is created from the string. The
        // password has to be passed through EncodePwd64, since the key holds the encoded form and
        // the entry ends up with the plain one.
        const auto r = SetConnInfo(t,
                                   L"dbtype=1;server=NEW1;database=d;authtype=1;username=CORP\\x;timeout1=x;"
                                   L"timeout2=30;encrypt=1;srvport=1444;userpsw=" +
                                       EncodePwd64(L"pw"));
        ASSERT_TRUE(r.added);
        EXPECT_EQ(r.conn->userName, L"");
        EXPECT_EQ(r.conn->TimeOut1(), 10); // not a number: the entry's own default
        EXPECT_EQ(r.conn->TimeOut2(), 30);
        EXPECT_TRUE(r.conn->encrypt);
        EXPECT_EQ(r.conn->srvPort, L"1444");
        EXPECT_EQ(r.conn->userPswd, L"pw");
    }
}

TEST(ConnInfo, OwnAssistanceOptionsTakeTheNamedGroupsAndHandOverTheLastTarget) {
    TPrefsRoot root(L"");
    auto* sn = static_cast<TSnipsPref*>(root.snips->AddKid());
    sn->FCaption = L"My snippets";
    auto* rf = static_cast<TrfRulesPref*>(root.rfRules->AddKid());
    rf->FCaption = L"My rules";
    auto* as = static_cast<TAssistPref*>(root.assists->AddKid());
    as->dbType = dbOracle;
    // SqlRefList is global, so it is saved here and restored at the end. Use EXPECT in between: a
    // failing ASSERT would return early and leave the extra entry for other tests.
    const auto keepRefs = SqlRefList;
    SqlRefList.push_back({12, dbOracle, 0, L"Oracle 12"});
    FakeTarget first(root), second(root);
    // Both targets now work on one target entry, the situation in which lastTrm has to change
    // hands.
    second.pref = first.pref;
    first.pref->assist = as;
    first.sel.assist = second.sel.assist = as;
    first.pref->indAssist = true;
    first.hasDbm = second.hasDbm = false;
    SetConnInfo(first, L"dbtype=0;snips_rules=My snippets;rf_rules=My rules;sql_ref=12");
    EXPECT_EQ(first.sel.snips, sn);
    EXPECT_EQ(first.sel.rfPrefs, rf);
    EXPECT_EQ(first.sel.sqlRef, 12);
    EXPECT_EQ(first.pref->lastTrm, &first);
    EXPECT_EQ(first.pref->snips, sn);

    auto* other = static_cast<TSnipsPref*>(root.snips->AddKid());
    other->FCaption = L"Other snippets";
    // Writes through the shared entry, so the first target's pref shows the new snippets too,
    // while its own sel keeps the old ones.
    SetConnInfo(second, L"dbtype=0;snips_rules=Other snippets");
    EXPECT_EQ(second.sel.snips, other);
    EXPECT_EQ(first.pref->snips, other);
    EXPECT_EQ(first.pref->lastTrm, &second);

    TConnInfo out;
    WriteTargetRules(out, first.sel);
    // Taken from the first target's sel, so it still names "My snippets" and repeats the rule part
    // of the string applied at the start.
    EXPECT_EQ(out.Text(), L"snips_rules=My snippets;rf_rules=My rules;sql_ref=12");
    SqlRefList = keepRefs;
}

} // namespace qv
