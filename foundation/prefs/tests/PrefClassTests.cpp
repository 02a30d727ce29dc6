#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefsRoot.h"
#include "TestUtil.h"

namespace qv {

namespace {
std::vector<std::wstring> g_log;
void Capture(TPrefsMsgKind, const std::wstring& t) { g_log.push_back(t); }

struct CaptureMsgs {
    TPrefsMsgProc prev;
    CaptureMsgs() : prev(SetPrefsMsgProc(&Capture)) { g_log.clear(); }
    ~CaptureMsgs() { SetPrefsMsgProc(prev); }
};

// A root loaded from the given options text.
std::unique_ptr<TPrefsRoot> LoadText(const std::filesystem::path& dir, const std::string& text,
                                     const char* name = "o.qvs") {
    WriteFile(dir / name, text);
    auto r = std::make_unique<TPrefsRoot>(Wide(dir / name));
    EXPECT_TRUE(r->Load());
    return r;
}

TConnectPref* AddConn(TPrefsRoot& r, const wchar_t* caption) {
    auto* c = static_cast<TConnectPref*>(r.conns->AddKid());
    c->FCaption = caption;
    return c;
}
} // namespace

// ---- connections ----

TEST(ConnectPref, DefaultCaptionAndMembershipBookkeeping) {
    TPrefsRoot r(L"");
    auto* g1 = static_cast<TConnectGrPref*>(r.connGrs->AddKid());
    auto* g2 = static_cast<TConnectGrPref*>(r.connGrs->AddKid());
    auto* a = AddConn(r, L"");
    a->srvName = L"db1";
    a->dcType = dcOci;
    EXPECT_EQ(a->Caption(), L"db1 (OCI)");
    EXPECT_TRUE(a->IsCaptionAuto());
    auto* b = AddConn(r, L"b");
    auto* c = AddConn(r, L"c");
    EXPECT_EQ(g1->assoc, L"000");
    g1->SetAssoc(b, true);
    g1->SetAssoc(c, true);
    g2->SetAssoc(a, true);
    EXPECT_EQ(g1->Count(), 3); // groups share the connections list
    b->Delete();
    EXPECT_EQ(r.conns->Count(), 2);
    EXPECT_EQ(g1->assoc, L"01");
    EXPECT_EQ(g2->assoc, L"10");
    EXPECT_TRUE(g1->GetAssoc(c));
    r.conns->ConnMoved(1, 0);
    EXPECT_EQ(g1->assoc, L"10");
    r.conns->SetAutoConn(c);
    EXPECT_TRUE(c->auto_);
    EXPECT_FALSE(a->auto_);
}

// A stored connection knows its database by the identifier rule (a user name stays ASCII).
TEST(ConnectPref, DatabaseNamesMatchByIdentifierCase) {
    TPrefsRoot r(L"");
    auto* c = AddConn(r, L"c");
    c->dbName = L"\u00dcber\u00c6\u00d8\u00c5";
    c->userName = L"\u00dcser";
    EXPECT_TRUE(c->IsDbName(L"\u00fcber\u00e6\u00f8\u00e5"));
    EXPECT_TRUE(c->IsDbName(L"\u00dcBER\u00c6\u00d8\u00c5"));
    EXPECT_FALSE(c->IsDbName(L"Uber\u00c6\u00d8\u00c5"));
    EXPECT_TRUE(c->IsUserName(L"\u00dcSER"));
    EXPECT_FALSE(c->IsUserName(L"\u00fcser"));
}

TEST(ConnectPref, StoredValuesAreCheckedOnLoad) {
    auto d = ScratchDir();
    CaptureMsgs msgs;
    auto r = LoadText(d,
                      "[options]\r\nversion=90200\r\n[conns]\r\ncount=4\r\n"
                      "[conns.1]\r\ncaption=A\x03\r\ntimeOut1=-5\r\nuserPswd=" +
                          PrefHexEncode("plain") +
                          "\r\ndbType=99\r\n"
                          "[conns.2]\r\ncaption=B\x03\r\nuserPswd=" +
                          PrefHexEncode(ScrambleStrA("old")) +
                          "\r\n"
                          "[connGrs]\r\ncount=1\r\n[connGrs.1]\r\ncaption=G\x03\r\nassoc=101\r\n");
    auto* a = r->conns->Conn(0);
    EXPECT_EQ(a->TimeOut1(), 10);
    EXPECT_EQ(a->userPswd, L"plain");
    EXPECT_EQ(a->dbType, dbOracle); // 99 is no database kind
    EXPECT_FALSE(g_log.empty());
    EXPECT_EQ(r->conns->Conn(1)->userPswd, L"old");
    // One mark per stored connection (the file promises four but holds two).
    EXPECT_EQ(static_cast<TConnectGrPref*>(r->connGrs->Kid(0))->assoc, L"00");
}

TEST(ConnectPref, PasswordsAreResavedInTheStrongestCodingAvailable) {
    auto d = ScratchDir();
    auto r =
        LoadText(d, "[conns]\r\ncount=1\r\n[conns.1]\r\ncaption=A\x03\r\nuserPswd=" + PrefHexEncode("plain") + "\r\n");
    ASSERT_TRUE(r->Save());
    TMyPrefList raw;
    ASSERT_TRUE(raw.LoadFromFile(Wide(d / "o.qvs")));
    const std::string stored = raw.GetList(L"[conns.1]")->GetHexStrA("userPswd", "");
    EXPECT_EQ(stored.find("plain"), std::string::npos);
    if (PrefsProtectAvailable())
        EXPECT_EQ(stored[0], '\x05');
    else
        EXPECT_EQ(stored, ScrambleStrA("plain"));
    TPrefsRoot back(Wide(d / "o.qvs"));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.conns->Conn(0)->userPswd, L"plain");
}

