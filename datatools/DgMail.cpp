/*
 * Turns a project and its run outcome into the decision to mail, the message and the server
 * settings. It only reads the project and sends nothing, and the row counts come from p.stats, so
 * build the message after the run has filled them.
 */
#include "datatools/DgMail.h"

#include "datatools/DgProject.h"
#include "foundation/FsPath.h"

namespace qv {

bool WantsRunReport(int mailMode, bool failed) { return mailMode == 1 || (mailMode == 2 && failed); }

TMailMessage RunReportMessage(const TdgProject& p, const std::wstring& report, bool failed) {
    // An unsaved project has no path, so the placeholder stands in both subject and body.
    const std::wstring name =
        p.fileName.empty() ? std::wstring(L"(unsaved project)") : FsPath(p.fileName).filename().wstring();
    TMailMessage m;
    m.from = p.mailFrom;
    m.to = p.mailTo;
    m.subject = L"Test Data Generator: " + name + (failed ? L" failed" : L" succeeded");
    m.body = L"Test data generator project \"" + (p.fileName.empty() ? name : p.fileName) + L"\"\r\nStatus: " +
             (failed ? L"failed" : L"success") + L"\r\nRows inserted: " + std::to_wstring(p.stats.inserted) +
             L", rows failed: " + std::to_wstring(p.stats.failed) + L"\r\n\r\n" + report;
    return m;
}

TMailServer RunReportServer(const TdgProject& p) {
    TMailServer s;
    s.host = p.smtpHost;
    s.port = p.smtpPort;
    s.security = mtsAuto;
    s.auth = p.smtpAuth;
    s.user = p.smtpUser;
    s.password = p.smtpPsw;
    return s;
}

} // namespace qv
