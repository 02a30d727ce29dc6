// The syntax diagram as a statement builder: choosing a way through a diagram and the text it
// spells (see SqlRefDiagram.h).
#include "aids/SqlRefDiagram.h"

#include "db/sql/SqlLineTokens.h"

namespace qv {

namespace {

bool IsGroupCode(std::uint32_t c) { return c >= dnSequence && c <= dnLoop; }

void ForEachPart(TPNWord& n, void (*f)(TPNWord&)) {
    f(n);
    if (!IsGroupCode(n.code)) return;
    auto& g = static_cast<TPNWordGroup&>(n);
    for (int i = 0; i < g.KidCount(); ++i) ForEachPart(*g.Word(i), f);
    if (g.code == dnLoop && static_cast<TPNLoopGroup&>(g).sep) ForEachPart(*static_cast<TPNLoopGroup&>(g).sep, f);
    if (auto* ref = dynamic_cast<TPNRefGroup*>(&g); ref && ref->ref_root) ForEachPart(*ref->ref_root, f);
}

void MarkChosen(TPNWord& n) {
    n.is_select = true;
    if (!IsGroupCode(n.code)) return;
    auto& g = static_cast<TPNWordGroup&>(n);
    if (g.code == dnChoice || g.code == dnOptional) {
        if (g.kid) MarkChosen(*g.kid);
        return;
    }
    for (int i = 0; i < g.KidCount(); ++i) MarkChosen(*g.Word(i));
    if (g.code == dnLoop && static_cast<TPNLoopGroup&>(g).sep) MarkChosen(*static_cast<TPNLoopGroup&>(g).sep);
    if (auto* ref = dynamic_cast<TPNRefGroup*>(&g); ref && ref->ref_root) MarkChosen(*ref->ref_root);
}

void Collect(const TPNWord& n, std::vector<const TPNWord*>& out) {
    switch (n.code) {
        case dnKeyword:
        case dnUserText:
        case dnSymbol:
        case dnSeparator:
        case dnRefName:
            out.push_back(&n);
            return;
        case dnBypass:
        case dnPlainSep:
            return;
        default:
            break;
    }
    if (!IsGroupCode(n.code)) return;
    const auto& g = static_cast<const TPNWordGroup&>(n);
    if (auto* ref = dynamic_cast<const TPNRefGroup*>(&g)) {
        if (ref->ref_root)
            Collect(*ref->ref_root, out);
        else if (g.KidCount())
            Collect(*g.Word(0), out);
        return;
    }
    if (g.code == dnChoice || g.code == dnOptional) {
        if (g.kid) Collect(*g.kid, out);
        return;
    }
    for (int i = 0; i < g.KidCount(); ++i) Collect(*g.Word(i), out);
}

bool Separates(wchar_t c) { return IsSeparStd(c, false); }

} // namespace

TPNWordGroup* DiagramTop(TPNWord& w) {
    TPNWord* n = &w;
    for (;;) {
        while (n->Group()) n = n->Group();
        TPNRefGroup* from = DiagramRefFrom(*static_cast<TPNWordGroup*>(n));
        if (!from) return static_cast<TPNWordGroup*>(n);
        n = from;
    }
}

TPNWordGroup* DiagramChoose(TPNWord& w) {
    TPNWord* child = &w;
    for (;;) {
        for (TPNWordGroup* g = child->Group(); g; g = child->Group()) {
            if (g->code == dnChoice || g->code == dnOptional) g->kid = child;
            child = g;
        }
        TPNRefGroup* from = DiagramRefFrom(*static_cast<TPNWordGroup*>(child));
        if (!from) break;
        child = from;
    }
    auto* top = static_cast<TPNWordGroup*>(child);
    ForEachPart(*top, [](TPNWord& n) { n.is_select = false; });
    MarkChosen(*top);
    return top;
}

bool BlankWanted(const TPNWord& prev, const TPNWord& word) {
    const wchar_t p0 = prev.txt.empty() ? L' ' : prev.txt[0];
    const wchar_t w0 = word.txt.empty() ? L' ' : word.txt[0];
    bool wanted = false;
    switch (prev.code) {
        case dnKeyword:
        case dnUserText:
        case dnRefName:
            wanted = true;
            break;
        case dnSymbol:
        case dnSeparator:
            wanted = !Separates(p0) || p0 == L')' || p0 == L']';
            break;
        default:
            break;
    }
    switch (word.code) {
        case dnKeyword:
            return true;
        case dnUserText:
        case dnRefName:
            return wanted;
        case dnSymbol:
            return (wanted && !Separates(w0)) || w0 == L'@' || (prev.code == dnKeyword && word.txt != L";");
        case dnSeparator:
            return wanted && !Separates(w0);
        default:
            return false;
    }
}

std::wstring DiagramText(const TPNWordGroup& top) {
    std::vector<const TPNWord*> words;
    Collect(top, words);
    std::wstring s;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i && BlankWanted(*words[i - 1], *words[i])) s += L' ';
        s += words[i]->txt;
    }
    return s;
}

int LoopAdd(TPNLoopGroup& loop) {
    if (!loop.kid) return -1;
    int at = 0;
    while (at < loop.KidCount() && loop.Word(at) != loop.kid) ++at;
    if (loop.sep) loop.kids.Insert(static_cast<TObject*>(loop.sep->Clone(&loop)), at + 1);
    auto* rep = static_cast<TPNWord*>(loop.kid->Clone(&loop));
    const int repAt = loop.sep ? at + 2 : at + 1;
    loop.kids.Insert(static_cast<TObject*>(rep), repAt);
    loop.kid = rep;
    loop.loop_idx = repAt;
    return repAt;
}

TPNWordGroup* OpenReference(TPan& pan, TPNRefGroup& ref) {
    TPNWordGroup* r = BuildRuleDiagram(pan, *ref.Rule());
    r->Data.pp.p2 = &ref;
    ref.ref_root = r;
    return r;
}

void SetUserText(TPNWord& w, const std::wstring& text) {
    if (w.code != dnUserText) return;
    w.txt = text;
    w.CalcRect();
}

bool TStatementWriter::StillOurs() {
    if (written_ < 0) return false;
    // The user's text is never written over: what was written last must still stand where it
    // was, and the caret must be in it or at its end (else the user went to another statement).
    const std::wstring all = ec_.GetText();
    const std::size_t at = std::size_t(start_.sPos);
    if (at > all.size() || all.compare(at, last_.size(), last_) != 0) return false;
    const TEditPos caret = ec_.GetCurSel();
    return caret.sPos >= start_.sPos && caret.sPos <= start_.sPos + written_ && caret.ePos == caret.sPos;
}

void TStatementWriter::Write(const std::wstring& text) {
    if (!StillOurs()) {
        start_ = ec_.GetCurSel();
    } else {
        TEditPos r = start_;
        r.ePos = r.sPos + written_;
        r.eLine = r.sLine;
        ec_.SetCurSel(&r);
    }
    start_.ePos = start_.sPos;
    start_.eLine = start_.sLine;
    ec_.PutText(text.c_str());
    written_ = int(text.size());
    last_ = text;
}

} // namespace qv
