// Matching editor tokens against the rule graph: terminals bind tokens, groups walk their
// children in the direction of the match, and a match that reaches a statement rule leftwards
// shows that rule once more matched rightwards from its first token.

#include "aids/SqlRefMatch.h"

#include "foundation/TextRules.h"

#include <algorithm>
#include <chrono>

namespace qv {

// ---- tokens --------------------------------------------------------------------------------

bool TEditRefReader::GetCaret(int& line, int& linePos) {
    TEditPos c;
    if (ec.GetCurSel(&c) < 0) return false;
    line = c.sLine;
    linePos = c.sPos;
    return true;
}

// Starts from an empty range at the given place and asks the editor for one token in dir. An empty
// answer moves the range one position on and asks again, up to 4096 times; an answer on the wrong
// side of the place fails. TRNToken::GetNext passes -1 when its token begins at column 0, which
// fails too.
bool TEditRefReader::GetToken(int line, int linePos, TEditPos& pos, std::wstring& txt, TDir dir) {
    TEditToken t;
    t.pos = TEditPos{linePos, line, linePos, line};
    for (int guard = 0; guard < 4096; ++guard) {
        const int place = t.pos.sPos;
        if (linePos < 0) return false;
        const bool ok = dir == toLeft ? ec.GetTokenL(t, 1) : ec.GetTokenR(t, 1);
        if (!ok) return false;
        if (dir == toRight && t.pos.ePos < place) return false;
        if (dir == toLeft && t.pos.sPos > place) return false;
        std::wstring s = t.Text();
        if (s == L"'") {
            // Widen to the string holding this quote on the cached line.
            const std::wstring ln(ec.line.txt.data() + 2, size_t(std::max(0, ec.line.len)));
            const int at = t.pos.sPos - ec.line.pos.sPos;
            const int n = int(ln.size());
            if (at >= 0 && at < n) {
                int open = -1;
                // Pairs off the quotes before this one: open ends as the index of an unpaired
                // quote, or -1. In x='ab' the quote at 2 opens and runs to the one at 5, while the
                // quote at 5 finds open at 2, so both give the range 2 to 6.
                for (int i = 0; i < at; ++i)
                    if (ln[size_t(i)] == L'\'') open = open < 0 ? i : -1;
                int s0 = at, e0 = at + 1;
                if (open < 0) {
                    const size_t cl = ln.find(L'\'', size_t(at) + 1);
                    // An unclosed string runs to the end of the cached line.
                    e0 = cl == std::wstring::npos ? n : int(cl) + 1;
                } else {
                    s0 = open;
                }
                t.pos.sPos = ec.line.pos.sPos + s0;
                t.pos.ePos = ec.line.pos.sPos + e0;
                s = ln.substr(size_t(s0), size_t(e0 - s0));
            }
        }
        if (t.pos.sPos >= t.pos.ePos) {
            if (dir == toLeft) {
                if (t.pos.sPos <= 0) return false;
                t.pos.sPos = t.pos.ePos = t.pos.sPos - 1;
            } else {
                t.pos.sPos = t.pos.ePos = t.pos.sPos + 1;
            }
            continue;
        }
        pos = t.pos;
        txt = std::move(s);
        return true;
    }
    return false;
}

// Rewinds to the leftmost token first, so any token of a chain frees all of it, and other pointers
// into that chain are dead afterwards.
void TRNToken::FreeChain(TRNToken* t) {
    if (!t) return;
    while (t->left) t = t->left;
    while (t) {
        TRNToken* n = t->right;
        delete t;
        t = n;
    }
}

// Copies this token and those right of it. The copy is a chain of its own without a left link and
// belongs to the caller; the bindings are copied as plain pointers into the rule graph.
TRNToken* TRNToken::CloneRight() const {
    TRNToken* head = nullptr;
    TRNToken* prev = nullptr;
    for (const TRNToken* s = this; s; s = s->right) {
        auto* c = new TRNToken{s->pos, s->txt, s->rNode, s->isKW};
        c->left = prev;
        if (prev)
            prev->right = c;
        else
            head = c;
        prev = c;
    }
    return head;
}

// Looks up only a token of two or more characters whose text length equals its column span; others
// stay non-keywords. The flag matters for placeholders, which refuse a keyword unless it equals
// their own text.
void TRNToken::Classify(TRefTokenReader& rd) {
    isKW = false;
    TRules* r = rd.Rules();
    if (!r || txt.size() < 2 || int(txt.size()) != pos.ePos - pos.sPos) return;
    const TRNode* n = r->list[1].FindNode(AsciiUpperStr(txt));
    isKW = n && n->code == rcKeyword;
}

// Each neighbour is read once and linked both ways, so walking to and fro asks the reader only at
// the ends of the chain. A failed read is not remembered and is tried again on the next call.
TRNToken* TRNToken::GetNext(TRefTokenReader& rd, TDir dir) {
    TRNToken*& side = dir == toLeft ? left : right;
    if (side) return side;
    auto* t = new TRNToken;
    const bool ok = dir == toRight ? rd.GetToken(pos.eLine, pos.ePos, t->pos, t->txt, dir)
                                   : rd.GetToken(pos.sLine, pos.sPos - 1, t->pos, t->txt, dir);
    if (!ok) {
        delete t;
        return nullptr;
    }
    t->Classify(rd);
    side = t;
    (dir == toLeft ? t->right : t->left) = this;
    return t;
}

// With withRNode the walk stops before the first unbound neighbour; this token is not tested, so
// it can be returned unbound.
TRNToken* TRNToken::GetLast(TDir dir, bool withRNode) {
    TRNToken* t = this;
    for (;;) {
        TRNToken* n = dir == toLeft ? t->left : t->right;
        if (!n || (withRNode && !n->rNode)) return t;
        t = n;
    }
}

// Relies on the bound tokens forming an unbroken run beside this one: clearing stops at the first
// unbound token. This token keeps its own binding.
void TRNToken::ClearRNode(TDir dir) {
    for (TRNToken* t = dir == toLeft ? left : right; t && t->rNode; t = dir == toLeft ? t->left : t->right)
        t->rNode = nullptr;
}

// The length of that run is what matches are compared by. This token is not counted, so a
// statement of four bound tokens gives 3 from its first.
int TRNToken::CalcRNode(TDir dir) const {
    int n = 0;
    for (const TRNToken* t = dir == toLeft ? left : right; t && t->rNode; t = dir == toLeft ? t->left : t->right) ++n;
    return n;
}

// Comment marks come as two one-character tokens, and this is asked of the first. They must touch,
// so "- -" is not a mark.
bool TRNToken::IsComm() const {
    if (!right || txt.size() != 1 || right->txt.size() != 1 || right->pos.sPos != pos.ePos) return false;
    const std::wstring two = txt + right->txt;
    return two == L"/*" || two == L"--" || two == L"*/";
}

// ---- match state ---------------------------------------------------------------------------

namespace {
// Namespace-level so the hot paths reach them without a function call or an init check.
TRefMatchCtx gMatchCtx;
} // namespace

TRefMatchCtx& RefMatchCtx() { return gMatchCtx; }

namespace {
// Bounds the recursion over a rule graph that may lead back to itself. The stack holds the token
// and group pairs being matched now; tripped and millisOut belong to one match and are cleared by
// MatchGuardReset, while searchTripped lasts for a whole search.
struct TMatchGuard {
    std::vector<std::pair<const TRNToken*, const TRNode*>> stack;
    std::chrono::steady_clock::time_point reset;
    bool tripped = false;
    uint32_t enters = 0;
    bool millisOut = false;
    bool searchTripped = false;
    bool searching = false; // a caret search spans its matches: one time budget for all
    std::chrono::steady_clock::time_point searchStart;
};
TMatchGuard gGuard;
TMatchGuardLimits gGuardLimits;
inline TMatchGuard& Guard() { return gGuard; }
} // namespace

TMatchGuardLimits& MatchGuardLimits() { return gGuardLimits; }

void MatchGuardReset() {
    TMatchGuard& g = Guard();
    g.stack.clear();
    g.tripped = false;
    g.enters = 0;
    g.millisOut = false;
    g.reset = std::chrono::steady_clock::now();
}

// Refuses on depth, on time, or when the same group is already being tried at the same token,
// which is recursion without progress. Only a true answer pushes a pair, so only then may
// MatchGuardLeave follow; TGuardScope keeps that pairing.
bool MatchGuardEnter(const TRNToken* tkn, const TRNode* group) {
    TMatchGuard& g = Guard();
    bool refuse = int(g.stack.size()) >= MatchGuardLimits().depth;
    // The clock is read every 64th entry: a read costs more than the walk between two of them.
    if (!refuse && (g.enters++ & 63) == 0) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g.reset).count();
        if (ms >= MatchGuardLimits().millis) g.millisOut = true;
        // A new match clears millisOut but not searchStart. Its first entry has enters at 0 and so
        // reads the clock, which sets millisOut again at once when the search's time is spent.
        if (g.searching &&
            std::chrono::steady_clock::now() - g.searchStart >= std::chrono::milliseconds(MatchGuardLimits().millis))
            g.millisOut = true;
    }
    refuse = refuse || g.millisOut;
    for (size_t i = 0; !refuse && i < g.stack.size(); ++i)
        refuse = g.stack[i].first == tkn && g.stack[i].second == group;
    if (refuse) {
        g.tripped = true;
        g.searchTripped = g.searchTripped || g.searching;
        return false;
    }
    g.stack.emplace_back(tkn, group);
    return true;
}

