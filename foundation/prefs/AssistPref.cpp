/*
 * Loads, saves, merges and clones two kinds of settings: catalogue queries, and the Code
 * Assistance options, which choose one query per query type. The options hold plain pointers to
 * kids of the root's "queries" group, while the stored form holds captions. Load, Merge and Clone
 * therefore look captions up in the tree the object belongs to, and that group has to be filled
 * first. Load and Save let the base class go first and give up when it returns null.
 */
#include "foundation/prefs/AssistPref.h"

#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"

// ---- TQueryPref ----

namespace qv {

// When the base returns no list, the null is passed on and the fields here keep their values.
TMyPrefList* TQueryPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    queryType = ReadEnumT(*l, "queryType", kQueryTypeCount, qtNone);
    queryText = l->GetHexStr("queryText", L"");
    minVer = static_cast<uint32_t>(l->GetInt("minVer", 0));
    return l;
}

TMyPrefList* TQueryPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetInt("queryType", queryType);
    l->SetHexStr("queryText", queryText, true);
    // The unsigned value is stored as a signed one and cast back by Load, so 0x80000000 is written
    // as -2147483648 and returns unchanged.
    l->SetInt("minVer", static_cast<int32_t>(minVer));
    return l;
}

// Queries that differ in minVer stay apart even where the base would merge them. An old setting of
// another class is judged by the base alone.
bool TQueryPref::MergesWith(const TPref& old) const {
    auto* o = dynamic_cast<const TQueryPref*>(&old);
    return TPref::MergesWith(old) && (!o || o->minVer == minVer);
}

void TQueryPref::Merge(TPref* old) {
    // Merging an older file keeps the current catalogue queries unless that file was
    // exported to replace them.
    auto* o = dynamic_cast<TQueryPref*>(old);
    if (!o || o->exportCode != 2) return;
    dbType = o->dbType;
    queryType = o->queryType;
    queryText = o->queryText;
    minVer = o->minVer;
}

TPref* TQueryPref::Clone(TPref* p) const { return CloneOf<TQueryPref>(p); }

bool TQueryPref::UsesCatalogApi() const { return PrefStartsText(queryText, L"#USE CATALOG API;"); }

// ---- TAssistPref ----

std::wstring TAssistPref::DefaultObjFilter() {
    // Positions count from 1, so position 18 is index 17; the other 31 characters stay zero. Load
    // takes 32 as the least valid length.
    std::wstring f(32, L'\0');
    f[17] = L'\x01'; // position 18: public synonyms collapsed
    return f;
}

std::wstring TAssistPref::DefaultObjOrder() {
    return std::wstring{L'\x1A', L'\x19', L'\x05', L'\x18', L'\x0A', L'\x03', L'\x02', L'\x1E'};
}

// Filled here so that an object never loaded already has a filter of full length for IsPackage2 to
// read.
TAssistPref::TAssistPref(TPref* parent_) : TPref(parent_), objFilter(DefaultObjFilter()), objOrder(DefaultObjOrder()) {}

namespace {
TPrefGroup* Queries(const TPref& p) { return p.root ? p.root->TopGroup(L"queries") : nullptr; }

// An empty caption means no choice and gives null, as does a caption without a kid or a kid of
// another class. Nothing is reported here.
TQueryPref* ResolveQuery(const TPref& p, const std::wstring& caption) {
    if (caption.empty()) return nullptr;
    TPrefGroup* q = Queries(p);
    return q ? dynamic_cast<TQueryPref*>(q->FindKid(caption)) : nullptr;
}

TDBExplOption ReadExpl(const TMyPrefList& l, const char* key, TDBExplOption def) { return ReadEnumT(l, key, 4, def); }
} // namespace

