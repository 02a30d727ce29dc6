// The connection dialog's decisions without windows: connection strings per kind and client,
// quoting of outside values, the raw view, the Workbench import and the server kind probes.
#include "ui/dbforms/ConnectModel.h"

#include <gtest/gtest.h>

#include <map>

#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

// Leaves the other members at their defaults (empty strings, authType 0, timeOut1 0, encrypt
// false), so a case differs from a blank connection only in what it sets itself.
TConnFields Fields(TDbType t, TDcType dc) {
    TConnFields f;
    f.dbType = t;
    f.dcType = dc;
    return f;
}

// The keys of a connection string as its client reads them, in order.
std::vector<std::wstring> Keys(const std::wstring& cs) {
    std::vector<std::wstring> k;
    // Pairs with an empty key are skipped, so a doubled separator such as the ";;" ahead of stored
    // extra pairs cannot add an entry to the list.
    for (const TConnPair& p : ConnStrSplit(cs))
        if (!p.key.empty()) k.push_back(p.key);
    return k;
}

// Each case goes through a TConnectPref and BuildConnStr, the route of a stored connection. The
// whole string is compared, so key order, separators and the final ";" are fixed here as well as
// the values.
TEST(ConnStr, BuildsPerKindAndClient) {
    struct Case {
        const char* name;
        TConnFields f;
        std::wstring want;
    };
    std::vector<Case> cases;
    {
        TConnFields f = Fields(dbSqlServer, dcOdbc);
        f.library = L"Driver={SQL Server}";
        f.server = L"srv";
        f.database = L"db";
        f.authType = 1;
        f.encrypt = true;
        // The stored form puts its own ";" before the extra pairs although the previous pair
        // already ended with one. That gives "Encrypt=yes;;App=x", with nothing after the last
        // extra pair.
        f.custVals = L"App=x";
        f.timeOut1 = 10; // ODBC has no time-out key for SQL Server
        cases.push_back({"mssql odbc windows auth", f,
                         L"Driver={SQL Server};Server=srv;Database=db;Trusted_Connection=yes;Encrypt=yes;;App=x"});
    }
    {
        TConnFields f = Fields(dbSqlServer, dcAdoNet);
        f.server = L"srv";
        f.database = L"db";
        f.user = L"u";
        f.password = L"p";
        f.timeOut1 = 10;
        // The host program's name ends up as the "Application Name" pair, behind the time-out.
        f.hostExe = L"ssms";
        cases.push_back({"mssql ado sql auth", f,
                         L"Server=srv;Database=db;User Id=u;Pwd=p;Connection Timeout=10;Application Name=ssms;"});
    }
    {
        TConnFields f = Fields(dbDB2, dcOdbc);
        // With a DSN neither the port nor "Protocol=TCPIP" is written, although port is set. The
        // same record with a driver below gives "Servicename=50000" and the protocol pair, which
        // comes after the extra pairs.
        f.library = L"DSN=sample";
        f.server = L"h";
        f.port = L"50000";
        f.database = L"d";
        cases.push_back({"db2 dsn", f, L"DSN=sample;Hostname=h;Database=d;"});
        f.library = L"Driver={IBM DB2 ODBC DRIVER}";
        f.custVals = L"X=1";
        cases.push_back({"db2 driver, extra pair before protocol", f,
                         L"Driver={IBM DB2 ODBC DRIVER};Hostname=h;Servicename=50000;Database=d;;X=1;Protocol=TCPIP;"});
    }
    {
        TConnFields f = Fields(dbPostgre, dcPgLib);
        f.server = L"h";
        f.port = L"5432";
        f.database = L"d";
        f.user = L"u";
        f.password = L"pw";
        f.timeOut1 = 10;
        cases.push_back({"pg libpq", f, L"host=h;port=5432;dbname=d;user=u;password=pw;connect_timeout=10;"});
    }
    {
        TConnFields f = Fields(dbOracle, dcOdbc);
        f.library = L"Driver={Oracle ODBC Driver}";
        f.server = L"orcl";
        f.user = L"scott";
        f.authType = 1; // no authentication key over ODBC
        cases.push_back({"oracle odbc", f, L"Driver={Oracle ODBC Driver};Dbq=orcl;Uid=scott;"});
        // Only client and library change from the ODBC case above: authType 1, which had no effect
        // there, now gives "DBA Privilege=SYSDBA", and the server moves from "Dbq" to "Data
        // Source".
        f.dcType = dcAdoNet;
        f.library = L"Oracle.DataAccess.Client";
        cases.push_back({"oracle ado sysdba", f, L"Data Source=orcl;User Id=scott;DBA Privilege=SYSDBA;"});
    }
    {
        TConnFields f = Fields(dbSqlite, dcOdbc);
        f.library = L"Driver={SQLite3}";
        // For SQLite the file travels in the server field and is written under the "Database" key.
        // The user name has no key and leaves no trace in the string.
        f.server = L"/tmp/a.db";
        f.user = L"ignored";
        cases.push_back({"sqlite file", f, L"Driver={SQLite3};Database=/tmp/a.db;"});
    }
    {
        TConnFields f = Fields(dbMySql, dcMySql);
        f.server = L"h";
        cases.push_back({"mysql native takes no string", f, L""});
    }
    for (const Case& c : cases) {
        // A fresh record without a parent for each case, so no value carries over from the case
        // before.
        TConnectPref p(nullptr);
        p.dbType = c.f.dbType;
        p.dcType = c.f.dcType;
        p.srvName = c.f.server;
        p.srvPort = c.f.port;
        p.dbName = c.f.database;
        p.userName = c.f.user;
        p.userPswd = c.f.password;
        p.dll = c.f.library;
        p.authType = c.f.authType;
        p.encrypt = c.f.encrypt;
        p.custVals = c.f.custVals;
        p.SetTimeOut1(c.f.timeOut1);
        // Has to come after all the assignments, because connStr is composed from the fields as
        // they stand at this moment.
        BuildConnStr(p, c.f.hostExe);
        EXPECT_EQ(p.connStr, c.want) << c.name;
    }
}