void MatchGuardLeave() {
    if (!Guard().stack.empty()) Guard().stack.pop_back();
}

bool MatchGuardTripped() { return Guard().tripped || Guard().searchTripped; }
bool MatchGuardTimedOut() { return Guard().millisOut; }

TMatchGuardSearch::TMatchGuardSearch() {
    Guard().searching = true;
    Guard().searchTripped = false;
    Guard().searchStart = std::chrono::steady_clock::now();
}

// searchTripped is left set, so MatchGuardTripped can still be asked after the search has ended.
TMatchGuardSearch::~TMatchGuardSearch() { Guard().searching = false; }

namespace {
struct TGuardScope {
    bool in;
    TGuardScope(const TRNToken* t, const TRNode* g) : in(MatchGuardEnter(t, g)) {}
    ~TGuardScope() {
        if (in) MatchGuardLeave();
    }
};

// Keeps the bindings of the furthest rightward attempt, since a later alternative may rebind the
// same tokens. With three bound tokens right of leftMost four entries are stored, and an attempt
// that then reaches only two leaves them alone.
void RecordRuleArray() {
    TRefMatchCtx& c = gMatchCtx;
    if (!c.leftMost) return;
    const int n = c.leftMost->CalcRNode(toRight);
    if (int(c.ruleArray.size()) >= n + 1) return;
    c.ruleArray.assign(size_t(n + 1), nullptr);
    TRNToken* t = c.leftMost;
    for (int i = 0; i <= n && t; ++i, t = t->right) c.ruleArray[size_t(i)] = t->rNode;
}

// With noNewTkn the last linked token is the end of the input, and the terminals and rules treat
// what lies beyond it as matched instead of reading on.
bool AtInputEnd(const TRNToken* tkn, TDir dir) { return dir == toRight && !tkn->right && gMatchCtx.noNewTkn; }

// nullable is left to the caller, because a sequence and a choice combine it differently.
void Merge(TRefFirst& into, const TRefFirst& f) {
    into.texts.insert(into.texts.end(), f.texts.begin(), f.texts.end());
    into.placeholder = into.placeholder || f.placeholder;
}

// A node still being made (a cycle) answers "anything, maybe nothing", which never prunes.
const TRefFirst& FirstOf(const TRNode* n, TDir dir) {
    static const TRefFirst anything{{}, true, true, false};
    auto& slot = const_cast<TRNode*>(n)->first[dir == toRight ? 1 : 0];
    if (slot) return slot->busy ? anything : *slot;
    slot = std::make_unique<TRefFirst>();
    slot->busy = true;
    TRefFirst f;
    if (!n->IsGroup()) {
        if (n->code == rcSeparator && n->txt.empty())
            f.nullable = true;
        else if (n->code >= rcKeyword && n->code <= rcSeparator)
            f.texts.push_back(RefTextHash(n->txt));
        f.placeholder = n->code == rcPlaceholder;
    } else {
        const auto& kids = static_cast<const TRNGroup*>(n)->kids;
        // For [A] B going right the set holds A and B and is not nullable, because B must take a
        // token; going left it is B alone. A sequence whose members can all be empty stays
        // nullable.
        auto walkSequence = [&](size_t from) {
            f.nullable = true;
            const size_t cnt = kids.size() - from;
            for (size_t i = 0; i < cnt; ++i) {
                const TRNode* k = kids[dir == toRight ? from + i : kids.size() - 1 - i];
                const TRefFirst& kf = FirstOf(k, dir);
                Merge(f, kf);
                if (!kf.nullable) {
                    f.nullable = false;
                    break;
                }
            }
        };
        if (n->IsRule()) {
            // A rule also matches a token spelled like its own name (see TRule::CheckToken), so
            // that name counts as a possible start.
            if (!n->txt.empty()) f.texts.push_back(RefTextHash(n->txt));
            if (kids.size() == 1) {
                const TRefFirst& kf = FirstOf(kids.front(), dir);
                Merge(f, kf);
                f.nullable = kf.nullable;
            } else {
                // Without exactly one child there is no body to judge by, and answering nullable
                // keeps MayStart from pruning the rule.
                f.nullable = true;
            }
        } else if (n->code == rcSequence) {
            walkSequence(0);
        } else if (n->code == rcRepeat) {
            // The first child is the separator, so the starts come from the second child on. A
            // repeat needs a pass that takes a token, hence it is not nullable even if its
            // elements are.
            if (kids.size() > 1) walkSequence(1);
            f.nullable = false;
        } else {
            for (const TRNode* k : kids) {
                const TRefFirst& kf = FirstOf(k, dir);
                Merge(f, kf);
                f.nullable = f.nullable || kf.nullable;
            }
            if (n->code == rcOptional || kids.empty()) f.nullable = true;
        }
    }
    // MayStart looks the hashes up by binary search, which needs them sorted.
    std::sort(f.texts.begin(), f.texts.end());
    f.texts.erase(std::unique(f.texts.begin(), f.texts.end()), f.texts.end());
    *slot = std::move(f);
    return *slot;
}

// False only when the next token in dir can start no match of n and n cannot match nothing.
bool MayStart(const TRNode* n, TRNToken* tkn, TDir dir) {
    TRefMatchCtx& c = gMatchCtx;
    if (c.noNewTkn) return true;
    const TRefFirst& f = FirstOf(n, dir);
    if (f.nullable) return true;
    // A bound token is already taken, so the question is about its neighbour; an unbound one is
    // itself the candidate. The CheckToken methods follow the same convention, and the two must
    // stay in step.
    TRNToken* test = tkn->rNode ? tkn->GetNext(*c.srm, dir) : tkn;
    if (!test) return false;
    const bool special = test->isKW || (test->txt.size() == 1 &&
                                        std::wstring_view(L"(),.;").find(test->txt[0]) != std::wstring_view::npos);
    if (f.placeholder && !special) return true;
    // Equal hashes of different texts only cost a wasted attempt, because CheckToken compares the
    // text itself.
    return std::binary_search(f.texts.begin(), f.texts.end(), test->Hash());
}
} // namespace

