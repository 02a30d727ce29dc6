#include "compare/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

#include <stdexcept>

namespace qv {

namespace {

// The context level of a catalogue query kind: what a compared context of that kind fixes.
int ContextLevel(TQueryType q) {
    switch (q) {
        case qtDatabases:
            return 0;
        case qtSchemas:
            return 1;
        case qtObjects:
            return 2;
        case qtColumns:
        case qtArgs:
        case qtPackage:
        case qtDDL:
        case qtSynonym:
        case qtObjType:
        case qtObjArgs:
            return 3;
        default:
            return 0;
    }
}

bool PlaceholderName(const std::wstring& n) { return EqualText(n, L"noDb") || EqualText(n, L"noSchema"); }

} // namespace

void AddOnce(std::wstring& list, const std::wstring& item) {
    std::size_t at = 0;
    while ((at = list.find(item, at)) != std::wstring::npos) {
        const bool starts = at == 0 || list.compare(at - 2, 2, L", ") == 0;
        const std::size_t end = at + item.size();
        if (starts && (end == list.size() || list.compare(end, 2, L", ") == 0)) return;
        at = end;
    }
    if (!list.empty()) list += L", ";
    list += item;
}

void TSchemaCompare::InitCompare() {
    qType = static_cast<TQueryType>(objInfo[0].ad.qType + 1);
    rootLevel = ContextLevel(qType);
    for (int side = 0; side < (hasTarget ? 2 : 1); ++side) {
        TSchCmpSide& s = objInfo[side];
        auto root = std::make_unique<TSchCmpItem>(this);
        PCacheObject ctx = rootLevel > 0 ? s.ad.pobj[rootLevel] : nullptr;
        root->objType = rootLevel == 0 ? L"Server" : ctx ? CacheObjTypeName(*ctx) : std::wstring();
        const std::wstring name = ctx ? ctx->name() : std::wstring();
        root->linkByVal = hasTarget ? 1 : 0;
        (hasTarget ? root->value[side] : root->objName) = name;
        std::wstring desc;
        if (rootLevel == 0) {
            desc = L"server ";
        } else {
            desc = ctx ? LowerStr(CacheObjTypeName(*ctx)) : std::wstring();
            std::wstring names;
            for (int lv = 1; lv <= rootLevel; ++lv) {
                const std::wstring n = s.ad.pobj[lv] ? s.ad.pobj[lv]->name() : std::wstring();
                if (n.empty() || PlaceholderName(n)) continue;
                names += (names.empty() ? L"" : L".") + n;
            }
            desc += L" " + names + L" on ";
        }
        s.rootName = desc + (s.am ? s.am->GetConnName() : std::wstring());
        s.root = std::move(root);
    }
}

void TSchemaCompare::Compare() {
    if (hasTarget) throw std::logic_error("comparing two sides is not available yet");
    diffCount = 0;
    loadErrors.clear();
    lastLoadError.clear();
    if (!CmpRoot()) InitCompare();
    try {
        LoadTree(CmpRoot(), 0);
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — cancelled from the progress callback: the tree keeps what was loaded
    }
}

int TSchemaCompare::DbLevel(const TSchCmpItem* item) const {
    int n = 0;
    for (const TSchCmpItem* i = item; i; i = i->parent)
        if (!i->IsFolder()) ++n;
    return rootLevel - 1 + n;
}

bool TSchemaCompare::WhollyIgnored(const std::wstring& type) const {
    for (const TSchCmpIgnore& i : ignoreTypes)
        if (EqualText(i.type, TrimStr(type))) return i.attributes.empty();
    return false;
}

void TSchemaCompare::RuleFault(const TSchemaCompareQueryPref& rule, const std::wstring& what) {
    AddOnce(ruleErrors, L"\"" + rule.Caption() + L"\": " + what);
}

} // namespace qv
