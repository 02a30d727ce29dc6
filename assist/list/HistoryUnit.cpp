// The usage history file and its rows in the completion list.
#include "assist/list/HistoryUnit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/CtxTypes.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv {

namespace {

constexpr wchar_t kCr = 0x14, kLf = 0x11;

int TabWidth(const std::wstring& s) {
    int w = 0;
    for (wchar_t c : s) w = c == L'\t' ? (w / 4 + 1) * 4 : w + 1;
    return w;
}

wchar_t UpperOf(wchar_t c) { return IdentUpper(c); }

bool StartsIdent(std::wstring_view s, std::wstring_view prefix) {
    return s.size() >= prefix.size() && EqualIdentText(s.substr(0, prefix.size()), prefix);
}

std::wstring Hex4(unsigned v) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring r(4, L'0');
    for (int i = 3; i >= 0; --i, v >>= 4) r[size_t(i)] = digits[v & 15];
    return r;
}

int ReadHex4(const std::wstring& s, size_t at) {
    int v = 0;
    for (size_t i = at; i < at + 4 && i < s.size(); ++i) {
        wchar_t c = s[i];
        int d = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                         : 0;
        v = v * 16 + d;
    }
    return v;
}

int FindKey(const THistoryList& l, const std::wstring& key) {
    for (int i = 0; i <= l.last(); ++i)
        if (THistoryList::TextOf(l[i]->value) == key) return i;
    return -1;
}

std::wstring gHistoryFile;
std::unique_ptr<THistoryList> gHistory;

} // namespace

THistoryList::THistoryList(std::wstring _fname, const TAssistPref* aPref) : fname(std::move(_fname)) {
    isUtf8 = true;
    if (aPref) {
        maxSize = aPref->historySize;
        sort = aPref->historySort;
    }
}

bool THistoryList::Load() {
    Clear();
    try {
        return LoadFromFile(fname);
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool THistoryList::HasCounter(const std::wstring& e) { return e.size() > 6 && e[e.size() - 5] == 0; }

std::wstring THistoryList::TextOf(const std::wstring& e) { return HasCounter(e) ? e.substr(0, e.size() - 5) : e; }

TKwType THistoryList::StatementKindOf(const std::wstring& e) {
    switch (e.size() > 1 ? UpperOf(e[1]) : 0) {
        case L'C':
            return kwCall;
        case L'D':
            return kwDelete;
        case L'E':
            return kwExec;
        case L'I':
            return kwInsert;
        case L'U':
            return kwUpdate;
        default:
            return kwSelect;
    }
}

std::wstring THistoryList::EncodeStr(const std::wstring& text, TDbType db, const std::wstring& indent) {
    std::wstring r(1, wchar_t(L'0' + int(db)));
    const int width = TabWidth(indent);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r') {
            r += kCr;
            continue;
        }
        if (c != L'\n') {
            r += c;
            continue;
        }
        r += kLf;
        if (width <= 0) continue;
        // Drop exactly `width` columns of leading blanks when the line has that many; a tab that
        // reaches past them leaves its remaining columns as blanks.
        int col = 0;
        size_t j = i + 1;
        while (j < text.size() && col < width && (text[j] == L' ' || text[j] == L'\t'))
            col = text[j++] == L'\t' ? (col / 4 + 1) * 4 : col + 1;
        if (col < width) continue;
        r.append(size_t(col - width), L' ');
        i = j - 1;
    }
    while (r.size() > 1 && r.back() <= L' ') r.pop_back();
    return r;
}

int THistoryList::GetCounter(int id) const {
    TMyStringItem* it = GetItem(id);
    if (!it || !HasCounter(it->value)) return 0;
    return ReadHex4(it->value, it->value.size() - 4);
}

void THistoryList::SetCounter(int id, int val) {
    TMyStringItem* it = GetItem(id);
    if (!it) return;
    it->value = TextOf(it->value) + wchar_t(0) + Hex4(unsigned(val) & 0xFFFF);
}

