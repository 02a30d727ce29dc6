// Auto-correct of the word just finished: against the user's keyword corrections, against the
// names the catalogue cache knows, or against the variables the script declares. A correction
// is applied at once with a short notice (mode 1) or offered with an underline and a balloon
// that applies it when clicked (mode 2).
#pragma once
#include <string>
#include <vector>

#include "assist/EditUnit.h"
#include "db/DbKinds.h"

namespace qv {

class TAssistPref;

// Levenshtein distance, characters compared after ASCII upper-casing.
int EditDistance(const std::wstring& a, const std::wstring& b);

// What the completion manager offers for the word at the caret.
struct TAutoCorrNames {
    int arrayId = 0;                 // the cache's object array; 1 or below: nothing to compare with
    bool qualified = false;          // the word is part of a dotted name
    bool typed = false;              // restricted to a set of object types (the names are objects)
    std::vector<std::wstring> names; // already restricted to that set
};

// What the auto-correct needs of its target; every default does nothing.
struct TAutoCorrHost {
    virtual ~TAutoCorrHost() = default;
    // False when the target has no completion manager or it finds nothing.
    virtual bool GetAutoCorr(TAutoCorrNames& out) { return false; }
    // The notice of a correction made (a tray balloon of the resident server, else a hint above
    // the word for three seconds).
    virtual void Notice(const std::wstring& text, const TEditPos& word) {}
    // The balloon of an offer (a hint at the word for ten seconds; clicking it applies).
    virtual void Offer(const std::wstring& text, const TEditPos& word) {}
    virtual void Repaint() {}
    virtual void MarkersChanged() {}
    virtual void ResetIdle() {}
};

class TAssistManager;
class TAssistTarget;
// The completion manager's candidates for the word at t's caret (GetAutoCorr), restricted to the
// kinds it names; false when no correction applies.
bool AutoCorrNames(TAssistManager& am, TAssistTarget& t, TAutoCorrNames& out);

class TAutoCorrect {
public:
    // The word of a pending offer (start -1: none) and, in its text, the replacement.
    TEditToken autoCorrPos;
    TAutoCorrect() { autoCorrPos.pos.sPos = -1; }

    // Examines the word that ends at the caret; exceptions are traced and swallowed.
    void AutoCorrect(TEditManager& em, const TAssistPref& opts, TAutoCorrHost& host);
    // reset: the offer is dropped; otherwise it is applied, the selection kept relative to the
    // text, and the syntax markers from the word on removed.
    void AutoCorrectName(TEditManager& em, bool reset, TExecMsgArr& synArr, TAutoCorrHost& host);

    // Index into List() of the correction of word, -1 when none.
    int FindKwCorrection(const TAssistPref& opts, const std::wstring& word);
    // The keyword corrections: sorted ignoring case, duplicates left out; built on first use.
    const std::vector<std::wstring>& List(const TAssistPref& opts);

private:
    void Apply(TEditManager& em, const TEditPos& word, const std::wstring& wordText, const std::wstring& repl,
               const wchar_t* kind, int mode, TAutoCorrHost& host);
    void Correct(TEditManager& em, const TEditPos& word, const std::wstring& text,
                 const std::vector<std::wstring>& names, const wchar_t* kind, int mode, TAutoCorrHost& host);
    std::vector<std::wstring> list_;
    bool built_ = false;
};

} // namespace qv
