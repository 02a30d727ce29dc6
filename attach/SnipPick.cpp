#include "attach/SnipPick.h"

#include "assist/cache/AssistUnit.h"
#include "assist/list/CheckBoxes.h"
#include "assist/list/SelText.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

bool SnipObjectOf(TAssistManager& am, PCacheObject selObj, const std::wstring& selStr, const TSelText& text,
                  TSnipObject& out, int& level, const TAPCheckBoxes* checks) {
    out = TSnipObject{};
    TAssistData ad;
    if (!selObj || !am.FindObjContext(ad, selObj, true)) return false;
    const bool isEntry = selObj->OType() > otLast && ad.pobj[4] == selObj;
    level = isEntry ? 4 : ad.pobj[3] == selObj ? 3 : ad.pobj[2] == selObj ? 2 : 1;
    out.name = isEntry || selStr.empty() ? text.PanQuoteName(selObj->name(), 1) : selStr;
    for (int l = 1; l <= 4; ++l)
        if (ad.pobj[l]) out.parts[l - 1] = text.PanQuoteName(ad.pobj[l]->name(), 1);
    TAssistData q = ad;
    q.pobj[4] = nullptr;
    out.qualified = GetQualifiedName(q, am.pref ? am.pref->addDelim : wchar_t(0));

    PCacheObject obj = ad.pobj[3];
    const TObjType t = OTypeOf(obj);
    out.isColumnsOwner = t == otTable || t == otView || t == otMView || t == otTblFunc;
    out.isArgsOwner = t == otProc || t == otFunc || t == otTblFunc;
    if (!out.isColumnsOwner && !out.isArgsOwner) return true;
    q.qType = obj->QType();
    const int arr = obj->subId > 1 ? int(obj->subId) : am.CacheGetData(q);
    if (arr <= 1 || size_t(arr) >= am.cache->obj.size()) return true;
    const bool args = q.qType == qtArgs;
    const bool checkedOnly = checks && checks->ItemCount() > 0;
    for (TCacheObject& e : am.cache->obj[size_t(arr)]) {
        if (!e.raw || (checkedOnly && checks->FindBox(&e) < 0)) continue;
        const char kind = args ? e.raw->arg_inout : e.raw->col_key;
        out.entries.emplace_back(text.PanQuoteName(e.name(), 1), e.raw->ColumnType(), wchar_t(uint8_t(kind)),
                                 text.PanQuoteName(e.name(), 4));
    }
    return true;
}

} // namespace qv
