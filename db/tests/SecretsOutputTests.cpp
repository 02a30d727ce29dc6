// What a session with the test servers' password leaves behind: the log, the texts shown to the
// user, the error texts and the options file with the stored connection. The files stay in the
// test's folder of the build tree ("secrets-output"), where the test command's secrets check
// looks for the password in every coding; here the plain and hexadecimal codings are checked.
#include "DbTestEnv.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

} // namespace

TEST(SecretsOutput, ASessionWithThePasswordWritesItNowhere) {
    const fs::path out = fs::current_path() / "secrets-output";
    fs::remove_all(out);
    fs::create_directories(out);
    SetLogFileName((out / "Quorvane.log").wstring());
    std::wstring shown;
    DbUiHooks().showError = [&](const std::wstring& t, bool) { shown += t + L"\r\n"; };
    DbUiHooks().trayNotice = [&](const std::wstring& t, int) { shown += t + L"\r\n"; };

    const TDbConnInfo pg = PgConnInfo();
    const std::wstring pswd = pg.userPswd;
    ASSERT_FALSE(pswd.empty());
    std::wstring errors;
    {
        TPGNative m(dbPostgre);
        LogWrite(L"Connecting: " + TPGNative::BuildPgConnStr(pg));
        ASSERT_TRUE(m.Connect(pg)) << EncodeUtf8(m.lastError);
        EXPECT_FALSE(m.Execute(L"select * from no_such_table_qv", false, false));
        errors += m.lastError + L"\r\n";
        TPGNative wrongUser(dbPostgre);
        TDbConnInfo c = pg;
        c.userName = L"no_such_user_qv";
        EXPECT_FALSE(wrongUser.Connect(c));
        errors += wrongUser.lastError + L"\r\n";
    }
    {
        TMySqlNative m(dbMySql);
        TDbConnInfo c = MyConnInfo();
        c.dbName = L"no_such_db_qv";
        EXPECT_FALSE(m.Connect(c));
        errors += m.lastError + L"\r\n";
    }
    // The stored connection in an options file.
    {
        TPrefsRoot r((out / "Quorvane.qvs").wstring());
        auto* conn = static_cast<TConnectPref*>(r.conns->AddKid());
        conn->FCaption = L"test server";
        conn->srvName = pg.srvName;
        conn->userName = pg.userName;
        conn->userPswd = pswd;
        ASSERT_TRUE(r.Save());
        TPrefsRoot back((out / "Quorvane.qvs").wstring());
        ASSERT_TRUE(back.Load());
        ASSERT_EQ(back.conns->Count(), 1);
        EXPECT_EQ(static_cast<TConnectPref*>(back.conns->Kid(0))->userPswd, pswd) << "stored and read back";
    }
    std::ofstream(out / "shown.txt", std::ios::binary) << EncodeUtf8(shown);
    std::ofstream(out / "errors.txt", std::ios::binary) << EncodeUtf8(errors);
    DbUiHooks() = TDbUiHooks();

    EXPECT_FALSE(errors.find(L"no_such_table_qv") == std::wstring::npos) << "the errors were written";
    const std::string plain = EncodeUtf8(pswd), hex = PrefHexEncode(plain);
    for (const char* name : {"Quorvane.log", "shown.txt", "errors.txt", "Quorvane.qvs"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFileBytes(out / name);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find(plain), std::string::npos);
        EXPECT_EQ(text.find(hex), std::string::npos);
    }
}

} // namespace qv
