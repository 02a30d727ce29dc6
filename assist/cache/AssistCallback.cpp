// The completion manager's single entry for the list, the target and the forms, and the
// location of a request at a cache object.
#include "assist/cache/AssistUnit.h"

#include "foundation/LogUnit.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

// Commands whose windows belong to parts of the product this build does not carry: the call is
// logged and does nothing.
void NotAvailable(const wchar_t* what, intptr_t cmd) {
    LogWrite(std::wstring(what) + L" " + std::to_wstring(cmd) + L": not available in this build");
}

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

std::wstring ScriptDataPattern(const TAssistData& ad) {
    if (!ad.pobj[1]) return {};
    return ad.pobj[1]->name() + L"." + (ad.pobj[2] ? ad.pobj[2]->name() : L"*") + L"." +
           (ad.pobj[3] ? ad.pobj[3]->name() : L"*");
}

intptr_t TAssistManager::Callback(TCallbackParm cpId, intptr_t cpVal) {
    intptr_t result = 0;
    switch (cpId) {
        case cpShow:
            if (!trm) break;
            isPopVis = cpVal != 0;
            if (!isPopVis) lastCtx = ctxNone;
            break;
        case cpClose:
            isPopVis = false;
            PopCback = nullptr;
            break;
        case cpGetCacheData:
            if (cpVal) result = CacheGetData(*reinterpret_cast<TAssistData*>(cpVal));
            break;
        case cpCacheClear: {
            srvCtxId = -1;
            if (isPopVis && PopCback) PopCback(cpShow, 0);
            cache->Clear(true);
            if (cpVal && trm) {
                // The reopened list's request takes the first context value - 1.
                forcedCtx0_ = int(cpVal);
                CheckKey(L',', 0, trm);
                forcedCtx0_ = 0;
            }
            if (trm) trm->NotifyCtxChanged();
            break;
        }
        case cpShowPopup: {
            auto* m = reinterpret_cast<const TAssistMsg*>(cpVal);
            if (isPopVis && PopCback) PopCback(cpShow, 0);
            TAssistTarget* to = m && m->trm ? m->trm : trm;
            if (m && m->msg != 16 && to) CheckKey(wchar_t(m->wPar), m->lPar, to);
            break;
        }
        case cpConnected:
            result = dbm && dbm->connected;
            break;
        case cpConnect:
            if (auto* t = reinterpret_cast<TAssistTarget*>(cpVal)) result = DbConnect(t, false, false, true) ? 1 : 0;
            break;
        case cpGetContext:
            if (cpVal) {
                result = CacheGetContext(*reinterpret_cast<TAssistData*>(cpVal));
            } else {
                TAssistData ad;
                ad.dbType = pref ? pref->dbType : dbOracle;
                result = CacheGetContext(ad);
                if (result && dbm && dbm->dbType == dbMySql && ad.ctxSrv) dbm->dbConn.dbName = ad.ctxSrv->schema();
            }
            break;
        case cpGetDbm:
            if (auto* t = reinterpret_cast<TAssistTarget*>(cpVal))
                result = DbConnect(t, false, true, false) ? reinterpret_cast<intptr_t>(dbm.get()) : 0;
            break;
        case cpGetObj:
            if (auto* ad = reinterpret_cast<TAssistData*>(cpVal)) {
                ad->dbType = dbm ? dbm->dbType : ad->dbType;
                result = FindObjContext(*ad, ad->pobj[4] ? ad->pobj[4] : ad->pobj[3], false);
            }
            break;
        case cpPrepareHint:
            if (auto* m = reinterpret_cast<const TAssistMsg*>(cpVal); m && m->trm)
                ShowDDL(m->trm, reinterpret_cast<const TEditPos*>(m->wPar), cmdShowObjectDdl,
                        reinterpret_cast<TAssistHint*>(m->lPar));
            break;
        case cpHintCmd: {
            auto* m = reinterpret_cast<const TAssistMsg*>(cpVal);
            if (!m) break;
            TAssistData ad;
            ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
            if (!FindObjContext(ad, reinterpret_cast<PCacheObject>(m->wPar), true) || !ad.pobj[1]) break;
            if (m->lPar == cmdScriptData)
                NotAvailable((L"Script data of " + ScriptDataPattern(ad) + L", command").c_str(), m->lPar);
            else
                NotAvailable(L"Object command", m->lPar);
            break;
        }
        case cpCtxCommand: {
            // The context command on the object at the caret.
            auto* m = reinterpret_cast<const TAssistMsg*>(cpVal);
            if (!m || !m->trm || !DbConnect(m->trm, false, true, false)) break;
            trm = m->trm;
            ShowDDL(m->trm, nullptr, int(m->wPar & 0xFFFF), nullptr);
            break;
        }
        case cpObjCmd: {
            // A command on a given catalogue object (a hint's link, the explorer).
            auto* m = reinterpret_cast<const TAssistMsg*>(cpVal);
            if (!m || !m->wPar) break;
            TAssistData ad;
            ad.dbType = dbm ? dbm->dbType : (pref ? pref->dbType : dbOracle);
            if (!FindObjContext(ad, reinterpret_cast<PCacheObject>(m->wPar), true)) break;
            ExecuteQVCommand(m->trm ? m->trm : trm, int(m->lPar), ad, 0);
            break;
        }
        case cpHotTrack:
            result = HotTrack(reinterpret_cast<TAssistTarget*>(cpVal)) ? 1 : 0;
            break;
        case cpHiLiBrackets:
            result = HotBrack(reinterpret_cast<const TAssistMsg*>(cpVal)) ? 1 : 0;
            break;
        case cpShowContext:
            result = ShowContext(reinterpret_cast<const TAssistMsg*>(cpVal)) ? 1 : 0;
            break;
        case cpSynCheck:
        case cpCommand:
        case cpCtxMSCommand:
        case cpSCS: {
            auto* m = reinterpret_cast<const TAssistMsg*>(cpVal);
            NotAvailable(L"Completion callback", m && cpId >= cpCommand ? intptr_t(m->wPar) : intptr_t(cpId));
            break;
        }
        default:
            break;
    }
    return result;
}

intptr_t TAssistManager::CallbackRef(int spId, intptr_t spVal) {
    if (!trm) return 0;
    if (spId == 1) {
        isRefVis = spVal != 0;
    } else if (spId == 2) {
        isRefVis = false;
        RefCback = nullptr;
    }
    return 0;
}

} // namespace qv
