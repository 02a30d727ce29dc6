// The syntax diagram as a statement builder: choosing a way through a diagram and the text it
// spells (see SqlRefDiagram.h).
#include "aids/SqlRefDiagram.h"

#include "aids/SqlRefMatch.h"
#include "aids/SqlRefToc.h"
#include "db/sql/SqlLineTokens.h"
#include "edit/EditHighlight.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cwctype>

namespace qv {

namespace {

// Group codes must form one unbroken range from dnSequence to dnLoop: a code inside it is cast to
// TPNWordGroup without a further check, so a new group code belongs between the two ends.
bool IsGroupCode(std::uint32_t c) { return c >= dnSequence && c <= dnLoop; }

// Visits n before its kids. The separator of a loop and the diagram opened under a reference are
// not in the kid list, so they are reached by separate steps; without these a flag reset would
// miss them.
void ForEachPart(TPNWord& n, void (*f)(TPNWord&)) {
    f(n);
    if (!IsGroupCode(n.code)) return;
    auto& g = static_cast<TPNWordGroup&>(n);
    for (int i = 0; i < g.KidCount(); ++i) ForEachPart(*g.Word(i), f);
    if (g.code == dnLoop && static_cast<TPNLoopGroup&>(g).sep) ForEachPart(*static_cast<TPNLoopGroup&>(g).sep, f);
    if (auto* ref = dynamic_cast<TPNRefGroup*>(&g); ref && ref->ref_root) ForEachPart(*ref->ref_root, f);
}

// Marks only the way that is taken: a choice or optional passes the mark to its current kid and
// leaves the other alternatives alone. It only sets flags, so a caller must clear old ones first,
// as DiagramChoose does.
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

// Gathers the words that have text, in the order they are read. A bypass or a plain separator adds
// nothing, and a choice with no current kid adds nothing either.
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
    // An opened reference is spelled by its own diagram; the name in slot 0 stands for it only as
    // long as nothing is opened, so the two never appear together.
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
    // Repetitions and separators added to a loop are ordinary kids and are spelled here. The
    // loop's sep is only the pattern they are cloned from, so it is left out.
    for (int i = 0; i < g.KidCount(); ++i) Collect(*g.Word(i), out);
}

bool Separates(wchar_t c) { return IsSeparStd(c, false); }

} // namespace

// Climbs to the root of the diagram that holds w, then hops to the reference that root was opened
// from and climbs on, until a root has no such reference. A w without a group must itself be a
// group, because the end of the climb is cast to one.
TPNWordGroup* DiagramTop(TPNWord& w) {
    TPNWord* n = &w;
    for (;;) {
        while (n->Group()) n = n->Group();
        TPNRefGroup* from = DiagramRefFrom(*static_cast<TPNWordGroup*>(n));
        if (!from) return static_cast<TPNWordGroup*>(n);
        n = from;
    }
}

// Makes the way to w the current one and marks the result. Each choice or optional passed on the
// climb takes the part it was reached from as its kid, across opened references too; choices off
// that path keep their alternative.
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
    // The old marks go first because MarkChosen never clears one; otherwise the alternative chosen
    // before would stay marked beside the new one.
    ForEachPart(*top, [](TPNWord& n) { n.is_select = false; });
    MarkChosen(*top);
    return top;
}

// Decides on a blank from the pair of words: prev says whether it would like one after it, then
// word confirms or overrules. User text after a keyword gets one, since wanted is true and is
// returned as it is; a keyword as the second word gets one whatever precedes it.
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
            // A closing bracket wants a blank after it although it may count as a separator: for
            // ")" followed by user text wanted is true, and the blank is written.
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
            // After a keyword a symbol is set off even if it separates by itself, so a "("
            // following a keyword gets a blank. The semicolon is exempt from that rule, and "@"
            // takes a blank after any word.
            return (wanted && !Separates(w0)) || w0 == L'@' || (prev.code == dnKeyword && word.txt != L";");
        case dnSeparator:
            return wanted && !Separates(w0);
        default:
            return false;
    }
}

// Spells the current way without touching the editor. The blank is decided between neighbours
// only, so the text never starts with one: the keyword SELECT and the user text a give "SELECT a".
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

// Clones the current repetition and puts the copy right behind it, with a cloned separator between
// when the loop has one. With kids [a] and kid at 0, the separator goes to 1 and the copy to 2,
// which becomes current and is returned. Without a current repetition nothing changes and the
// result is -1.
int LoopAdd(TPNLoopGroup& loop) {
    if (!loop.kid) return -1;
    int at = 0;
    while (at < loop.KidCount() && loop.Word(at) != loop.kid) ++at;
    if (loop.sep) {
        auto* s = static_cast<TPNWord*>(loop.sep->Clone(&loop));
        // The copy is not in the editor. Were is_txt still set, SetTexted(true) would return at
        // once and the copy would never be written.
        ForEachPart(*s, [](TPNWord& n) { n.is_txt = n.is_sel0 = false; });
        loop.kids.Insert(static_cast<TObject*>(s), at + 1);
    }
    auto* rep = static_cast<TPNWord*>(loop.kid->Clone(&loop));
    ForEachPart(*rep, [](TPNWord& n) { n.is_txt = n.is_sel0 = false; });
    const int repAt = loop.sep ? at + 2 : at + 1;
    loop.kids.Insert(static_cast<TObject*>(rep), repAt);
    loop.kid = rep;
    loop.loop_idx = repAt;
    return repAt;
}

// Builds the diagram of the referenced rule and links both ways: ref_root leads down, and p2 leads
// back to the reference. Rule() is dereferenced unchecked, so the reference must have one.
TPNWordGroup* OpenReference(TPan& pan, TPNRefGroup& ref) {
    TPNWordGroup* r = BuildRuleDiagram(pan, *ref.Rule());
    r->Data.pp.p2 = &ref;
    ref.ref_root = r;
    return r;
}

