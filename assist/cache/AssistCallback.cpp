// The completion manager's requests as the list, the targets and the forms make them, one per
// protocol code, and the location of a request at a cache object.
#include "assist/cache/AssistUnit.h"

#include "assist/EditUnit.h"
#include "db/MySqlNative.h"
#include "foundation/LogUnit.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

// Commands whose windows belong to parts of the product this build does not carry: the call is
// logged and does nothing.
void NotAvailable(const wchar_t* what, intptr_t cmd) {
    LogWrite(std::wstring(what) + L" " + std::to_wstring(cmd) + L": not available in this build");
}

// The manager standing for its own list between a request and the target's list: the manager's
// notifications reach it, keys are never taken.
class TOwnList : public IqvAssistList {
public:
    explicit TOwnList(TAssistManager& am) : am_(am) {}
    bool Char(wchar_t) override { return false; }
    bool KeyDown(uint16_t) override { return false; }
    bool KeyUp(uint16_t) override { return false; }
    bool Wheel(int) override { return false; }
    void Show(bool visible) override { am_.Show(visible); }
    void Close() override { am_.Close(); }

private:
    TAssistManager& am_;
};

} // namespace

std::wstring ConfirmConnUseText(const std::vector<std::wstring>& captions, bool isConnect) {
    if (captions.empty()) return {};
    const bool many = captions.size() > 1;
    std::wstring s = many ? L"Database connection is in use by forms" : L"Database connection is in use by form";
    for (size_t i = 0; i < captions.size(); ++i) s += (i ? L" and \"" : L" \"") + captions[i] + L"\"";
    s +=
        many ? L". If you choose to continue, the dependent forms" : L". If you choose to continue, the dependent form";
    s += L" will be closed.\r\n";
    s += L"Do you want to continue ";
    s += isConnect ? L"change connection" : L"cache refresh";
    s += L" operation?";
    return s;
}

TConnUseForms& ConnUseForms() {
    static TConnUseForms forms;
    return forms;
}

bool TAssistManager::ConfirmConnUse(bool isConnect) {
    const TConnUseForms& forms = ConnUseForms();
    const std::vector<std::wstring> captions = forms.captions ? forms.captions() : std::vector<std::wstring>();
    if (captions.empty()) return true;
    if (AskQuestion(ConfirmConnUseText(captions, isConnect)) != mb::IdYes) return false;
    if (forms.close) forms.close();
    return true;
}

std::wstring ScriptDataPattern(const TAssistData& ad) {
    if (!ad.pobj[1]) return {};
    return ad.pobj[1]->name() + L"." + (ad.pobj[2] ? ad.pobj[2]->name() : L"*") + L"." +
           (ad.pobj[3] ? ad.pobj[3]->name() : L"*");
}

PAssistList TAssistManager::OwnList() {
    if (!ownList_) ownList_ = std::make_shared<TOwnList>(*this);
    return ownList_;
}

void TAssistManager::Show(bool visible) {
    if (!trm) return;
    isPopVis = visible;
    if (!isPopVis) lastCtx = ctxNone;
}

void TAssistManager::Close() {
    isPopVis = false;
    PopCback = nullptr;
}

bool TAssistManager::CacheClear(int ctx0) {
    if (!ConfirmConnUse(false)) return false;
    srvCtxId = -1;
    if (isPopVis && PopCback) PAssistList(PopCback)->Show(false);
    cache->Clear(true);
    if (ctx0 && trm) {
        // The reopened list's request takes the first context value - 1.
        forcedCtx0_ = ctx0;
        CheckKey(L',', 0, trm);
        forcedCtx0_ = 0;
    }
    if (trm) trm->NotifyCtxChanged();
    return true;
}

void TAssistManager::HidePopup() {
    if (isPopVis && PopCback) PAssistList(PopCback)->Show(false);
}

void TAssistManager::ShowPopup(TAssistTarget* t, wchar_t key, intptr_t lPar) {
    HidePopup();
    TAssistTarget* to = t ? t : trm;
    if (to) CheckKey(key, lPar, to);
}

bool TAssistManager::Connected() const { return dbm && dbm->connected; }

bool TAssistManager::Connect(TAssistTarget& t) { return ConfirmConnUse(true) && DbConnect(&t, false, false, true); }

bool TAssistManager::GetContext() {
    TAssistData ad;
    ad.dbType = pref ? pref->dbType : dbOracle;
    const bool result = CacheGetContext(ad);
    if (result && dbm && dbm->dbType == dbMySql && ad.ctxSrv) dbm->dbConn.dbName = ad.ctxSrv->schema();
    return result;
}

TDBManager* TAssistManager::GetDbm(TAssistTarget& t) { return DbConnect(&t, false, true, false) ? dbm.get() : nullptr; }