// ---- matching ------------------------------------------------------------------------------

bool TRNode::CheckTokenStart(TRNToken* tkn, TDir dir) {
    TRefMatchCtx& c = gMatchCtx;
    try {
        // Binds the start token to this copy and drops the run an earlier copy bound in dir, which
        // would otherwise be counted in this match's length. Bindings in the other direction are
        // kept.
        tkn->rNode = this;
        tkn->ClearRNode(dir);
        c.leftMost = nullptr;
        c.ruleArray.clear();
        MatchGuardReset();
        // Passing this as after says that the node itself is done, so the match goes on in its
        // parent. Only the local tkn moves; the caller keeps its start token.
        return CheckToken(tkn, dir, this);
    } catch (const std::exception&) {
        // A failed match shows nothing; the caller goes on with the next place of the keyword.
        return false;
    }
}

// A null after asks this terminal to take the next token; otherwise the terminal lies behind and
// the parent goes on from it. Here tkn moves only on success, so the caller can try something else
// from the same token.
bool TRNode::CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after) {
    TRefMatchCtx& c = gMatchCtx;
    // At the cut end a terminal counts as matched, except a symbol beginning with a dot, so a name
    // is not taken to go on with a qualifier.
    if (AtInputEnd(tkn, dir)) return !(code == rcSymbol && !txt.empty() && txt[0] == L'.');
    if (after) {
        TRNToken* t = tkn;
        const bool ok = parent && parent->CheckToken(t, dir, this);
        // Bindings that the failed climb left behind must go, or CalcRNode(toLeft) would count
        // them towards the next match.
        if (!ok && dir == toLeft) tkn->ClearRNode(toLeft);
        if (ok) tkn = t;
        return ok;
    }
    if (code < rcKeyword || code > rcSeparator) return false;
    if (code == rcSeparator && txt.empty()) return true;
    TRNToken* test = tkn->rNode ? tkn->GetNext(*c.srm, dir) : tkn;
    if (!test) return false;
    bool ok;
    // A placeholder takes any token except a keyword or one of ( ) , . ; and even those when the
    // token's text equals the placeholder's own.
    if (code == rcPlaceholder) {
        const bool special = test->isKW || (test->txt.size() == 1 &&
                                            std::wstring_view(L"(),.;").find(test->txt[0]) != std::wstring_view::npos);
        ok = !special || EqualAsciiText(test->txt, txt);
    } else {
        ok = EqualAsciiText(test->txt, txt);
    }
    if (!ok) return false;
    test->rNode = this;
    tkn = test;
    if (dir == toRight) RecordRuleArray();
    return true;
}