// In dialog form the extra pairs are split and each one is followed by the separator, the last
// included: "A=1;B=2" becomes "A=1;\r\nB=2;\r\n". There is no doubled separator as in the stored
// form.
TEST(ConnStr, DialogFormJoinsWithItsSeparator) {
    TConnFields f = Fields(dbOracle, dcAdoNet);
    f.server = L"orcl";
    f.authType = 2;
    f.library = L"System.Data.OracleClient"; // this provider takes no privilege key
    f.custVals = L"A=1;B=2";
    EXPECT_EQ(ComposeConnStr(f, L";\r\n", true), L"Data Source=orcl;\r\nA=1;\r\nB=2;\r\n");
    // Same record, other provider: authType 2 now yields "DBA Privilege=SYSOPER", placed before
    // the extra pairs. Whether the key appears depends on the library text, not on the kind and
    // client alone.
    f.library = L"Oracle.DataAccess.Client";
    EXPECT_EQ(ComposeConnStr(f, L";", true), L"Data Source=orcl;DBA Privilege=SYSOPER;A=1;B=2;");
}

// Values that come from outside (host captions, Workbench files, extra pairs) stay values.
TEST(ConnStr, OutsideValuesCannotAddControlKeys) {
    // Written without quoting, this one server value would be read as three pairs, two of them
    // choosing a driver and a data source.
    const std::wstring hostile = L"h;Driver={evil};DSN=x";
    for (TDcType dc : {dcOdbc, dcAdoNet, dcPgLib}) {
        TConnFields f = Fields(dbPostgre, dc);
        f.library = L"Driver={PostgreSQL Unicode}";
        f.server = hostile;
        f.user = L"u'\\";
        // Holds the characters that matter to the quoting: ";" ends a pair, "=" splits key from
        // value, and "}" closes an ODBC braced value unless it is doubled.
        f.password = L"qv;Pw=1}x";
        const std::wstring cs = ComposeConnStr(f, L";", false);
        // Keys are stored in upper case so that the lookups below do not depend on each client's
        // spelling, such as "Uid" or "user". A key that is absent reads as an empty string and
        // fails the comparison.
        std::map<std::wstring, std::wstring> got;
        int driverKeys = 0;
        for (const TConnPair& p : ConnStrSplit(cs)) {
            if (EqualAsciiText(p.key, L"Driver") || EqualAsciiText(p.key, L"DSN")) ++driverKeys;
            got[AsciiUpperStr(p.key)] = p.value;
        }
        if (dc == dcAdoNet) {
            // ADO.NET quotes with double quotes, which ConnStrSplit does not read: check the text.
            EXPECT_NE(cs.find(L"Server=\"" + hostile + L"\";"), std::wstring::npos) << cs;
            continue;
        }
        // ODBC must show exactly the one driver pair that came from f.library. The libpq string
        // does not carry the library at all, hence zero.
        EXPECT_EQ(driverKeys, dc == dcOdbc ? 1 : 0) << cs;
        EXPECT_EQ(got[dc == dcOdbc ? L"SERVER" : L"HOST"], hostile) << cs;
        EXPECT_EQ(got[dc == dcOdbc ? L"UID" : L"USER"], L"u'\\") << cs;
        EXPECT_EQ(got[dc == dcOdbc ? L"PWD" : L"PASSWORD"], L"qv;Pw=1}x") << cs;
    }
}

