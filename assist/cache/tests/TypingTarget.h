// A target over the in-memory adapter for typing tests: text with the caret at '|', one key at
// a time through the completion manager, and a list stand-in that records what it was asked to
// show (the names of the requested level that begin with the filter).
#pragma once
#include "assist/cache/AssistUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/MySysUtils.h"
#include "foundation/tests/CaretMark.h"

#include <string>
#include <vector>
#include <utility>

namespace qv {

class TTypingTarget : public TAssistTarget {
public:
    TEditManager em{new TMemEditCtrl()};
    TAssistManager* am = nullptr;
    TConnectPref* conn = nullptr;
    const TAssistCache::TKwSource* kwSource = nullptr;
    std::vector<std::wstring> kwDefaults;
    std::vector<std::wstring> refWords; // what the reference grammar answers
    bool refStrict = false;             // how it was last asked

    bool shown = false;
    TAssistData ad;                  // the request the list got
    TAssistCtxArr items;             // the context items when it opened
    std::vector<std::wstring> names; // the level's names matching the filter
    std::vector<std::wstring> hints;

    std::vector<std::pair<int, std::wstring>> exports; // the export commands asked, with their names

    explicit TTypingTarget(TDbType db) { em.dbType = db; }
    bool StartExport(TAssistManager&, int cmd, const std::wstring& objName) override {
        exports.emplace_back(cmd, objName);
        return true;
    }
    TMemEditCtrl& Mem() { return *static_cast<TMemEditCtrl*>(em.ec); }

    TEditManager* EditMng() override { return &em; }
    TAssistManager* AssistMng() override { return am; }
    int GetDbContext(TDbConnInfo&, bool) override { return 0; }
    TConnectPref* AutoConn() override { return conn; }
    const TAssistCache::TKwSource* KwSource() override { return kwSource; }
    const std::vector<std::wstring>* KwDefaults(const std::wstring& kw) override {
        return kwDefaults.empty() || kw != L"Select" ? nullptr : &kwDefaults;
    }
    std::vector<std::wstring> SqlRefNextWords(bool strict) override {
        refStrict = strict;
        return refWords;
    }
    void ShowCaretHint(const std::wstring& text) override { hints.push_back(text); }
    bool ShowAssistPan(TAssistManager& m, TAssistData& req) override {
        ad = req;
        items = ctxItems;
        names.clear();
        const std::wstring filter = req.filter ? req.filter : L"";
        auto collect = [&](PCacheObject par) {
            if (!par || par->subId <= 1 || par->subId >= m.cache->obj.size()) return;
            for (auto& o : m.cache->obj[par->subId]) {
                std::wstring n = o.name();
                if (n.size() >= filter.size() && EqualText(n.substr(0, filter.size()), filter)) names.push_back(n);
            }
        };
        if (req.qType == qtNone) return false;
        if (req.ctxType == ctxKwList) {
            collect(req.pobj[2]); // keywords
            collect(req.pobj[3]); // preferred keywords
            collect(req.pobj[4]); // snippets
        } else {
            collect(req.pobj[QueryTypeInfo[req.qType].level]);
        }
        for (auto& it : items) {
            if (it.subId <= 1) continue;
            for (auto& o : m.cache->obj[size_t(it.subId)]) {
                std::wstring n = o.name();
                if (n.size() >= filter.size() && EqualText(n.substr(0, filter.size()), filter)) {
                    shown = true;
                    break;
                }
            }
        }
        shown = shown || !names.empty();
        return shown;
    }

    // Sets the text (caret at '|') and types one key; the key is not inserted.
    void Type(const std::wstring& marked, wchar_t key, intptr_t lPar = 0) {
        const TCaretMarked m = SplitCaretMark(marked);
        Mem().SetText(m.text);
        Mem().SetCaret(m.caret);
        em.commState = -1;
        em.isGrantCtx = false;
        shown = false;
        ad = TAssistData();
        items.clear();
        names.clear();
        hints.clear();
        am->CheckKey(key, lPar, this);
    }
    bool Has(const std::wstring& name) const {
        for (auto& n : names)
            if (EqualText(n, name)) return true;
        return false;
    }
    std::wstring Level(int l) const { return ad.pobj[l] ? ad.pobj[l]->name() : L""; }
};

} // namespace qv