// Each setting is read with a default, so a list written before the setting existed still loads.
// The keys have to match those in Save; one renamed on a single side would lose its value
// silently.
TMyPrefList* TAssistPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    // Kept to 16 bits, so the result is the same where wchar_t has 32: a stored 65537 gives 1.
    addDelim = static_cast<wchar_t>(l->GetInt("addDelim", 0) & 0xFFFF);
    addAlias = static_cast<uint8_t>(l->GetInt("addAlias", 2));
    addSchema = ReadEnumT(*l, "addSchema", 4, qwNone);
    autoExp = l->GetBool("autoExp", true);
    autoComm = static_cast<uint8_t>(l->GetInt("autoComm", 3));
    ignoreComm = l->GetBool("ignoreComm", true);
    custom = l->GetHexStr("custom", L"");
    batchDelim = l->GetHexStr("batchDelim", L"");
    intelSql = l->GetBool("intelSql", true);
    kwShowAfter = l->GetInt("kwShowAfter", 2);
    // Slots start at 1 and share their index with QueryTypeKeys. A caption that is not found
    // leaves its slot null, which GetQuery treats as a missing query.
    for (int q = 1; q <= kAssistQueries; ++q)
        query[static_cast<size_t>(q)] = ResolveQuery(*this, l->GetHexStr(QueryTypeKeys[q], L""));
    objFilter = l->GetHexStr("objFiltr", L"");
    // A filter of 31 characters or fewer, also the empty one of a missing key, is replaced whole
    // and not padded.
    if (objFilter.size() < 32) objFilter = DefaultObjFilter();
    objOrder = l->GetHexStr("objOrder", DefaultObjOrder());
    // Older lists get the positions they lack put in front. As each goes to the start, the last
    // one ends up first: 05 0A becomes 18 05 0A, then 19 18 05 0A, then 1A 19 18 05 0A. Positions
    // already present stay where they are.
    if (root && root->OptionsVersion() < 30516)
        for (wchar_t pos : {L'\x18', L'\x19', L'\x1A'})
            if (objOrder.find(pos) == std::wstring::npos) objOrder.insert(objOrder.begin(), pos);
    historySize = l->GetInt("historySize", 32);
    historyCtx = l->GetInt("historyCtx", 3);
    historyDock = l->GetBool("historyDock", true);
    historySort = ReadEnumT(*l, "historySort", 3, hsMRU);
    ignoreNamePref = l->GetStr("ignoreNamePref", L"TBL_,TFN_,V_");
    sugColsAfter = l->GetStr("sugColsAfter", L"");
    joinExpCnt = l->GetInt("joinExpCnt", 4);
    ddlUtility = l->GetHexStr("ddlUtility", L"");
    paFlags = l->GetInt("paFlags", 7);
    paThreshold = l->GetInt("paThreshold", 1000);
    paThresholdIN = l->GetInt("paThresholdIN", 1000);
    paThresholdJoin = l->GetInt("paThresholdJoin", 500000);
    useDBMS_OUTPUT = l->GetBool("useDBMS_OUTPUT", true);
    ctxOrder = l->GetInt("ctxOrder", 0);
    cmtFields = static_cast<uint8_t>(l->GetInt("cmtFields", 1));
    intelSnip = l->GetBool("intelSnip", true);
    addNoLock = l->GetHexStr("addNoLock", L"");
    autoCorrKw = static_cast<uint8_t>(l->GetInt("autoCorrKw", 1));
    autoCorrNm = static_cast<uint8_t>(l->GetInt("autoCorrNm", 2));
    autoCorrQn = static_cast<uint8_t>(l->GetInt("autoCorrQn", 1));
    autoCorrLst = l->GetHexStr("autoCorrLst", L"");
    spell_real = l->GetBool("spell_real", false);
    fltStyle = l->GetInt("fltStyle", 0);
    flt_Style = fltStyle;
    fltHlt = l->GetInt("fltHlt", 255);
    compareLimit = l->GetInt("compareLimit", 1000000);
    dbeShowSystem = ReadExpl(*l, "dbeShowSystem", poNo);
    dbeShowHints = ReadExpl(*l, "dbeShowHints", poYes);
    dbeShowFolders = ReadExpl(*l, "dbeShowFolders", poYes);
    dbeSyncSCS = ReadExpl(*l, "dbeSyncSCS", poNo);
    dbeShowTypes = ReadExpl(*l, "dbeShowTypes", poYes);
    dbeShowFiles = ReadExpl(*l, "dbeShowFiles", poYes);
    dbeShowCmt = ReadExpl(*l, "dbeShowCmt", poYes);
    dbeShowAdv = ReadExpl(*l, "dbeShowAdv", poYes);
    aiKind = l->GetInt("aiKind", 1);
    autoUpdCache = l->GetBool("autoUpdCache", true);
    dbeFltStyle = l->GetInt("dbeFltStyle", 1);
    synCheck = l->GetInt("synCheck", 3);
    sqlHistCount = l->GetInt("sqlHistCount", 8);
    aliasCase = static_cast<uint8_t>(l->GetInt("aliasCase", 0));
    custAliasKind = static_cast<uint8_t>(l->GetInt("custAliasKind", 0));
    custAliases = l->GetHexStr("custAliases", L"");
    TFontProps def{L"Tahoma", 8, clWindowText, 0};
    dbeFont.Load(*l, "dbefont", def);
    return l;
}

