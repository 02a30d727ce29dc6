/*
 * Builds the outgoing form of an error report and the address it goes to. ErrorReportFields
 * decides names, order and masking in one place; the posted body and the dialog's text both loop
 * over its result, so a field changed there changes in both.
 */
#include "api/ErrorReport.h"

#include <cstdio>

#include "foundation/MySysUtils.h"
#include "foundation/PwdMask.h"
#include "foundation/TextCodec.h"

namespace qv {

std::vector<std::pair<std::string, std::wstring>> ErrorReportFields(const TErrorReport& r) {
    wchar_t os[16];
    std::swprintf(os, 16, L"%08X", r.osVersion);
    return {
        {"out", L"txt"},
        {"qvvsn", r.qvVersion},
        {"osvsn", os},
        {"trgexe", r.targetExe},
        {"trgvsn", r.targetVersion},
        {"email", MaskPasswords(r.email)},
        {"dontask", r.dontAsk ? L"1" : L"0"},
        {"steps", MaskPasswords(r.steps)},
        {"errtxt", MaskPasswords(r.errorText)},
    };
}

std::string ErrorReportBody(const TErrorReport& r) {
    std::string body;
    for (const auto& [name, value] : ErrorReportFields(r)) {
        if (!body.empty()) body += '&';
        // The names are plain ASCII and go as they are; encoding the value keeps a "&" or "="
        // inside it from being read as a separator.
        body += name + "=" + PercentEncodeA(EncodeUtf8(value));
    }
    return body;
}

std::wstring ErrorReportShown(const TErrorReport& r, const std::wstring& serviceUrl) {
    std::wstring shown = serviceUrl;
    for (const auto& [name, value] : ErrorReportFields(r)) shown += L"\r\n" + DecodeUtf8(name) + L"=" + value;
    return shown;
}

std::wstring ErrorServiceUrl(const std::wstring& setting) {
    std::wstring s = TrimStr(setting);
    if (s.empty()) s = kErrorServiceHost;
    const size_t scheme = s.find(L"://");
    if (scheme != std::wstring::npos) {
        if (!StartsText(L"https://", s)) return {};
        s = s.substr(scheme + 3);
    }
    while (!s.empty() && s.back() == L'/') s.pop_back();
    // Nothing is left when the setting was just a scheme or slashes.
    if (s.empty() || s.find_first_of(L" \t\r\n?#@\\") != std::wstring::npos) return {};
    // "host:8443" gets the default path; a setting with a path of its own keeps it.
    if (s.find(L'/') == std::wstring::npos) s += L"/support/errorservice.php";
    return L"https://" + s;
}

std::wstring ErrorReportFailureText() {
    return std::wstring(
               L"Quorvane is unable to submit error report because the Internet Connection\n"
               L"to Fenwarden Technologies error reporting service is blocked or unavailable!\n\n"
               L"Please email text of the error to ") +
           kSupportEmail +
           L".\nNote that the error message text on the error dialog can be selected\n"
           L"and copied to the clipboard and than pasted into an email message.\n\n";
}

} // namespace qv