// Changes the diagram only; text already written to the editor stays as it was. The rectangle is
// recalculated because its size goes with the text.
void SetUserText(TPNWord& w, const std::wstring& text) {
    if (w.code != dnUserText) return;
    w.txt = text;
    w.CalcRect();
}

// ---- writing into the editor -------------------------------------------------------------------

namespace {

bool wordsChanged = false;    // a re-synchronisation matched or changed a word
std::vector<int> charExtents; // the extents SetCaret measured last
// Tells by address which text charExtents belongs to. An edit that keeps the length would go
// unnoticed, so InsText resets it.
const std::wstring* extentsOf = nullptr;

bool IsTextCode(std::uint32_t c) {
    return c == dnKeyword || c == dnUserText || c == dnSymbol || c == dnRefName || c == dnSeparator;
}
bool IsChoiceCode(std::uint32_t c) { return c == dnChoice || c == dnOptional; }
// Below 128 a word is made of letters, digits and the underscore; above, every character that is
// not a separator counts, so accented letters continue a word.
bool IsWordChar(wchar_t c) { return c == L'_' || (c < 128 ? std::iswalnum(c) != 0 : !IsSeparStd(c, false)); }

void PlaceCaret(TEditCtrl& ec, int pos, int line) {
    TEditPos p{pos, line, pos, line};
    ec.SetCurSel(&p);
}

// The range's text goes; the caret stays at its start.
void DeleteRange(TEditCtrl& ec, const TEditPos& r) {
    // A negative start means that the part has no place in the editor, so neither the text nor the
    // caret is touched.
    if (r.sPos < 0) return;
    if (r.IsRange()) {
        TEditPos p = r;
        ec.SetCurSel(&p);
        ec.PutText(L"");
    }
    PlaceCaret(ec, r.sPos, r.sLine);
}

// Every part under n, through loops and opened references.
template <class F>
void EachNode(TPNWord& n, const F& f) {
    f(n);
    if (!IsGroupCode(n.code)) return;
    auto& g = static_cast<TPNWordGroup&>(n);
    for (int i = 0; i < g.KidCount(); ++i) EachNode(*g.Word(i), f);
    // While a reference is reversed, its opened diagram stands among the kids and the loop above
    // has visited it already; the test on _reverse keeps it from being visited twice.
    if (auto* ref = dynamic_cast<TPNRefGroup*>(&g); ref && ref->ref_root && ref->_reverse == 0)
        EachNode(*ref->ref_root, f);
}

// The node is no longer in the editor (a clone, a failed match, a statement the user rewrote).
void ForgetText(TPNWord& n) {
    // Only the diagram's own record is reset; the editor keeps its text.
    EachNode(n, [](TPNWord& w) {
        w.is_txt = w.is_sel0 = false;
        w.token = {};
    });
}

// The next editor token after r (the re-synchronisation's walk).
void NextToken(TEditCtrl& ec, TDiagToken& t, const TEditPos& r) {
    TEditRefReader rd(ec, nullptr);
    // The token must start at or after the end of r, so one that began inside the range just
    // matched is not taken a second time.
    t.has = rd.GetToken(r.eLine, r.ePos, t.pos, t.txt, toRight) && t.pos.sPos >= r.ePos;
}

// The editor's text in r on its line; empty when r spans lines or cannot be read.
std::wstring RangeText(TEditCtrl& ec, const TEditPos& r) {
    if (r.sLine != r.eLine || r.ePos < r.sPos) return {};
    return ec.GetSelText(r);
}

// After a write that grew the editor by delta at from's end: the next written word's
// separation from the last word of from is checked; delta with its change.
int SeparateNext(TPNWord& from, int delta) {
    TPNWord* next = from.GetNext(true, &from);
    if (!next) return delta;
    TPNWord* last = IsTextCode(from.code) ? &from : from.GetNext(false, nullptr);
    if (!last) return delta;
    // The record of next has not been moved yet, so it is shifted for the measurement alone and
    // put back; the caller's ShiftText moves it for good. Recorded at 20 after a growth of 6, it
    // is measured at 26. A missing blank goes in at the caret, which the write left at the end of
    // from.
    next->token.pos.sPos += delta;
    const int ch = next->CheckSeparate(last);
    next->token.pos.sPos -= delta;
    return delta + ch;
}

} // namespace

// Works on the whole diagram, even when from lies in an opened reference. False means either that
// there is no editor or that the statement no longer matches. Edits call this first so that the
// recorded positions hold when text is replaced.
bool TDiagramHost::ValidateText(TPNWord& from) {
    TEditCtrl* ec = DiagramEdit();
    if (!ec) return false;
    bool changed = false;
    const bool ok = DiagramValidate(*DiagramTop(from), *ec, &changed);
    if (changed) DiagramChanged();
    return ok;
}

// A root has no parent, so its way up leads through the reference it was opened from. This lets
// shifts, neighbour searches and matching run on across nested diagrams.
TPNWordGroup* TPNWord::Up() const {
    if (parent) return dynamic_cast<TPNWordGroup*>(parent);
    if (auto* g = dynamic_cast<const TPNWordGroup*>(this)) return DiagramRefFrom(*g);
    return nullptr;
}

TDiagramHost* TPNWord::Host() const { return dynamic_cast<TDiagramHost*>(pan); }

TEditCtrl* TPNWord::Edit() const {
    TDiagramHost* h = Host();
    return h ? h->DiagramEdit() : nullptr;
}

void TPNWord::SetMouseOver(bool val) {
    TPanNode::SetMouseOver(val);
    if (!pan || !pan->site) return;
    TPanCursor c = pcArrow;
    if (val && code == dnRefName) c = pcHandPoint;
    if (val && code == dnUserText && is_select) c = pcIBeam;
    pan->site->SetCursor(c);
}