TEST(ConnectPref, PasswordsOutsideTheAnsiCodePageRoundTrip) {
    SingleByteAnsi ansi;
    const std::wstring pwd = L"\u041F\u0430\u0440\u043E\u043B\u044C-\u5BC6\u7801-\U0001F511";
    auto d = ScratchDir();
    TPrefsRoot r(Wide(d / "o.qvs"));
    AddConn(r, L"A")->userPswd = pwd;
    ASSERT_TRUE(r.Save());
    TMyPrefList raw;
    ASSERT_TRUE(raw.LoadFromFile(Wide(d / "o.qvs")));
    const std::string stored = raw.GetList(L"[conns.1]")->GetHexStrA("userPswd", "");
    if (!PrefsProtectAvailable()) {
        EXPECT_EQ(stored, ScramblePwd(pwd));
    }
    TPrefsRoot back(Wide(d / "o.qvs"));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.conns->Conn(0)->userPswd, pwd);
    // The scrambled form is read wherever the protected one is not used.
    EXPECT_EQ(DecodeStoredPassword(ScramblePwd(pwd)), pwd);
}

TEST(ConnectPref, MergedGroupsKeepTheirMembersByCaption) {
    auto d = ScratchDir();
    // The old file lists X, Y, Z and its group holds Y and Z; the current file lists Z, W.
    WriteFile(d / "old.qvs",
              "[options]\r\nversion=90200\r\n[conns]\r\ncount=3\r\n[conns.1]\r\ncaption=X\x03\r\n[conns.2]\r\ncaption="
              "Y\x03\r\n"
              "[conns.3]\r\ncaption=Z\x03\r\n[connGrs]\r\ncount=1\r\n[connGrs.1]\r\ncaption=G\x03\r\nassoc=011\r\n");
    TPrefsRoot r(Wide(d / "cur.qvs"));
    AddConn(r, L"Z");
    AddConn(r, L"W");
    ASSERT_TRUE(r.Merge(Wide(d / "old.qvs")));
    std::vector<std::wstring> names;
    for (int i = 0; i < r.conns->Count(); ++i) names.push_back(r.conns->Kid(i)->Caption());
    ASSERT_EQ(names, (std::vector<std::wstring>{L"Z", L"W", L"X", L"Y"}));
    auto* g = static_cast<TConnectGrPref*>(r.connGrs->FindKid(L"G"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->assoc, L"1001"); // Z and Y, wherever they now stand

    // The same group in both files: the old file's members are remapped onto the current list.
    TPrefsRoot both(Wide(d / "cur2.qvs"));
    AddConn(both, L"Z");
    AddConn(both, L"W");
    auto* own = static_cast<TConnectGrPref*>(both.connGrs->AddKid());
    own->FCaption = L"G";
    own->assoc = L"01";
    ASSERT_TRUE(both.Merge(Wide(d / "old.qvs")));
    auto* merged = static_cast<TConnectGrPref*>(both.connGrs->FindKid(L"G"));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(both.connGrs->Count(), 1);
    EXPECT_EQ(merged->assoc, L"1001");
}

TEST(ConnectPref, PrefSaveConnectWritesOnlyRealChanges) {
    auto d = ScratchDir();
    TPrefsRoot r(Wide(d / "o.qvs"));
    auto* c = AddConn(r, L"Prod");
    c->srvPort = L"1521";
    ASSERT_TRUE(r.Save());
    const std::string before = ReadFileBytes(d / "o.qvs");
    EXPECT_FALSE(c->PrefSaveConnect(0));
    c->doValDBT = false; // not compared
    EXPECT_FALSE(c->PrefSaveConnect(0));
    EXPECT_EQ(ReadFileBytes(d / "o.qvs"), before);
    c->srvPort = L"1522";
    EXPECT_TRUE(c->PrefSaveConnect(0));
    TPrefsRoot a(Wide(d / "o.qvs"));
    ASSERT_TRUE(a.Load());
    ASSERT_EQ(a.conns->Count(), 1);
    EXPECT_EQ(a.conns->Conn(0)->srvPort, L"1522");
    EXPECT_TRUE(c->PrefSaveConnect(2));
    TPrefsRoot b(Wide(d / "o.qvs"));
    ASSERT_TRUE(b.Load());
    EXPECT_EQ(b.conns->Count(), 2);
    EXPECT_FALSE(AddConn(r, L"ghost")->PrefSaveConnect(3));
}

// ---- copy SQL ----

TEST(CopySqlPref, ExecEscapesTheEscapeFirstAndJoinsEveryLineBreak) {
    struct Case {
        const wchar_t* prefix;
        const wchar_t* escape;
        const wchar_t* separ;
        int lineLen;
        const wchar_t* text;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"s = \"", L"\\", L"\" +\n\"", 40, L"a \"b\"\r\nc", L"s = \"a \\\"b\\\" c"},
        {L"\"", L"\\", L"", 40, L"C:\\temp", L"\"C:\\\\temp"},
        {L"\"", L"", L"|", 1, L"x\"y\r\nz", L"\"x\"y|z"},
        {L"\"", L"\\", L"|", 1, L"a\nb\rc\r\nd", L"\"a|b|c|d"},
        {L"'", L"'", L"", 40, L"it's", L"'it''s"},
        {L"<", L"\\", L"", 40, L"", L"<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        TCopySqlPref p(nullptr);
        p.prefix = c.prefix;
        p.escape = c.escape;
        p.separ = c.separ;
        p.lineLen = c.lineLen;
        EXPECT_EQ(p.Exec(c.text), c.want);
    }
}

// ---- source control ----

TEST(ScsPrefs, ToolCommandsQuoteEverySubstitutedArgument) {
    EXPECT_EQ(QuoteCmdArg(L"C:\\My Files\\a.sql"), L"\"C:\\My Files\\a.sql\"");
    EXPECT_EQ(QuoteCmdArg(L"say \"hi\""), L"\"say \\\"hi\\\"\"");
    EXPECT_EQ(QuoteCmdArg(L"dir\\"), L"\"dir\\\\\"");
    // Backslashes before an embedded quote are doubled, then the quote is escaped: a\"b.
    EXPECT_EQ(QuoteCmdArg(L"a\\\"b"), L"\"a\\\\\\\"b\"");
    EXPECT_EQ(FillToolCommand(L"tool %left %right /t=%ltitle /o=\"%out\"", L"a b.sql", L"c.sql", L"o x",
                              L"Left & \"x\"", L""),
              L"tool \"a b.sql\" \"c.sql\" /t=\"Left & \\\"x\\\"\" /o=\"o x\"");
    ResetCompareTools();
    TSCSPrefs s(nullptr);
    s.cmpPath = L"  mydiff %left %right ";
    EXPECT_EQ(s.GetDiffTool(), L"mydiff %left %right");
    s.cmpType = 2;
    // No WinMerge registration on the test machines: the tool line is empty, not cmpPath.
    if (!IsCompareToolFound(2)) {
        EXPECT_EQ(s.GetDiffTool(), L"");
    } else {
        EXPECT_EQ(s.GetDiffTool().substr(0, 1), L"\"");
    }
}

TEST(ScsPrefs, ProjectMergeGatesAndPasswordRoundTrip) {
    auto d = ScratchDir();
    auto r = LoadText(
        d,
        "[options]\r\nversion=70299\r\n[scsPrj]\r\ncount=1\r\n[scsPrj.1]\r\ncaption=P\x03\r\nonlyPrj=1\r\npassword=" +
            PrefHexEncode("secret") + "\r\n",
        "old.qvs");
    EXPECT_EQ(static_cast<TSCSProjectPref*>(r->scsPrj->Kid(0))->password, L"secret");
    TPrefsRoot cur(Wide(d / "cur.qvs"));
    auto* p = static_cast<TSCSProjectPref*>(cur.scsPrj->AddKid());
    p->FCaption = L"P";
    ASSERT_TRUE(cur.Merge(Wide(d / "old.qvs")));
    EXPECT_FALSE(p->onlyPrj);
    EXPECT_EQ(p->password, L"secret");
    EXPECT_EQ(ReadFileBytes(d / "cur.qvs").find(PrefHexEncode("secret")), std::string::npos);
}

// ---- assistance ----

TEST(AssistPref, FilterOrderAndOracleOnlyKeys) {
    auto d = ScratchDir();
    std::string order = PrefHexEncode(std::string("\x0A\x03\x02", 3));
    auto r = LoadText(d, "[options]\r\nversion=30515\r\n[assists]\r\ncount=2\r\n[assists.1]\r\ndbType=2\r\nobjOrder=" +
                             order + "\r\nobjFiltr=0102\r\n[assists.2]\r\ndbType=9\r\n");
    auto* a = static_cast<TAssistPref*>(r->assists->Kid(0));
    EXPECT_EQ(a->objFilter, TAssistPref::DefaultObjFilter());
    EXPECT_EQ(a->objOrder, (std::wstring{L'\x1A', L'\x19', L'\x18', L'\x0A', L'\x03', L'\x02'}));
    EXPECT_TRUE(a->useDBMS_OUTPUT);
    r->options->version = 90200;
    ASSERT_TRUE(r->Save());
    EXPECT_EQ(ReadFileBytes(d / "o.qvs").find("useDBMS_OUTPUT"), std::string::npos);
    EXPECT_TRUE(static_cast<TAssistPref*>(r->assists->Kid(1))->IsColumnsWithKeys());
}

TEST(AssistPref, GetQueryFindsFixedOracleQueriesAndReportsMissingOnes) {
    CaptureMsgs msgs;
    TPrefsRoot r(L"");
    auto* q = static_cast<TQueryPref*>(r.queries->AddKid());
    q->FCaption = L"Object Type Args (Oracle)";
    q->queryText = L"#use catalog api; x";
    auto* a = static_cast<TAssistPref*>(r.assists->AddKid());
    std::wstring text;
    EXPECT_EQ(a->GetQuery(qtObjArgs, text, false), q);
    EXPECT_TRUE(q->UsesCatalogApi());
    EXPECT_EQ(a->GetQuery(qtPackage2, text, true), nullptr);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], L"Can't find the \"Package2\" query.\r\nCorrect Code Assistance options.");
}