TEST(ConnStr, ControlKeysAreRefusedFromExtraPairsAndLibrary) {
    std::vector<std::wstring> refused;
    // Keys are matched without regard to case or surrounding blanks, so " driver " is caught. The
    // ";" inside "{a;b}" does not split the pair. The refused keys are reported in input order,
    // trimmed but in their original spelling.
    EXPECT_EQ(SafeCustVals(L"App=x; driver ={evil};DSN=a;FileDsn=f;SAVEFILE=s;Mode={a;b}", &refused),
              L"App=x;Mode={a;b}");
    EXPECT_EQ(refused, (std::vector<std::wstring>{L"driver", L"DSN", L"FileDsn", L"SAVEFILE"}));
    TConnFields f = Fields(dbSqlite, dcOdbc);
    // Only the first pair of the library survives, so "SAVEFILE" is cut off here, while "DSN" is
    // dropped from the extra pairs below. "Timeout=5" remains as the one accepted extra pair.
    f.library = L"Driver={SQLite3};SAVEFILE=C:\\x.dsn";
    f.server = L"a.db";
    f.custVals = L"DSN=other;Timeout=5";
    EXPECT_EQ(Keys(ComposeConnStr(f, L";", false)), (std::vector<std::wstring>{L"Driver", L"Database", L"Timeout"}));
}

TEST(RawView, MasksThePasswordAndParsesBack) {
    TConnFields f = Fields(dbSqlServer, dcOdbc);
    f.library = L"Driver={SQL Server}";
    f.server = L"srv";
    f.user = L"sa";
    // The ";" makes sure that a password which needs quoting is masked as a whole, with no part of
    // it left visible behind the separator.
    f.password = L"s3cret;x";
    f.custVals = L"App=x;WSID=w";
    std::vector<bool> fromCust;
    const std::wstring raw = RawViewText(f, &fromCust);
    EXPECT_EQ(raw.find(L"s3cret"), std::wstring::npos) << raw;
    // The first line with its line break takes 22 characters, so 26 reaches just into the second
    // line and shows that "\r\n" follows the ";".
    EXPECT_EQ(raw.substr(0, 26), L"Driver={SQL Server};\r\nServ");
    // Four lines come from the fields (driver, server, user, password), then two from the extra
    // pairs. The closing false entry belongs to no extra pair.
    EXPECT_EQ(fromCust, (std::vector<bool>{false, false, false, false, true, true, false}));

    // Back again: the masked password keeps the field's; an edited server is taken.
    TConnFields back = Fields(dbSqlServer, dcOdbc);
    // The view holds only asterisks for the password, so the parse can keep the real one only if
    // the record already has it.
    back.password = f.password;
    std::wstring edited = raw;
    // The search is case-sensitive, so the first hit is the value "srv" and not a part of
    // "Server".
    edited.replace(edited.find(L"srv"), 3, L"srv2");
    // A second driver pair must not replace the library taken from the first. It is treated as an
    // extra pair and refused, which is why "Driver" is returned below. The last pair has no
    // separator, so the parse must accept an open end.
    edited += L"Driver={Other};\r\nEncrypt=yes";
    const auto refused = ParseRawConnStr(edited, back);
    EXPECT_EQ(back.library, L"Driver={SQL Server}");
    EXPECT_EQ(back.server, L"srv2");
    EXPECT_EQ(back.user, L"sa");
    EXPECT_EQ(back.password, L"s3cret;x");
    EXPECT_TRUE(back.encrypt);
    EXPECT_EQ(back.custVals, L"App=x;WSID=w");
    EXPECT_EQ(refused, (std::vector<std::wstring>{L"Driver"}));

    // A new password typed into the view is taken; the field that caused the parse is kept.
    TConnFields typed = back;
    // "Server=other" is passed over because the server field caused the parse, and it does not
    // land in custVals either. custVals is rebuilt from the text, so the earlier "App=x;WSID=w"
    // disappears.
    ParseRawConnStr(L"Server=other;\r\nPwd=new\r\n", typed, cfServer);
    EXPECT_EQ(typed.server, L"srv2");
    EXPECT_EQ(typed.password, L"new");
    EXPECT_TRUE(typed.custVals.empty());
}