// A direct call on a part whose group is unselected hands the job upwards; the topmost unselected
// group then selects its kids on the way down, this part included. While a group is doing that its
// is_updt is set, which tells the kids neither to climb nor to write: only the outermost part
// writes the text, in one go.
void TPNWord::SetSelected(bool val) {
    if (is_select == val) return;
    TPNWordGroup* up = Up();
    if (val && up && !up->is_updt) {
        // A diagram opened for the statement at the caret first takes that statement's way, so
        // that this selection edits it in place.
        TPNWordGroup* top = DiagramTop(*this);
        // The flag is dropped before the match, so the statement at the caret is tried once and
        // later selections do not match it again.
        if (top->isCheckTokens) {
            top->isCheckTokens = false;
            const TRNode* rn = top->RNode();
            if (rn && rn->IsRule() && static_cast<const TRule*>(rn)->tknLeft && Host() && Host()->MatchesCaret())
                DiagramMatch(*top, static_cast<const TRule*>(rn)->tknLeft);
        }
        // Another alternative of a choice that is selected or stands in the editor: the old
        // one's text goes, which leaves the caret where the new one is written.
        bool replaced = false;
        if (IsChoiceCode(up->code) && up->kid != this && (up->is_select || up->is_txt)) {
            if (TPNWord* was = up->kid) {
                // Deselecting also takes the text out. An alternative that was only matched is not
                // selected, so SetSelected(false) would return at once; its text has to go through
                // SetTexted.
                if (was->is_select)
                    was->SetSelected(false);
                else
                    was->SetTexted(false);
            }
            // With both flags cleared the choice counts as unselected and unwritten, so the calls
            // below do not return early and the new alternative is written.
            up->is_select = up->is_txt = false;
            replaced = true;
        }
        if (IsChoiceCode(up->code)) up->kid = this;
        if (!up->is_select) {
            up->SetSelected(true);
            // A matched statement is selected as it stands: only the new alternative is written.
            if (replaced && !up->is_txt && up->Up() && up->Up()->is_txt) up->SetTexted(true);
            return;
        }
    }
    is_select = val;
    is_updt = true;
    _SetSelected(val);
    is_updt = false;
    is_sel0 = false;
    // A part reached from its group's walk stops here; the group writes for all of them.
    if (up && up->is_updt) return;
    TDiagramHost* h = Host();
    // With no word just written, CheckSeparate looks for the left neighbour in the diagram
    // instead.
    if (h) h->lastBnw = nullptr;
    const bool wasTxt = is_txt;
    SetTexted(val);
    if (!wasTxt && val && h) h->ValidateText(*this);
    if (h) h->DiagramChanged();
}

// Writes or removes the part, then moves what follows in the statement. Only the outermost part
// does the moving, since its kids see is_updt and return. Writing needs an editor, but the flag
// can be cleared without one.
void TPNWord::SetTexted(bool val) {
    TEditCtrl* ec = Edit();
    if (is_txt == val || (val && !ec)) return;
    is_txt = val;
    TPNWordGroup* up = Up();
    const bool upUpd = up && up->is_updt;
    int a = 0;
    if (up && !upUpd) {
        if (val) a = ec->GetCurSel().sPos;
        if (TDiagramHost* h = Host()) h->lastBnw = nullptr;
    }
    is_updt = true;
    _SetTexted(val);
    is_updt = false;
    if (!up || upUpd || !ec) return;
    // The growth is the distance the caret travelled plus the correction before the next word:
    // from 10 to 17 it is 7, or 8 if a blank was added. A removal shrinks by the length of the
    // recorded range.
    const int delta = val ? SeparateNext(*this, ec->GetCurSel().sPos - a) : -token.Len();
    up->ShiftText(delta, this);
}

void TPNWord::_SetTexted(bool val) {
    TEditCtrl* ec = Edit();
    if (!ec) return;
    TDiagramHost* h = Host();
    if (!val) {
        TPNWordGroup* up = Up();
        // When the group is being removed it has already deleted the whole range; a second delete
        // by its kid would take text that is not its own.
        if (!(up && up->is_updt)) DeleteRange(*ec, token.pos);
        return;
    }
    const TEditPos c = ec->GetCurSel();
    // The range starts empty at the caret so that CheckSeparate can measure the gap to the word
    // before, then moves by the blank written or taken away.
    token.pos = {c.sPos, c.sLine, c.sPos, c.sLine};
    token.Shift(CheckSeparate(h ? h->lastBnw : nullptr));
    if (code == dnBypass || code == dnPlainSep) return;
    ec->PutText(txt.c_str());
    if (h && h->IsSynMemo()) {
        const TEditPos e = ec->GetCurSel();
        // Here the range is counted back from where the caret ended up: at 16 after six characters
        // it is 10 to 16. In the other branch it is counted forward from the start known before
        // the write.
        token.pos = {e.sPos - int(txt.size()), e.sLine, e.sPos, e.sLine};
    } else {
        token.pos.ePos = token.pos.sPos + int(txt.size());
        token.pos.eLine = token.pos.sLine;
    }
    if (h) h->lastBnw = this;
}

// Without after the whole part moves. With after the change lay inside it, so only its end moves,
// and the group is told to shift what stands to the right and stretch its own range.
void TPNWord::ShiftText(int delta, TPNWord* after) {
    if (!delta) return;
    if (!after) {
        token.Shift(delta);
        return;
    }
    token.pos.ePos += delta;
    if (TPNWordGroup* up = Up()) up->ShiftText(delta, this);
}

// With a null after the question is about this word itself, and only one that is written answers.
// Otherwise the search leaves the word and goes to its group.
TPNWord* TPNWord::GetNext(bool toRight, TPNWord* after) {
    if (!after) return IsTextCode(code) && is_txt ? this : nullptr;
    TPNWordGroup* up = Up();
    return up ? up->GetNext(toRight, this) : nullptr;
}

