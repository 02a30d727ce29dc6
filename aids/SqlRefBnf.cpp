// The compiler of our BNF rule sources into a rule graph. A source is line pairs: a rule name,
// then its body. In a body: words (keywords upper-case, placeholders with a small letter),
// `quoted` literals, [optional], {a|choice}, <separator|repeated part>, and the entities
// &bs; &bl; &br; &fl; &fr; &lt; &gt; for the bracket characters themselves.

#include "aids/SqlRefRule.h"

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace qv {

namespace {

bool IsNameChar(wchar_t c) { return !IsRefSymbolChar(c); }
// Line pairs; CR LF, CR and LF each end a line.
std::vector<std::wstring> SplitLines(const std::wstring& t) {
    std::vector<std::wstring> out;
    size_t i = 0;
    while (i < t.size()) {
        size_t e = i;
        while (e < t.size() && t[e] != L'\r' && t[e] != L'\n') ++e;
        out.push_back(t.substr(i, e - i));
        i = e;
        if (i < t.size() && t[i] == L'\r') ++i;
        if (i < t.size() && t[i] == L'\n') ++i;
    }
    return out;
}

std::wstring DecodeEntities(std::wstring w) {
    static const struct {
        const wchar_t* name;
        wchar_t ch;
    } ents[] = {{L"bs", L'|'}, {L"bl", L'['}, {L"br", L']'}, {L"fl", L'{'},
                {L"fr", L'}'}, {L"lt", L'<'}, {L"gt", L'>'}};
    for (size_t i = w.size(); i-- > 0;) {
        if (w[i] != L'&' || i + 3 >= w.size() || w[i + 3] != L';') continue;
        const std::wstring nm = w.substr(i + 1, 2);
        for (const auto& e : ents)
            if (EqualAsciiText(nm, e.name)) {
                w.replace(i, 4, 1, e.ch);
                break;
            }
    }
    return w;
}

bool HoldsBracket(const std::wstring& s) { return s.find_first_of(L"[{") != std::wstring::npos; }

wchar_t Closer(wchar_t c) { return c == L'[' ? L']' : c == L'{' ? L'}' : L'>'; }

// End (exclusive) of the bracket group opening at i, or the text's end when unbalanced.
size_t GroupEnd(const std::wstring& e, size_t i) {
    std::vector<wchar_t> st;
    for (size_t j = i; j < e.size(); ++j) {
        const wchar_t c = e[j];
        const bool inQuote = !st.empty() && st.back() == L'`';
        if (c == L'`') {
            if (inQuote)
                st.pop_back();
            else
                st.push_back(c);
        } else if (!inQuote && (c == L'[' || c == L'{' || c == L'<')) {
            st.push_back(c);
        } else if (!inQuote && !st.empty() && c == Closer(st.back())) {
            st.pop_back();
        }
        if (st.empty()) return j + 1;
    }
    return e.size();
}

// The parts of a bracket's content split at bars outside nested brackets and backquotes.
std::vector<std::wstring> SplitBars(const std::wstring& c) {
    std::vector<std::wstring> parts;
    std::vector<wchar_t> st;
    size_t from = 0;
    for (size_t j = 0; j < c.size(); ++j) {
        const wchar_t ch = c[j];
        const bool inQuote = !st.empty() && st.back() == L'`';
        if (ch == L'`') {
            if (inQuote)
                st.pop_back();
            else
                st.push_back(ch);
        } else if (!inQuote && (ch == L'[' || ch == L'{' || ch == L'<')) {
            st.push_back(ch);
        } else if (!inQuote && !st.empty() && ch == Closer(st.back())) {
            st.pop_back();
        } else if (st.empty() && ch == L'|') {
            parts.push_back(c.substr(from, j - from));
            from = j + 1;
        }
    }
    parts.push_back(c.substr(from));
    return parts;
}

class TBnfCompiler {
public:
    explicit TBnfCompiler(TRules& r) : rules(r) {}

    TRNode* ParseExpr(const std::wstring& e) {
        for (TRNode* g : rules.list[2].items)
            if (static_cast<TRNGroup*>(g)->bnfText == e) return g;
        TRNode* result = nullptr;
        TRNGroup* group = nullptr;
        auto add = [&](TRNode* n) {
            if (!n) return;
            if (!result && !group) {
                result = n;
                return;
            }
            if (!group) {
                group = MakeGroup(rcSequence, e);
                group->Add(result);
                result = group;
            }
            group->Add(n);
        };
        size_t i = 0;
        while (i < e.size()) {
            const wchar_t c = e[i];
            if (IsNameChar(c)) {
                size_t j = i;
                while (j < e.size() && IsNameChar(e[j])) ++j;
                add(WordNode(e.substr(i, j - i), false));
                i = j;
            } else if (c == L'&') {
                size_t j = i + 1;
                while (j < e.size() && IsNameChar(e[j])) ++j;
                if (j > i + 1 && j < e.size() && e[j] == L';') {
                    add(WordNode(e.substr(i, j + 1 - i), false));
                    i = j + 1;
                } else {
                    add(WordNode(L"&", false));
                    ++i;
                }
            } else if (c == L'`') {
                size_t j = e.find(L'`', i + 1);
                if (j == std::wstring::npos) j = e.size();
                add(WordNode(e.substr(i + 1, j - i - 1), true));
                i = std::min(e.size(), j + 1);
            } else if (c == L'[' || c == L'{' || c == L'<') {
                const size_t end = GroupEnd(e, i);
                const bool whole = !result && !group && i == 0 && end == e.size();
                if (whole) {
                    const int32_t code = c == L'<' ? rcRepeat : c == L'[' ? rcOptional : rcChoice;
                    return BracketGroup(code, e,
                                        e.substr(1, (end == e.size() && e.back() == Closer(c) ? end - 1 : end) - 1));
                }
                if (!group) {
                    group = MakeGroup(rcSequence, e);
                    if (result) group->Add(result);
                    result = group;
                }
                group->Add(ParseExpr(TrimStr(e.substr(i, end - i))));
                i = end;
            } else {
                add(WordNode(std::wstring(1, c), false));
                ++i;
            }
            while (i < e.size() && IsBlank(e[i])) ++i;
        }
        return result;
    }

    TRules& rules;

private:
    TRNGroup* MakeGroup(int32_t code, const std::wstring& text) {
        auto* g = new TRNGroup(code, EncodeUtf8(text));
        g->bnfText = text;
        rules.list[2].InsertByKey(g);
        return g;
    }

    TRNode* BracketGroup(int32_t code, const std::wstring& e, const std::wstring& content) {
        TRNGroup* g = MakeGroup(code, e);
        const std::vector<std::wstring> parts = SplitBars(content);
        for (size_t p = 0; p < parts.size(); ++p) {
            if (code == rcRepeat && g->kids.empty()) {
                if (HoldsBracket(parts[p])) {
                    // A separator with its own optional part: <[,]|x> becomes the plain repetition
                    // of the sequence "optional separator, x".
                    TRNode* sepExpr = ParseExpr(TrimStr(parts[p]));
                    if (!sepExpr) throw ESqlRefError("A repetition has an empty separator expression.");
                    sepExpr->code = rcOptional;
                    g->Add(SeparatorNode(L" "));
                    const std::wstring sepText =
                        sepExpr->IsGroup() ? static_cast<TRNGroup*>(sepExpr)->bnfText : sepExpr->txt;
                    TRNGroup* seq = MakeGroup(rcSequence, sepText + L"|");
                    g->Add(seq);
                    seq->Add(sepExpr);
                    std::wstring rest;
                    for (size_t q = p + 1; q < parts.size(); ++q) rest += (q > p + 1 ? L"|" : L"") + parts[q];
                    if (TRNode* n = ParseExpr(rest)) seq->Add(n);
                    return g;
                }
                g->Add(SeparatorNode(DecodeEntities(parts[p])));
                continue;
            }
            if (TRNode* n = ParseExpr(parts[p])) g->Add(n);
        }
        if (code == rcChoice && g->kids.size() < 2 && !(parts.back().empty())) g->code = rcSequence;
        return g;
    }

    TRNode* SeparatorNode(const std::wstring& text) {
        const std::wstring stored = text == L" " ? L"" : text;
        for (TRNode* n : rules.list[3].items)
            if (n->txt == stored) return n;
        auto* n = new TRNode(rcSeparator, EncodeUtf8(text));
        rules.list[3].InsertByKey(n);
        return n;
    }

    TRNode* WordNode(const std::wstring& raw, bool quoted) {
        const std::wstring w = DecodeEntities(raw);
        bool kwCandidate = !quoted;
        for (size_t i = 0; kwCandidate && i < w.size() && i < 6; ++i)
            if (IsRefSymbolChar(w[i]) || (w[i] >= L'a' && w[i] <= L'z')) kwCandidate = false;
        if (!kwCandidate && !quoted)
            if (TRNode* r = rules.list[0].FindTxt(w)) return r;
        if (TRNode* t = rules.list[1].FindNode(w)) return t;
        const int32_t code = kwCandidate ? rcKeyword : w.size() == 1 ? rcSymbol : rcPlaceholder;
        auto* n = new TRNode(code, EncodeUtf8(w));
        rules.list[1].InsertByKey(n);
        return n;
    }
};

bool OnParentChain(const TRNode* b, const TRNode* r) {
    for (const TRNode* p = r; p; p = p->parent)
        if (p == b) return true;
    return false;
}

void Classify(TRule* r, TRule* root) {
    if (r->kids.empty()) return;
    TRNode* b = r->kids.front();
    if (b->IsRule() && (b->code == rcRule || b->code == rcStatement)) {
        if (OnParentChain(b, r)) {
            b->code = rcSequence;
            return;
        }
        r->code = rcCategory;
        b->code = rcStatement;
        b->parent = r;
        Classify(static_cast<TRule*>(b), root);
        return;
    }
    if (!b->IsGroup()) return;
    auto* g = static_cast<TRNGroup*>(b);
    if (!(g->code == rcChoice || (g->code == rcSequence && g->kids.size() == 1)) || g->kids.empty()) return;
    for (const TRNode* k : g->kids)
        if (!k->IsRule() || k->code > rcCategory) return;
    r->code = rcCategory;
    // The root keeps the source order: it is the table of contents' first level.
    if (r != root) std::stable_sort(g->kids.begin(), g->kids.end(), TRules::SortRules);
    for (TRNode* k : g->kids) {
        if (k->code != rcRule) continue;
        k->code = rcStatement;
        Classify(static_cast<TRule*>(k), root);
    }
}

// Depth-first over a body; returns the ordinary rule that the path reached twice, else null.
// Rules explored without a report are not walked again in the same search: the searched rule
// is on every path, so one that could not reach it once never can (keeps shared rules linear).
const TRNode* FindCycle(const TRNode* n, std::vector<const TRNode*>& path, std::unordered_set<const TRNode*>& clean) {
    if (n->IsRule()) {
        if (n->code != rcRule || clean.count(n)) return nullptr;
        if (std::find(path.begin(), path.end(), n) != path.end()) return n;
        path.push_back(n);
        const TRNode* rep = nullptr;
        for (const TRNode* k : static_cast<const TRNGroup*>(n)->kids)
            if ((rep = FindCycle(k, path, clean))) break;
        path.pop_back();
        if (!rep) clean.insert(n);
        if (rep == n) {
            const_cast<TRNode*>(n)->code = rcStatement;
            rep = nullptr;
        }
        return rep;
    }
    if (!n->IsGroup() || clean.count(n)) return nullptr;
    for (const TRNode* k : static_cast<const TRNGroup*>(n)->kids)
        if (const TRNode* rep = FindCycle(k, path, clean)) return rep;
    clean.insert(n);
    return nullptr;
}

} // namespace

void TRules::ParseBNF(const std::wstring& bnf, const std::wstring& rename) {
    for (auto& l : list) {
        for (TRNode* n : l.items) delete n;
        l.items.clear();
    }
    root = nullptr;
    const std::vector<std::wstring> lines = SplitLines(bnf);
    std::vector<std::pair<TRule*, std::wstring>> bodies;
    for (size_t i = 0; i < lines.size(); i += 2) {
        auto* r = new TRule(rcRule, EncodeUtf8(lines[i]));
        list[0].InsertByKey(r);
        bodies.emplace_back(r, i + 1 < lines.size() ? lines[i + 1] : std::wstring());
    }
    TBnfCompiler c(*this);
    for (auto& [r, body] : bodies) {
        TRNode* n = c.ParseExpr(TrimStr(body));
        if (!n) throw ESqlRefError("Invalid rule " + EncodeUtf8(r->txt) + " definition.");
        r->Add(n);
    }
    const std::vector<std::wstring> ren = SplitLines(rename);
    for (size_t i = 0; i + 1 < ren.size(); i += 2) {
        if (ren[i].empty() || ren[i + 1].empty()) continue;
        TRNode* r = list[0].FindNode(ren[i]);
        if (!r) continue;
        if (EqualAsciiText(ren[i + 1], L"rnRule1"))
            r->code = rcStatement;
        else
            r->txt = ren[i + 1];
    }
    root = static_cast<TRule*>(list[0].FindNode(L"_root_"));
    if (root) Classify(root, root);
    for (TRNode* n : list[0].items) {
        if (n->code != rcRule) continue;
        std::vector<const TRNode*> path{n};
        std::unordered_set<const TRNode*> clean;
        const TRNode* rep = nullptr;
        for (const TRNode* k : static_cast<TRNGroup*>(n)->kids)
            if ((rep = FindCycle(k, path, clean))) break;
        if (rep == n) n->code = rcStatement;
    }
    for (TRNode* n : list[0].items)
        if (n->code == rcStatement) static_cast<TRule*>(n)->IsFunctionRule(true);
    // Renames and spellings changed texts: keys follow the texts so lookups by key still hold.
    for (TRNode* n : list[0].items) n->key = TxtToKey(EncodeUtf8(n->txt));
    std::stable_sort(list[0].items.begin(), list[0].items.end(),
                     [](const TRNode* a, const TRNode* b) { return a->key < b->key; });
    for (TRNode* g : list[2].items) {
        g->txt.clear();
        static_cast<TRNGroup*>(g)->bnfText.clear();
    }
}

std::unique_ptr<TRules> TRules::CreateFromTXT(int index, const std::wstring& title, const std::wstring& bnf,
                                              const std::wstring& rename) {
    auto r = std::make_unique<TRules>();
    r->ParseBNF(bnf, rename);
    if (index != -1) {
        r->version = index;
        r->title = title;
        r->AfterLoad();
    }
    return r;
}

std::unique_ptr<TRules> TRules::CreateFromBNF(int index, const std::wstring& title, const std::wstring& stem) {
    std::wstring bnf, custom, rename;
    LoadFileText(stem + L".BNF", bnf);
    LoadFileText(stem + L".BNF.CUSTOM", custom);
    LoadFileText(stem + L".BNF.RENAME", rename);
    if (!bnf.empty() && !custom.empty() && bnf.back() != L'\n') bnf += L"\r\n";
    return CreateFromTXT(index, title, bnf + custom, rename);
}

} // namespace qv
