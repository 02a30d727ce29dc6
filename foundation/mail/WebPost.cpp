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

struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct TAnswer {
    std::string text;
    size_t max = 0;
};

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

TWebPostResult Post(const TWebPost& p) {
    if (!StartsText(L"https://", p.url) || p.url.size() <= 8)
        return Fail(L"The address \"" + p.url + L"\" is not a secure (https://) one.");
    for (wchar_t ch : p.url)
        if (ch <= L' ') return Fail(L"The address \"" + p.url + L"\" holds a blank or a control character.");
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl) return Fail(L"The web client could not be started.");
    CURL* c = curl.get();
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const std::string url = EncodeUtf8(p.url);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    const std::string ca = EncodeUtf8(p.caFile);
    if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
#ifdef _WIN32
    // As the mail sender: Windows' authorities checked by curl itself (Wine's Schannel checks
    // no chain).
    const std::string roots = ca.empty() ? PlatformCaBundle() : std::string();
    curl_blob rootsBlob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    if (!roots.empty()) curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &rootsBlob);
#endif
    const std::string proxy = EncodeUtf8(p.proxy);
    if (!proxy.empty()) curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(p.timeoutSec));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(p.timeoutSec));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quorvane");
    std::unique_ptr<curl_slist, TCurlFree> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(p.body.size()));
    TAnswer answer;
    answer.max = p.maxAnswer;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteAnswer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    const CURLcode rc = curl_easy_perform(c);
    TWebPostResult r;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    r.answer = std::move(answer.text);
    if (rc != CURLE_OK) {
        const std::wstring why = DecodeUtf8(*errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
        if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CONNECT_ERROR)
            r.error = L"The server's certificate is not trusted or the secure connection failed: " + why;
        else
            r.error = L"The server could not be reached: " + why;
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

} // namespace qv
