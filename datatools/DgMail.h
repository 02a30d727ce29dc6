// The report mail of a test-data run: after a generation run (in the window or as a "dg" job)
// the project's mail settings decide whether its log goes out through the mail sender
// (foundation/mail): mailMode 1 always, 2 only when the run failed. The body is the status,
// the row counts and the run's lines as the log file has them.
#pragma once
#include <string>

#include "foundation/mail/MailSend.h"

namespace qv {

class TdgProject;

// Whether a run with this outcome is reported.
bool WantsRunReport(int mailMode, bool failed);
// The mail of a run's report: its subject names the project and the outcome.
TMailMessage RunReportMessage(const TdgProject& p, const std::wstring& report, bool failed);
// The project's server settings; STARTTLS whenever the server offers it, the login only over TLS.
TMailServer RunReportServer(const TdgProject& p);

} // namespace qv