void THistoryList::IncCounter(int id) {
    if (!GetItem(id)) return;
    SetCounter(id, GetCounter(id) + 1);
}

bool THistoryList::CheckSize() {
    if (count() == 0) return false;
    const long long budget = (long long)std::max(maxSize, 0) * 1024;
    long long used = 0;
    if (sort == hsFixed) {
        for (int i = 0; i <= last(); ++i) {
            used += (long long)GetItem(i)->value.size() + 2;
            if (used >= budget) {
                while (last() > i) Delete(last(), true);
                return true;
            }
        }
    } else {
        for (int i = last(); i >= 0; --i) {
            used += (long long)GetItem(i)->value.size() + 2;
            if (used >= budget) {
                for (int k = 0; k < i; ++k) Delete(0, true);
                return true;
            }
        }
    }
    return false;
}

bool THistoryList::Save() {
    const std::wstring tmp = fname + L".tmp";
    try {
        if (!SaveToFile(tmp)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return PrefsReplaceFile(tmp, fname);
}

bool THistoryList::Commit(const std::function<bool(THistoryList&, std::wstring&)>& edit) {
    std::vector<std::wstring> before;
    for (int i = 0; i <= last(); ++i) before.push_back(GetItem(i)->value);
    auto restore = [&] {
        Clear();
        for (auto& v : before) AddStr(L"", v);
    };
    TPrefsSaveLock lock(fname);
    Load();
    std::wstring line;
    bool rewrite = edit(*this, line);
    if (CheckSize()) rewrite = true;
    bool ok = true;
    if (rewrite) {
        ok = Save();
    } else if (!line.empty()) {
        try {
            ok = AppendToFile(fname, line);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) restore();
    return ok;
}

void THistoryList::AddToHistory(const std::wstring& str) {
    if (str.size() < 2) return;
    Commit([&](THistoryList& l, std::wstring& line) {
        for (int i = 0; i <= l.last(); ++i) {
            const std::wstring& e = l[i]->value;
            const bool counted = HasCounter(e);
            const std::wstring text = TextOf(e);
            const bool match = counted ? EqualIdentText(text, str) : StartsIdent(str, text);
            if (!match) continue;
            const std::wstring counter = counted ? e.substr(e.size() - 5) : std::wstring(1, wchar_t(0)) + L"0000";
            l[i]->value = str + counter;
            l.Move(i, l.last());
            return true;
        }
        l.AddStr(L"", str);
        line = str;
        return false;
    });
}

std::wstring THistoryList::DecodeStr(int id, const std::wstring& indent, int offs, int skip) {
    TMyStringItem* it = GetItem(id);
    if (!it) return {};
    const std::wstring text = TextOf(it->value);
    const std::wstring brk = indent.substr(0, indent.size() - size_t(std::clamp(offs, 0, int(indent.size()))));
    std::wstring r;
    for (size_t i = 1 + size_t(std::max(skip, 0)); i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == kCr) {
            r += brk;
            if (i + 1 < text.size() && text[i + 1] == kLf) ++i;
        } else if (c == kLf) {
            r += brk;
        } else {
            r += c;
        }
    }
    const bool toEnd = sort != hsFixed;
    Commit([&](THistoryList& l, std::wstring&) {
        int k = FindKey(l, text);
        if (k < 0) return false;
        l.IncCounter(k);
        if (toEnd) l.Move(k, l.last());
        return true;
    });
    return r;
}

void THistoryList::MoveItem(int oldId, int newId, bool isManual) {
    TMyStringItem* a = GetItem(oldId);
    if (!a) return;
    const std::wstring keyOld = TextOf(a->value);
    const bool toEnd = newId >= last();
    TMyStringItem* b = newId >= 0 ? GetItem(std::min(newId, last())) : nullptr;
    const std::wstring keyNew = b ? TextOf(b->value) : std::wstring();
    Commit([&](THistoryList& l, std::wstring&) {
        int i = FindKey(l, keyOld);
        if (i < 0) return false;
        if (newId < 0) {
            l.Delete(i, true);
            return true;
        }
        int j = toEnd ? l.last() : FindKey(l, keyNew);
        if (j < 0) return false;
        if (isManual && l.GetCounter(i) != l.GetCounter(j)) {
            int ci = l.GetCounter(i), cj = l.GetCounter(j);
            l.SetCounter(i, cj);
            l.SetCounter(j, ci);
        }
        l.Move(i, j);
        return true;
    });
}

void THistoryList::DeleteAll() {
    std::vector<int> ids;
    for (int i = 0; i <= last(); ++i) ids.push_back(i);
    DeleteEntries(ids);
}

void THistoryList::DeleteEntries(const std::vector<int>& ids) {
    std::vector<std::wstring> keys;
    for (int i : ids)
        if (TMyStringItem* it = GetItem(i)) keys.push_back(TextOf(it->value));
    Commit([&](THistoryList& l, std::wstring&) {
        for (auto& k : keys)
            for (int i = FindKey(l, k); i >= 0; i = FindKey(l, k)) l.Delete(i, true);
        return true;
    });
}

// Order: the file order with hsFixed, else newest first. Only entries of database kind dbFilter
// are taken; kwFrom as kwFilter means SELECT statements that hold FROM. The object text starts
// after the kind character, or after FROM with isFrom; when chFilter points to a character and
// an entry starts with it, the character is cleared (the caller learns that one exists).
int THistoryList::FillObjArr(PCacheObject pobj, TDbType dbFilter, TKwType kwFilter, bool isNew, bool isFrom,
                             wchar_t* chFilter) {
    if (kwFilter == kwFrom) {
        kwFilter = kwSelect;
        isFrom = true;
    }
    TCacheObjArr* arr =
        pobj && cache && pobj->subId >= 2 && pobj->subId < cache->obj.size() ? &cache->obj[pobj->subId] : nullptr;
    const bool mfu = sort == hsMFU;
    const wchar_t typeCh = wchar_t(L'0' + int(dbFilter));
    std::vector<std::wstring> filled;
    int n = 0;
    for (int k = 0; k <= last(); ++k) {
        const int id = sort == hsFixed ? k : last() - k;
        const std::wstring text = TextOf(GetItem(id)->value);
        if (text.size() <= 1 || text[0] != typeCh) continue;
        const TKwType kind = StatementKindOf(text);
        if (kwFilter != kwNone && kind != kwFilter) continue;
        size_t offs = 1;
        if (isFrom) {
            size_t f = AsciiUpperStr(text.substr(1)).find(L"FROM");
            if (f == std::wstring::npos) continue;
            offs = f + 1 + 4;
            while (offs < text.size() && text[offs] <= L' ') ++offs;
        } else if (chFilter && *chFilter && UpperOf(text[1]) == *chFilter) {
            *chFilter = 0;
        }
        if (!arr) {
            ++n;
            continue;
        }
        if (size_t(n) >= arr->size()) break;
        TCacheObject& o = (*arr)[size_t(n)];
        if (isNew) {
            std::wstring name;
            if (mfu) name = std::wstring(1, UpperOf(text[1])) + Hex4(unsigned(65535 - GetCounter(id))) + L' ';
            std::wstring body;
            for (size_t i = offs; i < text.size(); ++i) {
                if (text[i] > L' ') {
                    body += text[i];
                } else if (body.empty() || body.back() != L' ') {
                    body += L' ';
                }
            }
            const size_t room = 131 - name.size();
            if (body.size() > room) body = body.substr(0, std::min<size_t>(128, room - 3)) + L"...";
            if (std::find(filled.begin(), filled.end(), body) != filled.end()) continue;
            filled.push_back(body);
            o.raw->SetName(name + body);
        }
        o.raw->objId = id;
        o.raw->subId = uint16_t(offs);
        o.typ = otLast;
        o.typKw = kind;
        ++n;
    }
    if (arr) arr->resize(size_t(n));
    return n;
}

THistoryList* GetHistoryList(const TAssistPref* pref) {
    if (!gHistory) {
        std::wstring f = gHistoryFile.empty() ? GetUserVerDir() + L"Quorvane.qvh" : gHistoryFile;
        gHistory = std::make_unique<THistoryList>(f, pref);
        gHistory->Load();
    } else if (pref) {
        gHistory->maxSize = pref->historySize;
        gHistory->sort = pref->historySort;
    }
    return gHistory.get();
}

void SetHistoryFileName(const std::wstring& fname) {
    gHistoryFile = fname;
    gHistory.reset();
}

void FreeHistoryList() { gHistory.reset(); }

PCacheObject GetHistoryObjects(TAssistCache* cache, const TAssistPref* pref, const wchar_t* p, TKwType kwFilter,
                               bool isFrom) {
    if (!cache || !pref) return nullptr;
    THistoryList* h = GetHistoryList(pref);
    h->cache = cache;
    wchar_t ch = p ? UpperOf(*p) : 0;
    const bool hasCh = ch != 0;
    int n = h->FillObjArr(nullptr, pref->dbType, kwFilter, true, isFrom, hasCh ? &ch : nullptr);
    if (n == 0 || (hasCh && ch != 0)) return nullptr;
    PCacheObject o = cache->GetTmpObj(n);
    n = h->FillObjArr(o, pref->dbType, kwFilter, true, isFrom, nullptr);
    if (n == 0) return nullptr;
    if (h->sort == hsMFU) cache->OrderObj(o->subId);
    return o;
}

void AddStatementToHistory(TEditManager& edit, const TAssistData& data, const TAssistPref& pref) {
    if (pref.historySize <= 0 || !edit.ec) return;
    switch (data.ctxType) {
        case ctxSelect:
        case ctxInsert:
        case ctxUpdate:
        case ctxMerge:
        case ctxDelete:
        case ctxFrom:
        case ctxWhere:
        case ctxGroup:
        case ctxJoin:
        case ctxExec:
        case ctxCall:
            break;
        default:
            return;
    }
    TEditPos caret;
    if (edit.ec->GetCurSel(&caret) < 0) return;
    caret.sPos = caret.ePos = std::max(caret.sPos, caret.ePos);
    caret.sLine = caret.eLine = std::max(caret.sLine, caret.eLine);
    // The statement's first keyword, brackets skipped; a statement boundary ends the search.
    TEditToken t;
    t.pos = caret;
    TKwType k;
    for (;;) {
        k = edit.GetKwL(t, kwNone, true);
        if (k == kwSelect || k == kwInsert || k == kwUpdate || k == kwMerge || k == kwDelete || k == kwExec ||
            k == kwCall)
            break;
        if (k == kwNone || k == kwAlien || k == kwUse || k == kwDeclare || k == kwGo || k == kwSemi ||
            (k >= kwAlter && k <= kwRevoke) || k == kwFetch)
            return;
    }
    const TEditPos kwPos = t.pos;
    TEditToken body;
    body.pos = TEditPos{kwPos.sPos, kwPos.sLine, caret.ePos, caret.eLine};
    if (edit.GetSubstr(body, 0, 0, 2, 0, nullptr) <= 0 && body.Text().empty()) return;
    // The keyword's line up to the keyword is the indentation the continuation lines lose.
    TEditPos lp{kwPos.sPos, kwPos.sLine, kwPos.sPos, kwPos.sLine};
    std::wstring indent;
    if (edit.ec->GetLine(&lp) || edit.ec->line.len > 0) {
        const int lineStart = edit.ec->line.pos.sPos;
        const int col = kwPos.sPos - lineStart;
        for (int i = 0; i < col && i < edit.ec->line.len; ++i) {
            wchar_t c = edit.ec->line.txt[size_t(2 + i)];
            indent += c == L'\t' ? L'\t' : L' ';
        }
    }
    THistoryList* h = GetHistoryList(&pref);
    h->AddToHistory(THistoryList::EncodeStr(body.Text(), pref.dbType, indent));
}

} // namespace qv