// Called when the group itself is finished: the parent goes on behind it. A group without a parent
// has nothing to go on with and answers false.
bool TRNGroup::ContinueOutward(TRNToken*& tkn, TDir dir) {
    if (!parent) return false;
    TRNToken* t = tkn;
    const bool ok = parent->CheckToken(t, dir, this);
    if (!ok && dir == toLeft) tkn->ClearRNode(toLeft);
    if (ok) tkn = t;
    return ok;
}

// Enters a rule through its single child. A rule that begins with itself would come back here with
// the same token, and the guard's token and group pair refuses that second entry.
bool TRNGroup::CheckBody(TRNToken*& tkn, TDir dir, const TRNode* after) {
    if (after || kids.size() != 1) return false;
    TGuardScope g(tkn, this);
    if (!g.in) return false;
    TRNToken* t = tkn;
    if (!kids.front()->CheckToken(t, dir, nullptr)) return false;
    tkn = t;
    return true;
}

// A null after enters the group; otherwise that child is matched already and only the rest of the
// group is asked. When the rest is done, res is left false on purpose, so that the last lines
// climb to the parent and the answer covers everything behind the group as well.
bool TRNGroup::CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after) {
    TRefMatchCtx& c = gMatchCtx;
    if (!after && !MayStart(this, tkn, dir)) return false;
    bool res = false;
    if (kids.empty()) return after ? ContinueOutward(tkn, dir) : false;
    switch (code) {
        case rcRule:
        case rcStatement:
        case rcCategory:
            res = CheckBody(tkn, dir, after);
            break;
        case rcSequence: {
            int i = -1;
            if (after) {
                for (size_t k = 0; k < kids.size(); ++k)
                    if (kids[k] == after) i = int(k);
            } else {
                i = dir == toRight ? -1 : int(kids.size());
            }
            const int step = dir == toRight ? 1 : -1;
            TRNToken* t = tkn;
            // With A B C and after at B, going left begins at 1 - 1 = 0, so only A is still asked;
            // entering from the right begins at 3 - 1 = 2. One failing member fails the sequence
            // without a climb.
            for (int k = i + step; k >= 0 && k < int(kids.size()); k += step)
                if (!kids[size_t(k)]->CheckToken(t, dir, nullptr)) return false;
            tkn = t;
            res = !after;
            break;
        }
        case rcOptional:
        case rcChoice:
            // One alternative has matched already, so the others are not tried and the climb goes
            // on.
            if (after) break;
            // The first alternative that matches wins, so the order of the children decides
            // between two that both fit.
            for (TRNode* k : kids) {
                TRNToken* t = tkn;
                if (!k->CheckToken(t, dir, nullptr)) continue;
                if (t == tkn) {
                    // An empty alternative only counts when what follows the group matches.
                    TRNToken* look = tkn;
                    if (!ContinueOutward(look, dir)) continue;
                }
                tkn = t;
                res = true;
                break;
            }
            // An optional group holds even when no alternative matched; tkn then stands where it
            // was.
            if (code == rcOptional) res = true;
            break;
        case rcRepeat: {
            TGuardScope g(tkn, this);
            if (!g.in) return false;
            if (!after) {
                // Each pass takes the elements, children 1 and up, and then the separator, child
                // 0. For a, b, c pass 0 takes a and a comma, pass 1 takes b and a comma, and pass
                // 2 takes c and ends the list because no separator follows.
                for (int pass = 0;; ++pass) {
                    TRNToken* t = tkn;
                    bool ok = true;
                    if (dir == toRight) {
                        for (size_t k = 1; ok && k < kids.size(); ++k) ok = kids[k]->CheckToken(t, dir, nullptr);
                    } else {
                        for (size_t k = kids.size(); ok && k-- > 1;) ok = kids[k]->CheckToken(t, dir, nullptr);
                    }
                    if (!ok) {
                        // A failing first pass means there is no list. A later one ends the list,
                        // which is a usual way out when the separator is empty.
                        res = pass > 0;
                        break;
                    }
                    // A pass that took no token could go on for ever, so it fails the repeat.
                    if (t == tkn) {
                        res = false;
                        break;
                    }
                    tkn = t;
                    if (dir == toRight && !tkn->GetNext(*c.srm, toRight)) {
                        res = true;
                        break;
                    }
                    TRNToken* s = tkn;
                    if (!kids.front()->CheckToken(s, dir, nullptr)) {
                        res = true;
                        break;
                    }
                    // pass counts from 0, so a list with an empty separator ends as matched after
                    // 258 passes at the latest. A separator that takes a token has no such limit.
                    if (s == tkn && kids.front()->txt.empty() && pass > 256) {
                        res = true;
                        break;
                    }
                    tkn = s;
                }
            } else {
                // Behind one element: another separator and element may follow before the match goes on.
                TRNToken* t = tkn;
                TRNToken* s = t;
                // The separator counts only if it took a token, and what follows is matched as a
                // fresh repeat that may hold several elements. If that fails, tkn stays behind the
                // one element and the climb goes on from there.
                if (!kids.front()->txt.empty() && kids.front()->CheckToken(s, dir, nullptr) && s != t) {
                    TRNToken* r = s;
                    if (CheckToken(r, dir, nullptr)) tkn = r;
                }
            }
            break;
        }
        default:
            break;
    }
    if (!res && after) return ContinueOutward(tkn, dir);
    return res;
}

