#include "foundation/prefs/SnipFormatPref.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefText.h"

#include <algorithm>

// ---- snippets ----

namespace qv {

TMyPrefList* TSnipPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    body = l->GetHexStr("body", L"");
    _keyChar = static_cast<uint8_t>(l->GetInt("keyChar", 0));
    _isCase = static_cast<uint8_t>(l->GetInt("isCase", 0));
    action = l->GetInt("action", 0);
    fmtStyle = l->GetHexStr("fmtStyle", L"");
    return l;
}

TMyPrefList* TSnipPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("body", body, true);
    l->SetInt("keyChar", _keyChar);
    l->SetInt("isCase", _isCase);
    l->SetInt("action", action);
    l->SetHexStr("fmtStyle", fmtStyle, true);
    return l;
}

void TSnipPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TSnipPref*>(old);
    if (!o) return;
    body = o->body;
    _keyChar = o->_keyChar;
    _isCase = o->_isCase;
    const int v = MergeVersion(old);
    if (v > 49999) action = o->action;
    if (v > 70099) fmtStyle = o->fmtStyle;
}

uint8_t TSnipPref::keyChar() const {
    auto* g = dynamic_cast<const TSnipsPref*>(parent);
    if (_keyChar != 0 || !g) return static_cast<uint8_t>(_keyChar - 1);
    return g->keyChar();
}

bool TSnipPref::isCase() const {
    auto* g = dynamic_cast<const TSnipsPref*>(parent);
    if (_isCase != 0 || !g) return _isCase != 1;
    return g->isCase;
}

std::wstring TSnipPref::menuLeftCaption() const {
    std::wstring s = body;
    CompactBlanks(s, 30, true);
    return s;
}

std::wstring TSnipPref::menuRightCaption() const {
    static const wchar_t* const keys[] = {L"Ctrl Enter)",   L"Space)",     L"Tab)",        L"Enter)",
                                          L"Space or Tab)", L"Last Char)", L"Shift Enter)"};
    const int k = keyChar();
    if (k >= 10) return Caption() + L" (Alt " + std::to_wstring(k - 10) + L")";
    std::wstring s = Caption();
    if (k == 5 && _lastChar) s += static_cast<wchar_t>(_lastChar);
    if (k <= 6) s += std::wstring(L" + (") + keys[k];
    return s;
}

TMyPrefList* TSnipsPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    _keyChar = static_cast<uint8_t>(l->GetInt("keyChar", 0));
    isCase = l->GetBool("isCase", false);
    return l;
}

TMyPrefList* TSnipsPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetInt("keyChar", _keyChar);
    l->SetBool("isCase", isCase);
    return l;
}

void TSnipsPref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TSnipsPref*>(old);
    if (!o || MergeVersion(old) < 30) return;
    dbType = o->dbType;
    _keyChar = o->_keyChar;
    isCase = o->isCase;
}

// ---- formatting ----

const wchar_t* const FormatDialectNames[kDbTypeCount] = {L"PL/SQL",  L"T-SQL",    L"MySQL",      L"DB2",      L"ASE",
                                                         L"ASA",     L"Access",   L"PostgreSQL", L"Redshift", L"SQLite",
                                                         L"Netezza", L"Teradata", L"Greenplum"};

TMyPrefList* TFormatRulePref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (l) body = l->GetHexStr("body", L"");
    return l;
}

TMyPrefList* TFormatRulePref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (l) l->SetHexStr("body", body, true);
    return l;
}

void TFormatRulePref::Merge(TPref* old) {
    TPref::Merge(old);
    if (auto* o = dynamic_cast<TFormatRulePref*>(old)) body = o->body;
}

TFormatRulesPref::TFormatRulesPref(TPref* parent_) : TPrefGroup(parent_, &PrefClassOf<TFormatRulePref>) { Register(); }

TFormatRulesPref::TFormatRulesPref(const TFormatRulesPref& o)
    : TPrefGroup(o),
      autoIndent(o.autoIndent),
      kwConvert(o.kwConvert),
      separate(o.separate),
      alignTypes(o.alignTypes),
      alignAssign(o.alignAssign),
      alignAlias(o.alignAlias),
      maxAlignLen(o.maxAlignLen),
      maxBrkLen(o.maxBrkLen),
      maxLineLen(o.maxLineLen),
      commasPos(o.commasPos),
      operPos(o.operPos),
      spaceBr(o.spaceBr),
      spaceOper(o.spaceOper),
      autoLowCase(o.autoLowCase) {}

void TFormatRulesPref::Register() {
    if (!root) return;
    if (std::vector<TPref*>* idx = root->StyleIndex()) {
        idx->push_back(this);
        registeredIn_ = root;
    }
}

