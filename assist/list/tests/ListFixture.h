// A small catalogue in a cache and a list model over it, for the list's tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "assist/cache/AssistCache.h"
#include "assist/list/AssistList.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

struct TListFixture {
    TAssistCache cache;
    TAssistPref pref{nullptr};
    TAssistListModel list;
    TCacheObject schema{}; // the request's schema: its children are `objects`
    int objects = 0;

    TListFixture() {
        cache.Init();
        pref.dbType = dbPostgre;
        list.cache = &cache;
        list.aPref = &pref;
        list.aData.dbType = dbPostgre;
    }
    // A sorted child array of (name, type code) rows.
    int AddArray(std::initializer_list<std::pair<const wchar_t*, const char*>> rows) {
        int r = cache.AllocRaw(int(rows.size()), false);
        size_t i = 0;
        for (auto& [name, code] : rows) {
            cache.raw[size_t(r)][i].SetName(name);
            cache.raw[size_t(r)][i].SetTyp(code);
            ++i;
        }
        int id = cache.FillObj(r);
        cache.OrderObj(id); // as the catalogue keeps its arrays
        return id;
    }
    void SetObjects(int arrId) {
        objects = arrId;
        schema.subId = uint16_t(arrId);
        list.aData.pobj[2] = &schema;
        list.aData.qType = qtObjects;
    }
    // The visible rows: names, "--" for a separator, "[caption]" for a section header.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> r;
        for (int i = 0; i < list.dataLen; ++i) {
            TAPMap* m = list.RowMap(i);
            PCacheObject o = list.RowObject(i);
            if (o)
                r.push_back(o->name());
            else if (m && m->exp == mapLine)
                r.push_back(L"--");
            else if (m && m->ctxData)
                r.push_back(L"[" + m->ctxData->caption + L"]");
            else
                r.push_back(L"?");
        }
        return r;
    }
};

} // namespace qv
