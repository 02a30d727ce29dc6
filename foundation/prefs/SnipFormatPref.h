// Snippet groups ("snips"), formatting styles per database kind ("formats", each style
// also listed in the root's style index) and copy-SQL templates ("copySql").
#pragma once
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TSnipPref : public TPref {
public:
    std::wstring body;
    uint8_t _keyChar = 0; // key code + 1; 0 = the group's
    uint8_t _isCase = 0;  // 0 the group's rule, 1 ignore case, other = with case
    uint8_t _lastChar = 0;
    bool _single = false, _caseDiff = false, _prefKw = false;
    int32_t action = 0;
    std::wstring fmtStyle;

    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TSnipPref>(p); }
    uint8_t keyChar() const;
    bool isCase() const;
    std::wstring menuLeftCaption() const;
    std::wstring menuRightCaption() const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSnipPref>(o); }
};

class TSnipsPref : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    uint8_t _keyChar = 0;
    bool isCase = false;
    uint8_t _trgKey = 0; // the target's key + 1, 0 none; run time only

    explicit TSnipsPref(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TSnipPref>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TSnipsPref>(p); }
    uint8_t keyChar() const { return _trgKey ? static_cast<uint8_t>(_trgKey - 1) : _keyChar; }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TSnipsPref>(o); }
};

class TFormatRulePref : public TPref {
public:
    std::wstring body;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TFormatRulePref>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TFormatRulePref>(o); }
};

class TFormatRulesPref : public TPrefGroup {
public:
    bool autoIndent = false;
    TKwConvert kwConvert = toNone;
    TSeparateSql separate = seMulti;
    bool alignTypes = true, alignAssign = false, alignAlias = false;
    int32_t maxAlignLen = 0, maxBrkLen = 40, maxLineLen = 80;
    TCommasPosType commasPos = cmStackTrail, operPos = cmStackLead;
    TSpacePosType spaceBr = spCompact, spaceOper = spBoth;
    bool autoLowCase = true;

    explicit TFormatRulesPref(TPref* parent);
    TFormatRulesPref(const TFormatRulesPref& o);
    // Copies every field, the registration too: ExchangeContent gives that back.
    TFormatRulesPref& operator=(const TFormatRulesPref&) = default;
    ~TFormatRulesPref() override;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override;
    void SetFormat(int dbType);
    int DbType() const; // of the parent format group; -1 without one
private:
    void Register();
    TPrefRoot* registeredIn_ = nullptr;

protected:
    bool ExchangeContent(TPref& o) override;
};

// The style of exactly that caption among every style registered in root's tree; null when
// none has it (or caption is empty).
TFormatRulesPref* FindFormatStyle(TPrefRoot* root, const std::wstring& caption);

class TFormatPref : public TPrefGroup {
public:
    TDbType dbType = dbOracle;
    std::wstring kwList;

    explicit TFormatPref(TPref* parent) : TPrefGroup(parent, &PrefClassOf<TFormatRulesPref>) {}
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TFormatPref>(p); }
    TFormatRulesPref* GetDefRules(int index) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TFormatPref>(o); }
};
extern const wchar_t* const FormatDialectNames[kDbTypeCount];

class TCopySqlPref : public TPref {
public:
    std::wstring prefix, suffix, separ, escape = L"\\";
    int32_t lineLen = 40;
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TCopySqlPref>(p); }
    // The text wrapped for pasting into program code.
    std::wstring Exec(const std::wstring& text) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TCopySqlPref>(o); }
};

} // namespace qv
