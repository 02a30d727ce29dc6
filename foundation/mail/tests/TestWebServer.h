// The test web server of scripts/servers.sh (tools/webserver) as the tests see it: its address
// from the QV_HTTPS_* environment and the posts it filed (N.body with N.post beside it). A
// missing server fails the test that needs it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TextCodec.h"

namespace qv::testweb {

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The server's ports from its base: the test authority's certificate, a self-signed one.
enum TPort { wpTrusted, wpSelfSigned };

struct TPosted {
    std::string body, meta;
};

class TTestWebServer {
public:
    bool Ready() const {
        if (Env("QV_HTTPS_PORT").empty() || Env("QV_HTTPS_DIR").empty()) {
            ADD_FAILURE() << "the test web server is not set up: run scripts/servers.sh start and source its env.sh";
            return false;
        }
        if (!std::filesystem::exists(Dir() / "ready")) {
            ADD_FAILURE() << "the test web server is not running (no " << (Dir() / "ready").string() << ")";
            return false;
        }
        return true;
    }
    std::filesystem::path Dir() const { return Env("QV_HTTPS_DIR"); }
    // "localhost:PORT": by name, as Schannel's host check matches names only.
    std::wstring HostPort(TPort port = wpTrusted) const {
        return DecodeUtf8(Env("QV_HTTPS_HOST")) + L":" +
               std::to_wstring(std::atoi(Env("QV_HTTPS_PORT").c_str()) + int(port));
    }
    std::wstring Url(const std::wstring& path, TPort port = wpTrusted) const {
        return L"https://" + HostPort(port) + path;
    }
    std::wstring CaFile() const { return DecodeUtf8(Env("QV_SMTP_CA")); }
    // The posts filed whose body holds the marker.
    std::vector<TPosted> Posted(const std::string& marker) const {
        std::vector<TPosted> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Dir(), ec)) {
            if (e.path().extension() != ".post") continue;
            TPosted p{Read(std::filesystem::path(e.path()).replace_extension(".body")), Read(e.path())};
            if (p.body.find(marker) != std::string::npos) out.push_back(std::move(p));
        }
        return out;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace qv::testweb
