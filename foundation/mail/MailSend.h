// The product's one mail sender: a plain-text message with file attachments to one or more
// recipients over SMTP, through libcurl (OpenSSL natively, Windows' Schannel in the Windows
// builds). Used by the data tools' result mails and the command language's jobs.
//
// Security: `mtsAuto` upgrades with STARTTLS when the server offers it (SMTPS on port 465);
// `mtsStartTls` refuses a server without STARTTLS; `mtsTls` speaks TLS from the first byte
// (SMTPS); `mtsNone` never encrypts. Whatever is chosen, a user name and password are only ever
// sent over TLS: with authentication asked for, `mtsAuto` requires STARTTLS and `mtsNone` is
// refused before anything is sent. Certificates and host names are always checked, against the
// platform's store or `caFile`.
//
// The password is never logged, shown or part of an error text; curl's verbose trace is off.
// Attachments are read while sending (a 20 MB file is never held in memory whole).
#pragma once
#include <string>
#include <vector>

namespace qv {

enum TMailSecurity { mtsAuto, mtsStartTls, mtsTls, mtsNone };

struct TMailServer {
    std::wstring host;
    int port = 25;
    TMailSecurity security = mtsAuto;
    bool auth = false;
    std::wstring user, password;
    std::wstring caFile;  // a PEM file of trusted authorities; empty: the platform's store
    int timeoutSec = 120; // connecting and every silence of the server
};

struct TMailMessage {
    std::wstring from;
    std::wstring to; // addresses separated by "," or ";", each bare or as "Name <address>"
    std::wstring subject, body;
    std::vector<std::wstring> attachments; // file paths; each is attached under its file name
};

struct TMailResult {
    bool ok = false;
    std::wstring error; // what failed, for the user: never holds the password
};

// Sends the message; never throws. Every failure (bad settings, an unreadable attachment, no
// connection, a refused certificate, no STARTTLS where it is needed, a refused login, a refused
// sender or recipient) comes back as a clear error text.
TMailResult SendMail(const TMailServer& server, const TMailMessage& msg) noexcept;

// The recipients of a "to" text, bare addresses in order; an entry without "@" is kept as
// written so the check below can name it.
std::vector<std::wstring> MailRecipients(const std::wstring& to);
// The settings' first fault as a user's text, or empty when they can be tried.
std::wstring CheckMailSettings(const TMailServer& server, const TMailMessage& msg);
// A header value as RFC 2047 wants it: ASCII stays, anything else becomes "=?UTF-8?B?...?=".
std::string MailHeaderText(const std::wstring& s);

} // namespace qv