TEST(QueryPref, MergeTakesTextOnlyFromAReplacingExport) {
    TPrefsRoot r(L""), o(L"");
    auto* mine = static_cast<TQueryPref*>(r.queries->AddKid());
    auto* old = static_cast<TQueryPref*>(o.queries->AddKid());
    mine->queryText = L"current";
    old->queryText = L"older";
    old->enabled = false;
    mine->Merge(old);
    EXPECT_EQ(mine->queryText, L"current");
    EXPECT_TRUE(mine->enabled);
    old->exportCode = 2;
    mine->Merge(old);
    EXPECT_EQ(mine->queryText, L"older");
}

// ---- targets ----

TEST(TargetPref, HostMatchingPinsAndToolbar) {
    TPrefsRoot r(L"");
    auto* t = static_cast<TTargetPref*>(r.targets->AddKid());
    t->SetExeName(L"ssms.exe,sqlwb.exe");
    EXPECT_TRUE(t->IsTargetSSMS());
    EXPECT_TRUE(t->IsTargetTitle(L"anything"));
    t->SetExeName(L"v?express.exe,v??express.exe");
    EXPECT_TRUE(t->IsTargetVSexpress());
    EXPECT_FALSE(t->IsTargetSSMS());
    t->SetExeName(L"devenv.exe");
    EXPECT_FALSE(t->IsTargetSSMS() || t->IsTargetVSexpress());
    EXPECT_TRUE(t->HasDocManager() && t->HasToolbar());
    t->pinOrder = 0x05040201;
    t->SetPin(3, true);
    EXPECT_EQ(t->pinOrder, 0x03040201u);
    t->pinOrder = 0x05040201;
    t->SetPin(1, false);
    EXPECT_EQ(t->pinOrder, 0x00000402u);
    EXPECT_TRUE(t->GetPin(4));
    EXPECT_FALSE(t->GetPin(1));
}

