// The edit command's text and file name.
#include "refactor/EditObject.h"

#include <cwchar>

#include "assist/cache/AssistUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "refactor/CodeReplacer.h"

namespace qv {

TObjectEdit MakeObjectEdit(TAssistManager& am, TAssistData& ad) {
    TObjectEdit r;
    std::wstring err;
    const std::wstring ddl = am.GetObjectDDL(ad, &err, true, true, 0);
    if (ddl.empty()) {
        r.error = err.empty() ? L"No code found for the object." : err;
        return r;
    }
    // MakeObjEditDDL is handed no kind besides the one in ad, so the options' dbType is put there
    // first; without options ad keeps its own.
    ad.dbType = am.pref ? am.pref->dbType : ad.dbType;
    r.text = MakeObjEditDDL(ad, am.pref ? am.pref->batchDelim : std::wstring(), ddl);
    if (r.text.empty()) {
        r.error = L"Objects of this kind cannot be edited.";
        return r;
    }
    std::wstring name;
    // Level 4 is tried first, and a level that is absent or has no name passes the search on to
    // the one above it.
    for (int l = 4; l >= 1 && name.empty(); --l)
        if (ad.pobj[l]) name = ad.pobj[l]->name();
    r.fileName = MakeStampedFileName(L"sql", name);
    return r;
}

} // namespace qv
