// The connection-settings page: it shows the connection asked for, and a time-out that is not a
// whole number of seconds changes nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "options/ConnSettings.h"

namespace qv {

TEST(ConnSettings, ABadTimeoutChangesNoFieldAndNoConnectionMeansNothingToEdit) {
    // The root is not loaded here, so it starts without the connection asked for and the page has
    // nothing to edit.
    TPrefsRoot root(L"unused.qvs");
    TConnSettings none(root, L"x");
    EXPECT_EQ(none.Conn(), nullptr);
    TConnSettings::TField bad = TConnSettings::cfCount;
    EXPECT_TRUE(none.Set({L"a", L"b", L"c", L"d", L"e"}, bad).empty());
    EXPECT_FALSE(none.modified);

    auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
    c->FCaption = L"Main";
    c->srvName = L"host";
    struct Case {
        const wchar_t* timeout;
        bool taken;
        int32_t value;
    };
    // The last column is the time-out expected afterwards; for refused texts it is the 10 set
    // before each case. 999999 is the largest value taken and 1000000 the first refused.
    const Case cases[] = {{L"0", true, 0},    {L"600", true, 600}, {L"999999", true, 999999}, {L"", false, 10},
                          {L"-1", false, 10}, {L"3x", false, 10},  {L"1000000", false, 10},   {L" 5", false, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(EncodeUtf8(k.timeout));
        c->srvName = L"host";
        c->SetTimeOut1(10);
        // Asked for in capitals to show that the caption "Main" is found whatever its letter case.
        TConnSettings page(root, L"MAIN");
        ASSERT_EQ(page.Conn(), c);
        // Preset to a value that names no field, so the check below proves that Set filled it in.
        bad = TConnSettings::cfCount;
        const std::wstring why = page.Set({L"other", L"", L"", L"", k.timeout}, bad);
        EXPECT_EQ(why.empty(), k.taken);
        EXPECT_EQ(c->TimeOut1(), k.value);
        // The server name is valid in each case, so its staying "host" shows that the time-out is
        // checked before any field is stored.
        EXPECT_EQ(c->srvName, k.taken ? L"other" : L"host");
        EXPECT_EQ(page.modified, k.taken);
        if (!k.taken) EXPECT_EQ(bad, TConnSettings::cfTimeout);
    }
}

} // namespace qv