TEST(TargetPref, LoadDefaultsDifferFromANewTarget) {
    auto d = ScratchDir();
    std::string tb = PrefHexEncode(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
    auto r = LoadText(d, "[targets]\r\ncount=2\r\n[targets.1]\r\nexeName=NOTEPAD.EXE\x03\r\ntbCommands=" + tb +
                             "\r\n[targets.2]\r\nexeName=x.exe\x03\r\n");
    auto* a = static_cast<TTargetPref*>(r->targets->Kid(0));
    EXPECT_EQ(a->fileOpen, 2);
    EXPECT_EQ(a->timeout, 60);
    EXPECT_EQ(a->tbCommands.size(), 2u);
    EXPECT_EQ(a->tbCommands[0], 0x04030201u);
    EXPECT_EQ(static_cast<TTargetPref*>(r->targets->Kid(1))->fileOpen, 1);
    EXPECT_EQ(TTargetPref(nullptr).timeout, 0);
}

TEST(TargetPref, MergeGatesAndHotKeyVersions) {
    auto d = ScratchDir();
    for (int v : {60099, 60100}) {
        SCOPED_TRACE(v);
        WriteFile(d / "old.qvs",
                  "[options]\r\nversion=" + std::to_string(v) +
                      "\r\n[targets]\r\ncount=1\r\n[targets.1]\r\ncaption=T\x03\r\ncommMeth=7\r\nhiliInsVal=1\r\n"
                      "hotExplorer=41\r\nhotExeSelStmt=42\r\n");
        TPrefsRoot r(Wide(d / "cur.qvs"));
        auto* t = static_cast<TTargetPref*>(r.targets->AddKid());
        t->FCaption = L"T";
        ASSERT_TRUE(r.Merge(Wide(d / "old.qvs")));
        EXPECT_EQ(t->commMeth, v > 60099 ? 7 : 0);
        EXPECT_EQ(t->hiliInsVal, v > 60099 ? 1 : 0xFFE0E0);
    }
    WriteFile(d / "keys.qvs",
              "[options]\r\nversion=60400\r\n[targets]\r\ncount=1\r\n[targets.1]\r\ncaption=T\x03\r\n"
              "hotExplorer=41\r\nhotExeSelStmt=42\r\n");
    TPrefsRoot r(Wide(d / "cur.qvs"));
    auto* t = static_cast<TTargetPref*>(r.targets->AddKid());
    t->FCaption = L"T";
    t->keys.key[4] = 7;
    ASSERT_TRUE(r.Merge(Wide(d / "keys.qvs")));
    EXPECT_EQ(t->keys.key[24], 0x42); // "hotExeSelStmt" exists from 60400
    EXPECT_EQ(t->keys.key[4], 7);     // "hotExplorer" only from 60500
}

TEST(TargetPref, SetDbTypePicksTheKindsGroupsAndClient) {
    CaptureMsgs msgs;
    TPrefsRoot r(L"");
    auto* pg = static_cast<TAssistPref*>(r.assists->AddKid());
    pg->dbType = dbPostgre;
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    f->dbType = dbPostgre;
    auto* style = static_cast<TFormatRulesPref*>(f->AddKid());
    auto* t = static_cast<TTargetPref*>(r.targets->AddKid());
    t->dcType = dcPgLib;
    ASSERT_TRUE(t->SetDbType(dbPostgre, false, nullptr));
    EXPECT_EQ(t->dcType, dcPgLib);
    EXPECT_EQ(t->rules, style);
    EXPECT_EQ(t->sqlRef, kNoSqlRef);
    t->dcType = dcOci;
    t->SetDbType(dbPostgre, false, nullptr);
    EXPECT_EQ(t->dcType, dcOdbc);
    EXPECT_FALSE(t->SetDbType(dbTeradata, false, nullptr));
    EXPECT_EQ(t->assist, pg);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], L"There is no assistance options for Teradata");
    EXPECT_EQ(t->DbType(), dbPostgre);
}