// Puts in or takes out the blanks between prev and this word and returns the change in length: 1,
// minus the gap, or 0. Two unwanted blanks give -2. A wanted blank is written at the caret, so the
// caret must already stand between the two words.
int TPNWord::CheckSeparate(TPNWord* prev) {
    if (!prev)
        prev = GetNext(false, this);
    else if (!IsTextCode(prev->code))
        prev = prev->GetNext(false, nullptr);
    TEditCtrl* ec = Edit();
    // Words on different lines need no blank, as the line break parts them.
    if (!prev || prev == this || !ec || prev->token.pos.eLine != token.pos.sLine) return 0;
    const bool want = BlankWanted(*prev, *this);
    const int gap = token.pos.sPos - prev->token.pos.ePos;
    if (want ? gap > 0 : gap <= 0) return 0;
    if (want) {
        ec->PutText(L" ");
        return 1;
    }
    // Only blanks are taken away: whatever else stands between is the user's.
    const TEditPos r{prev->token.pos.ePos, token.pos.sLine, token.pos.sPos, token.pos.sLine};
    const std::wstring between = RangeText(*ec, r);
    // An unreadable range comes back empty, so its size differs from the gap and nothing is
    // deleted.
    if (int(between.size()) != gap || between.find_first_not_of(L" \t") != std::wstring::npos) return 0;
    DeleteRange(*ec, r);
    return -gap;
}

bool TPNWord::CheckToken(TRNToken*& tkn, TPNWord* after) {
    // With the tokens used up, the rest of the diagram counts as fitting but stays unwritten; this
    // is how an unfinished statement can match.
    if (!tkn) return true;
    if (after) {
        TPNWordGroup* up = Up();
        return up ? up->CheckToken(tkn, this) : true;
    }
    if (code == dnBypass || code == dnPlainSep) {
        is_txt = is_sel0 = true;
        // A bypass takes no token; it is recorded as an empty range at the start of the next one.
        token.pos = {tkn->pos.sPos, tkn->pos.sLine, tkn->pos.sPos, tkn->pos.sLine};
        return true;
    }
    // The match goes by the grammar node the parser gave the token, not by its text, so the same
    // spelling in another role does not fit.
    if (!IsTextCode(code) || tkn->rNode != RNode() || !RNode()) return false;
    is_txt = is_sel0 = true;
    token.pos = tkn->pos;
    tkn = tkn->right;
    // An empty token or a comment ends the statement for the match.
    if (tkn && (tkn->txt.empty() || tkn->IsComm())) tkn = nullptr;
    if (TEditCtrl* ec = Edit()) PlaceCaret(*ec, token.pos.ePos, token.pos.eLine);
    return true;
}

// Compares the written words one by one with what the editor holds now and records their new
// positions. t is the token still to be matched, and each word that fits moves it on. A given
// after skips this word and goes on behind it.
bool TPNWord::CheckTokenPos(TDiagToken& t, TPNWord* after) {
    if (after) {
        TPNWordGroup* up = Up();
        return up ? up->CheckTokenPos(t, this) : true;
    }
    TEditCtrl* ec = Edit();
    if (!is_txt || !ec) return true; // nothing of it is in the editor
    switch (code) {
        case dnBypass:
        case dnPlainSep: {
            // A part without text is placed at the end of the written word before it, or at the
            // start of the current token if there is none.
            TPNWord* l = GetNext(false, this);
            const TEditPos at = l ? l->token.pos : t.pos;
            token.pos =
                l ? TEditPos{at.ePos, at.eLine, at.ePos, at.eLine} : TEditPos{at.sPos, at.sLine, at.sPos, at.sLine};
            return true;
        }
        case dnKeyword:
        case dnSymbol:
        case dnSeparator: {
            if (!t.has) return false;
            // The length comes from the word's own text, not from the token, so a symbol the
            // reader splits into several tokens is still compared whole. The comparison ignores
            // the case of ASCII letters.
            const TEditPos r{t.pos.sPos, t.pos.sLine, t.pos.sPos + int(txt.size()), t.pos.sLine};
            if (!EqualAsciiText(RangeText(*ec, r), txt)) return false;
            // A keyword ends where a word does: SELECT is not the start of SELECTED.
            if (!txt.empty() && IsWordChar(txt.back())) {
                const std::wstring after1 = RangeText(*ec, {r.ePos, r.eLine, r.ePos + 1, r.eLine});
                if (!after1.empty() && IsWordChar(after1[0])) return false;
            }
            token.pos = r;
            NextToken(*ec, t, r);
            return true;
        }
        case dnUserText:
        case dnRefName: {
            if (!t.has) return false;
            TEditPos r = t.pos;
            if (code == dnUserText && !txt.empty()) {
                // The word's own text, when it still stands there, even over several tokens.
                const TEditPos own{t.pos.sPos, t.pos.sLine, t.pos.sPos + int(txt.size()), t.pos.sLine};
                // The stored text wins only if it is at least as long as the token. With "a b"
                // stored and the token "a", all three characters are kept; with "ab" stored and
                // "abc" in the editor, the token is taken and the word is updated.
                if (own.ePos >= t.pos.ePos && RangeText(*ec, own) == txt) r = own;
            }
            // The first confirmation of a word counts as a change too, so the host is told even if
            // no text differs.
            if (!is_checked && !is_sel0) wordsChanged = true;
            is_checked = true;
            if (code == dnUserText) {
                const std::wstring now = RangeText(*ec, r);
                if (now != txt) {
                    txt = now;
                    CalcRect();
                    wordsChanged = true;
                }
            }
            token.pos = r;
            NextToken(*ec, t, r);
            return true;
        }
        default:
            return true;
    }
}

