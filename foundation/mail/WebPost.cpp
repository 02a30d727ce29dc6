/*
 * Sends one HTTPS request per call through libcurl, either a form post whose answer is kept in
 * memory or a fetch whose body goes piece by piece to the caller's sink. Both public functions
 * wrap an inner one that gets a configured handle from OpenInternetSession, adds its own header
 * and write callback, runs the transfer and turns curl's code and the HTTP status into the result.
 * A request is ok only when curl ended without error and the status is 2xx. Nothing outlives a
 * call but curl's one-time global setup.
 */
#include "foundation/mail/WebPost.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "foundation/TextCodec.h"
#include "foundation/MySysUtils.h"

namespace qv {

std::string PlatformCaBundle(); // win/MailCaWin.cpp

namespace {

// Two overloads, so that one deleter type serves both the handle and the header list.
struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct TAnswer {
    std::string text;
    size_t max = 0;
};

// Keeps at most max bytes but reports the whole piece as taken, since curl aborts the transfer on
// a smaller count. With max 65536 and 65000 bytes held, a piece of 1000 adds 536 and still returns
// 1000.
size_t WriteAnswer(char* data, size_t size, size_t n, void* arg) {
    auto* a = static_cast<TAnswer*>(arg);
    const size_t len = size * n;
    if (a->text.size() < a->max) a->text.append(data, std::min(len, a->max - a->text.size()));
    return len;
}

TWebPostResult Fail(std::wstring error) {
    TWebPostResult r;
    r.error = std::move(error);
    return r;
}

using TCurlHandle = std::unique_ptr<CURL, TCurlFree>;

// A handle set up for url over HTTPS only, with the checks every request of the product makes;
// null with error set when the address is not taken.
TCurlHandle OpenInternetSession(const std::wstring& urlW, const std::wstring& caFile, const std::wstring& proxyW,
                                int timeoutSec, char* errbuf, std::string& keep, std::wstring& error) {
    if (!StartsText(L"https://", urlW) || urlW.size() <= 8) {
        error = L"The address \"" + urlW + L"\" is not a secure (https://) one.";
        return nullptr;
    }
    for (wchar_t ch : urlW)
        if (ch <= L' ') {
            error = L"The address \"" + urlW + L"\" holds a blank or a control character.";
            return nullptr;
        }
    // The global setup has to come before the first handle, and call_once keeps threads that start
    // together from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    TCurlHandle curl(curl_easy_init());
    if (!curl) {
        error = L"The web client could not be started.";
        return nullptr;
    }
    CURL* c = curl.get();
    // curl keeps this pointer and writes to it during the transfer, so the caller's buffer has to
    // outlive the handle's use.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const std::string url = EncodeUtf8(urlW);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A 302 therefore comes back as the final status and ends as a failure; the request never goes
    // on to another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    const std::string ca = EncodeUtf8(caFile);
    if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
#ifdef _WIN32
    // As the mail sender: Windows' authorities checked by curl itself (Wine's Schannel checks
    // no chain). The blob is copied by curl.
    if (ca.empty()) {
        keep = PlatformCaBundle();
        curl_blob rootsBlob{keep.data(), keep.size(), CURL_BLOB_COPY};
        if (!keep.empty()) curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &rootsBlob);
    }
#else
    (void)keep;
#endif
    const std::string proxy = EncodeUtf8(proxyW);
    if (!proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeoutSec));
    // The whole transfer has no time limit: once connected it is given up only after timeoutSec
    // seconds below 1 byte per second, so a long download that keeps moving can finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeoutSec));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quorvane");
    return curl;
}

std::wstring FailureText(CURLcode rc, const char* errbuf) {
    // The error buffer stays empty for some failures; curl's general text for the code then takes
    // its place.
    const std::wstring why = DecodeUtf8(*errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CONNECT_ERROR)
        return L"The server's certificate is not trusted or the secure connection failed: " + why;
    if (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR) return L"The server broke the transfer off: " + why;
    return L"The server could not be reached: " + why;
}

TWebPostResult Post(const TWebPost& p) {
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string keep;
    std::wstring error;
    TCurlHandle curl = OpenInternetSession(p.url, p.caFile, p.proxy, p.timeoutSec, errbuf, keep, error);
    if (!curl) return Fail(error);
    CURL* c = curl.get();
    std::unique_ptr<curl_slist, TCurlFree> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // curl does not copy this data, so p.body must stay unchanged until curl_easy_perform returns.
    // The size is given apart, so a zero byte in the body does not cut it.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(p.body.size()));
    TAnswer answer;
    answer.max = p.maxAnswer;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    const CURLcode rc = curl_easy_perform(c);
    TWebPostResult r;
    // Read before rc is looked at, so a transfer broken off after the headers still reports its
    // status and the part of the answer that came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    r.answer = std::move(answer.text);
    if (rc != CURLE_OK) {
        r.error = FailureText(rc, errbuf);
        return r;
    }
    r.ok = r.status >= 200 && r.status < 300;
    if (!r.ok) r.error = L"The server answered with status " + std::to_wstring(r.status) + L".";
    return r;
}

struct TGetState {
    CURL* curl = nullptr;
    const TWebGet* get = nullptr;
    bool checked = false, good = false, stopped = false;
};

// Looks at the status once, with the first piece, so that the sink never gets the body of an
// answer outside 2xx.
size_t WriteGot(char* data, size_t size, size_t n, void* arg) {
    auto* s = static_cast<TGetState*>(arg);
    const size_t len = size * n;
    if (!s->checked) {
        long status = 0;
        curl_easy_getinfo(s->curl, CURLINFO_RESPONSE_CODE, &status);
        s->checked = true;
        s->good = status >= 200 && status < 300;
    }
    if (!s->good) return len; // an error page is read and dropped
    // Returning 0 makes curl end with a write error; the flag lets Get tell this from a real
    // failure.
    if (s->get->sink && !s->get->sink(data, len)) {
        s->stopped = true;
        return 0;
    }
    return len;
}

TWebGetResult Get(const TWebGet& g) {
    TWebGetResult r;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string keep;
    TCurlHandle curl = OpenInternetSession(g.url, g.caFile, g.proxy, g.timeoutSec, errbuf, keep, r.error);
    if (!curl) return r;
    CURL* c = curl.get();
    // Always from the server: nothing of an earlier answer is reused.
    std::unique_ptr<curl_slist, TCurlFree> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    TGetState state;
    state.curl = c;
    state.get = &g;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteGot);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    // Has to come before the rc check: a stop by the sink also leaves an error in rc, which
    // FailureText would word as a server that could not be reached.
    if (state.stopped) {
        r.stopped = true;
        r.error = L"The transfer was stopped.";
        return r;
    }
    if (rc != CURLE_OK) {
        r.error = FailureText(rc, errbuf);
        return r;
    }
    r.ok = r.status >= 200 && r.status < 300;
    if (!r.ok) r.error = L"The server answered with status " + std::to_wstring(r.status) + L".";
    return r;
}

} // namespace

TWebPostResult PostWebForm(const TWebPost& post) noexcept {
    try {
        return Post(post);
    } catch (const std::exception&) {
        return Fail(L"Posting the form failed.");
    }
}

TWebGetResult GetWebResource(const TWebGet& get) noexcept {
    try {
        return Get(get);
    } catch (const std::exception&) {
        TWebGetResult r;
        r.error = L"Fetching the resource failed.";
        return r;
    }
}

} // namespace qv