// ---- global options and custom menu ----

TEST(OptionsPref, ResetCustomMenuInsertsMissingRowsAndRestoresRevisedOnes) {
    TOptionsPref o(nullptr);
    // "Show SQL Reference" (60895) is missing; it belongs after "Source Code Control" and its submenu.
    o.menuData =
        L"60894;1;0;Show Code Assistance;0;\r\n61014;1;0;Source Code Control;0;\r\n61015;1;1;Repository "
        L"Browser...;0;\r\n";
    o.ResetCustomMenu();
    const std::wstring& m = o.menuData;
    size_t scc = m.find(L"61015;"), ref = m.find(L"60895;1;0;Show SQL Reference;0;");
    ASSERT_NE(ref, std::wstring::npos);
    EXPECT_LT(scc, ref);
    const std::wstring once = m;
    o.ResetCustomMenu();
    EXPECT_EQ(o.menuData, once);

    // A revised submenu row (resetId 2 in the table) is rebuilt; the user's own line inside it stays after its rows.
    o.menuData = L"61034;1;0;Execute/Schedule SQL;0;\r\n12345;1;1;Mine;0;\r\n60922;1;1;Execute SQL Code;0;\r\n";
    o.ResetCustomMenu();
    size_t head = o.menuData.find(L"61034;1;0;Execute/Schedule SQL;2;"), last = o.menuData.find(L"61000;1;1;");
    size_t mine = o.menuData.find(L"12345;1;1;Mine;0;");
    ASSERT_NE(head, std::wstring::npos);
    ASSERT_NE(mine, std::wstring::npos);
    EXPECT_LT(last, mine);
    EXPECT_EQ(o.menuData.find(L"60922;1;1;Execute SQL Code;0;\r\n60922"), std::wstring::npos);
}