void TPNWord::Highlight() {
    TEditCtrl* ec = Edit();
    if (!ec || !is_txt || token.pos.sPos < 0) return;
    EditHighlight(*ec, nullptr, nullptr); // the earlier mark goes
    HiLiRange(*ec, int(clrWordHot), token.pos);
}

std::wstring TPNWord::SelText() const {
    const int n = int(txt.size());
    // The two ends may lie in either order, and a re-synchronisation may have shortened the text
    // since they were set, so they are sorted and clamped.
    const int lo = std::clamp(std::min(caretPos, caretPos2), 0, n),
              hi = std::clamp(std::max(caretPos, caretPos2), 0, n);
    return txt.substr(size_t(lo), size_t(hi - lo));
}

void TPNWord::SelectAll() {
    if (!is_select) return;
    caretPos = int(txt.size());
    caretPos2 = 0;
    if (TDiagramHost* h = Host()) {
        h->nCaret = this;
        h->DiagramChanged();
    }
}

// The position has several meanings: -37 steps one character back, -39 one forward, 65536 and up
// is a character index plus 65536, and anything else is a horizontal offset into the text. With
// extents of 6, 12 and 18, offset 13 puts the caret behind the second character.
void TPNWord::SetCaret(int position, bool extend) {
    const int n = int(txt.size());
    auto extent = [&](int chars) {
        if (chars <= 0) return 0;
        // Each entry is the width of the text up to and including that character. They are
        // measured once per text, because the search below asks for many of them.
        if (extentsOf != &txt || int(charExtents.size()) != n) {
            charExtents.assign(size_t(n), 0);
            for (int i = 0; i < n; ++i)
                charExtents[size_t(i)] = pan ? pan->Canvas().TextExtent(txt.substr(0, size_t(i + 1))).x : (i + 1) * 6;
            extentsOf = &txt;
        }
        return charExtents[size_t(std::min(chars, n) - 1)];
    };
    int c;
    if (position == -37)
        c = caretPos - 1;
    else if (position == -39)
        c = caretPos + 1;
    else if (position >= 65536)
        c = position - 65536;
    else {
        c = 0;
        while (c < n && extent(c + 1) <= position) ++c;
    }
    caretPos = std::clamp(c, 0, n);
    // caretPos2 is the fixed end of the selection; left where it is, the selection grows with the
    // caret.
    if (!extend) caretPos2 = caretPos;
    if (TDiagramHost* h = Host()) {
        h->nCaret = this;
        const TPoint o = pan ? pan->offs : TPoint{0, 0};
        h->ShowDiagramCaret(left + distH + extent(caretPos) - o.x, top - o.y + 2);
    }
}

// Replaces the selection. A key from 32 up is typed, 0 inserts text, 1 deletes forwards, 8 deletes
// backwards, and other keys are ignored. With "abc", the caret at 3 and key 8, the range is 2 to 3
// and the text becomes "ab".
void TPNWord::InsText(wchar_t key, const std::wstring& text) {
    if (code != dnUserText) return;
    TDiagramHost* h = Host();
    // Comes before anything is measured, since it may move the word and take over text the user
    // changed in the editor.
    if (h && is_txt) h->ValidateText(*this);
    const int n = int(txt.size());
    int lo = std::clamp(std::min(caretPos, caretPos2), 0, n), hi = std::clamp(std::max(caretPos, caretPos2), 0, n);
    std::wstring ins;
    if (key >= 32)
        ins.assign(1, key);
    else if (key == 0)
        ins = text;
    else if (key != 1 && key != 8)
        return;
    if (lo == hi && ins.empty()) {
        if (key == 1 && hi < n) ++hi;
        if (key == 8 && lo > 0) --lo;
    }
    if (lo == hi && ins.empty()) return; // Backspace at the start, Delete at the end
    txt.replace(size_t(lo), size_t(hi - lo), ins);
    CalcRect();
    caretPos = caretPos2 = lo + int(ins.size());
    extentsOf = nullptr;
    TEditCtrl* ec = Edit();
    if (is_txt && ec && token.pos.sPos >= 0) {
        // The same character range is replaced in the editor as in txt, counted from the word's
        // start, so the two stay equal.
        TEditPos r{token.pos.sPos + lo, token.pos.sLine, token.pos.sPos + hi, token.pos.sLine};
        ec->SetCurSel(&r);
        ec->PutText(ins.c_str());
        // Passing the word itself as after lengthens its range and moves what follows, while its
        // start stays.
        TPNWord::ShiftText(int(ins.size()) - (hi - lo), this);
    } else if (!is_select) {
        SetSelected(true); // written with the way to it
    }
    if (h) {
        h->nCaret = this;
        h->DiagramChanged();
    }
    Highlight();
}

// ---- groups ------------------------------------------------------------------------------------

int TPNWordGroup::IndexOf(const TPNWord* w) const {
    for (int i = 0; i < KidCount(); ++i)
        if (Word(i) == w) return i;
    return -1;
}

// A group's range runs from its first written kid to its last; a choice takes the range of its
// current kid. With nothing written the old range is left as it is.
void TPNWordGroup::TakeKidsRange() {
    if (IsChoiceCode(code)) {
        if (kid && kid->is_txt) token = kid->token;
        return;
    }
    TPNWord *first = nullptr, *last = nullptr;
    for (int i = 0; i < KidCount(); ++i)
        if (Word(i)->is_txt && Word(i)->token.pos.sPos >= 0) {
            if (!first) first = Word(i);
            last = Word(i);
        }
    if (!first) return;
    token.pos = {first->token.pos.sPos, first->token.pos.sLine, last->token.pos.ePos, last->token.pos.eLine};
}

void TPNWordGroup::_SetSelected(bool val) {
    isCheckTokens = false;
    if (IsChoiceCode(code)) {
        // Deselecting keeps kid, so the choice remembers its alternative for the next time.
        if (kid) kid->SetSelected(val);
        return;
    }
    for (int i = 0; i < KidCount(); ++i) Word(i)->SetSelected(val);
}