TMyPrefList* TAssistPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    TPrefGroup* q = Queries(*this);
    l->SetInt("dbType", dbType);
    l->SetInt("addDelim", addDelim);
    l->SetInt("addAlias", addAlias);
    l->SetInt("addSchema", addSchema);
    l->SetBool("autoExp", autoExp);
    l->SetInt("autoComm", autoComm);
    l->SetBool("ignoreComm", ignoreComm);
    l->SetHexStr("custom", custom, true);
    l->SetHexStr("batchDelim", batchDelim, true);
    l->SetBool("intelSql", intelSql);
    l->SetInt("kwShowAfter", kwShowAfter);
    // Captions are stored, as pointers mean nothing in a file. Without a queries group each slot
    // is written as an empty text, which Load turns back into null.
    for (int k = 1; k <= kAssistQueries; ++k)
        l->SetHexStr(QueryTypeKeys[k], q ? q->FindCaption(query[static_cast<size_t>(k)]) : std::wstring(), true);
    l->SetHexStr("objFiltr", objFilter, false);
    l->SetHexStr("objOrder", objOrder, false);
    l->SetInt("historySize", historySize);
    l->SetInt("historyCtx", historyCtx);
    l->SetBool("historyDock", historyDock);
    l->SetInt("historySort", historySort);
    l->SetStr("ignoreNamePref", ignoreNamePref);
    l->SetStr("sugColsAfter", sugColsAfter);
    l->SetInt("joinExpCnt", joinExpCnt);
    l->SetHexStr("ddlUtility", ddlUtility, true);
    l->SetInt("paFlags", paFlags);
    l->SetInt("paThreshold", paThreshold);
    l->SetInt("paThresholdIN", paThresholdIN);
    l->SetInt("paThresholdJoin", paThresholdJoin);
    // For another database the key is not written, and Load gives true for a list without it.
    if (dbType == dbOracle) l->SetBool("useDBMS_OUTPUT", useDBMS_OUTPUT);
    l->SetInt("ctxOrder", ctxOrder);
    l->SetInt("cmtFields", cmtFields);
    l->SetBool("intelSnip", intelSnip);
    l->SetHexStr("addNoLock", addNoLock, true);
    l->SetInt("autoCorrKw", autoCorrKw);
    l->SetInt("autoCorrNm", autoCorrNm);
    l->SetInt("autoCorrQn", autoCorrQn);
    l->SetHexStr("autoCorrLst", autoCorrLst, true);
    l->SetBool("spell_real", spell_real);
    l->SetInt("fltStyle", fltStyle);
    l->SetInt("fltHlt", fltHlt);
    l->SetInt("compareLimit", compareLimit);
    l->SetInt("dbeShowSystem", dbeShowSystem);
    l->SetInt("dbeShowHints", dbeShowHints);
    l->SetInt("dbeShowFolders", dbeShowFolders);
    l->SetInt("dbeSyncSCS", dbeSyncSCS);
    l->SetInt("dbeShowTypes", dbeShowTypes);
    l->SetInt("dbeShowFiles", dbeShowFiles);
    l->SetInt("dbeShowCmt", dbeShowCmt);
    l->SetInt("dbeShowAdv", dbeShowAdv);
    l->SetInt("aiKind", aiKind);
    l->SetBool("autoUpdCache", autoUpdCache);
    l->SetInt("dbeFltStyle", dbeFltStyle);
    l->SetInt("synCheck", synCheck);
    l->SetInt("sqlHistCount", sqlHistCount);
    l->SetInt("aliasCase", aliasCase);
    l->SetInt("custAliasKind", custAliasKind);
    l->SetHexStr("custAliases", custAliases, true);
    dbeFont.Save(*l, "dbefont");
    return l;
}

void TAssistPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TAssistPref*>(old);
    if (!o) return;
    dbType = o->dbType;
    // Only export code 2 replaces the current choices. The pointers of o lead into its own tree,
    // so each is turned into a caption and looked up under this root; a caption not found here
    // leaves the slot null.
    if (o->exportCode == 2) {
        TPrefGroup* oq = Queries(*o);
        for (int k = 1; k <= kAssistQueries; ++k) {
            TQueryPref* r = o->query[static_cast<size_t>(k)];
            query[static_cast<size_t>(k)] = ResolveQuery(*this, (oq && r) ? oq->FindCaption(r) : std::wstring());
        }
    }
    // Each step below takes settings only from a file new enough for them, so that mere defaults
    // in o do not overwrite current values. The steps add up: 60150 passes each test up to > 60099
    // and brings ctxOrder, but fails > 60199 and leaves intelSnip alone.
    const int v = MergeVersion(old);
    if (v >= 20) {
        addDelim = o->addDelim;
        autoExp = o->autoExp;
    }
    if (v >= 25) {
        ignoreComm = o->ignoreComm;
        custom = o->custom;
    }
    if (v >= 30) {
        addAlias = o->addAlias;
        historySize = o->historySize;
        objFilter = o->objFilter;
        // A shorter order would drop entries: against a current one of eight, a list of five is
        // ignored, while one of eight or more replaces it.
        if (o->objOrder.size() >= objOrder.size()) objOrder = o->objOrder;
    }
    if (v >= 31) addSchema = o->addSchema;
    if (v > 30500) {
        batchDelim = o->batchDelim;
        historyCtx = o->historyCtx;
        historySort = o->historySort;
    }
    if (v > 30528) historyDock = o->historyDock;
    if (v > 40000) {
        intelSql = o->intelSql;
        kwShowAfter = o->kwShowAfter;
        autoComm = o->autoComm;
    }
    if (v > 49999) {
        ignoreNamePref = o->ignoreNamePref;
        sugColsAfter = o->sugColsAfter;
        joinExpCnt = o->joinExpCnt;
    }
    if (v > 59999) {
        ddlUtility = o->ddlUtility;
        paFlags = o->paFlags;
        paThreshold = o->paThreshold;
        paThresholdIN = o->paThresholdIN;
        paThresholdJoin = o->paThresholdJoin;
    }
    if (v > 60099) {
        useDBMS_OUTPUT = o->useDBMS_OUTPUT;
        ctxOrder = o->ctxOrder;
        cmtFields = o->cmtFields;
    }
    if (v > 60199) {
        intelSnip = o->intelSnip;
        addNoLock = o->addNoLock;
        autoCorrKw = o->autoCorrKw;
        autoCorrNm = o->autoCorrNm;
        autoCorrQn = o->autoCorrQn;
        autoCorrLst = o->autoCorrLst;
        spell_real = o->spell_real;
    }
    if (v > 60299) {
        fltStyle = o->fltStyle;
        fltHlt = o->fltHlt;
        compareLimit = o->compareLimit;
    }
    if (v > 60499) {
        dbeShowSystem = o->dbeShowSystem;
        dbeShowHints = o->dbeShowHints;
        dbeShowFolders = o->dbeShowFolders;
        dbeSyncSCS = o->dbeSyncSCS;
        dbeShowTypes = o->dbeShowTypes;
    }
    if (v > 69999) {
        aiKind = o->aiKind;
        autoUpdCache = o->autoUpdCache;
        dbeShowFiles = o->dbeShowFiles;
    }
    if (v > 70099) {
        dbeFltStyle = o->dbeFltStyle;
        dbeShowCmt = o->dbeShowCmt;
    }
    if (v > 70199) synCheck = o->synCheck;
    if (v > 79999) sqlHistCount = o->sqlHistCount;
    if (v > 90199) {
        aliasCase = o->aliasCase;
        custAliasKind = o->custAliasKind;
        custAliases = o->custAliases;
    }
    if (v > 90499) {
        dbeShowAdv = o->dbeShowAdv;
        dbeFont = o->dbeFont;
    }
}