TEST(OptionsPref, MergeTakesEachSettingFromItsVersion) {
    TPrefsRoot r(L""), old(L"");
    old.options->version = 40023;
    old.options->updtPeriod = 3;
    old.options->proxySrv = L"proxy";
    r.options->Merge(old.options.get());
    EXPECT_EQ(r.options->updtPeriod, 3);
    EXPECT_EQ(r.options->proxySrv, L"");
}

TEST(CustomMenuPref, LineParsingAndCommandText) {
    TCstmMenuItem a = ParseCustomMenuLine(L"60900;1;2;My Item;0");
    EXPECT_EQ(a.cmd, 60900u);
    EXPECT_EQ(a.level, 2);
    EXPECT_EQ(a.caption, L"My Item");
    TCstmMenuItem b = ParseCustomMenuLine(L"60900");
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.caption, L"");
    TCustomCommands c;
    c.SetAsString(L"One\t1\t2\t3\tf.txt\tx.exe\r\n\r\n  Two \tz");
    ASSERT_EQ(c.StoredCount(), 2);
    EXPECT_EQ(c.GetItem(1)->caption, L"Two");
    EXPECT_EQ(c.GetItem(1)->cmdType, 0);
    TCustomCommands d;
    d.SetAsString(c.AsString());
    EXPECT_EQ(d.AsString(), c.AsString());
}

// ---- snippets, formats, tools ----

TEST(SnipPref, KeysInheritAndMenuCaptions) {
    TSnipsPref g(nullptr);
    g._keyChar = 2;
    auto* s = static_cast<TSnipPref*>(g.AddKid());
    s->FCaption = L"x";
    EXPECT_EQ(s->keyChar(), 2);
    g._trgKey = 4;
    EXPECT_EQ(s->keyChar(), 3);
    EXPECT_EQ(s->menuRightCaption(), L"x + (Enter)");
    s->_keyChar = 13;
    EXPECT_EQ(s->menuRightCaption(), L"x (Alt 2)");
    s->_keyChar = 6;
    s->_lastChar = ';';
    EXPECT_EQ(s->menuRightCaption(), L"x; + (Last Char)");
    s->body = std::wstring(40, L'a');
    EXPECT_EQ(s->menuLeftCaption(), std::wstring(30, L'a') + L"...");
    EXPECT_EQ(TSnipPref(nullptr).keyChar(), 255);
}

TEST(FormatPref, StylesIndexThemselvesAndMove) {
    TPrefsRoot r(L"");
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    for (int i = 0; i < 3; ++i) f->AddKid();
    EXPECT_EQ(r.rules.size(), 3u);
    EXPECT_EQ(f->GetDefRules(-1), f->Kid(0));
    EXPECT_EQ(f->GetDefRules(7), f->Kid(2));
    TPref* c = f->Kid(0)->CloneToParent();
    EXPECT_EQ(r.rules.size(), 4u);
    c->Delete();
    EXPECT_EQ(r.rules.size(), 3u);
    auto* st = static_cast<TFormatRulesPref*>(f->Kid(1));
    st->SetFormat(dbDB2);
    EXPECT_EQ(r.formats->Count(), 2);
    EXPECT_EQ(st->DbType(), dbDB2);
    EXPECT_EQ(f->Count(), 2);
    TFormatRulesPref fresh(nullptr);
    EXPECT_FALSE(fresh.alignAssign);
    EXPECT_EQ(fresh.maxAlignLen, 0);
}

