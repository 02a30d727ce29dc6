// The mail sender against the real test mail server (tools/mailserver), natively over OpenSSL
// and under Wine over Schannel: STARTTLS and SMTPS with a login and attachments, no password
// ever over a clear connection, certificates checked, and a clear text for every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/TextCodec.h"
#include "foundation/mail/MailSend.h"
#include "foundation/mail/tests/TestMailServer.h"

namespace qv {
namespace {

using namespace testmail;

// The name is taken as UTF-8 by way of u8string, since a plain char path would go through the code
// page on Windows. The stream is a temporary, closed at the end of its statement, so the file is
// complete when the path is returned.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p =
        std::filesystem::path(testing::TempDir()) / std::filesystem::path(std::u8string(name.begin(), name.end()));
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// Goes through UTF-8, so the result is the same whether the platform's paths are wide or narrow.
std::wstring Wide(const std::filesystem::path& p) {
    const std::u8string u8 = p.u8string();
    return DecodeUtf8(std::string(u8.begin(), u8.end()));
}

// The marker in the subject lets Filed find the message again. The second recipient's display name
// holds a comma inside quotes, so a split at every separator would make three pieces of two
// recipients.
TMailMessage Message(const std::string& marker) {
    TMailMessage m;
    m.from = L"Quorvane Jobs <jobs@example.test>";
    m.to = L"dev@example.test; \"Doe, Jane\" <jane@example.test>";
    m.subject = DecodeUtf8("Nightly run " + marker);
    m.body = L"Status: success\nRows: 25000\n";
    return m;
}

// Sends the same kind of message over three secured routes and reads back what the server filed,
// the raw message and its JSON record. A failed ASSERT leaves the whole test, so the cases after
// it do not run.
TEST(MailSend, SendsWithLoginAndAttachmentsOverStartTlsAndSmtps) {
    TTestMailServer srv;
    if (!srv.Ready()) return;
    std::string binary;
    // Covers all 256 byte values. With the letters and the ending, 256 + 70000 + 5 gives 70261
    // bytes, one more than a multiple of three, so the base64 text also ends in padding.
    for (int i = 0; i < 256; ++i) binary += char(i);
    binary += std::string(70000, 'x') + "\r\nend";
    struct Case {
        const char* name;
        TPort port;
        TMailSecurity security;
    };
    const Case cases[] = {{"STARTTLS when offered", tpStartTls, mtsAuto},
                          {"STARTTLS required", tpStartTls, mtsStartTls},
                          {"SMTPS", tpSmtps, mtsTls}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marker = Marker("tls");
        const auto bin = WriteFile(marker + ".bin", binary);
        // The name holds a non-ASCII letter, written as its UTF-8 bytes, so the attachment's
        // header has to encode it.
        const auto csv = WriteFile(marker + "-Bericht-\xC3\xBC.csv", "a;b\n1;\xC3\xA4\n");
        TMailMessage m = Message(marker);
        m.subject += L" \u00e4\u00f6\u00fc"; // non-ASCII: an encoded word
        // The .bin name is plain ASCII and carries the marker, so Filed finds the message even
        // though the subject is now encoded.
        m.attachments = {Wide(bin), Wide(csv)};
        const TMailResult r = SendMail(srv.Server(c.port, c.security, true), m);
        ASSERT_TRUE(r.ok) << EncodeUtf8(r.error);
        const std::vector<TFiled> got = srv.Filed(marker);
        ASSERT_EQ(got.size(), 1u);
        const TFiled& f = got[0];
        EXPECT_NE(f.json.find("\"login\": \"qvmail\""), std::string::npos) << f.json;
        EXPECT_NE(f.json.find("\"tls\": true"), std::string::npos) << f.json;
        // The envelope takes the bare addresses without display names, in the order of the
        // recipient list.
        EXPECT_NE(f.json.find("\"rcpt_tos\": [\"dev@example.test\", \"jane@example.test\"]"), std::string::npos)
            << f.json;
        EXPECT_NE(f.eml.find("From: \"Quorvane Jobs\" <jobs@example.test>"), std::string::npos);
        EXPECT_NE(f.eml.find("Subject: " + MailHeaderText(m.subject)), std::string::npos);
        // The body was given with a bare line feed here; the filed message has CR LF.
        EXPECT_NE(f.eml.find("Status: success\r\nRows: 25000"), std::string::npos);
        EXPECT_EQ(Attachment(f.eml, marker + ".bin"), binary) << "every byte through base64";
        EXPECT_EQ(Attachment(f.eml, MailHeaderText(DecodeUtf8(marker + "-Bericht-\xC3\xBC.csv"))), "a;b\n1;\xC3\xA4\n");
        EXPECT_EQ(f.eml.find(EncodeUtf8(srv.Password())), std::string::npos);
    }
}

// The log is compared before and after each attempt, so another client logging in meanwhile would
// fail the test. As refused logins are logged too, an unchanged log shows that the login was held
// back and not merely turned down.
TEST(MailSend, NeverSendsTheLoginOverAClearConnection) {
    TTestMailServer srv;
    if (!srv.Ready()) return;
    // The plain port offers AUTH in the clear and no STARTTLS: a careless server.
    for (TMailSecurity sec : {mtsAuto, mtsStartTls, mtsNone}) {
        SCOPED_TRACE(int(sec));
        const std::string marker = Marker("clear");
        const std::string before = srv.AuthLog();
        const TMailResult r = SendMail(srv.Server(tpPlain, sec, true), Message(marker));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(L"clear connection"), std::wstring::npos) << EncodeUtf8(r.error);
        EXPECT_EQ(r.error.find(srv.Password()), std::wstring::npos);
        EXPECT_EQ(srv.AuthLog(), before) << "no AUTH reached the server";
        EXPECT_TRUE(srv.Filed(marker).empty());
    }
    // Without a login a clear connection is allowed where nothing better is offered.
    const std::string marker = Marker("plain");
    // The same port and mode as the first case above; only the login is missing.
    const TMailResult r = SendMail(srv.Server(tpPlain, mtsAuto, false), Message(marker));
    ASSERT_TRUE(r.ok) << EncodeUtf8(r.error);
    const auto got = srv.Filed(marker);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].json.find("\"tls\": false"), std::string::npos);
    EXPECT_NE(got[0].json.find("\"login\": null"), std::string::npos);
}

