#include "editors/CloseRules.h"

namespace qv {

bool EditorCloseQuery(TCloseHost& host) {
    for (int i = 0; i < host.Count(); ++i) {
        const TExecState st = host.ExecState(i);
        if (st == estExecute) {
            const TAskAnswer a = host.AskCancelExec(i);
            if (a == aaCancel) return false;
            if (a == aaYes) host.CancelExec(i);
        } else if (st == estSynCheck || st == estExecPlan) {
            host.CancelExec(i);
        }
    }
    if (host.DocManagerRefuses()) return false;
    int remaining = 0;
    for (int i = 0; i < host.Count(); ++i) remaining += host.Modified(i) ? 1 : 0;
    TAskAnswer answer = aaNo;
    for (int i = 0; i < host.Count() && remaining > 0; ++i) {
        if (!host.Modified(i)) continue;
        if (answer != aaYesToAll) answer = host.AskSave(i, remaining > 1);
        if (answer == aaCancel) return false;
        if (answer == aaNoToAll) return true;
        if (answer == aaYes || answer == aaYesToAll) {
            host.Save(i);
            if (host.Modified(i)) return false; // not saved after all: the work stays open
        }
        --remaining;
    }
    return true;
}

bool CloseAllDocuments(TCloseHost& host) {
    int remaining = 0;
    for (int i = 0; i < host.Count(); ++i) remaining += host.Modified(i) ? 1 : 0;
    TAskAnswer answer = aaYes;
    for (int i = host.Count() - 1; i >= 0; --i) {
        if (host.Modified(i)) {
            if (answer != aaYesToAll) answer = host.AskSave(i, remaining > 1);
            if (answer == aaCancel) return false;
            if (answer == aaYes || answer == aaYesToAll) host.Save(i);
            --remaining;
        }
        // The document's window asks again when it is still modified (and may stay).
        host.Close(i);
    }
    return true;
}

} // namespace qv