// With after set, a plain rule passes the climb on to its parent, while a statement or category
// ends it. Without after, the rule is matched by its name or through its body.
bool TRule::CheckToken(TRNToken*& tkn, TDir dir, const TRNode* after) {
    TRefMatchCtx& c = gMatchCtx;
    if (after) {
        if (code == rcRule) return ContinueOutward(tkn, dir);
        // Going right, or with no root to show at, as in SqlRefNextWords, reaching the top is
        // success enough and nothing is built.
        if (dir != toLeft || code != rcStatement || !c.root) return true;
        // Matches compete by the tokens bound left of the start token: once one has reached 4,
        // another with 3 is refused, while one with 4 or more goes on and is shown.
        const int a = c.tkn0 ? c.tkn0->CalcRNode(toLeft) : 0;
        if (a < c.maxL) return false;
        c.maxL = a;
        TRNToken::FreeChain(tknLeft);
        tknLeft = nullptr;
        if (kids.size() != 1) {
            tknLeft = tkn->CloneRight();
        } else {
            // The first token is copied unbound, so that the matchers test it and not its
            // neighbour. The rest of this chain is read anew through GetNext, apart from the chain
            // of tkn0, and the next match that gets this far in the same rule frees it.
            tknLeft = new TRNToken{tkn->pos, tkn->txt, nullptr, tkn->isKW};
            c.leftMost = tknLeft;
            c.ruleArray.clear();
            TRNToken* t = tknLeft;
            // The answer is not needed: even an unfinished statement leaves its furthest bindings
            // in ruleArray, and the loop below writes them back over whatever later attempts left
            // on the tokens.
            kids.front()->CheckToken(t, toRight, nullptr);
            TRNToken* w = tknLeft;
            for (size_t i = 0; i < c.ruleArray.size() && w; ++i) {
                w->rNode = c.ruleArray[i];
                if (i + 1 < c.ruleArray.size()) w = w->GetNext(*c.srm, toRight);
            }
            // Recording ends here; with leftMost still set, later rightward matches would go on
            // recording against this chain.
            c.leftMost = nullptr;
        }
        if (c.sink) Show(*c.sink, c.root);
        return true;
    }
    if (AtInputEnd(tkn, dir)) return true;
    if (!MayStart(this, tkn, dir)) return false;
    TRNToken* next = tkn->rNode ? tkn->GetNext(*c.srm, dir) : tkn;
    // A token spelled like the rule's name stands for the whole rule, and the body is not looked
    // at.
    if (next && EqualAsciiText(next->txt, txt)) {
        next->rNode = this;
        tkn = next;
        return true;
    }
    return CheckBody(tkn, dir, nullptr);
}