void TPNWordGroup::_SetTexted(bool val) {
    if (val) {
        if (IsChoiceCode(code)) {
            if (kid) kid->SetTexted(true);
        } else {
            // Order matters: each kid writes at the caret the one before it has left behind.
            for (int i = 0; i < KidCount(); ++i) Word(i)->SetTexted(true);
        }
        TakeKidsRange();
        return;
    }
    TPNWordGroup* up = Up();
    if (!(up && up->is_updt))
        if (TEditCtrl* ec = Edit()) DeleteRange(*ec, token.pos);
    // The text is already gone with the group's range; under is_updt the kids only drop their
    // flags.
    for (int i = 0; i < KidCount(); ++i) Word(i)->SetTexted(false);
}

void TPNWordGroup::ShiftText(int delta, TPNWord* after) {
    if (!delta) return;
    if (IsChoiceCode(code)) {
        // Alternatives do not follow one another in the text, so a change inside one moves none of
        // the others.
        if (!after && kid) kid->ShiftText(delta, nullptr);
    } else {
        int from = 0;
        // An after that is not among the kids moves none of them; only the group's end and what
        // lies above it are adjusted.
        if (after) from = IndexOf(after) < 0 ? KidCount() : IndexOf(after) + 1;
        for (int i = from; i < KidCount(); ++i) Word(i)->ShiftText(delta, nullptr);
    }
    TPNWord::ShiftText(delta, after);
}

TPNWord* TPNWordGroup::GetNext(bool toRight, TPNWord* after) {
    if (IsChoiceCode(code)) {
        if (!after) return kid ? kid->GetNext(toRight, nullptr) : nullptr;
    } else {
        const int n = KidCount(), step = toRight ? 1 : -1;
        int i = toRight ? -1 : n;
        if (after) {
            const int at = IndexOf(after);
            // For an after that is not a kid the start lies beyond the end in the search
            // direction, so the loop finds nothing and the search goes on above.
            i = at >= 0 ? at : toRight ? n : -1;
        }
        for (i += step; i >= 0 && i < n; i += step)
            if (TPNWord* w = Word(i)->GetNext(toRight, nullptr)) return w;
        if (!after) return nullptr;
    }
    TPNWordGroup* up = Up();
    return up ? up->GetNext(toRight, this) : nullptr;
}

bool TPNWordGroup::CheckToken(TRNToken*& tkn, TPNWord* after) {
    if (IsChoiceCode(code)) {
        if (!after) {
            // The alternatives that take tokens first; a bypass (taking none) last.
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < KidCount(); ++i) {
                    TPNWord* k = Word(i);
                    if ((k->code == dnBypass) != (pass == 1)) continue;
                    // Each alternative works on a copy of the token, so one that fails halfway
                    // leaves the starting point for the next.
                    TRNToken* t = tkn;
                    if (k->CheckToken(t, nullptr)) {
                        kid = k;
                        tkn = t;
                        is_txt = is_sel0 = true;
                        TakeKidsRange();
                        return true;
                    }
                    ForgetText(*k);
                }
            return false;
        }
    } else {
        // All or nothing: the caller's token advances only once every kid fits, and after a
        // failure the kids tried forget their text.
        TRNToken* t = tkn;
        const int from = after ? IndexOf(after) + 1 : 0;
        for (int i = from; i < KidCount(); ++i)
            if (!Word(i)->CheckToken(t, nullptr)) {
                for (int j = from; j <= i; ++j) ForgetText(*Word(j));
                return false;
            }
        tkn = t;
        TakeKidsRange();
        if (!after) {
            is_sel0 = true;
            // A sequence whose kids all took no place in the editor has no range and so does not
            // count as written.
            is_txt = token.pos.sPos >= 0;
            return true;
        }
    }
    TPNWordGroup* up = Up();
    return up ? up->CheckToken(tkn, this) : true;
}

bool TPNWordGroup::CheckTokenPos(TDiagToken& t, TPNWord* after) {
    if (IsChoiceCode(code)) {
        if (!after) {
            if (kid && !kid->CheckTokenPos(t, nullptr)) return false;
            TakeKidsRange();
            return true;
        }
    } else {
        const int from = after ? IndexOf(after) + 1 : 0;
        // A failure leaves the earlier kids with new positions and the rest with old ones.
        // DiagramValidate then clears the whole diagram, so the mixture is not used.
        for (int i = from; i < KidCount(); ++i)
            if (!Word(i)->CheckTokenPos(t, nullptr)) return false;
        TakeKidsRange();
        if (!after) return true;
    }
    TPNWordGroup* up = Up();
    return up ? up->CheckTokenPos(t, this) : true;
}

// ---- loops -------------------------------------------------------------------------------------

void TPNLoopGroup::_SetSelected(bool val) {
    TPNWordGroup::_SetSelected(val);
    ShowButtons();
}

// The buttons are made on first use and updated after that. They show only for a selected loop
// with more than one kid, and Previous and Next go grey at the ends.
void TPNLoopGroup::ShowButtons() {
    if (!sys) {
        sys = new TPNGroup(2, this, {}); // a row
        sys->pan = pan;
        const std::pair<std::uint32_t, const wchar_t*> buttons[] = {
            {hbLoopPrev, L"Previous loop"}, {hbLoopNext, L"Next loop"}, {hbLoopDel, L"Delete loop"}};
        for (const auto& [c, hint] : buttons) {
            auto* b = sys->AddKid<TPNSimple>(c, PNData(nullptr));
            b->hint = hint;
            b->canSelect = false;
            b->pan = pan;
        }
    }
    sys->is_visible = IsSel() && KidCount() > 1;
    sys->Kid(0)->is_enable = loop_idx > 0;
    sys->Kid(1)->is_enable = loop_idx < LastIndex();
}

