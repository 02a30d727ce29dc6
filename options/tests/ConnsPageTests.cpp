// The "DB Connections" page: a connection's fields go through the rows into the options file
// and come back; the captions follow the connection's kinds; the stored password is never
// shown and survives a store unless the user typed a new one; bad timeouts keep the old ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "options/ConnsPage.h"
#include "options/PrefsPages.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the factory options file. The random number in the name keeps
// test runs going on side by side from sharing a file.
class ConnsPageFile : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_conns_page_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override { fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing); }
    void TearDown() override {
        // With the error_code overload a file that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove(file, ec);
    }
};

// The tree keeps the new connection; the pointer returned is for filling in its fields while the
// root lives.
TConnectPref* AddConn(TPrefsRoot& root, const std::wstring& caption, TDbType db) {
    auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
    c->FCaption = caption;
    c->dbType = db;
    return c;
}

// Rows are found by caption, and captions follow the connection's kinds, so the key must be the
// one shown at that moment.
std::wstring Cell(const TPageContent& c, const std::wstring& key) { return c.grid.Text(c.grid.Find(key)); }
void SetCell(TPageContent& c, const std::wstring& key, const std::wstring& v) { c.grid.SetText(c.grid.Find(key), v); }

} // namespace

TEST_F(ConnsPageFile, AConnectionsRowsReachTheFileAndComeBackWithoutShowingThePassword) {
    {
        // The first working copy lives in this block only. The second is read from the file after
        // it is gone, so the values compared below come from disk and not from memory.
        TPrefsWork w(file.wstring());
        ASSERT_FALSE(w.ReadOnly()) << w.Warning();
        TConnectPref* k = AddConn(w.Prefs(), L"Sales", dbSqlServer);
        k->userPswd = L"s3cret";
        TPageContent c;
        PageReset(pgConns, c);
        PageLoad(pgConns, c, *k, w.Prefs(), w.masks);
        EXPECT_EQ(Cell(c, L"User Password"), kPasswordMask); // stored, never shown
        // Pick rows are set by the text shown, and the store turns it into the stored value: this
        // one becomes dcPgLib, and "Windows Authentication" below becomes 1.
        SetCell(c, L"Connection Type", L"PostgreSQL Native");
        SetCell(c, L"Server Name", L"db.example");
        SetCell(c, L"Server Port", L"5433");
        SetCell(c, L"Database", L"sales");
        SetCell(c, L"Authentication", L"Windows Authentication");
        SetCell(c, L"User Name", L"clerk");
        SetCell(c, L"Connect Timeout", L"25");
        SetCell(c, L"Command Timeout", L"300");
        SetCell(c, L"Platform", L"x64 CPU");
        SetCell(c, L"Encrypt Connection", L"Yes");
        ASSERT_TRUE(PageStore(pgConns, c, *k, w.Prefs(), w.masks));
        // The password cell still holds the mask, which the store must take as "not changed" and
        // not as a new password.
        EXPECT_EQ(k->userPswd, L"s3cret");
        // Save returns the reason as text, so comparing with an empty string prints that reason
        // when the test fails.
        ASSERT_EQ(w.Save(), L"");
    }
    TPrefsWork again(file.wstring());
    // The database kind is still dbSqlServer, since only the connection type was edited, so the
    // lookup asks for that kind.
    TConnectPref* k = again.Prefs().conns->FindConn(L"Sales", dbSqlServer);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->dcType, dcPgLib);
    EXPECT_EQ(k->srvName, L"db.example");
    EXPECT_EQ(k->srvPort, L"5433");
    EXPECT_EQ(k->dbName, L"sales");
    EXPECT_EQ(k->authType, 1);
    EXPECT_EQ(k->userName, L"clerk");
    EXPECT_EQ(k->userPswd, L"s3cret");
    EXPECT_EQ(k->TimeOut1(), 25);
    EXPECT_EQ(k->TimeOut2(), 300);
    EXPECT_EQ(k->appPlatform, pfx64);
    EXPECT_TRUE(k->encrypt);
    // The password stored in the file is not the clear text.
    std::string bytes;
    {
        // Opened in binary mode and appended by length, so zero bytes and line ends reach the
        // search unchanged.
        std::FILE* f = std::fopen(file.string().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        // Closed before the teardown, as Windows may refuse to remove a file that is still open.
        std::fclose(f);
    }
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
}