// ---- what may follow -------------------------------------------------------------------------

void TRNode::GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const {
    if (!after)
        rList.push_back(this);
    else if (parent)
        parent->GetNext(rList, dir, this);
}

// After A in A [B] C D the list gets the starts of B and of C and stops, because C cannot be left
// out. Running off the end of a sequence asks the parent the same question; a choice, optional or
// repeat left by its child asks the parent at once.
void TRNGroup::GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const {
    if (kids.empty()) {
        if (after && parent) parent->GetNext(rList, dir, this);
        return;
    }
    bool stopped = false;
    if (code == rcSequence) {
        int i = dir == toRight ? -1 : int(kids.size());
        if (after)
            for (size_t k = 0; k < kids.size(); ++k)
                if (kids[k] == after) i = int(k);
        const int step = dir == toRight ? 1 : -1;
        for (int k = i + step; k >= 0 && k < int(kids.size()); k += step) {
            kids[size_t(k)]->GetNext(rList, dir, nullptr);
            if (kids[size_t(k)]->code != rcOptional) {
                stopped = true;
                break;
            }
        }
    } else if (!after) {
        for (const TRNode* k : kids) k->GetNext(rList, dir, nullptr);
        stopped = code != rcOptional;
    }
    if (after && !stopped && parent) parent->GetNext(rList, dir, this);
}

void TRule::GetNext(std::vector<const TRNode*>& rList, TDir dir, const TRNode* after) const {
    if (code == rcRule) {
        TRNGroup::GetNext(rList, dir, after);
        return;
    }
    // A rule of another kind is listed as itself, not opened, and it ends the climb when reached
    // from inside.
    if (!after) rList.push_back(this);
}

// ---- the caret -------------------------------------------------------------------------------

TRNode* FindRuleNodeAtCaret(TRNToken*& tkn, TRefTokenReader& rd, bool atCaretOnly) {
    tkn = nullptr;
    TRules* rules = rd.Rules();
    if (!rules) return nullptr;
    int line = 0, col = 0;
    if (!rd.GetCaret(line, col)) return nullptr;
    auto* t = new TRNToken;
    if (!rd.GetToken(line, col - 1, t->pos, t->txt, toLeft)) {
        delete t;
        return nullptr;
    }
    t->Classify(rd);
    // From here on the chain is the caller's to free, even when the answer is null.
    tkn = t;
    bool first = true;
    while (t && !t->txt.empty()) {
        if (atCaretOnly && first && !(t->pos.eLine == line && t->pos.ePos == col)) return nullptr;
        first = false;
        bool qualifier = false;
        if (t->txt.size() > 1) {
            // A name directly followed by a dot is a qualifier, such as tab in tab.col, and is
            // passed over. Asking for the neighbour can also link tokens right of the caret into
            // the chain, which SqlRefNextWords has to cut off again.
            TRNToken* r = t->GetNext(rd, toRight);
            qualifier =
                r && r->pos.sPos == t->pos.ePos && r->pos.sLine == t->pos.eLine && !r->txt.empty() && r->txt[0] == L'.';
        }
        if (!qualifier) {
            TRNode* n = rules->list[1].FindNode(AsciiUpperStr(t->txt));
            // The spelling as written is tried second, for names that are not listed in capitals.
            if (!n) n = rules->list[1].FindNode(t->txt);
            if (n && !n->clones.empty()) {
                tkn = t;
                return n;
            }
        }
        t = t->GetNext(rd, toLeft);
    }
    return nullptr;
}