TEST(FormatPref, OldKeywordListsKeepTheCurrentPreferredSection) {
    TPrefsRoot r(L""), o(L"");
    o.options->version = 40001; // above 40000 but below 50000
    auto* mine = static_cast<TFormatPref*>(r.formats->AddKid());
    auto* old = static_cast<TFormatPref*>(o.formats->AddKid());
    mine->kwList = L"[Keywords]\r\nA\r\n[Preferred keywords]\r\nMine\r\n";
    old->kwList = L"[Keywords]\r\nB\r\n[Preferred keywords]\r\nTheirs\r\n";
    mine->Merge(old);
    EXPECT_EQ(mine->kwList, L"[Keywords]\r\nB\r\n[Preferred keywords]\r\nMine\r\n");
}

TEST(ToolPrefs, DataGenBulksSchemaAndRefactoring) {
    TDataGenPref g(nullptr);
    auto* a = static_cast<TColumnAssoc*>(g.AddKid());
    a->FCaption = L"Off";
    a->enabled = false;
    a->columnKeys = L"email";
    auto* b = static_cast<TColumnAssoc*>(g.AddKid());
    b->FCaption = L"Email";
    b->columnKeys = L"\r\nemail";
    b->columnRule = 2;
    EXPECT_EQ(g.GetColAssoc(L"Customer_Email"), L"Email");
    EXPECT_EQ(g.GetColAssoc(L"email"), L""); // rule 2 needs a longer name
    b->columnRule = 3;
    b->columnKeys = L"EMAIL";
    EXPECT_EQ(g.GetColAssoc(L"Customer_Email"), L"");

    TBulksPref bulks(nullptr);
    bulks.objTypes = L"GHa";
    EXPECT_EQ(bulks.GetObjectTypes(), (TObjSet{1} << 6) | (TObjSet{1} << 7) | (TObjSet{1} << 32));
    static_cast<TBulkVarPref*>(bulks.variables->AddKid())->displayName = L"v";
    std::unique_ptr<TBulksPref> copy(static_cast<TBulksPref*>(bulks.Clone(nullptr)));
    static_cast<TBulkVarPref*>(copy->variables->Kid(0))->displayName = L"changed";
    EXPECT_EQ(static_cast<TBulkVarPref*>(bulks.variables->Kid(0))->displayName, L"v");

    TSchemaComparePref s(nullptr);
    s.FCaption = L"SQL Server Jobs";
    EXPECT_TRUE(s.IsForTask(L"jobs"));
    EXPECT_TRUE(s.IsForTask(L""));
    s.FCaption = L"SQL Server";
    EXPECT_FALSE(s.IsForTask(L"Jobs"));

    TrfRulesPref rf(nullptr);
    for (uint32_t v : {0u, 90000u}) {
        auto* t = static_cast<TrfRulePref*>(rf.AddKid());
        t->FCaption = L"Procedure Create";
        t->minVer = v;
    }
    EXPECT_EQ(rf.FindTemplate(L"procedure create", 80000), rf.Kid(0));
    EXPECT_EQ(rf.FindTemplate(L"procedure create", 100000), rf.Kid(1));
    EXPECT_EQ(rf.FindTemplate(L"procedure create", 0), rf.Kid(1));
    rf.Kid(1)->enabled = false;
    EXPECT_EQ(rf.FindTemplate(L"procedure create", 0), rf.Kid(0));
    EXPECT_EQ(static_cast<TrfRulePref*>(rf.Kid(0))->SubGroup(), 0);
}

TEST(ToolPrefs, BulkGroupsLoadTheirDefaultsAndVariables) {
    auto d = ScratchDir();
    auto r = LoadText(d,
                      "[bulks]\r\ncount=1\r\n[bulks.1]\r\ncount=1\r\n[bulks.1.1]\r\ncaption=A\x03\r\n"
                      "[bulks.1.vars]\r\ncount=1\r\n[bulks.1.vars.1]\r\ncaption=v\x03\r\neditType=9\r\n");
    auto* b = static_cast<TBulksPref*>(r->bulks->Kid(0));
    EXPECT_TRUE(b->changeFilter);
    EXPECT_FALSE(TBulksPref(nullptr).changeFilter);
    EXPECT_EQ(static_cast<TBulkPref*>(b->Kid(0))->usageMode, 1);
    ASSERT_EQ(b->variables->Count(), 1);
    EXPECT_EQ(static_cast<TBulkVarPref*>(b->variables->Kid(0))->editType, veSimple);
}

// ---- shared tables ----

