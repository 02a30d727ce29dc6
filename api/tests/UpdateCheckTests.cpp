// The update check's rules and its traffic with the test web server (scripts/servers.sh): the
// version file is trusted only with a good signature of a trusted key, and a setup is kept only
// when its size and SHA-256 are the signed ones. The signing key is made here, for each run.
#include "api/UpdateCheck.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>

#include "foundation/TextCodec.h"
#include "foundation/mail/tests/TestMailServer.h"
#include "foundation/mail/tests/TestWebServer.h"

namespace qv {

namespace {

using testweb::TTestWebServer;

struct TSigner {
    TUpdateKey pk{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    TSigner() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk.data(), sk);
    }
    ~TSigner() { sodium_memzero(sk, sizeof sk); }
    // text followed by its signature line.
    std::string Sign(const std::string& text) const {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), sk);
        char hex[2 * crypto_sign_BYTES + 1];
        sodium_bin2hex(hex, sizeof hex, sig, sizeof sig);
        return text + "signature " + hex + "\n";
    }
};

std::string Sha256Hex(const std::string& data) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[2 * sizeof h + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

std::string Body(const std::string& version, const std::string& url, const std::string& size, const std::string& sha,
                 const char* eol = "\n") {
    return version + eol + url + eol + size + eol + "sha256 " + sha + eol;
}

const std::string kSha(64, 'a');

} // namespace

TEST(UpdateManifest, OnlyASignatureOfATrustedKeyOverTheWholeTextLetsTheFileBeRead) {
    const TSigner signer, other;
    const std::string body = Body("9.2.0 beta", "https://example.org/setup.exe", "1234", kSha);
    const std::string good = signer.Sign(body);
    struct TCase {
        const char* name;
        std::string file;
        bool ok;
    };
    std::string tampered = good;
    tampered[tampered.find("1234")] = '5';
    const TCase cases[] = {
        {"signed", good, true},
        {"signed with CR LF line ends", signer.Sign(Body("9.2.0", "https://example.org/s.exe", "1234", kSha, "\r\n")),
         true},
        {"changed after signing", tampered, false},
        {"signed by another key", other.Sign(body), false},
        {"unsigned", body, false},
        {"a signature line that is cut", good.substr(0, good.size() - 10) + "\n", false},
        {"lines after the signature", good + "extra\n", false},
        {"too long", signer.Sign(body + std::string(kMaxVersionFile, '#') + "\n"), false},
    };
    for (const TCase& c : cases) {
        TUpdateManifest m;
        std::wstring error;
        EXPECT_EQ(ReadUpdateManifest(c.file, {signer.pk}, m, error), c.ok) << c.name;
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << EncodeUtf8(error);
    }
    TUpdateManifest m;
    std::wstring error;
    ASSERT_TRUE(ReadUpdateManifest(good, {other.pk, signer.pk}, m, error)) << "any trusted key";
    EXPECT_EQ(m.version, L"9.2.0 beta");
    EXPECT_EQ(m.numbers.major, 9u);
    EXPECT_EQ(m.numbers.minor, 2u);
    EXPECT_EQ(m.numbers.third, 0u);
    EXPECT_EQ(m.url, L"https://example.org/setup.exe");
    EXPECT_EQ(m.size, 1234u);
    EXPECT_EQ(m.sha256[0], 0xaa);
    // The product trusts its own key only.
    EXPECT_FALSE(ReadUpdateManifest(good, TrustedUpdateKeys(), m, error));
}

TEST(UpdateManifest, ASignedFileOfTheWrongFormIsRefusedWithItsReason) {
    const TSigner s;
    struct TCase {
        const char* name;
        std::string body;
        const char* reason;
    };
    const TCase cases[] = {
        {"a version beginning with a letter", Body("v9.2.0", "https://h/s.exe", "10", kSha), "no version"},
        {"major version 0", Body("0.9.1", "https://h/s.exe", "10", kSha), "no version"},
        {"a plain-HTTP setup", Body("9.2.0", "http://h/s.exe", "10", kSha), "https"},
        {"size 0", Body("9.2.0", "https://h/s.exe", "0", kSha), "size"},
        {"a size with a letter", Body("9.2.0", "https://h/s.exe", "10k", kSha), "size"},
        {"a short SHA-256", Body("9.2.0", "https://h/s.exe", "10", kSha.substr(2)), "SHA-256"},
        {"no SHA-256 line", "9.2.0\nhttps://h/s.exe\n10\n", "version, an address"},
        {"no address", Body("9.2.0", "", "10", kSha), "Can't find download url."},
    };
    for (const TCase& c : cases) {
        TUpdateManifest m;
        std::wstring error;
        EXPECT_FALSE(ReadUpdateManifest(s.Sign(c.body), {s.pk}, m, error)) << c.name;
        EXPECT_NE(EncodeUtf8(error).find(c.reason), std::string::npos) << c.name << ": " << EncodeUtf8(error);
    }
}

