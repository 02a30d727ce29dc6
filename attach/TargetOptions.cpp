#include "attach/TargetOptions.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

TTrgValueRow PickRow(const wchar_t* key, std::vector<std::pair<const wchar_t*, intptr_t>> items, intptr_t value) {
    TTrgValueRow r;
    r.key = key;
    r.edit = TTrgRowEdit::Pick;
    for (const auto& [t, v] : items) {
        r.picks.push_back({t, nullptr, v});
        if (v == value) r.value = t;
    }
    return r;
}

template <class T, class Get>
void AddOfKind(std::vector<TTrgChoice>& out, TPrefGroup* g, int kind, Get dbTypeOf) {
    if (!g) return;
    for (int i = 0; i < g->Count(); ++i)
        if (auto* p = dynamic_cast<T*>(g->Kid(i)); p && (kind < 0 || dbTypeOf(*p) == kind))
            out.push_back({p->Caption(), p, 0});
}

int IndexOfNode(const std::vector<TTrgChoice>& l, const TPref* node) {
    if (!node) return 0;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].node == node) return int(i);
    return 0;
}

} // namespace

std::unique_ptr<TTargetOptionsModel> MakeTargetOptionsModel(const TTargetPref& pref, const std::wstring& exePath,
                                                            const std::wstring& title) {
    static TPrefsRoot empty(L"");
    auto* root = dynamic_cast<TPrefsRoot*>(pref.root);
    return std::make_unique<TTargetOptionsModel>(pref, root ? *root : empty, exePath, title);
}

std::wstring UnsupportedWindowText(const std::wstring& cls) { return L"Unsupported window class (" + cls + L")."; }

TTargetOptionsModel::TTargetOptionsModel(const TTargetPref& pref, TPrefsRoot& root, const std::wstring& exePath,
                                         const std::wstring& title)
    : root_(root) {
    rows.resize(trRowCount);
    rows[trCaption].key = L"Caption";
    rows[trCaption].value = pref.FCaption.empty() ? pref.exeName + L" " + pref.clsName : pref.FCaption;
    rows[trEnabled] = PickRow(L"Enabled", {{L"False", 0}, {L"True", 1}}, pref.enabled ? 1 : 0);
    rows[trScope] = PickRow(L"Scope", {{L"Global", 0}, {L"Current Process", 1}, {L"Current Window", 2}}, pref.scope);
    TTrgValueRow& exe = rows[trExeName];
    exe.key = L"Target Exe Name";
    exe.edit = TTrgRowEdit::Pick;
    // The stored mask stays choosable next to the host's path and file name.
    for (const std::wstring& s : {pref.exeName, exePath, GetFileName(exePath)})
        if (!s.empty() &&
            std::none_of(exe.picks.begin(), exe.picks.end(), [&](const TTrgChoice& c) { return c.text == s; }))
            exe.picks.push_back({s, nullptr, 0});
    exe.value = pref.exeName;
    TTrgValueRow& ttl = rows[trTitle];
    ttl.key = L"Target Title";
    ttl.edit = TTrgRowEdit::PickText;
    if (!title.empty()) ttl.picks.push_back({title, nullptr, 0});
    ttl.value = pref.exeTitle;
    rows[trClass].key = L"Target Window Class";
    rows[trClass].edit = TTrgRowEdit::ReadOnly;
    rows[trClass].value = pref.clsName;
    rows[trIntegr] = PickRow(
        L"Environment Integration",
        {{L"Context Menu", tiContext}, {L"Main Menu", tiTop}, {L"Full", tiFull}, {L"None", tiNone}}, pref.integr);
    rows[trHotTrack] = PickRow(L"Use Ctrl+Click", {{L"False", 0}, {L"True", 1}}, pref.hotTrack ? 1 : 0);
    rows[trSelKey] = PickRow(L"List Item Selection Key", {{L"Enter", 0}, {L"Tab", 1}, {L"Enter,Tab", 2}}, pref.selKey);

    assists.push_back({L"None", nullptr, 0});
    std::vector<TTrgChoice> sorted;
    AddOfKind<TAssistPref>(sorted, root.assists.get(), -1, [](const TAssistPref& a) { return int(a.dbType); });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TTrgChoice& a, const TTrgChoice& b) { return CompareIdentText(a.text, b.text) < 0; });
    assists.insert(assists.end(), sorted.begin(), sorted.end());
    assistSel = 0;
    if (pref.assist)
        for (size_t i = 1; i < assists.size(); ++i)
            if (assists[i].text == static_cast<const TPref*>(pref.assist)->Caption()) {
                assistSel = int(i);
                break;
            }
    FillDependentLists();
    sqlRefSel = 0;
    for (size_t i = 0; i < sqlRefs.size(); ++i)
        if (sqlRefs[i].value == pref.sqlRef) {
            sqlRefSel = int(i);
            break;
        }
    auto byCaption = [](const std::vector<TTrgChoice>& l, const TPref* p) {
        if (!p) return 0;
        for (size_t i = 1; i < l.size(); ++i)
            if (l[i].text == p->Caption()) return int(i);
        return 0;
    };
    formatSel = byCaption(formats, pref.rules);
    snipsSel = byCaption(snips, pref.snips);
    rfSel = byCaption(rfRules, pref.rfPrefs);
}