namespace {
// Collects the statement rules shown at the sink's root.
class TCollectSink : public TRefShowSink {
public:
    std::vector<const TRule*> shown;
    void* Add(void* parent, int, const std::wstring&, const TRNode* data) override {
        // Add answers null, so rows put under a shown rule have a parent other than the sink and
        // are passed over.
        if (parent == this && data && data->IsRule()) shown.push_back(static_cast<const TRule*>(data));
        return nullptr;
    }
};
} // namespace

// Climbs leftwards from each copy of the keyword, and lets the statements reached compete twice:
// by maxL while climbing, then by the length of the rightward match each rule holds in tknLeft.
// Several statements are returned when they reach equally far.
TCaretRules FindCaretRules(TRefTokenReader& rd, bool atCaretOnly) {
    TCaretRules out;
    TRNToken* tkn = nullptr;
    TRNode* kw = FindRuleNodeAtCaret(tkn, rd, atCaretOnly);
    out.keyword = kw;
    if (!kw) {
        TRNToken::FreeChain(tkn);
        return out;
    }
    TCollectSink sink;
    const TMatchGuardSearch budget;
    TRefMatchCtx& c = gMatchCtx;
    c = TRefMatchCtx{};
    c.srm = &rd;
    c.sink = &sink;
    c.root = &sink;
    c.tkn0 = tkn;
    for (const auto& copy : kw->clones) {
        const size_t before = sink.shown.size();
        copy->CheckTokenStart(tkn, toLeft);
        // Nothing shown means that this copy reached no statement or fell short of maxL, which
        // carries over from copy to copy.
        if (sink.shown.size() == before) continue;
        const TRule* r = sink.shown.back();
        sink.shown.resize(before);
        // The extent to the right decides: a longer statement replaces the shorter ones.
        int ext = 0;
        if (r->tknLeft) ext = r->tknLeft->CalcRNode(toRight);
        // With extents 3, 5, 5 and 4 in turn, the first 5 clears the list, the second joins it and
        // the 4 is passed over.
        if (ext < c.maxR) continue;
        if (ext > c.maxR) {
            out.statements.clear();
            c.maxR = ext;
        }
        if (std::find(out.statements.begin(), out.statements.end(), r) == out.statements.end())
            out.statements.push_back(r);
    }
    TRNToken::FreeChain(tkn);
    // The context still points to the local sink and the freed chain, so it is emptied before they
    // go out of reach.
    c = TRefMatchCtx{};
    return out;
}

// Gathers the tokens of the statement around the caret as the key of the cache. With the caret
// behind b in "a; b c;" the left part is b, and the right part adds c and the closing semicolon.
// False means that the key is not complete, and Find then does not keep the result.
bool TCaretRuleCache::ReadRegion(TRefTokenReader& rd, std::vector<TCaretToken>& out) {
    out.clear();
    int line = 0, col = 0;
    if (!rd.GetCaret(line, col)) return false;
    constexpr size_t kMost = 4096; // a longer statement is searched every time
    TCaretToken t;
    // Leftwards to the ";" before the statement (the one just left of the caret ends it).
    int l = line, p = col - 1;
    std::vector<TCaretToken> left;
    while (p >= 0 && rd.GetToken(l, p, t.pos, t.txt, toLeft)) {
        if (t.txt == L";" && !left.empty()) break;
        const bool endsHere = t.txt == L";";
        left.push_back(t);
        if (left.size() > kMost) return false;
        l = t.pos.sLine;
        p = t.pos.sPos - 1;
        if (endsHere && left.size() > 1) break;
    }
    out.assign(left.rbegin(), left.rend());
    if (!out.empty() && out.back().txt == L";") return true;
    // Rightwards to the ";" that ends it, from the token the caret is in or after.
    l = out.empty() ? line : out.back().pos.eLine;
    p = out.empty() ? col : out.back().pos.ePos;
    while (rd.GetToken(l, p, t.pos, t.txt, toRight)) {
        out.push_back(t);
        if (out.size() > 2 * kMost) return false;
        if (t.txt == L";") break;
        l = t.pos.eLine;
        p = t.pos.ePos;
    }
    return true;
}

const TCaretRules& TCaretRuleCache::Find(TRefTokenReader& rd, bool atCaretOnly) {
    std::vector<TCaretToken> region;
    const bool readable = !atCaretOnly && ReadRegion(rd, region);
    // A hit needs a kept result, the same rule graph and an equal token list, so a changed token
    // leads to a new search. A request with atCaretOnly skips the cache and also leaves it
    // invalid, because it overwrites last_.
    lastHit = readable && valid_ && rd.Rules() == rules_ && region == region_;
    if (lastHit) return last_;
    last_ = FindCaretRules(rd, atCaretOnly);
    rules_ = rd.Rules();
    region_ = std::move(region);
    valid_ = readable && !MatchGuardTimedOut(); // a cut-short search is not worth keeping
    return last_;
}

} // namespace qv