// "yes" and "true" in either case select authentication 1. "Protocol=TCPIP" and "Application Name"
// are pairs that composing adds itself, so parsing drops them; kept as extra pairs, they would be
// written a second time by the next compose.
TEST(RawView, AuthenticationAndOwnTailPairs) {
    struct Case {
        TDbType t;
        TDcType dc;
        std::wstring text;
        uint8_t auth;
        std::wstring cust;
    };
    const Case cases[] = {
        {dbSqlServer, dcOdbc, L"Trusted_Connection=yes", 1, L""},
        {dbSqlServer, dcOdbc, L"Trusted_Connection=no", 0, L""},
        {dbDB2, dcOdbc, L"Trusted_Connection=true;\r\nProtocol=TCPIP;\r\n", 1, L""},
        {dbSybASA, dcAdoNet, L"Trusted_Connection=TRUE;Other=1", 1, L"Other=1"},
        {dbSqlServer, dcAdoNet, L"Server=s;\r\nApplication Name=ssms;", 0, L""},
        {dbOracle, dcAdoNet, L"DBA Privilege=SYSOPER", 2, L""},
    };
    for (const Case& c : cases) {
        TConnFields f = Fields(c.t, c.dc);
        ParseRawConnStr(c.text, f);
        EXPECT_EQ(f.authType, c.auth) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(f.custVals, c.cust);
    }
}

TEST(ConnLayout, KindsAndClients) {
    EXPECT_EQ(ConnClients(dbMySql), (std::vector<TDcType>{dcOdbc, dcAdoNet, dcMySql}));
    EXPECT_EQ(ConnClients(dbOracle).front(), dcOci);
    EXPECT_EQ(ConnClients(dbTeradata), (std::vector<TDcType>{dcOdbc, dcAdoNet}));
    EXPECT_EQ(DefaultOdbcDriver(dbSqlite), L"SQLite3 ODBC Driver");
    EXPECT_EQ(DefaultOdbcDriver(dbSybASA), L"");
    EXPECT_EQ(ConnDialogCaption(dbPostgre, dcPgLib), L" Quorvane - Connect to PostgreSQL (PostgreSQL Native)");
    int hidden = 0;
    for (const TConnFieldLayout& r : ConnFieldLayout(dbSqlite)) hidden += (r.flags & flHidden) != 0;
    EXPECT_EQ(hidden, 5);
    // Rows of one kind are contiguous in the key table.
    std::vector<TDbType> order;
    // Adds an entry whenever the kind changes from one row to the next. Rows ordered A, A, B, A
    // would give three entries for two kinds and miss the expected count.
    for (const TConnStrKey& k : ConnStrKeys())
        if (order.empty() || order.back() != k.dbType) order.push_back(k.dbType);
    EXPECT_EQ(order.size(), std::size_t(kDbTypeCount)); // each kind once: contiguous
    // The exact row count is fixed, so adding or removing a key row means changing this number
    // too.
    EXPECT_EQ(ConnStrKeys().size(), 100u);
}