// Under the same root the query pointers can be shared. Under another root they would lead into
// the wrong tree, so each slot is looked up again by caption and becomes null where the new tree
// has no match.
TPref* TAssistPref::Clone(TPref* p) const {
    auto* c = CloneOf<TAssistPref>(p);
    if (c->root != root) {
        TPrefGroup* mine = Queries(*this);
        for (int k = 1; k <= kAssistQueries; ++k) {
            TQueryPref* r = query[static_cast<size_t>(k)];
            c->query[static_cast<size_t>(k)] = ResolveQuery(*c, (mine && r) ? mine->FindCaption(r) : std::wstring());
        }
    }
    return c;
}

// These types are found by caption, so the texts have to match kids of the queries group. GetQuery
// asks here only for a type outside the slots 1 to kAssistQueries.
const wchar_t* FixedQueryCaption(int qType) {
    if (qType == qtPackage2) return L"Package Source (Oracle)";
    if (qType == qtObjArgs) return L"Object Type Args (Oracle)";
    return nullptr;
}

// Gives a query and its text together or neither: a query with an empty text counts as missing, so
// null comes back and qstr is empty.
TQueryPref* TAssistPref::GetQuery(int qType, std::wstring& qstr, bool showErr) {
    TQueryPref* q = nullptr;
    if (qType >= 1 && qType <= kAssistQueries)
        q = query[static_cast<size_t>(qType)];
    else if (const wchar_t* caption = FixedQueryCaption(qType))
        q = ResolveQuery(*this, caption);
    qstr.clear();
    if (q) qstr = q->queryText;
    if (!qstr.empty()) return q;
    if (showErr) {
        // The message leaves out the key's first two characters. A type outside the table gives an
        // empty name instead of a read past its end.
        std::wstring key =
            (qType >= 0 && qType < kQueryTypeCount) ? PrefAnsiDecode(QueryTypeKeys[qType]).substr(2) : L"";
        PrefsReport(pmShowError, L"Can't find the \"" + key + L"\" query.\r\nCorrect Code Assistance options.");
    }
    return nullptr;
}

// True as soon as one type from otPackVar to otPackCur has a filter character other than 2.
// filterPos counts from 1, so 18 reads index 17; 0 and positions past the filter's end are
// skipped.
bool TAssistPref::IsPackage2() const {
    for (int t = otPackVar; t <= otPackCur; ++t) {
        size_t pos = ObjTypeInfo[t].filterPos;
        if (pos >= 1 && pos <= objFilter.size() && objFilter[pos - 1] != L'\x02') return true;
    }
    return false;
}

// The caption decides, so renaming a query can change the answer. SQLite is always true, and for
// other databases an empty slot gives false.
bool TAssistPref::IsColumnsWithKeys() const {
    if (dbType == dbSqlite) return true;
    const TQueryPref* q = query[qtColumns];
    return q && q->Caption().find(L"Keys") != std::wstring::npos;
}

// Takes the first enabled column query of the current database whose caption has "Keys" or lacks
// it, as val asks. When there is none the choice stays and the answer is false. For SQLite,
// IsColumnsWithKeys stays true whichever is taken.
bool TAssistPref::SetColumnsWithKeys(bool val) {
    TPrefGroup* qs = Queries(*this);
    if (!qs) return false;
    for (int i = 0; i < qs->Count(); ++i) {
        auto* q = dynamic_cast<TQueryPref*>(qs->Kid(i));
        if (q && q->enabled && q->queryType == qtColumns && q->dbType == dbType &&
            (q->Caption().find(L"Keys") != std::wstring::npos) == val) {
            query[qtColumns] = q;
            return true;
        }
    }
    return false;
}

} // namespace qv