namespace qv {

namespace {

bool NoBlankBefore(const std::wstring& t) { return t == L")" || t == L"," || t == L"." || t == L";" || t == L"<"; }
bool NoBlankAfter(const std::wstring& t) { return t == L"(" || t == L"."; }

// A terminal's row: its text and the fixed words after it in its sequence.
TRefNextWord WordRow(const TRNode* n) {
    TRefNextWord w{n->txt, n->code == rcKeyword};
    if (!n->parent || n->parent->code != rcSequence) return w;
    const auto& kids = n->parent->kids;
    auto it = std::find(kids.begin(), kids.end(), n);
    std::wstring lastPart = n->txt;
    // COUNT followed by (, * and ) becomes "COUNT (*)": no blank after the opening bracket and
    // none before the closing one. The first group or placeholder ends the row, since its text is
    // not fixed.
    for (++it; it != kids.end() && !(*it)->IsGroup() && ((*it)->code == rcKeyword || (*it)->code == rcSymbol); ++it) {
        const std::wstring& t = (*it)->txt;
        if (!NoBlankAfter(lastPart) && !NoBlankBefore(t)) w.text += L' ';
        w.text += t;
        lastPart = t;
        if (w.text.size() >= 131) break;
    }
    if (w.text.size() > 131) w.text.resize(131);
    return w;
}

// Makes rows from a terminal or from the direct children of a group; nested groups add nothing.
// Repeats are told by node and not by text, so equal words from two places in the graph can both
// appear.
void Collect(const TRNode* n, std::vector<TRefNextWord>& out, std::vector<const TRNode*>& seen) {
    auto add = [&](const TRNode* t) {
        if (t->IsGroup() || std::find(seen.begin(), seen.end(), t) != seen.end()) return;
        if (t->code == rcKeyword || (t->code == rcSymbol && !t->txt.empty() && t->txt[0] != L'<')) {
            seen.push_back(t);
            out.push_back(WordRow(t));
        }
    };
    if (!n->IsGroup()) {
        add(n);
        return;
    }
    const auto& kids = static_cast<const TRNGroup*>(n)->kids;
    if (n->code == rcChoice || n->code == rcRepeat) {
        for (const TRNode* k : kids) add(k);
    } else if (n->code == rcRule || n->code == rcStatement || n->code == rcSequence || n->code == rcOptional) {
        for (const TRNode* k : kids) {
            add(k);
            // Separators and optional parts may be passed, so the child behind them is a possible
            // next word too; the first child of another kind ends the walk.
            if (k->code != rcSeparator && k->code != rcOptional) break;
        }
    }
}

} // namespace

std::vector<TRefNextWord> SqlRefNextWords(TRefTokenReader& rd, bool strict) {
    std::vector<TRefNextWord> out;
    TRNToken* tkn = nullptr;
    TRNode* kw = FindRuleNodeAtCaret(tkn, rd, strict);
    if (!kw) {
        TRNToken::FreeChain(tkn);
        return out;
    }
    const TMatchGuardSearch budget;
    TRefMatchCtx& c = gMatchCtx;
    c = TRefMatchCtx{};
    c.srm = &rd;
    c.noNewTkn = true; // the statement is cut at the caret
    int bestR = -1, bestL = -1;
    std::vector<const TRNode*> lasts;
    int caretLine = 0, caretCol = 0;
    rd.GetCaret(caretLine, caretCol);
    // Tokens right of the caret are not the user's yet: the chain ends at the caret.
    for (TRNToken* r = tkn->right; r; r = r->right)
        if (r->pos.sPos >= caretCol) {
            // Both links are cut first: FreeChain rewinds to the left, and from a token still
            // linked it would free the start token as well.
            if (r->left) r->left->right = nullptr;
            r->left = nullptr;
            TRNToken::FreeChain(r);
            break;
        }
    for (const auto& copy : kw->clones) {
        if (!copy->CheckTokenStart(tkn, toLeft)) continue;
        // Counted before the rightward match. That match clears bindings on the right side only,
        // so both lengths belong to the same copy.
        const int left = tkn->CalcRNode(toLeft);
        TRNToken* t = tkn;
        if (tkn->right && !copy->CheckTokenStart(t, toRight)) continue;
        const int right = tkn->CalcRNode(toRight);
        // More tokens on the right win, then more on the left, and equals are kept together. From
        // a best of 2 right and 1 left, a copy with 2 and 3 replaces it, while one with 1 and 9 is
        // passed over.
        if (right < bestR || (right == bestR && left < bestL)) continue;
        if (right > bestR || left > bestL) lasts.clear();
        bestR = right;
        bestL = left;
        const TRNToken* last = tkn->GetLast(toRight, true);
        // The graph node is kept and not the token, because the next copy rebinds the same tokens.
        if (last && last->rNode) lasts.push_back(last->rNode);
    }
    std::vector<const TRNode*> next, seen;
    for (const TRNode* n : lasts) n->GetNext(next, toRight, n);
    for (const TRNode* n : next) Collect(n, out, seen);
    TRNToken::FreeChain(tkn);
    c = TRefMatchCtx{};
    return out;
}

} // namespace qv