TEST(Workbench, ImportsNewConnectionsAtTheFront) {
    TConnectGrPref group(nullptr);
    auto* saved = static_cast<TConnectPref*>(group.AddKid());
    saved->FCaption = L"Local";
    saved->dbType = dbMySql;
    saved->dcType = dcMySql;
    saved->srvName = L"127.0.0.1";
    saved->srvPort = L"3306";
    saved->userName = L"qv";
    ASSERT_TRUE(LoadMySqlWorkbenchConns(group, QV_DBFORMS_DATA L"/mysqlx_user_connections.xml"));
    // The saved connection plus three imported ones.
    ASSERT_EQ(group.Count(), 4);
    // Each import goes to the front, so the order is reversed: the last one read is at index 0 and
    // the saved one stays at the end. The later "Orders" gets a changed caption that still begins
    // with "Orders", while the earlier one at index 2 keeps the plain name.
    const TConnectPref* renamed = group.Conn(0);
    EXPECT_NE(renamed->Caption(), L"Orders");
    EXPECT_EQ(renamed->Caption().rfind(L"Orders", 0), 0u);
    EXPECT_EQ(renamed->srvName, L"db3");
    const TConnectPref* second = group.Conn(1);
    EXPECT_EQ(second->Caption(), L"db2;Driver={evil} / root");
    EXPECT_EQ(second->dcType, dcMySql);
    const TConnectPref* first = group.Conn(2);
    EXPECT_EQ(first->Caption(), L"Orders");
    EXPECT_EQ(first->userName, L"app");
    EXPECT_EQ(first->srvPort, L"3307");
    EXPECT_EQ(first->dbName, L"orders");
    EXPECT_EQ(group.Conn(3), saved);
    // A file that cannot be read reports false and leaves the group as it was.
    EXPECT_FALSE(LoadMySqlWorkbenchConns(group, QV_DBFORMS_DATA L"/missing.xml"));
    EXPECT_EQ(group.Count(), 4);
}

TEST(DetectServer, ProbesInOrder) {
    struct Case {
        std::map<std::wstring, std::wstring> answers;
        TDbType want;
    };
    // The fake server finds answers by exact statement text, so these strings must match the
    // probes character for character. A changed probe would look like a failed statement.
    const std::wstring ver = L"SELECT version()";
    const std::wstring tsql = L"SELECT isNull(max(upper(@@version)), '') WHERE @@spid = @@spid;";
    // A statement that is not listed counts as failed. "set rowcount 0" succeeds with an empty
    // answer and leads on to the version query. The Greenplum and Redshift answers also contain
    // "PostgreSQL", so those names have to be recognised before the general one.
    const Case cases[] = {
        {{{L"set rowcount 0", L""}, {tsql, L"MICROSOFT SQL SERVER 2019"}}, dbSqlServer},
        {{{L"set rowcount 0", L""}, {tsql, L"ADAPTIVE SERVER ENTERPRISE/16.0"}}, dbSybASE},
        {{{L"set rowcount 0", L""}, {tsql, L"SQL ANYWHERE"}}, dbSybASA},
        {{{L"set rowcount 0", L""}}, dbSqlite}, // the version query fails: own kind
        {{{L"SELECT CURRENT SERVER FROM SYSIBM.SYSDUMMY1", L"SAMPLE"}}, dbDB2},
        {{{L"SELECT decode('ORACLE', 'ORACLE', 'OTHER') FROM dual", L"ORACLE"}}, dbOracle},
        {{{ver, L"PostgreSQL 8.2.15 (Greenplum Database 6)"}}, dbGreenplum},
        {{{ver, L"PostgreSQL 8.0.2 on i686, Redshift 1.0"}}, dbRedshift},
        {{{ver, L"PostgreSQL 16.2"}}, dbPostgre},
        {{{ver, L"Release 7.2.1.0 [Build 1]"}}, dbNetezza},
        {{{ver, L"10.11.6-MariaDB"}}, dbMySql},
        {{{ver, L"postgres-like release"}}, dbMySql}, // case-sensitive tests
        {{{L"SELECT count(1) FROM MSysAccessObjects", L"3"}}, dbAccess},
        {{{L"SELECT infodata FROM DBC.dbcinfo WHERE infokey = 'VERSION'", L"17.10"}}, dbTeradata},
        {{}, dbSqlite},
    };
    for (const Case& c : cases) {
        auto q = [&](const std::wstring& sql, std::wstring& a) {
            auto it = c.answers.find(sql);
            if (it == c.answers.end()) return false;
            a = it->second;
            return true;
        };
        // The own kind is dbSqlite throughout, so a case that expects dbSqlite checks the fallback
        // and not a recognised answer.
        EXPECT_EQ(DetectServerTypeBy(q, dbSqlite), c.want);
    }
}