TEST(PrefTypes, SqlReferenceChoiceAndSystemNames) {
    SqlRefList = {{1, dbOracle, 9, L"9"},
                  {2, dbOracle, 10, L"10"},
                  {3, dbOracle, 12, L"12"},
                  {4, dbSqlServer, 0, L"Azure SQL"},
                  {5, dbSqlServer, 0, L"SQL Server"}};
    EXPECT_EQ(FindSqlRefId(dbOracle, 11, 0), 2);
    EXPECT_EQ(FindSqlRefId(dbOracle, 12, 0), 3);
    EXPECT_EQ(FindSqlRefId(dbOracle, 0, 0), 3);
    EXPECT_EQ(FindSqlRefId(dbSqlServer, 0, 1), 4);
    EXPECT_EQ(FindSqlRefId(dbSqlServer, 0, 0), 5);
    EXPECT_EQ(FindSqlRefId(dbMySql, 0, 0), 0);
    SqlRefList = {{7, dbOracle, 12, L""}, {8, dbOracle, 14, L""}};
    EXPECT_EQ(FindSqlRefId(dbOracle, 11, 0), 7);
    SqlRefList.clear();
    EXPECT_TRUE(IsSysSchema(L"Sys", dbOracle));
    EXPECT_TRUE(IsSysSchema(L"PG_CATALOG", dbRedshift));
    EXPECT_FALSE(IsSysSchema(L"dbo", dbSqlServer));
    EXPECT_FALSE(IsSysSchema(L"main", dbSqlite));
    EXPECT_TRUE(IsSysDatabase(L"sybsystemprocs", dbSybASA));
    EXPECT_FALSE(HasDbAndSchema(16));
    EXPECT_EQ(DbTypeName(12), L"Greenplum");
    EXPECT_EQ(DbTypeName(13), L"ODBC");
    EXPECT_EQ(ObjTypeInfo[otPackVar].filterPos, 19);
    EXPECT_EQ(ObjTypeInfo[otVar].filterPos, 5);
}

// ---- exchanging nodes ----

TEST(PrefExchange, TargetsTradeEveryFieldAndTheirMasksFollow) {
    TPrefsRoot r(L"");
    auto* a = static_cast<TTargetPref*>(r.targets->AddKid());
    auto* b = static_cast<TTargetPref*>(r.targets->AddKid());
    a->FCaption = L"A";
    a->exeName = L"alpha*.exe";
    a->tabSize = 3;
    a->tbCommands = {7, 8};
    b->FCaption = L"B";
    b->exeName = L"beta.exe";
    b->handleExc = false;
    ASSERT_TRUE(a->IsTargetExe(L"alpha1.exe")); // builds the mask cache of the old text
    ASSERT_TRUE(a->Exchange(b));
    EXPECT_EQ(r.targets->Kid(0), a);
    EXPECT_EQ(a->parent, r.targets.get());
    EXPECT_EQ(a->Caption(), L"B");
    EXPECT_EQ(a->exeName, L"beta.exe");
    EXPECT_FALSE(a->handleExc);
    EXPECT_TRUE(a->tbCommands.empty());
    EXPECT_FALSE(a->IsTargetExe(L"alpha1.exe"));
    EXPECT_EQ(b->Caption(), L"A");
    EXPECT_EQ(b->tabSize, 3);
    EXPECT_EQ(b->tbCommands, (std::vector<uint32_t>{7, 8}));
    EXPECT_TRUE(b->handleExc);
    EXPECT_TRUE(b->IsTargetExe(L"alpha1.exe"));
    EXPECT_FALSE(a->Exchange(r.options.get()));
}

TEST(PrefExchange, BulkGroupsTradeTheirOwnedVariables) {
    TPrefsRoot r(L"");
    auto* a = static_cast<TBulksPref*>(r.bulks->AddKid());
    auto* b = static_cast<TBulksPref*>(r.bulks->AddKid());
    a->logFile = L"a.log";
    TPref* var = a->variables->AddKid();
    TPrefGroup* varsOfA = a->variables.get();
    ASSERT_TRUE(a->Exchange(b));
    EXPECT_EQ(b->logFile, L"a.log");
    EXPECT_EQ(b->variables.get(), varsOfA);
    EXPECT_EQ(varsOfA->parent, b);
    EXPECT_EQ(var->parent, varsOfA);
    EXPECT_EQ(a->variables->parent, a);
    EXPECT_EQ(a->variables->Count(), 0);
}

// ---- enumerations from the file ----

TEST(ReadEnum, TheLastOrdinalLoadsAndTheNextIsRefused) {
    TMyPrefList l;
    const struct { int stored, want; } cases[] = {{0, 0}, {4, 4}, {5, 2}, {-1, 2}, {1 << 30, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        l.SetInt("kind", c.stored);
        EXPECT_EQ(ReadEnum(l, "kind", 5, 2), c.want);
    }
}

} // namespace qv