// Each case meets a certificate that does not fit the authorities or the host name expected. The
// login is on in all four, so the unchanged log shows that the check comes before AUTH.
TEST(MailSend, RefusesServersWhoseCertificateIsNotTrusted) {
    TTestMailServer srv;
    if (!srv.Ready()) return;
    TMailServer otherCa = srv.Server(tpStartTls, mtsStartTls, true);
    // The server is the usual one; only the client's authorities are swapped for a file that does
    // not vouch for it.
    otherCa.caFile = DecodeUtf8(Env("QV_SMTP_DIR") + "/../mail-certs/selfsigned.pem");
    TMailServer platformStore = srv.Server(tpSmtps, mtsTls, true);
    platformStore.caFile.clear(); // the system's authorities, which do not hold the test one
    struct Case {
        const char* name;
        TMailServer server;
    };
    const Case cases[] = {{"self-signed", srv.Server(tpSelfSigned, mtsTls, true)},
                          {"an authority the platform's store does not hold", platformStore},
                          {"another host name", srv.Server(tpWrongName, mtsTls, true)},
                          {"STARTTLS to a server another authority vouches for", otherCa}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marker = Marker("cert");
        const std::string before = srv.AuthLog();
        const TMailResult r = SendMail(c.server, Message(marker));
        EXPECT_FALSE(r.ok);
        // Either wording passes, so no case is tied to one exact text.
        EXPECT_TRUE(r.error.find(L"certificate") != std::wstring::npos ||
                    r.error.find(L"No secure connection") != std::wstring::npos)
            << EncodeUtf8(r.error);
        EXPECT_EQ(srv.AuthLog(), before);
        EXPECT_TRUE(srv.Filed(marker).empty());
    }
}