TEST(DetectServer, RealServers) {
    struct Case {
        TDbConnInfo conn;
        TDbType managerKind;
        TDbType want;
    };
    TDbConnInfo lite;
    lite.dbType = dbSqlite;
    lite.dcType = dcOdbc;
    lite.connStr = L"Driver={SQLite3};Database=" + DecodeUtf8(testing::TempDir()) + L"qv_detect.db;";
    const Case cases[] = {
        {PgConnInfo(), dbSqlServer, dbPostgre}, // a manager configured wrongly learns the truth
        {MyConnInfo(), dbPostgre, dbMySql},
        {lite, dbSqlite, dbSqlite},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TDBManager> dbm;
        // A failed connection ends the whole test, so the remaining servers are not tried. dbm may
        // still be null at that point, hence the check before its error text is read.
        ASSERT_TRUE(ConnectDBManager(dbm, c.conn))
            << (dbm ? std::string(dbm->lastError.begin(), dbm->lastError.end()) : "");
        // Set only after connecting, so the connection is opened with its proper kind and the
        // detection alone starts from the wrong one.
        dbm->dbType = c.managerKind;
        EXPECT_EQ(DetectServerType(*dbm), c.want);
        dbm->Disconnect();
    }
}

} // namespace

TEST(OracleHomes, LibrariesAndTheNamesFolder) {
    TOciHomes homes(3);
    homes[0].path = L"C:\\ora\\a\\network\\admin\\";
    // This entry's path is already a names folder, and it yields no library: the choices below
    // come only from the two entries whose code is left at its default.
    homes[0].code = 2;
    homes[1].path = L"C:\\ora\\a\\";
    homes[2].path = L"D:\\Client\\";
    EXPECT_EQ(OciLibraryChoices(homes, L""),
              (std::vector<std::wstring>{L"C:\\ora\\a\\bin\\oci.dll", L"D:\\Client\\bin\\oci.dll"}));
    // The loaded library once, at the end, compared ignoring case.
    EXPECT_EQ(OciLibraryChoices(homes, L"d:\\client\\BIN\\oci.dll").size(), 2u);
    EXPECT_EQ(OciLibraryChoices(homes, L"E:\\x\\oci.dll").back(), L"E:\\x\\oci.dll");
    struct Case {
        const wchar_t* library;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\ora\\a\\bin\\oci.dll", L"C:\\ora\\a\\network\\admin\\"},
        {L"d:\\client\\bin\\oci.dll", L"D:\\Client\\network\\admin\\"},
        {L"E:\\elsewhere\\oci.dll", L""},
        {L"", L""},
    };
    // Matching ignores case, but the answer keeps the home's own spelling: "d:\client\..." gives
    // "D:\Client\network\admin\". A library outside every home gives an empty folder.
    for (const auto& c : cases) EXPECT_EQ(TnsNamesFolder(homes, c.library), c.folder) << EncodeUtf8(c.library);
    // A TNS_ADMIN folder wins over every home.
    homes[0].path = L"T:\\tns\\";
    // Code 1 marks the TNS_ADMIN entry. Like code 2 it offers no library, so FirstOciLibrary below
    // still passes over it to the next home.
    homes[0].code = 1;
    EXPECT_EQ(TnsNamesFolder(homes, L"C:\\ora\\a\\bin\\oci.dll"), L"T:\\tns\\");
    EXPECT_EQ(FirstOciLibrary(homes, L""), L"C:\\ora\\a\\bin\\oci.dll");
    EXPECT_EQ(FirstOciLibrary(homes, L"X:\\oci.dll"), L"X:\\oci.dll");
    // A single entry with an empty path must not produce a bare "bin\oci.dll".
    EXPECT_EQ(FirstOciLibrary(TOciHomes(1), L""), L"");
    EXPECT_EQ(OciLoadedNote(L"", L"C:\\oci.dll"), L"");
    // Paths that differ only in case count as the same file, so no note is shown.
    EXPECT_EQ(OciLoadedNote(L"C:\\OCI.dll", L"c:\\oci.dll"), L"");
    EXPECT_EQ(
        OciLoadedNote(L"C:\\a\\oci.dll", L"D:\\b\\oci.dll"),
        L"The target editor has OCI.DLL already loaded from \nC:\\a\\oci.dll\nNew OCI DLL selection will take effect "
        L"after the target is restarted.");
}

} // namespace qv
