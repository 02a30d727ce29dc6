// Preference classes of the code tools: refactoring templates ("rfRules"), unit-test
// templates ("utTempls"), test-data column associations ("datagen"), source-control
// projects and tools ("scsPrj"), bulk actions ("bulks") and schema-compare queries
// ("schemaCmp").
#pragma once
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

// True when the caption consists of exactly the blank-separated words (any order, any case;
// what remains may hold no letter).
bool CaptionHasWords(const std::wstring& caption, const std::wstring& words);

class TrfRulePref : public TPref {
public:
    std::wstring body;
    uint32_t minVer = 0;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TrfRulePref>(p); }
    int SubGroup() const override;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TrfRulePref>(o); }
};

class TrfRulesPref : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    TQualifyType addSchema = qwNone;
    // The dependencies wizard's option bits for this kind while the process runs (never saved;
    // 0: not chosen yet).
    uint32_t scanProcPars = 0;
    explicit TrfRulesPref(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TrfRulePref>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TrfRulesPref>(p); }
    TrfRulePref* FindTemplate(const std::wstring& name, uint32_t srvVsn) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TrfRulesPref>(o); }
};

class TutTemplate : public TPref {
public:
    std::wstring body, init, cleanup, check;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TutTemplate>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TutTemplate>(o); }
};

class TutTemplates : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    int32_t oType = 0;
    explicit TutTemplates(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TutTemplate>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TutTemplates>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TutTemplates>(o); }
};

class TColumnAssoc : public TPref {
public:
    std::wstring columnKeys; // one pattern per line
    int32_t columnRule = 0;  // 0 equal, 1 starts, 2 ends (and longer), other contains
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TColumnAssoc>(p); }
    bool MatchColumn(const std::wstring& colName) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TColumnAssoc>(o); }
};

class TDataGenPref : public TPrefGroup {
public:
    std::wstring customSet, dictWords;
    explicit TDataGenPref(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TColumnAssoc>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TDataGenPref>(p); }
    std::wstring GetColAssoc(const std::wstring& colName) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TDataGenPref>(o); }
};

class TSCSProjectPref : public TPref {
public:
    TSCSEngineType engine = scsSVN;
    std::wstring wspDir, URL, rootPath, login, password;
    bool onlyPrj = false;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TSCSProjectPref>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSCSProjectPref>(o); }
};

class TSCSPrefs : public TPrefGroup {
public:
    std::wstring svnPath, tfsPath, gitPath, p4Path, cmpPath, mergePath;
    int32_t cmpType = 0, mergeType = 0; // 0 the user's command line, 1 Beyond Compare, 2 WinMerge
    explicit TSCSPrefs(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TSCSProjectPref>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TSCSPrefs>(p); }
    // Command lines with %left, %right, (%out,) %ltitle, %rtitle placeholders.
    std::wstring GetDiffTool() const;
    std::wstring GetMergeTool() const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSCSPrefs>(o); }
};
bool IsCompareToolFound(int index);
// Replaces the placeholders of a tool command line (found in any case), each value quoted as one argument by
// the Windows command-line rules (so names with blanks or quotes stay one argument).
std::wstring FillToolCommand(const std::wstring& templ, const std::wstring& left, const std::wstring& right,
                             const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle);
std::wstring QuoteCmdArg(const std::wstring& arg);
// Forgets the detected tools (tests and module unload).
void ResetCompareTools();

class TBulkPref : public TPref {
public:
    std::wstring body;
    uint8_t execMode = 0, usageMode = 1;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TBulkPref>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TBulkPref>(o); }
};

class TBulkVarPref : public TPref {
public:
    std::wstring displayName;
    TVariableEditType editType = veSimple;
    std::wstring values, defValue, validQuery;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TBulkVarPref>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TBulkVarPref>(o); }
};

class TBulksPref : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    bool stopOnError = false, saveLog = false;
    std::wstring logFile;
    std::unique_ptr<TPrefGroup> variables;
    std::wstring objTypes = L"G";
    std::wstring objFilter;
    bool changeFilter = false;

    explicit TBulksPref(TPref* parent);
    TBulksPref(const TBulksPref& o);
    // Copies the fields; the variables stay with their group (ExchangeOwned moves them).
    TBulksPref& operator=(const TBulksPref& o);
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override;
    TObjSet GetObjectTypes() const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TBulksPref>(o); }
    void ExchangeOwned(TPref& other) override;
};

class TSchemaCompareQueryPref : public TPref {
public:
    int32_t qType = 0;
    std::wstring oType, query;
    int32_t linkByVal = 0;
    bool hasValue = false;
    std::wstring templType;
    bool hidden = false, noCompare = false;
    uint32_t minVer = 0;
    std::wstring condition;
    int32_t pathNameCnt = 0;
    std::wstring loadedObj, nameColumn;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    // Rules of one caption are variants by server version, template kind and condition: an
    // older file's rule replaces only the variant that it is.
    bool MergesWith(const TPref& old) const override;
    TPref* Clone(TPref* p) const override { return CloneOf<TSchemaCompareQueryPref>(p); }
    int SubGroup() const override { return qType == 3 ? 1 : 0; }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSchemaCompareQueryPref>(o); }
};

class TSchemaComparePref : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    bool useCache = true;
    std::wstring objTypes;
    explicit TSchemaComparePref(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TSchemaCompareQueryPref>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TSchemaComparePref>(p); }
    bool IsForTask(const std::wstring& taskName) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSchemaComparePref>(o); }
};

} // namespace qv
