// The mail sender with 20 MB attached over STARTTLS and a login, against Debian's curl sending
// the same message to the same server in the same run (alternating, five rounds each; medians).
// Needs the test mail server of scripts/servers.sh and its env.sh. The peer's login is handed in
// a netrc file, never on its command line. Goal: ours <= 1.2 x curl.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/TextCodec.h"
#include "foundation/mail/MailSend.h"

namespace fs = std::filesystem;
using namespace qv;

// Prepares a temporary directory with an attachment and a netrc file, then times SendMail and a
// curl child process in turn against one port and account. The settings come through Env, which
// turns an unset variable into an empty string, so main can test for it with empty(). Each round
// adds one time to each of two lists, which Median reduces to the printed ratio. Stored mails are
// removed after the timed rounds, found by the subject both senders use. Exit code 2 means missing
// settings and 1 a failed send; a missed goal still returns 0.
static std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

// Sorts its own copy, so the caller's list keeps its order. Five times give index 2, the third
// smallest; the list must not be empty.
static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main() {
    const std::string host = Env("QV_SMTP_HOST"), port = Env("QV_SMTP_PORT"), dir = Env("QV_SMTP_DIR");
    if (host.empty() || port.empty() || dir.empty()) {
        std::fprintf(stderr, "the test mail server is not set up: run scripts/servers.sh start, source its env.sh\n");
        return 2;
    }
    // STARTTLS is expected on the port after QV_SMTP_PORT: 2525 there gives 2526 here, for both
    // senders.
    const int startTls = std::atoi(port.c_str()) + 1;
    const fs::path tmp = fs::temp_directory_path() / ("qv_mail_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(tmp);
    const fs::path file = tmp / "attachment.bin", netrc = tmp / "netrc";
    {
        // The fixed seed gives the same attachment bytes on every run.
        std::mt19937_64 rng(7);
        std::ofstream out(file, std::ios::binary);
        std::vector<uint64_t> block(1 << 16);
        // A block is 65536 * 8 = 524288 bytes, so 40 passes write 20971520 bytes.
        for (int i = 0; i < 20 * 1024 * 1024 / int(block.size() * 8); ++i) {
            for (auto& x : block) x = rng();
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
        }
    }
    {
        std::ofstream n(netrc);
        n << "machine " << host << " login " << Env("QV_SMTP_USER") << " password " << Env("QV_SMTP_PSWD") << "\n";
    }
    fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);

    TMailServer s;
    s.host = DecodeUtf8(host);
    s.port = startTls;
    s.security = mtsStartTls;
    s.auth = true;
    s.user = DecodeUtf8(Env("QV_SMTP_USER"));
    s.password = DecodeUtf8(Env("QV_SMTP_PSWD"));
    s.caFile = DecodeUtf8(Env("QV_SMTP_CA"));
    TMailMessage m;
    m.from = L"bench@example.test";
    m.to = L"qa@example.test";
    m.subject = L"qv-mail-bench";
    m.body = L"20 MB attached";
    m.attachments = {DecodeUtf8(file.string())};
    // With --ssl-reqd curl fails rather than carry on unencrypted, so a completed round did
    // include TLS.
    const std::string curl = "curl -sS --ssl-reqd --cacert '" + Env("QV_SMTP_CA") + "' --netrc-file '" +
                             netrc.string() + "' --url smtp://" + host + ":" + std::to_string(startTls) +
                             " --mail-from bench@example.test --mail-rcpt qa@example.test -H 'Subject: qv-mail-bench'"
                             " -F '=20 MB attached;type=text/plain' -F '=@" +
                             file.string() + ";encoder=base64'";
    std::vector<double> ours, peer;
    for (int round = 0; round < 5; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        const TMailResult r = SendMail(s, m);
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!r.ok) {
            std::fprintf(stderr, "sending failed: %s\n", EncodeUtf8(r.error).c_str());
            return 1;
        }
        // The clock restarts here to leave out SendMail; curl's figure includes starting the shell
        // and the process.
        t0 = std::chrono::steady_clock::now();
        if (std::system(curl.c_str()) != 0) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        peer.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The filed copies of the bench's mails go (27 MB each).
    std::error_code ec;
    // If the directory can't be opened, ec is set and the loop runs zero times.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".eml") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The first 4096 bytes are searched for the subject, which spares reading the whole
        // attachment.
        std::string head(4096, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        // Closed before the removal, since Windows may refuse to delete an open file.
        in.close();
        if (head.find("qv-mail-bench") != std::string::npos) {
            fs::remove(e.path(), ec);
            fs::remove(fs::path(e.path()).replace_extension(".json"), ec);
        }
    }
    fs::remove_all(tmp, ec);
    const double a = Median(ours), b = Median(peer);
    std::printf("mail with 20 MB attached over STARTTLS: ours %.3f s, curl %.3f s, ratio %.2f (goal <= 1.20)\n", a, b,
                a / b);
    return 0;
}
