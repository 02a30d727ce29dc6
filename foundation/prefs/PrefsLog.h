// Where the preferences model reports to the user and to the log. The process installs
// its message boxes and log here once (the target list does); until then reports are
// dropped, which is what tests and the command-line tools want.
#pragma once
#include <string>

namespace qv {

// pmNotifyUser: a notice for the user that must not stop the host (the resident server's
// balloon; the log when there is no server).
enum TPrefsMsgKind { pmShowWarning, pmShowError, pmLogWarning, pmNotifyUser };
using TPrefsMsgProc = void (*)(TPrefsMsgKind kind, const std::wstring& text);

// Returns the previous procedure.
TPrefsMsgProc SetPrefsMsgProc(TPrefsMsgProc proc);
// Routes reports to the product's message boxes and log (ShowWarning, ShowError, LogWrite).
void UseProductPrefsMessages();
void PrefsReport(TPrefsMsgKind kind, const std::wstring& text);

} // namespace qv