// Each case spoils one thing in a working setup and looks for the fragment that tells the user
// what is wrong. Neither the right password nor the wrong one may appear in the text.
TEST(MailSend, EveryFailureHasAClearText) {
    TTestMailServer srv;
    if (!srv.Ready()) return;
    TMailServer badPassword = srv.Server(tpSmtps, mtsTls, true);
    badPassword.password = L"wrong;Pw";
    TMailServer unknownHost = srv.Server(tpSmtps, mtsTls, false);
    // The .invalid domain is reserved for names that do not exist, so the lookup is bound to fail.
    unknownHost.host = L"no-such-host.invalid";
    TMailServer closedPort = srv.Server(tpSmtps, mtsTls, false);
    closedPort.port = 1; // nothing listens there
    TMailServer noHost = srv.Server(tpSmtps, mtsTls, false);
    noHost.host.clear();
    // The login stays on, so the empty user name is what has to stop the sending.
    TMailServer noUser = srv.Server(tpSmtps, mtsTls, true);
    noUser.user.clear();
    const TMailServer good = srv.Server(tpSmtps, mtsTls, true);
    TMailMessage badTo = Message("x");
    // One good address does not save the message: the bad one beside it makes the whole sending
    // fail.
    badTo.to = L"dev@example.test, not-an-address";
    TMailMessage missingFile = Message("x");
    missingFile.attachments = {Wide(std::filesystem::path(testing::TempDir()) / "no-such-report.csv")};
    TMailMessage injected = Message("x");
    // Copied as it stands, the line break would end the From header and start a Bcc header of its
    // own.
    injected.from = L"a@example.test\r\nBcc: all@example.test";
    struct Case {
        const char* name;
        TMailServer server;
        TMailMessage msg;
        const wchar_t* says;
    };
    const Case cases[] = {
        {"wrong password", badPassword, Message("x"), L"refused the login of \"qvmail\""},
        {"unknown host", unknownHost, Message("x"), L"\"no-such-host.invalid\" is not known"},
        {"nothing listening", closedPort, Message("x"), L"does not answer"},
        {"no host", noHost, Message("x"), L"No mail server"},
        {"no user", noUser, Message("x"), L"no user name"},
        {"bad recipient", good, badTo, L"\"not-an-address\" is not a mail address"},
        {"unreadable attachment", good, missingFile, L"no-such-report.csv\" cannot be read"},
        {"header injection", good, injected, L"line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMailResult r = SendMail(c.server, c.msg);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.says), std::wstring::npos) << EncodeUtf8(r.error);
        EXPECT_EQ(r.error.find(srv.Password()), std::wstring::npos);
        EXPECT_EQ(r.error.find(L"wrong;Pw"), std::wstring::npos);
    }
}

// Needs no server, as both functions work on their text alone.
TEST(MailSend, RecipientListsAndHeaderTexts) {
    struct Case {
        const wchar_t* to;
        std::vector<std::wstring> want;
    };
    // Both separators count and blanks around an address go. The second list splits into four
    // pieces, of which the last two are empty or blank, so two addresses remain.
    const Case cases[] = {
        {L"a@x.test", {L"a@x.test"}},
        {L" a@x.test ;b@y.test,, ", {L"a@x.test", L"b@y.test"}},
        {L"\"Doe, Jane\" <j@z.test>; Bob <b@y.test>", {L"j@z.test", L"b@y.test"}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.to));
        EXPECT_EQ(MailRecipients(c.to), c.want);
    }
    EXPECT_EQ(MailHeaderText(L"Plain subject"), "Plain subject");
    // CR and LF become one blank each, hence two blanks.
    EXPECT_EQ(MailHeaderText(L"two\r\nlines"), "two  lines") << "a header never gains a line";
    // Long non-ASCII text: encoded words cut between characters, each decoding to whole UTF-8.
    const std::wstring longText(60, L'\u00fc');
    // 60 letters of two bytes each give 120 bytes and so 160 base64 characters, more than the 75
    // an encoded word may have. The text has to be split, and a cut at an odd byte would break a
    // letter.
    const std::string h = MailHeaderText(longText);
    std::string joined;
    // The opening mark is 10 characters long, so the base64 text starts at at + 10 and ends before
    // the closing mark. The search then goes on from there, past whatever stands between two
    // words.
    for (size_t at = 0; (at = h.find("=?UTF-8?B?", at)) != std::string::npos;) {
        const size_t end = h.find("?=", at + 10);
        const std::string word = Base64Decode(h.substr(at + 10, end - at - 10));
        EXPECT_TRUE(IsUtf8Valid(word)) << word;
        joined += word;
        at = end;
    }
    EXPECT_EQ(DecodeUtf8(joined), longText);
}

} // namespace
} // namespace qv
