// A form posted over HTTPS through the mail sender's libcurl and its authorities: the error
// report's way to its service. Only "https://" addresses are taken; the certificate and the
// host name are always checked (against the platform's store or caFile), redirects are not
// followed, and nothing of the body is logged.
#pragma once
#include <string>

namespace qv {

struct TWebPost {
    std::wstring url;         // https://host[:port]/path
    std::string body;         // application/x-www-form-urlencoded
    std::wstring proxy;       // "host" or "host:port"; empty: the system's settings (none natively)
    std::wstring caFile;      // a PEM file of trusted authorities; empty: the platform's store
    int timeoutSec = 60;      // connecting and every silence of the server
    size_t maxAnswer = 65536; // a longer answer is cut here
};

struct TWebPostResult {
    bool ok = false;    // the server answered 2xx
    long status = 0;    // the HTTP status, 0 when none came
    std::string answer; // the answer's body, as sent
    std::wstring error; // what failed, for the user
};

// Posts the form; never throws.
TWebPostResult PostWebForm(const TWebPost& post) noexcept;

} // namespace qv