TFormatRulesPref* FindFormatStyle(TPrefRoot* root, const std::wstring& caption) {
    std::vector<TPref*>* idx = root && !caption.empty() ? root->StyleIndex() : nullptr;
    if (!idx) return nullptr;
    for (TPref* p : *idx)
        if (p->Caption() == caption) return static_cast<TFormatRulesPref*>(p);
    return nullptr;
}

TFormatRulesPref::~TFormatRulesPref() {
    if (registeredIn_)
        if (std::vector<TPref*>* idx = registeredIn_->StyleIndex())
            idx->erase(std::remove(idx->begin(), idx->end(), this), idx->end());
}

bool TFormatRulesPref::ExchangeContent(TPref& o) {
    // The style index lists each node by address: the registration stays with the node.
    auto& other = static_cast<TFormatRulesPref&>(o);
    TPrefRoot* mine = registeredIn_;
    TPrefRoot* theirs = other.registeredIn_;
    if (!ExchangeOf<TFormatRulesPref>(o)) return false;
    registeredIn_ = mine;
    other.registeredIn_ = theirs;
    return true;
}

TPref* TFormatRulesPref::Clone(TPref* p) const {
    auto* c = CloneGroup<TFormatRulesPref>(p);
    c->Register();
    return c;
}

TMyPrefList* TFormatRulesPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    autoIndent = l->GetBool("autoIndent", false);
    kwConvert = ReadEnumT(*l, "kwConvert", 6, toNone);
    maxBrkLen = l->GetInt("maxBrkLen", 40);
    maxLineLen = l->GetInt("maxLineLen", 80);
    separate = ReadEnumT(*l, "separate", 4, seMulti);
    alignTypes = l->GetBool("alignTypes", true);
    commasPos = ReadEnumT(*l, "commasPos", 5, cmStackTrail);
    operPos = ReadEnumT(*l, "operPos", 5, cmStackLead);
    spaceBr = ReadEnumT(*l, "spaceBr", 5, spCompact);
    spaceOper = ReadEnumT(*l, "spaceOper", 5, spBoth);
    alignAssign = l->GetBool("alignAssign", true);
    alignAlias = l->GetBool("alignAlias", true);
    maxAlignLen = l->GetInt("maxAlignLen", 40);
    autoLowCase = l->GetBool("autoLowCase", true);
    return l;
}

TMyPrefList* TFormatRulesPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetBool("autoIndent", autoIndent);
    l->SetInt("kwConvert", kwConvert);
    l->SetInt("maxBrkLen", maxBrkLen);
    l->SetInt("maxLineLen", maxLineLen);
    l->SetInt("separate", separate);
    l->SetBool("alignTypes", alignTypes);
    l->SetInt("commasPos", commasPos);
    l->SetInt("operPos", operPos);
    l->SetInt("spaceBr", spaceBr);
    l->SetInt("spaceOper", spaceOper);
    l->SetBool("alignAssign", alignAssign);
    l->SetBool("alignAlias", alignAlias);
    l->SetInt("maxAlignLen", maxAlignLen);
    l->SetBool("autoLowCase", autoLowCase);
    return l;
}

void TFormatRulesPref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TFormatRulesPref*>(old);
    if (!o) return;
    const int v = MergeVersion(old);
    if (v >= 30) {
        autoIndent = o->autoIndent;
        kwConvert = o->kwConvert;
        maxBrkLen = o->maxBrkLen;
        maxLineLen = o->maxLineLen;
    }
    if (v > 40000) {
        separate = o->separate;
        alignTypes = o->alignTypes;
        commasPos = o->commasPos;
        operPos = o->operPos;
        spaceBr = o->spaceBr;
        spaceOper = o->spaceOper;
    }
    if (v > 50199) alignAssign = o->alignAssign;
    if (v > 60099) {
        alignAlias = o->alignAlias;
        maxAlignLen = o->maxAlignLen;
    }
    if (v > 69999) autoLowCase = o->autoLowCase;
}

int TFormatRulesPref::DbType() const {
    auto* f = dynamic_cast<const TFormatPref*>(parent);
    return f ? f->dbType : -1;
}

void TFormatRulesPref::SetFormat(int dbType) {
    TPrefGroup* formats = root ? root->TopGroup(L"formats") : nullptr;
    if (!formats || dbType < 0 || dbType >= kDbTypeCount) return;
    TFormatPref* target = nullptr;
    for (int i = 0; i < formats->Count() && !target; ++i)
        if (auto* f = dynamic_cast<TFormatPref*>(formats->Kid(i)); f && f->dbType == dbType) target = f;
    if (target == parent) return;
    if (!target) {
        target = static_cast<TFormatPref*>(formats->AddKid(new TFormatPref(formats)));
        target->dbType = static_cast<TDbType>(dbType);
    }
    if (auto* g = dynamic_cast<TPrefGroup*>(parent)) g->prefs->Extract(this);
    target->AddKid(this);
    parent = target;
}

