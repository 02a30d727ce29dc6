#include "attach/TargetCatalog.h"

#include "assist/cache/AssistUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

// The request context of a connected manager whose kind has a catalogue to list.
bool CatalogRequest(TAssistManager* am, TAssistData& ad) {
    if (!am || !am->dbm || !am->dbm->connected || !am->cache) return false;
    const TDbType kind = am->dbm->dbType;
    if (kind == dbAccess || kind == dbSqlite) return false;
    return am->InitAssistData(ad) && ad.ctxSrv;
}

} // namespace

bool ListsSchemas(TDbType dbType) {
    return dbType == dbOracle || dbType == dbMySql || dbType == dbDB2 || dbType == dbTeradata;
}

bool ShowSystemNames(const TAssistManager& am, int explorerShowsSystem) {
    if (explorerShowsSystem == 0 || explorerShowsSystem == 1) return explorerShowsSystem == 1;
    return am.pref && (am.pref->dbeShowSystem == poYes || am.pref->dbeShowSystem == poAlways);
}

std::wstring TargetObjectList(TAssistManager* am, bool showSystem) {
    TAssistData ad;
    if (!CatalogRequest(am, ad)) return {};
    const TDbType kind = am->dbm->dbType;
    ad.qType = qtDatabases;
    int arr = am->CacheGetData(ad);
    if (arr > 1 && ListsSchemas(kind)) {
        // The schemas of the current database: its object in the level above (a kind with one
        // database names it as it likes), then its children.
        TCacheObjArr& dbs = am->cache->obj[size_t(arr)];
        PCacheObject cur = am->cache->FindObjIn(arr, ad.GetCtxDB(), ObjBit(otDatabase));
        if (cur && !EqualIdentText(cur->name(), ad.GetCtxDB())) cur = nullptr;
        if (!cur && dbs.size() == 1) cur = &dbs[0];
        if (!cur) return {};
        ad.pobj[1] = cur;
        ad.qType = qtSchemas;
        arr = am->CacheGetData(ad);
    }
    if (arr <= 1) return {};
    std::wstring out;
    for (TCacheObject& o : am->cache->obj[size_t(arr)]) {
        const TObjType t = o.OType();
        if (t != otDatabase && t != otSchema) continue;
        if (!showSystem && TAssistCache::IsSysObject(kind, &o, nullptr)) continue;
        if (!out.empty()) out += L"\r\n";
        out += o.name();
    }
    return out;
}

std::wstring TargetCurrentDb(TAssistManager* am) {
    TAssistData ad;
    if (!CatalogRequest(am, ad)) return {};
    return ListsSchemas(am->dbm->dbType) ? ad.GetCtxSchema() : ad.GetCtxDB();
}

std::wstring TargetChangeDatabase(TAssistManager* am, const std::wstring& dbName) {
    if (!am || !am->dbm) return {};
    if (am->changeDb(dbName, true, false)) return {};
    // changeDb leaves a failed PostgreSQL-family switch on the connection's own database.
    if (am->dbm && am->dbm->isPG() && !EqualIdentText(dbName, am->dbm->dbConn.dbName))
        return L"Cannot connect to database \"" + dbName + L"\".";
    return {};
}

} // namespace qv
