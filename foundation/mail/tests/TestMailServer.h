// The test mail server of scripts/servers.sh (tools/mailserver) as the tests see it: its
// settings from the QV_SMTP_* environment, and the messages it filed (N.eml with N.json). A
// missing server fails the test that needs it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TextCodec.h"
#include "foundation/mail/MailSend.h"

namespace qv::testmail {

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The server's ports from its base: plain (AUTH offered in the clear), STARTTLS, SMTPS, SMTPS
// with a self-signed certificate, SMTPS with a certificate for another name.
enum TPort { tpPlain, tpStartTls, tpSmtps, tpSelfSigned, tpWrongName };

struct TFiled {
    std::string eml, json;
};

class TTestMailServer {
public:
    // False (and a test failure) when the environment names no running server.
    bool Ready() const {
        if (Env("QV_SMTP_PORT").empty() || Env("QV_SMTP_DIR").empty()) {
            ADD_FAILURE() << "the test mail server is not set up: run scripts/servers.sh start and source its env.sh";
            return false;
        }
        if (!std::filesystem::exists(Dir() / "ready")) {
            ADD_FAILURE() << "the test mail server is not running (no " << (Dir() / "ready").string() << ")";
            return false;
        }
        return true;
    }
    std::filesystem::path Dir() const { return Env("QV_SMTP_DIR"); }
    TMailServer Server(TPort port, TMailSecurity security, bool auth) const {
        TMailServer s;
        s.host = DecodeUtf8(Env("QV_SMTP_HOST"));
        s.port = std::atoi(Env("QV_SMTP_PORT").c_str()) + int(port);
        s.security = security;
        s.auth = auth;
        if (auth) {
            s.user = DecodeUtf8(Env("QV_SMTP_USER"));
            s.password = DecodeUtf8(Env("QV_SMTP_PSWD"));
        }
        s.caFile = DecodeUtf8(Env("QV_SMTP_CA"));
        s.timeoutSec = 20;
        return s;
    }
    std::wstring Password() const { return DecodeUtf8(Env("QV_SMTP_PSWD")); }
    // The messages filed whose text holds the marker (a subject made unique per case).
    std::vector<TFiled> Filed(const std::string& marker) const {
        std::vector<TFiled> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Dir(), ec)) {
            if (e.path().extension() != ".eml") continue;
            TFiled f{Read(e.path()), Read(std::filesystem::path(e.path()).replace_extension(".json"))};
            if (f.eml.find(marker) != std::string::npos) out.push_back(std::move(f));
        }
        return out;
    }
    // The lines of auth.log: "PORT LOGIN tls|clear ok|refused".
    std::string AuthLog() const { return Read(Dir() / "auth.log"); }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A marker no other case or run uses, for subjects and file names.
inline std::string Marker(const char* what) {
    static const unsigned run = std::random_device{}();
    static int n = 0;
    return std::string(what) + "-" + std::to_string(run) + "-" + std::to_string(++n);
}

inline std::string Base64Decode(const std::string& in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        const int v = val(c);
        if (v < 0) continue;
        acc = acc << 6 | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(acc >> bits & 0xFF);
        }
    }
    return out;
}

// The decoded content of the attachment whose headers name the file, or "<none>".
inline std::string Attachment(const std::string& eml, const std::string& headerName) {
    const size_t at = eml.find("filename=\"" + headerName + "\"");
    if (at == std::string::npos) return "<none>";
    const size_t start = eml.find("\r\n\r\n", at);
    const size_t end = eml.find("\r\n--", start);
    if (start == std::string::npos || end == std::string::npos) return "<none>";
    return Base64Decode(eml.substr(start + 4, end - start - 4));
}

} // namespace qv::testmail