TMyPrefList* TFormatPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    kwList = l->GetHexStr("kwList", L"");
    if (FCaption.empty()) FCaption = FormatDialectNames[dbType];
    // Older files kept a kind's snippets and its only style inside the format section.
    TMyPrefList* raw = root ? root->raw_list.get() : nullptr;
    if (raw && raw->GetList(L"[" + name + L".snips]"))
        if (TPrefGroup* snips = root->TopGroup(L"snips")) {
            auto* s = static_cast<TSnipsPref*>(snips->AddKid(new TSnipsPref(snips)));
            s->Load(name + L".snips");
            s->FCaption = Caption() + L" Snippets";
            s->enabled = true;
            s->dbType = dbType;
        }
    if (raw && raw->GetList(L"[" + name + L".rules]")) {
        auto* st = static_cast<TFormatRulesPref*>(AddKid());
        st->Load(name + L".rules");
        st->FCaption = Caption() + L" Default Style";
        st->enabled = true;
        st->autoIndent = l->GetBool("autoIndent", false);
        st->kwConvert = ReadEnumT(*l, "kwConvert", 6, toNone);
    }
    return l;
}

TMyPrefList* TFormatPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetHexStr("kwList", kwList, true);
    return l;
}

void TFormatPref::Merge(TPref* old) {
    TPrefGroup::Merge(old);
    auto* o = dynamic_cast<TFormatPref*>(old);
    if (!o) return;
    const int v = MergeVersion(old);
    if (v > 24) dbType = o->dbType;
    if (v >= 50000) {
        kwList = o->kwList;
        return;
    }
    const std::wstring mark = L"[Preferred keywords]";
    size_t mine = kwList.find(mark);
    if (mine == std::wstring::npos) {
        kwList = o->kwList;
        return;
    }
    size_t theirs = o->kwList.find(mark);
    std::wstring head = theirs == std::wstring::npos ? o->kwList + L"\r\n" : o->kwList.substr(0, theirs);
    kwList = head + kwList.substr(mine);
}

TFormatRulesPref* TFormatPref::GetDefRules(int index) const {
    if (Count() == 0) return nullptr;
    index = std::clamp(index, 0, Count() - 1);
    return static_cast<TFormatRulesPref*>(Kid(index));
}

// ---- copy SQL ----

TMyPrefList* TCopySqlPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    prefix = l->GetHexStr("prefix", L"");
    suffix = l->GetHexStr("suffix", L"");
    separ = l->GetHexStr("separ", L"");
    escape = l->GetHexStr("escape", L"\\");
    lineLen = l->GetInt("lineLen", 40);
    return l;
}

TMyPrefList* TCopySqlPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("prefix", prefix, true);
    l->SetHexStr("suffix", suffix, true);
    l->SetHexStr("separ", separ, true);
    l->SetHexStr("escape", escape, true);
    l->SetInt("lineLen", lineLen);
    return l;
}

void TCopySqlPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TCopySqlPref*>(old);
    if (!o || MergeVersion(old) < 40101) return;
    prefix = o->prefix;
    suffix = o->suffix;
    separ = o->separ;
    escape = o->escape;
    lineLen = o->lineLen;
}

namespace {
void ReplaceAll(std::wstring& s, const std::wstring& what, const std::wstring& with) {
    if (what.empty()) return;
    for (size_t p = s.find(what); p != std::wstring::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
}
} // namespace

std::wstring TCopySqlPref::Exec(const std::wstring& text) const {
    std::wstring r = text;
    if (!text.empty()) {
        if (!escape.empty()) {
            size_t q = prefix.find_first_of(L"\"'");
            if (q != std::wstring::npos) {
                const std::wstring quote(1, prefix[q]);
                // The escape itself first, or a path such as C:\temp would lose its backslash
                // to the next character in the target language.
                if (escape != quote) ReplaceAll(r, escape, escape + escape);
                ReplaceAll(r, quote, escape + quote);
            }
        }
        const std::wstring join = (static_cast<int>(text.size()) >= lineLen && !separ.empty()) ? separ : L" ";
        std::wstring out;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i] == L'\r' || r[i] == L'\n') {
                if (r[i] == L'\r' && i + 1 < r.size() && r[i + 1] == L'\n') ++i;
                out += join;
            } else {
                out += r[i];
            }
        }
        r = out;
    }
    return prefix + r + suffix;
}

} // namespace qv
