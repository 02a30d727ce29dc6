// The context commands on the object of a request: the object's DDL shown and its code edited
// by the target, and the commands whose windows belong to parts of the product this build does
// not carry (logged as not available). The DDL page shows why there is no DDL when there is
// none; the edited code opens as a new document of the target.
#include "assist/cache/AssistUnit.h"

#include <vector>

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

struct TToolOpener {
    int cmd;
    TObjectToolOpener open;
};
std::vector<TToolOpener>& ToolOpeners() {
    static std::vector<TToolOpener> v;
    return v;
}

} // namespace

void SetObjectToolOpener(int cmd, TObjectToolOpener open) {
    auto& v = ToolOpeners();
    std::erase_if(v, [cmd](const TToolOpener& o) { return o.cmd == cmd; });
    if (open) v.push_back({cmd, open});
}

TObjectToolOpener ObjectToolOpener(int cmd) {
    for (const TToolOpener& o : ToolOpeners())
        if (o.cmd == cmd) return o.open;
    return nullptr;
}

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
    if (cmd == cmdShowReferences) {
        // The dialog ticks the object at the caret, "schema.object" as its tree names it.
        const std::wstring name =
            ad.pobj[3] ? (ad.pobj[2] ? ad.pobj[2]->name() + L"." : L"") + ad.pobj[3]->name() : std::wstring();
        if (!trm || !trm->ShowReferences(*this, name))
            LogWrite(L"Show References: the target has no references window");
        return;
    }
    if (cmd == cmdRename || cmd == cmdRenameSchema || cmd == cmdRenameColumn || cmd == cmdRenameParameter ||
        cmd == cmdShowDependencies || cmd == cmdAddColumn || cmd == cmdDropColumn || cmd == cmdAddParameter ||
        cmd == cmdDropParameter || cmd == cmdDropObject) {
        if (!trm || !trm->ShowDependencies(*this, ad, cmd))
            LogWrite(L"Context command " + std::to_wstring(cmd) + L" on " + GetFullObjName(ad) +
                     L": the target has no dependencies wizard");
        return;
    }
    if (cmd == cmdCodeSearch || cmd == cmdDataSearch) {
        if (!trm || !trm->OpenMultiServerSearch(*this, ad, cmd))
            LogWrite(L"Context command " + std::to_wstring(cmd) + L": the target has no multi-server search");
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
    if (cmd == cmdShowData) {
        if (!ad.pobj[3]) {
            LogWrite(L"Show Table/View Data: no object");
            return;
        }
        // PostgreSQL reads one database per session: the object's becomes current for the
        // preview and the previous one comes back once the worker has it.
        bool failed = false;
        const bool switched = pgChangeDb(ad, failed);
        if (failed) return;
        const TDataPreview p = DataPreviewOf(ad, stmtLine);
        if (!trm || !trm->StartDataPreview(*this, p))
            LogWrite(L"Show Table/View Data of " + p.tabName + L": the target runs no data previews");
        if (switched) pgRestoreDb(true);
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
    if (cmd == cmdCodeGenerator) {
        // The wizard ticks the request's object ("schema.object", wildcards for a schema's).
        const std::wstring name = ExportObjectName(ad);
        const TObjType kind = ad.pobj[3] ? ad.pobj[3]->OType() : otNone;
        if (!trm || !trm->StartCodeGenerator(*this, name, kind))
            LogWrite(L"SQL Code Generator for " + name + L": the target has no code generator");
        return;
    }
    if (cmd == cmdExportTo || cmd == cmdScriptData || cmd == cmdScriptDdl) {
        // The dialog's object tree names objects "schema.object" and takes wildcards: a schema
        // (a schema's hint) preselects all its objects, a database all of its schemas', and no
        // object at all opens the dialog with nothing checked.
        const std::wstring name = ExportObjectName(ad);
        if (!trm || !trm->StartExport(*this, cmd, name))
            LogWrite(L"Export of " + name + L": the target runs no exports");
        return;
    }
    if (TObjectToolOpener open = ObjectToolOpener(cmd)) {
        if (!open(*this, {.objName = ExportObjectName(ad), .projectFile = {}, .request = &ad}))
            LogWrite(L"Context command " + std::to_wstring(cmd) + L": the window did not open");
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

TDataPreview TAssistManager::DataPreviewOf(const TAssistData& ad, int line) {
    TDataPreview p;
    p.line = line;
    if (!ad.pobj[3]) return p;
    const std::wstring qualified = GetFullObjName(ad);
    if (ad.pobj[4]) {
        // A column: its distinct values, never a preview of the whole table.
        const std::wstring col = ad.pobj[4]->name();
        p.stmt = L"SELECT DISTINCT " + DelimName(col, ad.dbType) + L" FROM " + qualified;
        p.tabCaption = ad.pobj[3]->name() + L"." + col;
        p.tabName = qualified;
        p.preview = false;
        p.iconKind = ad.pobj[4]->OType();
        p.typedChars = 286;
        return p;
    }
    p.stmt = L"SELECT * FROM " + qualified;
    p.tabCaption = ad.pobj[3]->name();
    // The PostgreSQL family names the database too, since its names are per database.
    p.tabName = (dbm && dbm->isPG() && ad.pobj[1] ? DelimName(ad.pobj[1]->name(), ad.dbType) + L"." : L"") + qualified;
    p.preview = true;
    p.iconKind = ad.pobj[3]->OType();
    p.typedChars = 146;
    return p;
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

namespace {
TEditWithoutTarget& EditWithoutTargetSlot() {
    static TEditWithoutTarget fn = nullptr;
    return fn;
}
} // namespace

void SetEditWithoutTarget(TEditWithoutTarget fn) { EditWithoutTargetSlot() = fn; }

void TAssistManager::EditDBObject(TAssistTarget* t, TAssistData& ad) {
    if (!ad.pobj[3]) {
        LogWrite(L"Edit: no object to open");
        return;
    }
    if (!t) {
        if (!EditWithoutTargetSlot() || !EditWithoutTargetSlot()(*this, ad))
            LogWrite(L"Edit: no target and no editor to open");
        return;
    }
    if (!t->EditObjectCode(*this, ad)) LogWrite(L"Edit " + GetFullObjName(ad) + L": the target opens no documents");
}

} // namespace qv