// Clones by way of the free LoopAdd, then writes separator and copy behind the current repetition
// if that one is in the editor. Otherwise only the diagram grows.
int TPNLoopGroup::LoopAdd() {
    if (!kid) return -1;
    TEditCtrl* ec = Edit();
    const bool write = is_txt && ec && kid->is_txt;
    if (write) PlaceCaret(*ec, kid->token.pos.ePos, kid->token.pos.eLine);
    const int a = write ? ec->GetCurSel().sPos : 0;
    if (TDiagramHost* h = Host()) h->lastBnw = nullptr;
    // While this is set, the new parts write their text without each of them shifting the rest of
    // the statement.
    is_updt = true;
    const int at = ::qv::LoopAdd(*this);
    TPNWord* rep = Word(at);
    TPNWord* s = sep ? Word(at - 1) : nullptr;
    if (write) {
        if (s) s->SetTexted(true);
        rep->SetTexted(true);
    }
    is_updt = false;
    if (write) ShiftText(SeparateNext(*rep, ec->GetCurSel().sPos - a), s ? Word(at - 2) : Word(at - 1));
    ShowButtons();
    return at;
}

// An index outside the loop is ignored, so callers may pass -1 from LoopAdd or step past either
// end.
void TPNLoopGroup::LoopShow(int index, bool refresh) {
    if (index < 0 || index > LastIndex()) return;
    kid = Word(index);
    loop_idx = index;
    ShowButtons();
    if (!refresh) return;
    if (TDiagramHost* h = Host()) h->DiagramChanged();
    kid->Highlight();
}

void TPNLoopGroup::LoopDel(int index) {
    // Kids alternate, with repetitions at even and separators at odd indexes. At least two
    // repetitions must exist, so the loop never becomes empty.
    if (KidCount() < 3 || index < 0 || index > LastIndex() || index % 2) return;
    // From [a , b , c], index 2 removes the separator before b along with b and leaves [a , c];
    // index 0 has nothing before it and removes a with the separator after it.
    const int first = index == 0 ? 0 : index - 1; // a repetition with one separator
    TPNWord* a = Word(first);
    TPNWord* b = Word(first + 1);
    TEditCtrl* ec = Edit();
    int len = 0;
    if (ec && a->is_txt && b->is_txt) {
        TEditPos r{a->token.pos.sPos, a->token.pos.sLine, b->token.pos.ePos, b->token.pos.eLine};
        if (first + 2 <= LastIndex() && Word(first + 2)->is_txt) {
            // Reaching to the start of the next part takes the blanks in front of it as well, so
            // no double gap is left.
            r.ePos = Word(first + 2)->token.pos.sPos;
            r.eLine = Word(first + 2)->token.pos.sLine;
        }
        len = r.ePos - r.sPos;
        DeleteRange(*ec, r);
    }
    // Both pointers may refer to the parts about to be deleted, so they are dropped first.
    if (TDiagramHost* h = Host()) h->lastBnw = h->nCaret = nullptr;
    // The higher index goes first; deleting the lower one would move its neighbour down.
    kids.Delete(first + 1, true);
    kids.Delete(first, true);
    for (int i = first; i < KidCount(); ++i) Word(i)->ShiftText(-len, nullptr);
    // The base version is called because the kids have just been moved; the group's own would move
    // them again.
    TPNWord::ShiftText(-len, this);
    TakeKidsRange();
    LoopShow(std::min(index, LastIndex()), true);
}

// The first repetition is matched like a sequence. As long as the next token is the loop's
// separator, another separator and repetition are cloned and matched, so "a, b, c" ends with five
// kids and the last repetition showing.
bool TPNLoopGroup::CheckToken(TRNToken*& tkn, TPNWord* after) {
    if (!TPNWordGroup::CheckToken(tkn, after)) return false;
    while (tkn && sep && kid && sep->RNode() && tkn->rNode == sep->RNode()) {
        TRNToken* was = tkn;
        auto* s = static_cast<TPNWord*>(sep->Clone(this));
        auto* r = static_cast<TPNWord*>(Word(LastIndex())->Clone(this));
        ForgetText(*s);
        ForgetText(*r);
        is_updt = true;
        InsertKid(s, KidCount());
        InsertKid(r, KidCount());
        const bool ok = s->CheckToken(tkn, nullptr) && r->CheckToken(tkn, nullptr);
        is_updt = false;
        if (!ok) {
            kids.Delete(LastIndex(), true);
            kids.Delete(LastIndex(), true);
            // The token goes back to the separator, so that whatever follows the loop in the
            // diagram can try it.
            tkn = was;
            break;
        }
    }
    TakeKidsRange();
    LoopShow(LastIndex(), false);
    return true;
}

void DiagramLoopButton(TPNLoopGroup& loop, std::uint32_t button) {
    if (TDiagramHost* h = loop.Host()) h->ValidateText(loop);
    // Steps are of two because a separator stands between neighbouring repetitions.
    if (button == hbLoopPrev) loop.LoopShow(loop.loop_idx - 2, true);
    if (button == hbLoopNext) loop.LoopShow(loop.loop_idx + 2, true);
    if (button == hbLoopDel) loop.LoopDel(loop.loop_idx);
}

// ---- references --------------------------------------------------------------------------------

void TPNRefGroup::Reverse(bool enter) {
    if (!ref_root || KidCount() == 0) return;
    auto swap = [this] {
        TPanNode* k0 = Kid(0);
        kids.SetItem(0, swapped_ ? swapped_ : static_cast<TPanNode*>(ref_root));
        swapped_ = swapped_ ? nullptr : static_cast<TPNWord*>(k0);
    };
    if (enter) {
        if (_reverse++ == 0) swap();
    } else if (_reverse > 0 && --_reverse == 0) {
        swap();
    }
}