TEST(UpdateRules, VersionsPeriodsAndTexts) {
    struct TVer {
        TVersion3 installed, available;
        TUpdateState want;
    };
    const TVer vers[] = {
        {{9, 1, 200}, {9, 1, 200}, TUpdateState::Current},
        {{9, 1, 200}, {9, 2, 0}, TUpdateState::Newer}, // the minor number decides before the third
        {{9, 1, 200}, {9, 1, 201}, TUpdateState::Newer},
        {{9, 9, 9}, {10, 0, 0}, TUpdateState::Newer},
        {{10, 0, 0}, {9, 9, 9}, TUpdateState::Current},
        {{9, 3, 0}, {9, 2, 900}, TUpdateState::Current},
    };
    for (const TVer& v : vers)
        EXPECT_EQ(CompareVersions(v.installed, v.available), v.want)
            << v.installed.major << "." << v.installed.minor << "." << v.installed.third << " vs " << v.available.major
            << "." << v.available.minor << "." << v.available.third;
    struct TDue {
        int32_t period, last, today;
        TUpdateDue want;
    };
    const TDue dues[] = {
        {0, 45000, 46000, TUpdateDue::Off},     {7, 0, 46000, TUpdateDue::FirstRun},
        {7, 46000, 46006, TUpdateDue::NotYet},  {7, 46000, 46007, TUpdateDue::Due},
        {30, 46000, 45990, TUpdateDue::NotYet}, {-1, 46000, 46100, TUpdateDue::Off},
    };
    for (const TDue& d : dues)
        EXPECT_EQ(PeriodicCheckDue(d.period, d.last, d.today), d.want) << d.period << " " << d.last << " " << d.today;
    EXPECT_EQ(ReleaseNotesCaption(L"9.1.200"), L"Release notes for Quorvane v. 9.1");
    EXPECT_EQ(ReleaseNotesUrl(L"https://h/whatsnew", L"9.1.200"), L"https://h/whatsnew/9.htm");
    EXPECT_EQ(DownloadStatus(1048576 * 3 + 1048576 / 2 + 1048576 / 1000), L"Downloading (3.50 MB)...");
    EXPECT_EQ(DownloadStatus(1048576 * 2 - 1), L"Downloading (1.99 MB)..."); // cut, not rounded
    EXPECT_EQ(UpdateProxy(L"proxy", L"8080"), L"proxy:8080");
    EXPECT_EQ(UpdateProxy(L"", L"8080"), L"");
}

// The version files and setups the web server serves, written into its files folder under names
// of this run.
class UpdateServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web.Ready());
        keys = TrustedUpdateKeys();
        TrustedUpdateKeys() = {signer.pk};
        src.caFile = web.CaFile();
        std::filesystem::create_directories(web.Dir() / "files");
        tmp = std::filesystem::temp_directory_path() / testmail::Marker("qv-update-tmp");
        std::filesystem::create_directories(tmp);
    }
    void TearDown() override {
        TrustedUpdateKeys() = keys;
        std::error_code ec;
        for (const auto& f : served) std::filesystem::remove(web.Dir() / "files" / f, ec);
        std::filesystem::remove_all(tmp, ec);
    }
    // Serves data under a name of this run; its https:// address.
    std::wstring Serve(const std::string& what, const std::string& data) {
        const std::string name = testmail::Marker(what.c_str());
        std::ofstream(web.Dir() / "files" / name, std::ios::binary) << data;
        served.push_back(name);
        return web.Url(L"/files/" + DecodeUtf8(name));
    }
    std::wstring ServeManifest(const std::string& version, const std::wstring& setupUrl, const std::string& setup,
                               size_t announced) {
        return Serve("version",
                     signer.Sign(Body(version, EncodeUtf8(setupUrl), std::to_string(announced), Sha256Hex(setup))));
    }
    std::wstring TmpRoot() const { return DecodeUtf8(tmp.string()); }
    size_t LeftInTmp() const {
        size_t n = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(tmp); it != std::filesystem::end(it); ++it) ++n;
        return n;
    }
    TTestWebServer web;
    TSigner signer;
    TUpdateSource src;
    std::vector<TUpdateKey> keys;
    std::vector<std::string> served;
    std::filesystem::path tmp;
};

