// The spelling engine under Wine through the registered word-processor stand-in: the engine
// creates "Word.Application" by its ProgID (CLSIDFromProgID, the in-process server), and the
// check of real SQL goes through IDispatch to Hunspell and Debian's dictionary.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <algorithm>

#include "aids/spelling/SpellUnit.h"
#include "db/sql/SqlScan.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

std::wstring WinPath(const std::string& unix) {
    std::wstring p = L"Z:";
    for (char c : unix) p += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    return p;
}

// Registers this build's server in the prefix (as scripts/test.sh does with regsvr32).
void RegisterServer() {
    HMODULE m = ::LoadLibraryW(WinPath(QV_WORD_DLL).c_str());
    ASSERT_NE(m, nullptr) << "cannot load " << QV_WORD_DLL;
    using TReg = HRESULT(STDAPICALLTYPE*)();
    auto reg = reinterpret_cast<TReg>(reinterpret_cast<void*>(::GetProcAddress(m, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
}

struct TQuiet : ISpellNotify {
    std::vector<std::wstring> said;
    void Loading(bool) override {}
    void Error(const std::wstring& t) override { said.push_back(t); }
    void Warning(const std::wstring& t) override { said.push_back(t); }
};

class WordServer : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWin32Seams();
        ::SetEnvironmentVariableW(L"QV_WORD_DICTS", nullptr);
        RegisterServer();
        CLSID cls;
        ASSERT_EQ(::CLSIDFromProgID(L"Word.Application", &cls), S_OK);
    }
};

} // namespace

TEST_F(WordServer, ChecksSqlThroughTheRegisteredServer) {
    TWordApp app;
    TQuiet q;
    ASSERT_TRUE(app.Activate(true, DefaultSpellLang(), false, &q));
    ASSERT_TRUE(q.said.empty()) << EncodeUtf8(q.said[0]);
    const std::wstring sql =
        L"-- Totals of the ordres per cutsomer\n"
        L"select ordr_id, 'Shiped' as state /* not yet billed */\n"
        L"from ordrs";
    std::vector<TSpellWord> bad;
    EXPECT_EQ(app.CheckText(sql, {}, SqlDialectFlags(dbOracle), bad), 3);
    ASSERT_EQ(bad.size(), 3u);
    EXPECT_EQ(bad[0].text, L"ordres");
    EXPECT_EQ(bad[1].text, L"cutsomer");
    EXPECT_EQ(bad[2].text, L"Shiped"); // the names ordr_id and ordrs are code
    std::vector<std::wstring> sugg;
    EXPECT_GT(app.GetSuggest(L"cutsomer", [&](const std::wstring& s, int) { sugg.push_back(s); }), 0);
    EXPECT_NE(std::find(sugg.begin(), sugg.end(), L"customer"), sugg.end());
    EXPECT_EQ(app.GetSuggest(L"customer"), 0);
}

TEST_F(WordServer, FindsTheDictionariesItIsGiven) {
    // A folder without dictionaries: the language has none, so the engine cannot check.
    wchar_t tmp[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, tmp);
    ::SetEnvironmentVariableW(L"QV_WORD_DICTS", tmp);
    {
        TWordApp app;
        TQuiet q;
        app.Activate(true, DefaultSpellLang(), false, &q);
        std::vector<TSpellWord> bad;
        EXPECT_EQ(app.CheckText(L"-- Reutrns", {}, 0, bad), 0);
        EXPECT_FALSE(q.said.empty()) << "the missing dictionary is told";
    }
    // The folder named by the setting is the one read.
    ::SetEnvironmentVariableW(L"QV_WORD_DICTS", WinPath(QV_HUNSPELL_DICTS).c_str());
    TWordApp app;
    ASSERT_TRUE(app.Activate(true, DefaultSpellLang()));
    std::vector<TSpellWord> bad;
    EXPECT_EQ(app.CheckText(L"-- Reutrns", {}, 0, bad), 1);
    ::SetEnvironmentVariableW(L"QV_WORD_DICTS", nullptr);
}

} // namespace qv
