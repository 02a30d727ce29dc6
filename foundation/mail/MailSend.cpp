// The mail sender over libcurl's SMTP client and its MIME builder (see MailSend.h).
#include "foundation/mail/MailSend.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>

#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/TextCodec.h"

namespace qv {

#ifdef _WIN32
// Checks the settings and the message, then builds one SMTP transfer in libcurl and runs it,
// blocking until it ends. SendMail wraps Send, which opens the attachments, sets up the
// connection, the envelope, the headers and the MIME parts in that order, and calls
// curl_easy_perform. During that call curl pulls attachment bytes through ReadAttachment and
// SeekAttachment, which work on the TAttachment objects owned by Send. Errors come back as user
// texts: CheckMailSettings words the faults found beforehand, FailureText those curl reports.
// Apart from curl's one-time initialisation, calls share no state.
std::string PlatformCaBundle(); // win/MailCaWin.cpp
#endif

namespace {

// Unlike a plain blank trim, this also removes CR and LF at the ends, so a check for line breaks
// has to look at the untrimmed text.
std::wstring Trim(std::wstring_view s) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return std::wstring(s.substr(b, e - b));
}

bool HasLineBreak(const std::wstring& s) { return s.find_first_of(L"\r\n") != std::wstring::npos; }

// The bare address of "Name <address>" or of a bare address.
std::wstring BareAddress(const std::wstring& entry) {
    // Searches from the right, so a "<" inside a display name does not pass for the start of the
    // address. Without a closing ">" the whole entry is returned, and PlausibleAddress then
    // refuses it for its "<".
    const size_t lt = entry.rfind(L'<');
    if (lt != std::wstring::npos) {
        const size_t gt = entry.find(L'>', lt);
        if (gt != std::wstring::npos) return Trim(std::wstring_view(entry).substr(lt + 1, gt - lt - 1));
    }
    return Trim(entry);
}

// A shape test, not a full address grammar: one "@" with something on both sides, so "a@b" passes
// and "a@b@c" fails. Blanks, control characters, brackets and separators are refused because Send
// places the address between "<" and ">".
bool PlausibleAddress(const std::wstring& a) {
    const size_t at = a.find(L'@');
    if (at == std::wstring::npos || at == 0 || at + 1 == a.size() || a.find(L'@', at + 1) != std::wstring::npos)
        return false;
    for (wchar_t c : a)
        if (c <= L' ' || c == L'<' || c == L'>' || c == L',' || c == L';' || c == L'"') return false;
    return true;
}

std::wstring FileNameOf(const std::wstring& path) {
    // Both separators count on every platform; a path without one is its own file name.
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string Base64(std::string_view in) {
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size, because size - 2 would wrap around for inputs shorter than two
    // bytes. The casts to unsigned char keep bytes from 0x80 up from turning negative in the
    // shifts.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {k[v >> 18], k[v >> 12 & 63], k[v >> 6 & 63], k[v & 63]};
    }
    // One byte left gives two characters and "==", two bytes give three and "=". The bytes C3 A9,
    // for example, split into 48, 58, 36 and become "w6k=".
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += {k[v >> 18], k[v >> 12 & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {k[v >> 18], k[v >> 12 & 63], k[v >> 6 & 63], '='};
    }
    return out;
}

std::string RfcDate() {
    // Fixed English names, since a mail date must not follow the locale as strftime would.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
#ifdef _WIN32
    // The Windows function takes its arguments in the opposite order to gmtime_r.
    gmtime_s(&t, &now);
#else
    gmtime_r(&now, &t);
#endif
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday], t.tm_mday,
                  months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// Two random words and the clock's tick count make a repeated id unlikely even for mails sent at
// the same moment. The text stays below the 64 bytes of the buffer.
std::string MessageId() {
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "<%08x%08x.%llx@quorvane.mail>", rd(), rd(),
                  (unsigned long long)std::chrono::system_clock::now().time_since_epoch().count());
    return buf;
}

// Line ends as SMTP wants them: every LF and every lone CR becomes CR LF.
std::string CrLf(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 32);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') {
            out += "\r\n";
            // Skips the LF of an existing pair, so "a\r\nb" stays as it is rather than gaining a
            // second line end.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// An attachment read by curl while it sends, through the wide-path stream (curl's own file
// reader opens ANSI paths on Windows).
struct TAttachment {
    std::ifstream in;
    // Set by ReadAttachment and looked at by Send after the transfer, so that a disk error can be
    // told from a network error.
    bool failed = false;
};

// Returning 0 tells curl the data has ended, so a real read error must be told from end of file:
// bad() is set by the former alone. If an error follows some bytes, those are delivered first and
// the next call, which gets none, aborts.
size_t ReadAttachment(char* buf, size_t size, size_t n, void* arg) {
    auto* a = static_cast<TAttachment*>(arg);
    a->in.read(buf, std::streamsize(size * n));
    const auto got = a->in.gcount();
    if (got == 0 && a->in.bad()) {
        a->failed = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(got);
}

int SeekAttachment(void* arg, curl_off_t offset, int origin) {
    auto* a = static_cast<TAttachment*>(arg);
    // Reading to the end leaves the fail bit set, and seekg would then do nothing; clearing first
    // lets curl rewind and read the part again.
    a->in.clear();
    a->in.seekg(offset, origin == SEEK_END ? std::ios::end : origin == SEEK_CUR ? std::ios::cur : std::ios::beg);
    return a->in.fail() ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
}

// One deleter with an overload for each handle type, so every early return or exception in Send
// releases what was built so far.
struct TCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void InitCurlOnce() {
    static std::once_flag once;
    // Global initialisation must be finished before any handle is made; call_once makes
    // simultaneous first senders wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::wstring ServerName(const TMailServer& s) { return s.host + L":" + std::to_wstring(s.port); }

std::wstring Reason(const char* errbuf, CURLcode rc) {
    // curl does not fill the buffer for every error, so an empty one falls back on the general
    // text of the code. This needs a buffer that starts out zeroed.
    return DecodeUtf8(*errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
}

// The user's text of a failed transfer. The error buffer holds the server's reply or the TLS
// library's reason; neither ever holds the password.
std::wstring FailureText(CURLcode rc, const char* errbuf, const TMailServer& s) {
    const std::wstring srv = ServerName(s);
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return L"The mail server \"" + s.host + L"\" is not known.";
        case CURLE_COULDNT_CONNECT:
            return L"The mail server " + srv + L" does not answer.";
        // Both time limits set in Send, for connecting and for silence, use timeoutSec, so the
        // number named here fits either.
        case CURLE_OPERATION_TIMEDOUT:
            return L"The mail server " + srv + L" did not answer within " + std::to_wstring(s.timeoutSec) + L" s.";
        // Arises when Send demanded STARTTLS (CURLUSESSL_ALL) and the server has none. The second
        // half gives the reason for the demand: the login if there is one, else the chosen
        // security.
        case CURLE_USE_SSL_FAILED:
            return L"The mail server " + srv + L" offers no STARTTLS: " +
                   (s.auth ? L"the user name and password are never sent over a clear connection."
                           : L"a secure connection was asked for.");
        case CURLE_PEER_FAILED_VERIFICATION:
            return L"The certificate of the mail server " + srv + L" is not trusted: " + Reason(errbuf, rc);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
            return L"No secure connection to the mail server " + srv + L": " + Reason(errbuf, rc);
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return L"The mail server " + srv + L" refused the login of \"" + s.user + L"\": " + Reason(errbuf, rc);
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            return L"An attachment could not be read while sending.";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
            return L"The mail server " + srv + L" refused the mail: " + Reason(errbuf, rc);
        default:
            return L"Sending the mail through " + srv + L" failed: " + Reason(errbuf, rc);
    }
}

// An address list header: each display name encoded as a header text, each address as written.
std::string AddressHeader(const std::wstring& list) {
    std::string out;
    std::wstring cur;
    bool quoted = false;
    const auto flush = [&] {
        const std::wstring e = Trim(cur);
        cur.clear();
        // Empty entries, as after a trailing comma, add nothing, not even a separator.
        if (e.empty()) return;
        if (!out.empty()) out += ", ";
        const size_t lt = e.rfind(L'<');
        if (lt == std::wstring::npos) {
            out += EncodeUtf8(e);
            return;
        }
        std::wstring name = Trim(std::wstring_view(e).substr(0, lt));
        // The user's own quotes come off before encoding; otherwise they would become part of an
        // encoded name, or be doubled around a plain one.
        if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = name.substr(1, name.size() - 2);
        const std::string addr = "<" + EncodeUtf8(BareAddress(e)) + ">";
        if (name.empty()) {
            out += addr;
            return;
        }
        std::string n = MailHeaderText(name);
        // A plain name is quoted so that a comma in it does not split the header. An encoded word
        // must stay outside quotes, where mail readers would show it literally.
        if (n.rfind("=?", 0) != 0) n = "\"" + n + "\"";
        out += n + " " + addr;
    };
    for (wchar_t ch : list) {
        if (ch == L'"') quoted = !quoted;
        if (!quoted && (ch == L',' || ch == L';'))
            flush();
        else
            cur += ch;
    }
    flush();
    return out;
}

TMailResult Fail(std::wstring text) { return {false, std::move(text)}; }

TMailResult Send(const TMailServer& s, const TMailMessage& m) {
    // Runs first because the code below relies on it: the host goes into a URL and the addresses
    // into brackets without further checks.
    if (std::wstring e = CheckMailSettings(s, m); !e.empty()) return Fail(e);
    InitCurlOnce();

    // Declared before curl and mime, so the streams are destroyed after the handles that point to
    // them. Each sits behind its own pointer, so its address stays the same while the vector
    // grows.
    std::vector<std::unique_ptr<TAttachment>> files;
    for (const std::wstring& path : m.attachments) {
        auto a = std::make_unique<TAttachment>();
        a->in.open(FsPath(path), std::ios::binary);
        // Opening every file before connecting means a missing one fails without any contact with
        // the server.
        if (!a->in) return Fail(L"The attachment \"" + path + L"\" cannot be read.");
        files.push_back(std::move(a));
    }

    std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl) return Fail(L"The mail client could not be started.");
    CURL* c = curl.get();
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    // TLS from the first byte, either chosen outright or implied by port 465 under mtsAuto. On
    // other ports mtsAuto starts in the clear and may upgrade below.
    const bool smtps = s.security == mtsTls || (s.security == mtsAuto && s.port == 465);
    std::string host = EncodeUtf8(s.host);
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    const std::string url = std::string(smtps ? "smtps://" : "smtp://") + host + ":" + std::to_string(s.port);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Concerns STARTTLS alone, so it stays at NONE for smtps, where the URL already brings TLS,
    // and for mtsNone. ALL ends the transfer if the upgrade is not offered, while TRY goes on in
    // the clear, which is why mtsAuto uses TRY only without a login.
    long useSsl = CURLUSESSL_NONE;
    if (!smtps) {
        if (s.security == mtsStartTls || (s.security == mtsAuto && s.auth))
            useSsl = CURLUSESSL_ALL;
        else if (s.security == mtsAuto)
            useSsl = CURLUSESSL_TRY;
    }
    curl_easy_setopt(c, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks for a certificate that matches the host name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    // A private authority has no revocation list to ask; an unreachable list is no proof of
    // revocation. A certificate that is listed as revoked is still refused.
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    const std::string ca = EncodeUtf8(s.caFile);
    if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
#ifdef _WIN32
    // Windows' own authorities, checked by curl itself: a TLS provider's own validation may
    // check nothing (Wine's Schannel accepts any chain).
    const std::string roots = ca.empty() ? PlatformCaBundle() : std::string();
    // NOCOPY means curl reads straight from roots, so that string has to live until the transfer
    // is done. The const_cast merely satisfies the field's type.
    curl_blob rootsBlob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    if (!roots.empty()) curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &rootsBlob);
#endif
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(s.timeoutSec));
    // Ends the transfer when it stays below one byte per second for timeoutSec seconds. There is
    // no limit on the total time, so a large attachment on a slow line can finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(s.timeoutSec));

    const std::string user = EncodeUtf8(s.user), pass = EncodeUtf8(s.password);
    if (s.auth) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.c_str());
    }

    // The envelope takes the bare address, while the From header further down keeps the display
    // name.
    const std::string from = EncodeUtf8(BareAddress(m.from));
    const std::string mailFrom = "<" + from + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.c_str());
    std::unique_ptr<curl_slist, TCurlFree> rcpt;
    for (const std::wstring& r : MailRecipients(m.to)) {
        const std::string a = "<" + EncodeUtf8(r) + ">";
        // The append returns the head of the same list, so the pointer is released first;
        // otherwise reset would free the very list it is given. The headers below are built the
        // same way.
        rcpt.reset(curl_slist_append(rcpt.release(), a.c_str()));
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    std::unique_ptr<curl_slist, TCurlFree> headers;
    for (const std::string& h : {"Date: " + RfcDate(), "From: " + AddressHeader(m.from), "To: " + AddressHeader(m.to),
                                 "Subject: " + MailHeaderText(m.subject), "Message-ID: " + MessageId()})
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    // For a mail with MIME parts, curl writes this list as the message's own headers.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, TCurlFree> mime(curl_mime_init(c));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    // Line ends are made uniform before curl encodes the body, whichever form the caller's text
    // used.
    const std::string body = CrLf(EncodeUtf8(m.body));
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    // files[i] belongs to m.attachments[i], because the opening loop adds one entry per path in
    // order or returns.
    for (size_t i = 0; i < files.size(); ++i) {
        TAttachment* a = files[i].get();
        // The size is read by seeking to the end, so the stream must be set back to the start, or
        // ReadAttachment would find nothing to send.
        a->in.seekg(0, std::ios::end);
        const curl_off_t size = curl_off_t(a->in.tellg());
        a->in.seekg(0, std::ios::beg);
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // The callbacks receive the raw pointer and no free function is passed, since files keeps
        // the ownership.
        curl_mime_data_cb(part, size, ReadAttachment, SeekAttachment, nullptr, a);
        const std::string name = MailHeaderText(FileNameOf(m.attachments[i]));
        curl_mime_filename(part, name.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    const CURLcode rc = curl_easy_perform(c);
    // Looked at before rc, so that a failed read is reported as such whatever code curl ended
    // with.
    for (const auto& a : files)
        if (a->failed) return Fail(L"An attachment could not be read while sending.");
    if (rc != CURLE_OK) return Fail(FailureText(rc, errbuf, s));
    return {true, {}};
}

} // namespace

std::vector<std::wstring> MailRecipients(const std::wstring& to) {
    std::vector<std::wstring> out;
    std::wstring cur;
    bool quoted = false;
    for (wchar_t ch : to + L",") {
        if (ch == L'"') quoted = !quoted;
        if (!quoted && (ch == L',' || ch == L';')) {
            const std::wstring a = BareAddress(cur);
            if (!a.empty()) out.push_back(a);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    return out;
}

std::wstring CheckMailSettings(const TMailServer& s, const TMailMessage& m) {
    const std::wstring host = Trim(s.host);
    if (host.empty()) return L"No mail server (SMTP host) is given.";
    // Blanks at the ends are refused rather than trimmed, because Send uses s.host as given.
    // Characters such as "/", "@", "?" and "#" would change how the URL built from it is split.
    if (host != s.host || host.find_first_of(L" /\\@?#\t\r\n") != std::wstring::npos)
        return L"The mail server name \"" + s.host + L"\" is not a host name.";
    if (s.port < 1 || s.port > 65535) return L"The mail server port " + std::to_wstring(s.port) + L" is not a port.";
    if (s.auth && s.security == mtsNone)
        return L"The user name and password are never sent over a clear connection: choose a secure one.";
    if (s.auth && s.user.empty()) return L"Authentication is asked for, but no user name is given.";
    if (HasLineBreak(s.user) || HasLineBreak(s.password)) return L"The user name or password holds a line break.";
    // Tests the raw texts, as the trimming in BareAddress would hide a break at either end.
    if (HasLineBreak(m.from) || HasLineBreak(m.to)) return L"A mail address holds a line break.";
    if (!PlausibleAddress(BareAddress(m.from))) return L"The sender \"" + Trim(m.from) + L"\" is not a mail address.";
    // Goes through the same split as Send, so the addresses checked here are the ones put into the
    // envelope.
    const std::vector<std::wstring> to = MailRecipients(m.to);
    if (to.empty()) return L"No recipient is given.";
    for (const std::wstring& r : to)
        if (!PlausibleAddress(r)) return L"The recipient \"" + r + L"\" is not a mail address.";
    return {};
}

std::string MailHeaderText(const std::wstring& s) {
    std::wstring flat = s;
    for (wchar_t& ch : flat)
        if (ch == L'\r' || ch == L'\n') ch = L' '; // a header never gains a second line
    const std::string u8 = EncodeUtf8(flat);
    // Breaks are blanks by now, so pure ASCII can go out unchanged; an empty text counts as ASCII
    // and stays empty.
    bool ascii = true;
    for (unsigned char ch : u8) ascii = ascii && ch < 0x80;
    if (ascii) return u8;
    // Encoded words of at most 45 bytes each, cut between characters, joined by folding blanks.
    std::string out;
    size_t i = 0;
    while (i < u8.size()) {
        // 45 bytes make 60 Base64 characters, and with the 12 of the frame 72, within the 75 an
        // encoded word may have. The cut moves back while the next byte continues a character: 23
        // two-byte letters are 46 bytes, so the first word takes 44 and the second 2.
        size_t n = std::min<size_t>(45, u8.size() - i);
        while (i + n < u8.size() && ((unsigned char)u8[i + n] & 0xC0) == 0x80) --n;
        // Readers drop the blank between two adjacent encoded words, so the text joins up again
        // without a gap.
        if (!out.empty()) out += " ";
        out += "=?UTF-8?B?" + Base64(std::string_view(u8).substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

TMailResult SendMail(const TMailServer& server, const TMailMessage& msg) noexcept {
    // Send may throw, for instance when memory runs out or random_device fails; its handles are
    // released while unwinding, and the caller gets a failed result like any other.
    try {
        return Send(server, msg);
    } catch (const std::exception& e) {
        return Fail(L"Sending the mail failed: " + ExceptionText(e));
    }
}

} // namespace qv
