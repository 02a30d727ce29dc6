// The context commands on the object of a request: the editing of an object's code, and the
// commands whose windows belong to parts of the product this build does not carry.
#include "assist/cache/AssistUnit.h"

#include "foundation/LogUnit.h"

namespace qv {

void TAssistManager::ExecuteQVCommand(TAssistTarget* t, int cmd, TAssistData& ad, int stmtLine) {
    (void)stmtLine;
    if (t) trm = t;
    // The refactoring commands act on what a synonym stands for (renaming acts on the synonym).
    const TObjType kind = OTypeOf(ad.pobj[3]);
    if ((kind == otSynonym || kind == otSynPublic) && cmd >= 60975 && cmd <= 61007 && cmd != 60979 &&
        !GetSynonymRef(ad)) {
        ShowWarning(L"Failed to get referenced by synonym object.");
        return;
    }
    if (cmd == 61084) {
        EditDBObject(trm, ad);
        return;
    }
    LogWrite(L"Context command " + std::to_wstring(cmd) + L" on " + GetFullObjName(ad) +
             L": not available in this build");
}

void TAssistManager::EditDBObject(TAssistTarget* t, TAssistData& ad) {
    if (!t || !ad.pobj[3]) {
        LogWrite(L"Edit: no target or no object to open");
        return;
    }
    if (!t->EditObjectCode(*this, ad)) LogWrite(L"Edit " + GetFullObjName(ad) + L": the target opens no documents");
}

} // namespace qv