int TTargetOptionsModel::Kind() const {
    const TPref* a = assists[size_t(assistSel)].node;
    return a ? int(static_cast<const TAssistPref*>(a)->dbType) : -1;
}

void TTargetOptionsModel::FillDependentLists() {
    const int k = Kind();
    sqlRefs = {{L"None", nullptr, 0}, {L"Automatic", nullptr, kNoSqlRef}};
    for (const TSqlRefEntry& e : SqlRefList)
        if (k < 0 || int(e.dbType) == k) sqlRefs.push_back({e.name, nullptr, e.id});
    formats = {{L"None", nullptr, 0}};
    for (TPref* p : root_.rules)
        if (k < 0 || static_cast<TFormatRulesPref*>(p)->DbType() == k) formats.push_back({p->Caption(), p, 0});
    snips = {{L"None", nullptr, 0}};
    AddOfKind<TSnipsPref>(snips, root_.snips.get(), k, [](const TSnipsPref& s) { return int(s.dbType); });
    rfRules = {{L"None", nullptr, 0}};
    AddOfKind<TrfRulesPref>(rfRules, root_.rfRules.get(), k, [](const TrfRulesPref& r) { return int(r.dbType); });
    sqlRefSel = std::min(sqlRefSel, int(sqlRefs.size()) - 1);
    formatSel = std::min(formatSel, int(formats.size()) - 1);
    snipsSel = std::min(snipsSel, int(snips.size()) - 1);
    rfSel = std::min(rfSel, int(rfRules.size()) - 1);
}

void TTargetOptionsModel::SelectAssist(int index) {
    if (index < 0 || index >= int(assists.size())) return;
    assistSel = index;
    if (!assists[size_t(index)].node) return;
    FillDependentLists();
    const int32_t autoId = FindSqlRefId(Kind(), 0, 0);
    sqlRefSel = 0;
    for (size_t i = 0; i < sqlRefs.size(); ++i)
        if (sqlRefs[i].value == autoId) {
            sqlRefSel = int(i);
            break;
        }
    formatSel = formats.size() > 1 ? 1 : 0;
    snipsSel = snips.size() > 1 ? 1 : 0;
    rfSel = rfRules.size() > 1 ? 1 : 0;
}

intptr_t TTargetOptionsModel::PickValue(int row) const {
    const TTrgValueRow& r = rows[size_t(row)];
    for (const TTrgChoice& c : r.picks)
        if (c.text == r.value) return c.value;
    return 0;
}

void TTargetOptionsModel::Apply(TTargetPref*& pref) const {
    if (PickValue(trScope) == tsWindow && dynamic_cast<TPrefGroup*>(pref->parent))
        pref = static_cast<TTargetPref*>(pref->CloneToParent());
    TTargetPref& p = *pref;
    p.FCaption = rows[trCaption].value;
    p.SetExeName(rows[trExeName].value);
    p.SetExeTitle(rows[trTitle].value);
    p.enabled = PickValue(trEnabled) != 0;
    p.scope = static_cast<TTargetScope>(PickValue(trScope));
    p.integr = static_cast<TTargetIntegr>(PickValue(trIntegr));
    p.hotTrack = PickValue(trHotTrack) != 0;
    p.selKey = int32_t(PickValue(trSelKey));
    p.assist = static_cast<TAssistPref*>(assists[size_t(assistSel)].node);
    p.sqlRef = int32_t(sqlRefs[size_t(sqlRefSel)].value);
    p.rules = static_cast<TFormatRulesPref*>(formats[size_t(formatSel)].node);
    p.snips = static_cast<TSnipsPref*>(snips[size_t(snipsSel)].node);
    p.rfPrefs = static_cast<TrfRulesPref*>(rfRules[size_t(rfSel)].node);
    if (p.assist && p.assist->dbType == dbOracle)
        p.dcType = dcOci;
    else if (p.assist && p.assist->dbType == dbMySql)
        p.dcType = dcMySql;
}

} // namespace qv
