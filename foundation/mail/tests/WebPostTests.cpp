/*
 * Posts forms to the test web server and checks both what the client reports and what the server
 * filed. Each test puts a fresh marker into the body, by which it finds its own posts among those
 * of other runs.
 */
#include <gtest/gtest.h>

#include "foundation/mail/WebPost.h"
#include "foundation/mail/tests/TestMailServer.h"
#include "foundation/mail/tests/TestWebServer.h"

namespace qv {

using testweb::TTestWebServer;

TEST(WebPost, AFormReachesTheServerWholeOverAVerifiedConnection) {
    TTestWebServer web;
    if (!web.Ready()) return;
    const std::string marker = testmail::Marker("webpost");
    TWebPost p;
    p.url = web.Url(L"/support/errorservice.php");
    // The text is already percent-encoded and has to travel unchanged; encoding the % signs a
    // second time would show in the comparison below.
    p.body = "out=txt&errtxt=" + marker + "%E6%97%A5";
    p.caFile = web.CaFile();
    p.timeoutSec = 20;
    const TWebPostResult r = PostWebForm(p);
    ASSERT_TRUE(r.ok) << EncodeUtf8(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.answer.rfind("Thank you: report ", 0), 0u) << r.answer;
    const auto posted = web.Posted(marker);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].body, p.body) << "every byte as sent";
    EXPECT_NE(posted[0].meta.find("\"path\": \"/support/errorservice.php\""), std::string::npos) << posted[0].meta;
    EXPECT_NE(posted[0].meta.find("application/x-www-form-urlencoded"), std::string::npos) << posted[0].meta;
}

// Two addresses fail on their scheme and one on its blank before any connection; the self-signed
// server fails in the TLS handshake, before the form is sent.
TEST(WebPost, NothingIsSentInTheClearOrToAServerNoAuthorityVouchesFor) {
    TTestWebServer web;
    if (!web.Ready()) return;
    const std::string marker = testmail::Marker("refused");
    struct Case {
        std::wstring url;
        const wchar_t* error;
    } cases[] = {
        {L"http://" + web.HostPort() + L"/x", L"is not a secure (https://) one"},
        {L"ftp://" + web.HostPort() + L"/x", L"is not a secure (https://) one"},
        {web.Url(L"/x", testweb::wpSelfSigned), L"The server's certificate is not trusted"},
        {L"https://" + web.HostPort() + L"/a b", L"holds a blank"},
    };
    for (const Case& c : cases) {
        TWebPost p;
        p.url = c.url;
        p.body = "errtxt=" + marker;
        p.caFile = web.CaFile();
        p.timeoutSec = 20;
        const TWebPostResult r = PostWebForm(p);
        EXPECT_FALSE(r.ok) << EncodeUtf8(c.url);
        EXPECT_NE(r.error.find(c.error), std::wstring::npos) << EncodeUtf8(r.error);
    }
    // One marker serves all four cases, so a single search covers them.
    EXPECT_TRUE(web.Posted(marker).empty()) << "no body reached a server";
}

} // namespace qv
