// The error report a user sends from the error dialog, decided as values: its fields, the form
// body posted to the report service and the text the dialog shows of it.
//
// Every field travels as UTF-8, percent-encoded (letters, digits and "_" stay, every other byte
// is "%XX"); the error text, the steps and the e-mail address are masked (MaskPasswords) before
// anything is shown or sent, and the dialog shows exactly the fields that are sent, in their
// order. The service is reached over HTTPS only.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TErrorReport {
    std::wstring errorText, email, steps;
    std::wstring targetExe, targetVersion; // the host program: file name and version
    std::wstring qvVersion;                // major.minor.build of the core library
    unsigned osVersion = 0;                // the system's version word
    bool dontAsk = false;
};

// The fields in the order they are sent: out, qvvsn, osvsn, trgexe, trgvsn, email, dontask,
// steps, errtxt; the values masked.
std::vector<std::pair<std::string, std::wstring>> ErrorReportFields(const TErrorReport& r);
// "out=txt&qvvsn=..." with every value percent-encoded from its UTF-8 bytes.
std::string ErrorReportBody(const TErrorReport& r);
// What the dialog shows: the service's address, then each field as "name=value" on a line of
// its own, unencoded.
std::wstring ErrorReportShown(const TErrorReport& r, const std::wstring& serviceUrl);

// The report service's address: a setting that names a host ("reports.example.com", with an
// optional ":port") or an "https://" address; the path is "support/errorservice.php". Empty when
// the setting names an address of another scheme (the report never travels in the clear).
std::wstring ErrorServiceUrl(const std::wstring& setting);
// The service host the product reports to when the options name none.
constexpr const wchar_t* kErrorServiceHost = L"www.fenwarden.com";
constexpr const wchar_t* kSupportEmail = L"support@fenwarden.com";

// The text shown before the reason when a report cannot be sent.
std::wstring ErrorReportFailureText();

} // namespace qv