bool TAssistManager::GetObj(TAssistData& ad) {
    ad.dbType = dbm ? dbm->dbType : ad.dbType;
    return FindObjContext(ad, ad.pobj[4] ? ad.pobj[4] : ad.pobj[3], false);
}

void TAssistManager::PrepareHint(TAssistTarget& t, const TEditPos* pos, TAssistHint* hint) {
    ShowDDL(&t, pos, cmdShowObjectDdl, hint);
}

void TAssistManager::HintCmd(PCacheObject obj, intptr_t cmd) {
    TAssistData ad;
    ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
    if (!FindObjContext(ad, obj, true) || !ad.pobj[1]) return;
    // The hint's "Script table data..." item scripts the data of the hinted schema's (or
    // database's) tables.
    if (cmd == cmdScriptData)
        ExecuteQVCommand(trm, int(cmd), ad, 0);
    else if (cmd == cmdCountRows)
        CountRows(ad);
    else
        NotAvailable(L"Object command", cmd);
}

void TAssistManager::CtxCommand(TAssistTarget& t, uintptr_t cmd) {
    // Renaming a local variable reads only the editor: no connection needed.
    if (int(cmd & 0xFFFF) == cmdRenameVariable) {
        if (!t.RunRefactoring(*this, cmdRenameVariable)) NotAvailable(L"Completion command", cmdRenameVariable);
        return;
    }
    // The context command on the object at the caret.
    if (!DbConnect(&t, false, true, false)) return;
    trm = &t;
    ShowDDL(&t, nullptr, int(cmd & 0xFFFF), nullptr);
}

void TAssistManager::ObjCmd(TAssistTarget* t, PCacheObject obj, int cmd) {
    // A command on a given catalogue object (a hint's link, the explorer).
    if (!obj) return;
    TAssistData ad;
    ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
    if (!FindObjContext(ad, obj, true)) return;
    ExecuteQVCommand(t ? t : trm, cmd, ad, 0);
}

void TAssistManager::Command(TAssistTarget& t, uintptr_t cmd, intptr_t lPar) {
    if (!DbConnect(&t, false, true, false)) return;
    trm = &t;
    const int id = int(cmd & 0xFFFF);
    switch (id) {
        case cmdExportTo:
        case cmdScriptData:
        case cmdTestDataGenerator:
        case cmdUnitTests:
        case cmdCodeGenerator:
            if (lPar == 0) {
                ShowDDL(&t, nullptr, id, nullptr);
                return;
            }
            // Export and script: the parameter names the tables ("schema.object", wildcards);
            // the code generator: the text its wizard starts from.
            if (id == cmdExportTo || id == cmdScriptData) {
                const std::wstring name = reinterpret_cast<const wchar_t*>(lPar);
                if (!t.StartExport(*this, id, name)) LogWrite(L"Export of " + name + L": the target runs no exports");
                return;
            }
            if (id == cmdCodeGenerator) {
                const std::wstring text = reinterpret_cast<const wchar_t*>(lPar);
                if (!t.StartCodeGenerator(*this, text, otNone))
                    LogWrite(L"SQL Code Generator for " + text + L": the target has no code generator");
                return;
            }
            // A custom command's project file (the pointer argument the dispatcher granted).
            if (TObjectToolOpener open = ObjectToolOpener(id)) {
                if (!open(*this,
                          {.objName = {}, .projectFile = reinterpret_cast<const wchar_t*>(lPar), .request = nullptr}))
                    LogWrite(L"Completion command " + std::to_wstring(id) + L": the window did not open");
                return;
            }
            break;
        case cmdImportExcel:
        case cmdImportXml:
        case cmdExportXml:
        case cmdTransferData:
            // The spreadsheet import's or the XML and JSON tools' window on this connection, when
            // their module is loaded.
            if (TObjectToolOpener open = ObjectToolOpener(id)) {
                if (!open(*this, {.objName = {}, .projectFile = {}, .request = nullptr}))
                    LogWrite(L"Completion command " + std::to_wstring(id) + L": the window did not open");
                return;
            }
            break;
        case cmdQualifyNames:
        case cmdExtractView:
        case cmdExtractProcedure:
            if (t.RunRefactoring(*this, id)) return;
            break;
        case cmdQuickObjectSearch: {
            // The search over the schemas the user ticks, with no object of the caret.
            TAssistData none;
            if (t.ShowDependencies(*this, none, id)) return;
            break;
        }
        default:
            break;
    }
    NotAvailable(L"Completion command", id);
}

void TAssistManager::RefShow(bool visible) {
    if (trm) isRefVis = visible;
}

void TAssistManager::RefClose() {
    if (!trm) return;
    isRefVis = false;
    RefCback = nullptr;
}

} // namespace qv
