#include "foundation/prefs/PrefsLog.h"

#include "foundation/LogUnit.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<TPrefsMsgProc> g_proc{nullptr};
}

TPrefsMsgProc SetPrefsMsgProc(TPrefsMsgProc proc) { return g_proc.exchange(proc); }

void PrefsReport(TPrefsMsgKind kind, const std::wstring& text) {
    if (TPrefsMsgProc p = g_proc.load()) p(kind, text);
}

namespace {
// The resident server's warning balloon that a click leaves alone.
constexpr int kWarningNotice = 15;

void ProductMessages(TPrefsMsgKind kind, const std::wstring& text) {
    switch (kind) {
        case pmShowWarning:
            ShowWarning(text);
            break;
        case pmShowError:
            ShowError(text, true);
            break;
        case pmLogWarning:
            LogWrite(L"Warning: " + text);
            break;
        case pmNotifyUser:
            if (!SendToServerWnd(text, nullptr, kWarningNotice)) LogWrite(L"Warning: " + text);
            break;
    }
}
} // namespace

void UseProductPrefsMessages() { SetPrefsMsgProc(&ProductMessages); }

} // namespace qv