TEST_F(UpdateServer, TheCheckReadsATrustedVersionFileOverHttpsOnly) {
    const std::string setup = "MZ setup";
    src.url = ServeManifest("9.2.0", L"https://localhost/s.exe", setup, setup.size());
    TUpdateInfo info = GetUpdateInfo(src, {9, 1, 200});
    EXPECT_EQ(info.state, TUpdateState::Newer) << EncodeUtf8(info.error);
    EXPECT_EQ(info.manifest.version, L"9.2.0");
    info = GetUpdateInfo(src, {9, 2, 0});
    EXPECT_EQ(info.state, TUpdateState::Current) << EncodeUtf8(info.error);

    struct TCase {
        const char* name;
        std::wstring url;
        const char* reason;
    };
    const TSigner stranger;
    const TCase cases[] = {
        {"signed by another key",
         Serve("version", stranger.Sign(Body("9.2.0", "https://localhost/s.exe", "8", Sha256Hex(setup)))), "signature"},
        {"too long", Serve("version", std::string(kMaxVersionFile + 1, 'x')), "longer"},
        {"missing", web.Url(L"/files/none-such"), "404"},
        {"plain HTTP", L"http://" + web.HostPort() + L"/files/x", "https"},
        {"an untrusted server", web.Url(L"/files/x", testweb::wpSelfSigned),
         "unreachable.\n\nThe server's certificate"},
    };
    for (const TCase& c : cases) {
        src.url = c.url;
        info = GetUpdateInfo(src, {9, 1, 200});
        EXPECT_EQ(info.state, TUpdateState::Failed) << c.name;
        EXPECT_NE(EncodeUtf8(info.error).find(c.reason), std::string::npos) << c.name << ": " << EncodeUtf8(info.error);
    }
}

TEST_F(UpdateServer, OnlyTheSetupOfTheSignedSizeAndHashIsKeptEveryOtherIsDeletedAndNamed) {
    std::string setup(300000, '\0');
    for (size_t i = 0; i < setup.size(); ++i) setup[i] = static_cast<char>(i * 7 + i / 251);
    std::string tampered = setup;
    tampered[150000] ^= 1;
    const std::wstring good = Serve("setup", setup);
    struct TCase {
        const char* name;
        std::wstring url;
        size_t announced;
        const char* reason;
    };
    const TCase cases[] = {
        {"truncated", Serve("setup", setup.substr(0, 200000)), setup.size(), "200000 bytes of the 300000"},
        {"broken off", good + L"?cut=100000", setup.size(), "broke the transfer off"},
        {"tampered", Serve("setup", tampered), setup.size(), "SHA-256"},
        {"oversized", Serve("setup", setup + "more"), setup.size(), "more than the 300000"},
        {"announced larger", good, setup.size() + 1, "300000 bytes of the 300001"},
    };
    for (const TCase& c : cases) {
        TUpdateManifest m;
        std::wstring error;
        ASSERT_TRUE(ReadUpdateManifest(
            signer.Sign(Body("9.2.0", EncodeUtf8(c.url), std::to_string(c.announced), Sha256Hex(setup))), {signer.pk},
            m, error));
        const TSetupDownload d = DownloadSetup(m, src, TmpRoot(), L"101500", nullptr);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_NE(EncodeUtf8(d.error).find(c.reason), std::string::npos) << c.name << ": " << EncodeUtf8(d.error);
        EXPECT_NE(d.error.find(d.file), std::wstring::npos) << c.name << ": the file is named";
        EXPECT_EQ(LeftInTmp(), 0u) << c.name << ": the file and its folder are deleted";
    }
    TUpdateManifest m;
    std::wstring error;
    ASSERT_TRUE(
        ReadUpdateManifest(signer.Sign(Body("9.2.0", EncodeUtf8(good), std::to_string(setup.size()), Sha256Hex(setup))),
                           {signer.pk}, m, error));
    uint64_t last = 0;
    int calls = 0;
    TSetupDownload d = DownloadSetup(m, src, TmpRoot(), L"101500", [&](uint64_t n) {
        EXPECT_GT(n, last);
        last = n;
        ++calls;
        return true;
    });
    ASSERT_TRUE(d.ok) << EncodeUtf8(d.error);
    EXPECT_EQ(last, setup.size());
    EXPECT_GE(calls, 1);
    const std::filesystem::path kept = std::filesystem::path(EncodeUtf8(d.file));
    EXPECT_EQ(kept.filename().string(), "quorvane_setup_101500.exe");
    EXPECT_NE(kept.parent_path(), tmp) << "a folder of its own";
    EXPECT_EQ(TTestWebServer::Read(kept), setup);
    // Cancelled after the first piece: nothing stays.
    std::filesystem::remove_all(kept.parent_path());
    d = DownloadSetup(m, src, TmpRoot(), L"101501", [](uint64_t) { return false; });
    EXPECT_TRUE(d.cancelled);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(LeftInTmp(), 0u);
}

} // namespace qv
