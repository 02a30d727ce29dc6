// A form posted over HTTPS through the mail sender's libcurl and its authorities: the error
// report's way to its service; and a resource fetched the same way (the update check's version
// file and setup). Only "https://" addresses are taken; the certificate and the host name are
// always checked (against the platform's store or caFile), redirects are not followed, and
// nothing of the body is logged.
#pragma once
#include <cstdint>
#include <functional>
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

struct TWebGet {
    std::wstring url, proxy, caFile; // as TWebPost's
    int timeoutSec = 60;
    // Takes each piece of the answer's body as it comes; false stops the transfer (the result
    // is then `stopped`). Called only for a 2xx answer.
    std::function<bool(const char* data, size_t size)> sink;
};

struct TWebGetResult {
    bool ok = false;      // a 2xx answer came whole
    bool stopped = false; // the sink stopped it
    long status = 0;
    std::wstring error; // what failed, for the user
};

// Fetches the resource into the sink; never throws.
TWebGetResult GetWebResource(const TWebGet& get) noexcept;

} // namespace qv
