/*
 * Checks an error report in the form that is posted, in the form the user is shown, and the
 * address it goes to. Both forms are made from the same Sample, so the fields, their order and the
 * masked secrets can be compared between them.
 */
#include <gtest/gtest.h>

#include "api/ErrorReport.h"

#include "foundation/TextCodec.h"

namespace qv {

namespace {
// Two secrets are planted, one after "Pwd=" in the error text and one after "smtppsw=" in the
// steps. The accents, the Japanese text, "&" and "@" put the encoding to work.
TErrorReport Sample() {
    TErrorReport r;
    r.errorText = L"Connect failed: Server=db;Pwd=s3cret;Uid=u\r\nline 2";
    r.email = L"j\u00f6rg@example.org";
    r.steps = L"opened \u65e5\u672c & ran it; smtppsw=m@il;x";
    r.targetExe = L"H\u00f4te.exe";
    r.targetVersion = L"1.2.3.4";
    r.qvVersion = L"6.1.20";
    // Travels as eight hex digits, 000A00F0.
    r.osVersion = 0x0a00f0;
    return r;
}
} // namespace

TEST(ErrorReport, EveryFieldTravelsAsUtf8InItsOrderAndNoSecretIsSent) {
    const std::string body = ErrorReportBody(Sample());
    EXPECT_EQ(body.rfind("out=txt&qvvsn=6%2E1%2E20&osvsn=000A00F0&trgexe=H%C3%B4te%2Eexe&trgvsn=1%2E2%2E3%2E4&"
                         "email=j%C3%B6rg%40example%2Eorg&dontask=0&steps=opened%20%E6%97%A5%E6%9C%AC%20%26%20ran",
                         0),
              0u)
        << body;
    const size_t err = body.find("&errtxt=");
    ASSERT_NE(err, std::string::npos);
    EXPECT_GT(err, body.find("&steps=")) << "errtxt comes last";
    // The second secret is searched for in its escaped spelling, since a leaked "@" would stand in
    // the body as %40.
    for (const char* secret : {"s3cret", "m%40il"}) EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    // Eight stars replace the six letters of the password, so the mask does not tell its length;
    // the text after it is kept.
    EXPECT_NE(body.find("Pwd%3D%2A%2A%2A%2A%2A%2A%2A%2A%3BUid%3Du%0D%0Aline%202"), std::string::npos) << body;

    TErrorReport asked = Sample();
    asked.dontAsk = true;
    // The "&" on both sides makes sure that the value is 1 and nothing longer.
    EXPECT_NE(ErrorReportBody(asked).find("&dontask=1&"), std::string::npos);
}

TEST(ErrorReport, TheDialogShowsExactlyTheFieldsThatAreSent) {
    // The address comes first, then one "name=value" line for each field, unescaped but masked as
    // in the body.
    const std::wstring shown = ErrorReportShown(Sample(), L"https://h/support/errorservice.php");
    EXPECT_EQ(shown.rfind(L"https://h/support/errorservice.php\r\nout=txt\r\nqvvsn=6.1.20\r\nosvsn=000A00F0\r\n"
                          L"trgexe=H\u00f4te.exe\r\ntrgvsn=1.2.3.4\r\nemail=j\u00f6rg@example.org\r\ndontask=0\r\n"
                          L"steps=opened \u65e5\u672c & ran it; smtppsw=********\r\nerrtxt=Connect failed:",
                          0),
              0u)
        << EncodeUtf8(shown);
    EXPECT_EQ(shown.find(L"s3cret"), std::wstring::npos);
    // Decoding the body gives back every value shown.
    for (const auto& [name, value] : ErrorReportFields(Sample()))
        EXPECT_NE(shown.find(DecodeUtf8(name) + L"=" + value), std::wstring::npos) << name;
}

TEST(ErrorReport, TheServiceIsReachedOverHttpsOnly) {
    struct Case {
        const wchar_t* setting;
        const wchar_t* url;
    } cases[] = {
        {L"", L"https://www.fenwarden.com/support/errorservice.php"},
        {L" localhost:12082 ", L"https://localhost:12082/support/errorservice.php"},
        {L"https://reports.example.com/", L"https://reports.example.com/support/errorservice.php"},
        {L"HTTPS://r.example.com/in/report.php", L"https://r.example.com/in/report.php"},
        {L"http://reports.example.com", L""},
        {L"ftp://reports.example.com", L""},
        {L"user@evil.example", L""},
        {L"host name", L""},
    };
    // A bare host gets the https scheme and the service's path, while a path already given is
    // kept. Another scheme, a user before "@" or a blank inside the host gives an empty address.
    for (const Case& c : cases) EXPECT_EQ(ErrorServiceUrl(c.setting), c.url) << EncodeUtf8(c.setting);
}

} // namespace qv
