// The context commands on the object of a request: the object's DDL shown and its code edited
// by the target, and the commands whose windows belong to parts of the product this build does
// not carry (logged as not available). The DDL page shows why there is no DDL when there is
// none; the edited code opens as a new document of the target.
#include "assist/cache/AssistUnit.h"

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/CommandTable.h"

namespace qv {

void TAssistManager::ExecuteQVCommand(TAssistTarget* t, int cmd, TAssistData& ad, int stmtLine) {
    (void)stmtLine;
    if (t) trm = t;
    // The refactoring commands act on what a synonym stands for (renaming acts on the synonym).
    const TObjType kind = OTypeOf(ad.pobj[3]);
    if ((kind == otSynonym || kind == otSynPublic) && cmd >= cmdQualifyNames && cmd <= cmdDropParameter &&
        cmd != cmdRename && !GetSynonymRef(ad)) {
        ShowWarning(L"Failed to get referenced by synonym object.");
        return;
    }
    if (cmd == cmdEditObject) {
        EditDBObject(trm, ad);
        return;
    }
    if (cmd == cmdShowObjectDdl) {
        if (!ad.pobj[3] && !ad.isExObject()) {
            LogWrite(L"Show Object DDL: no object");
            return;
        }
        if (!trm || !trm->ShowObjectDdl(*this, ad))
            LogWrite(L"Show Object DDL of " + GetFullObjName(ad) + L": the target shows no DDL view");
        return;
    }
    if (cmd == cmdObjectInfo) {
        if (!ad.pobj[1] && !ad.pobj[2] && !ad.pobj[3]) {
            LogWrite(L"Show Info: no object");
            return;
        }
        if (!trm || !trm->ShowObjectInfo(*this, ad))
            LogWrite(L"Show Info of " + GetFullObjName(ad) + L": the target shows no information pane");
        return;
    }
    LogWrite(L"Context command " + std::to_wstring(cmd) + L" on " + GetFullObjName(ad) +
             L": not available in this build");
}

TAssistManager::TDdlPage TAssistManager::ObjectDdlPage(TAssistData& ad) {
    TDdlPage page;
    std::wstring err;
    page.text = GetObjectDDL(ad, &err, true, false, 0);
    if (page.text.empty()) page.text = L"/*\r\n" + err + L"\r\n*/";
    for (int level = 4; level >= 1; --level)
        if (ad.pobj[level]) {
            page.caption = ad.pobj[level]->name();
            page.kind = ad.pobj[level]->OType();
            break;
        }
    return page;
}

TAssistManager::TInfoPage TAssistManager::ObjectInfoPage(TAssistData& ad) {
    TInfoPage page;
    if (ad.pobj[3]) {
        TAssistData q = ad;
        std::wstring synLine;
        const TObjType kind = OTypeOf(ad.pobj[3]);
        if (kind == otSynonym || kind == otSynPublic) {
            const std::wstring synName = ad.pobj[3]->name();
            if (GetSynonymRef(q) && q.pobj[3])
                synLine = L"*" + synName + L" is a synonym for table " + q.pobj[3]->name() + L"*\n";
        }
        page.caption = q.pobj[3]->name();
        sFetchBuf.clear();
        q.qType = qtObjInfo;
        CacheSetData(q);
        const std::wstring text = TrimStr(sFetchBuf);
        sFetchBuf.clear();
        if (text.empty()) {
            page.text = L"There is no information for '" + page.caption + L"'";
            return page;
        }
        page.found = true;
        page.text = synLine + text;
        q.qType = qtColumns;
        const int arr = CacheGetData(q);
        if (arr > 1)
            for (TCacheObject& c : cache->obj[size_t(arr)]) page.columns.push_back(&c);
        return page;
    }
    // A schema or a database: how many objects of each kind it holds, counted from the catalogue.
    const int level = ad.pobj[2] ? 2 : 1;
    if (!ad.pobj[level]) return page;
    page.caption = ad.pobj[level]->name();
    TAssistData q = ad;
    const std::wstring counts = CalcDbOrSchemaObjects(q, L"\t", true);
    page.text = (level == 2 ? L"*Schema " : L"*Database ") + page.caption + L"\r\n" + counts;
    page.found = !counts.empty();
    return page;
}

void TAssistManager::EditDBObject(TAssistTarget* t, TAssistData& ad) {
    if (!t || !ad.pobj[3]) {
        LogWrite(L"Edit: no target or no object to open");
        return;
    }
    if (!t->EditObjectCode(*this, ad)) LogWrite(L"Edit " + GetFullObjName(ad) + L": the target opens no documents");
}

} // namespace qv