TEST(ConnsPage, CaptionsAndHiddenRowsFollowTheKinds) {
    struct Case {
        TDbType db;
        TDcType dc;
        const wchar_t *library, *server, *auth, *encrypt;
        bool encryptShown;
        int authEntries;
    };
    // The order matters because the page content is reused: the authentication list shrinks from
    // three entries to two and then one, so entries left over from the connection before would be
    // counted.
    const Case cases[] = {
        {dbOracle, dcOci, L"OCI DLL", L"TNS Name", L"Connect As", L"Encrypt Connection", false, 3},
        {dbSqlServer, dcOdbc, L"DSN / Driver", L"Server Name", L"Authentication", L"Encrypt Connection", true, 2},
        {dbMySql, dcMySql, L"MySQL DLL", L"Server Name", L"Authentication", L"Use Compression Protocol", true, 1},
        {dbAccess, dcAdoNet, L"Data Provider", L"Database", L"Authentication", L"Encrypt Connection", false, 1},
        {dbDB2, dcOdbc, L"DSN / Driver", L"Server Name", L"Authentication", L"Encrypt Connection", false, 2},
        {dbPostgre, dcPgLib, L"Client Library", L"Server Name", L"Authentication", L"Encrypt Connection", false, 1},
    };
    TPageContent c;
    PageReset(pgConns, c);
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.db));
        // Has no parent and belongs to no tree; the page functions called here need just the
        // connection itself.
        TConnectPref conn(nullptr);
        conn.dbType = k.db;
        conn.dcType = k.dc;
        // Turned on for each kind, so a hidden encryption row that stored a "No" would show up as
        // a change below.
        conn.encrypt = true;
        // One page content shows one connection after another, as the dialog does.
        ConnsPageLoad(c, conn);
        // Rows are addressed by position here because their captions are what is being tested.
        EXPECT_EQ(c.grid.rows[2].key, k.library);
        EXPECT_EQ(c.grid.rows[3].key, k.server);
        EXPECT_EQ(c.grid.rows[6].key, k.auth);
        EXPECT_EQ(c.grid.rows[6].picks.size(), size_t(k.authEntries));
        EXPECT_EQ(c.grid.rows[12].key, k.encrypt);
        EXPECT_EQ(c.grid.Shown(12), k.encryptShown);
        EXPECT_EQ(c.grid.rows[8].value, L""); // no password stored, none shown
        // A store of what was loaded changes nothing, and a hidden row stores nothing.
        EXPECT_FALSE(ConnsPageStore(c, conn));
        EXPECT_TRUE(conn.encrypt);
    }
}

TEST(ConnsPage, PasswordAndTimeoutRowsKeepTheStoredValueUnlessAValueWasTyped) {
    struct Case {
        const wchar_t *password, *timeout;
        const wchar_t* wantPassword;
        int32_t wantTimeout;
    };
    // Each case starts from the password "old" and the time-out 10, so those two in the wanted
    // columns mean "kept". For "new" and "30" both change; for the mask and "-1" neither does.
    const Case cases[] = {
        {kPasswordMask, L"10", L"old", 10}, // untouched
        {L"new", L"30", L"new", 30},        // typed
        {L"", L"0", L"", 0},                // emptied: no password; 0 is a timeout
        {kPasswordMask, L"-1", L"old", 10}, // negative keeps
        {kPasswordMask, L"3x", L"old", 10}, // no number keeps
        {kPasswordMask, L"", L"old", 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(EncodeUtf8(k.password) + " / " + EncodeUtf8(k.timeout));
        TConnectPref conn(nullptr);
        conn.dbType = dbPostgre;
        conn.userPswd = L"old";
        conn.SetTimeOut1(10);
        TPageContent c;
        ConnsPageLoad(c, conn);
        // Row 8 is the password and row 9 the connect time-out, the positions the page gives them.
        c.grid.SetText(8, k.password);
        c.grid.SetText(9, k.timeout);
        // The result is not checked, since it depends on whether the case changes anything; the
        // fields below are what counts.
        ConnsPageStore(c, conn);
        EXPECT_EQ(conn.userPswd, k.wantPassword);
        EXPECT_EQ(conn.TimeOut1(), k.wantTimeout);
    }
}

} // namespace qv
