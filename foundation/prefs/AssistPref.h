// Assistance options per database kind ("assists") and the catalogue queries they refer
// to by caption ("queries").
#pragma once
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TQueryPref : public TPref {
public:
    TDbType dbType = dbOracle;
    TQueryType queryType = qtNone;
    std::wstring queryText; // as loaded and saved; catalogue loading never rewrites it
    uint32_t minVer = 0;

    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    // The version variants of a query share its caption (the loader finds them by it).
    bool MergesWith(const TPref& old) const override;
    TPref* Clone(TPref* p) const override;
    // The text asks for the client's catalogue interface ("#USE CATALOG API;").
    bool UsesCatalogApi() const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TQueryPref>(o); }
};

constexpr int kAssistQueries = 20; // qtDatabases .. qtSchObjects
// The caption of the Oracle query that the options find by caption rather than by reference
// ("Package Source (Oracle)" for qtPackage2, "Object Type Args (Oracle)" for qtObjArgs); null
// for every other kind.
const wchar_t* FixedQueryCaption(int qType);

class TAssistPref : public TPref {
public:
    TDbType dbType = dbOracle;
    uint8_t addAlias = 2;
    wchar_t addDelim = 0;
    bool ignoreComm = true;
    std::array<TQueryPref*, kAssistQueries + 1> query{}; // [1..20]
    std::wstring custom, objFilter, objOrder, batchDelim;
    int32_t kwShowAfter = 2, historySize = 32, historyCtx = 3;
    bool historyDock = true;
    THistorySort historySort = hsMRU;
    TQualifyType addSchema = qwNone;
    uint8_t autoComm = 3;
    bool autoExp = true, intelSql = true;
    std::wstring ignoreNamePref, sugColsAfter;
    int32_t joinExpCnt = 4;
    std::wstring ddlUtility;
    int32_t paFlags = 0, paThreshold = 0, paThresholdIN = 0, paThresholdJoin = 0;
    bool useDBMS_OUTPUT = false;
    int32_t ctxOrder = 0;
    uint8_t cmtFields = 0;
    bool intelSnip = false;
    std::wstring addNoLock;
    uint8_t autoCorrKw = 0, autoCorrNm = 0, autoCorrQn = 0;
    std::wstring autoCorrLst;
    bool spell_real = false;
    int32_t fltStyle = 0, flt_Style = 0, fltHlt = 0, compareLimit = 0;
    TDBExplOption dbeShowSystem = poNo, dbeShowHints = poYes, dbeShowFolders = poYes, dbeSyncSCS = poNo,
                  dbeShowTypes = poNo, dbeShowFiles = poNo, dbeShowCmt = poNo, dbeShowAdv = poNo;
    int32_t aiKind = 0;
    bool autoUpdCache = false;
    int32_t dbeFltStyle = 0, synCheck = 3, sqlHistCount = 8;
    uint8_t aliasCase = 0, custAliasKind = 0;
    std::wstring custAliases;
    TFontProps dbeFont;

    explicit TAssistPref(TPref* parent);
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override;

    TQueryPref* GetQuery(int qType, std::wstring& qstr, bool showErr);
    bool IsPackage2() const;
    bool IsColumnsWithKeys() const;
    bool SetColumnsWithKeys(bool val);

    static std::wstring DefaultObjFilter();
    static std::wstring DefaultObjOrder();

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TAssistPref>(o); }
};

} // namespace qv
