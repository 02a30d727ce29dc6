#pragma once
// Matching the text around the caret against a reference's rule graph. Tokens are read from the
// editor into a doubly linked chain and bound to the rule nodes they match; statement rules that
// reach the caret's keyword show themselves into a sink. One match at a time per process, on the
// editor's thread. Deep or slow matches end through MatchGuard (1024 nested bodies, 1000 ms).

#include "aids/SqlRefRule.h"
#include "edit/EditCtrl.h"

#include <string>
#include <vector>

namespace qv {

// Where a match reads its tokens: the reference manager of an editor, or a test's text.
class TRefTokenReader {
public:
    virtual ~TRefTokenReader() = default;
    // One token at (line, linePos) going dir; false at the start or end of the text.
    virtual bool GetToken(int line, int linePos, TEditPos& pos, std::wstring& txt, TDir dir) = 0;
    virtual TRules* Rules() = 0;
    virtual bool GetCaret(int& line, int& linePos) = 0;
};

// Tokens over an editor adapter, positions in its scale; a quote token widens to its string.
class TEditRefReader : public TRefTokenReader {
public:
    TEditRefReader(TEditCtrl& ec, TRules* rules) : ec(ec), rules(rules) {}
    bool GetToken(int line, int linePos, TEditPos& pos, std::wstring& txt, TDir dir) override;
    TRules* Rules() override { return rules; }
    bool GetCaret(int& line, int& linePos) override;

private:
    TEditCtrl& ec;
    TRules* rules;
};

class TRNToken {
public:
    TEditPos pos;
    std::wstring txt;
    TRNode* rNode = nullptr;
    bool isKW = false;
    TRNToken* left = nullptr;
    TRNToken* right = nullptr;
    uint64_t hash = 0; // RefTextHash of txt, made on first use

    uint64_t Hash() {
        if (!hash) hash = RefTextHash(txt);
        return hash;
    }

    // Frees every token of the chain this one belongs to.
    static void FreeChain(TRNToken* t);
    // A copy of this token and its chain to the right, bindings kept; the copy has no left.
    TRNToken* CloneRight() const;
    // The neighbour in dir, read from the reader when the chain ends there; null at the text's end.
    TRNToken* GetNext(TRefTokenReader& rd, TDir dir);
    TRNToken* GetLast(TDir dir, bool withRNode);
    void ClearRNode(TDir dir);
    int CalcRNode(TDir dir) const;
    bool IsComm() const;
    void Classify(TRefTokenReader& rd);
};

struct TRefMatchCtx {
    TRefTokenReader* srm = nullptr;
    TRefShowSink* sink = nullptr;
    void* root = nullptr; // the sink's group for statements found; null: show nothing
    int maxL = 0, maxR = 0;
    TRNToken* tkn0 = nullptr;
    bool noNewTkn = false;
    TRNToken* leftMost = nullptr;
    std::vector<TRNode*> ruleArray;
};
TRefMatchCtx& RefMatchCtx();

void MatchGuardReset();
bool MatchGuardEnter(const TRNToken* tkn, const TRNode* group);
void MatchGuardLeave();
// Limits, settable by tests of pathological input.
struct TMatchGuardLimits {
    int depth = 1024;
    int millis = 1000;
};
TMatchGuardLimits& MatchGuardLimits();
bool MatchGuardTripped();  // a refusal happened since the reset (or in the running search)
bool MatchGuardTimedOut(); // the time budget ran out since the reset
// While one lives, every match of a caret search shares one time budget (the limit's millis),
// so a keyword with many places in the grammar cannot multiply the wait.
struct TMatchGuardSearch {
    TMatchGuardSearch();
    ~TMatchGuardSearch();
    TMatchGuardSearch(const TMatchGuardSearch&) = delete;
    TMatchGuardSearch& operator=(const TMatchGuardSearch&) = delete;
};

// The keyword node at the caret; tkn receives the chain (caller frees it with FreeChain).
TRNode* FindRuleNodeAtCaret(TRNToken*& tkn, TRefTokenReader& rd, bool atCaretOnly);

// The statement rules around the caret's keyword: every place of the keyword in a statement rule
// is tried leftwards; statements reaching furthest are kept. Empty when no keyword is near.
struct TCaretRules {
    const TRNode* keyword = nullptr;
    std::vector<const TRule*> statements;
};
TCaretRules FindCaretRules(TRefTokenReader& rd, bool atCaretOnly = false);

// The caret search of one editor as the caret moves: while the caret stays in the statement of
// the last search (the tokens from the ";" before it to the ";" that ends it) and those tokens
// read the same (same texts at the same places), the last answer stands and nothing is matched
// again. A caret just after a ";" belongs to the statement that ";" ends.
struct TCaretToken {
    TEditPos pos;
    std::wstring txt;
    bool operator==(const TCaretToken& o) const { return txt == o.txt && pos.Eqv(&o.pos); }
};
class TCaretRuleCache {
public:
    const TCaretRules& Find(TRefTokenReader& rd, bool atCaretOnly = false);
    void Clear() { valid_ = false; }
    bool lastHit = false; // the last Find reused the answer before it

private:
    // The tokens of the caret's statement, left to right; false when they cannot be read or are
    // too many to be worth comparing.
    static bool ReadRegion(TRefTokenReader& rd, std::vector<TCaretToken>& out);
    TCaretRules last_;
    std::vector<TCaretToken> region_;
    TRules* rules_ = nullptr;
    bool valid_ = false;
};

} // namespace qv

namespace qv {

// A word the grammar allows next at the caret, for keyword completion.
struct TRefNextWord {
    std::wstring text; // the word, with the fixed words that follow it in its sequence
    bool keyword = false;
};
// The words that may follow the statement at the caret: every place of the caret's keyword
// that fits the tokens to its left (and those between it and the caret) is scored by how many
// tokens it binds; the best places' successors give the words. strict: the keyword must end at
// the caret.
std::vector<TRefNextWord> SqlRefNextWords(TRefTokenReader& rd, bool strict);

} // namespace qv