void TPNRefGroup::_SetSelected(bool val) {
    Reverse(true);
    TPNWordGroup::_SetSelected(val);
    Reverse(false);
    // With a diagram opened, the name was out of the kids during the walk, so its mark is set here
    // directly, without writing its text.
    if (KidCount()) Word(0)->is_select = val;
}

void TPNRefGroup::_SetTexted(bool val) {
    Reverse(true);
    TPNWordGroup::_SetTexted(val);
    Reverse(false);
}

void TPNRefGroup::ShiftText(int delta, TPNWord* after) {
    Reverse(true);
    TPNWordGroup::ShiftText(delta, after);
    Reverse(false);
}

TPNWord* TPNRefGroup::GetNext(bool toRight, TPNWord* after) {
    Reverse(true);
    TPNWord* w = TPNWordGroup::GetNext(toRight, after);
    Reverse(false);
    return w;
}

bool TPNRefGroup::CheckToken(TRNToken*& tkn, TPNWord* after) {
    TDiagramHost* h = Host();
    // The reference is opened only if the token belongs somewhere inside its rule. This must come
    // before Reverse(true), which swaps nothing while ref_root is null.
    if (!ref_root && tkn && tkn->rNode && h && Rule() && Rule()->IsRule() && Rule()->HasChild(tkn->rNode))
        h->RootAddRef(*this, true);
    Reverse(true);
    const bool ok = TPNWordGroup::CheckToken(tkn, after);
    Reverse(false);
    if (ref_root && KidCount()) Word(0)->is_sel0 = ref_root->is_sel0;
    return ok;
}

bool TPNRefGroup::CheckTokenPos(TDiagToken& t, TPNWord* after) {
    Reverse(true);
    const bool ok = TPNWordGroup::CheckTokenPos(t, after);
    Reverse(false);
    return ok;
}

// On an opened reference this only brings its diagram into view and selects the way to it. On a
// closed one it opens the diagram and replaces the name's text with the referenced statement; if
// opening fails, the name stays written.
void TPNRefGroup::FollowLink() {
    TDiagramHost* h = Host();
    if (!h || !KidCount() || !Rule() || !Rule()->IsRule()) return;
    if (ref_root) {
        h->RootMoveAfterShown(*ref_root);
        if (!is_select) Word(0)->SetSelected(true);
    } else {
        Word(0)->SetSelected(true); // the way to the link is written first
        if (!h->RootAddRef(*this, false)) return;
        // The name's text gives way to the referenced statement, written where it stood.
        Word(0)->SetSelected(false);
        // Without this the next call would find the reference selected already and return, and the
        // opened diagram would not be written.
        SetSelected(false);
        SetSelected(true);
    }
    h->RootShowLast();
}

// ---- the diagram as a whole --------------------------------------------------------------------

bool DiagramMatch(TPNWordGroup& top, TRNToken* tkn) {
    top.isCheckTokens = false;
    if (!tkn) return false;
    TRNToken* t = tkn;
    bool ok = top.CheckToken(t, nullptr);
    if (ok)
        if (TEditCtrl* ec = top.Edit()) ok = DiagramValidate(top, *ec);
    if (!ok) ForgetText(top);
    return ok;
}

// Reads on from the recorded start of the statement, so text typed further along is followed word
// by word. The early return leaves changed unset, so a caller must initialise it.
bool DiagramValidate(TPNWordGroup& top, TEditCtrl& ec, bool* changed) {
    wordsChanged = false;
    if (!top.is_txt || top.token.pos.sPos < 0) return true; // nothing written yet
    TDiagToken t;
    TEditRefReader rd(ec, nullptr);
    t.has = rd.GetToken(top.token.pos.sLine, top.token.pos.sPos, t.pos, t.txt, toRight);
    const bool ok = top.CheckTokenPos(t, nullptr);
    if (!ok) {
        // The user rewrote the statement: the diagram lets go of it, so that no later click
        // deletes or overwrites by ranges that no longer hold its words.
        EachNode(top, [](TPNWord& w) {
            w.is_select = false;
            w.is_txt = w.is_sel0 = false;
            w.token = {};
        });
        // That word has just lost its place, so the next write must not measure a gap from it.
        if (TDiagramHost* h = top.Host()) h->lastBnw = nullptr;
        wordsChanged = true;
    }
    if (changed) *changed = wordsChanged;
    return ok;
}

// A separator adds a repetition, a reference name opens its statement, and any other part is
// selected and so written. The editor is re-read before each of these, because the user may have
// typed since the last click.
void DiagramClick(TPNWord& w) {
    TDiagramHost* h = w.Host();
    switch (w.code) {
        case dnSeparator:
        case dnPlainSep:
            if (auto* loop = dynamic_cast<TPNLoopGroup*>(w.parent)) {
                if (h) h->ValidateText(*loop);
                loop->SetSelected(true);
                loop->LoopShow(loop->LoopAdd(), true);
            }
            return;
        case dnRefName:
            if (auto* ref = dynamic_cast<TPNRefGroup*>(w.parent)) {
                if (h) h->ValidateText(*ref);
                ref->FollowLink();
            }
            return;
        default:
            break;
    }
    if (h) h->ValidateText(w);
    w.SetSelected(true);
    // If the part is still unselected after the first call, the positions are read again and the
    // selection is tried once more, not repeatedly.
    if (!w.is_select && h) {
        h->ValidateText(w);
        w.SetSelected(true);
    }
    // The first click on a user text selects it whole, so typing replaces it. A word that already
    // has the caret keeps its selection.
    if (w.code == dnUserText && w.is_select && h && h->nCaret != &w) {
        w.SelectAll();
        w.SetCaret(65536 + int(w.txt.size()), true);
    }
    w.Highlight();
}

} // namespace qv
