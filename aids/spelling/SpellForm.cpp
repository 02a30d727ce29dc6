/*
 * Walks a list of misspelt words, keeping the current word, its suggestions and the button states
 * in step with the edits made in the editor. A check runs Prepare, then AddToken for each word,
 * then Start, which selects the first word. Changes go through ChangeToken, which edits the
 * editor, records undo and moves later positions; Change, ChangeAll and the two ignore calls then
 * leave the choice of next word to NextOrClose. Undo entries name words by index, so removing a
 * word must also renumber or drop them.
 */
#include "aids/spelling/SpellForm.h"

#include <algorithm>

#include "foundation/TextRules.h"

namespace qv {

// FIgnore is not cleared here, so words ignored in one check stay ignored in the next.
void TSpellDialog::Prepare(TWordApp* app, TEditCtrl* ec) {
    FApp = app, FEc = ec;
    tokens.clear();
    undo.clear();
    canUndo = false;
}

bool TSpellDialog::Ignored(const std::wstring& w) const {
    return std::any_of(FIgnore.begin(), FIgnore.end(), [&](const std::wstring& i) { return EqualAsciiText(i, w); });
}

void TSpellDialog::AddToken(const TEditPos& pos, const std::wstring& text) {
    if (Ignored(text)) return;
    tokens.push_back({pos, text, text, 0});
}

bool TSpellDialog::Start() {
    if (tokens.empty()) {
        Close();
        return false;
    }
    // With -1, Forward selects word 0.
    tknId = -1;
    open = true;
    Forward();
    return true;
}

void TSpellDialog::SelectToken(int id) {
    if (id == tknId || id < 0 || id >= int(tokens.size())) return;
    tknId = id;
    canBack = id > 0;
    canForward = id + 1 < int(tokens.size());
    const TToken& t = tokens[size_t(id)];
    word = t.found;
    suggestions.clear();
    if (FApp) FApp->GetSuggest(t.found, [&](const std::wstring& s, int) { suggestions.push_back(s); });
    // A word already changed offers its present text, so revisiting it does not bring back the
    // first suggestion.
    change = t.chgCount ? t.now : suggestions.empty() ? t.found : suggestions[0];
}

void TSpellDialog::Back() {
    if (tknId > 0) SelectToken(tknId - 1);
}

void TSpellDialog::Forward() {
    if (tknId + 1 < int(tokens.size())) SelectToken(tknId + 1);
}

// Works on tknId, so callers set that first; for an undo it must be the index named by the last
// undo entry.
void TSpellDialog::ChangeToken(bool isUndo) {
    TToken& t = tokens[size_t(tknId)];
    if (isUndo) {
        t.now = undo.back().oldText;
        undo.pop_back();
        --t.chgCount;
    } else {
        undo.push_back({tknId, t.now});
        t.now = change;
        ++t.chgCount;
    }
    canUndo = !undo.empty();
    // Measured before the edit, while the range still spans the old text. Replacing a 3-character
    // word at 10..13 with 5 characters gives delta 2 and range 10..15.
    const int oldLen = t.pos.ePos - t.pos.sPos;
    if (FEc) {
        TEditPos r = t.pos;
        FEc->SetCurSel(&r);
        FEc->DelCurSel(&r);
        FEc->PutText(t.now.c_str());
    }
    const int delta = int(t.now.size()) - oldLen;
    t.pos.ePos = t.pos.sPos + int(t.now.size());
    ShiftTokens(delta);
}

void TSpellDialog::ShiftTokens(int delta) {
    if (delta == 0) return;
    // Offsets move for every later word; columns only on the changed word's line.
    const bool columns = FEc && FEc->GetLinePos(1) == 0 && FEc->GetLineCount() > 1;
    const int line = tokens[size_t(tknId)].pos.sLine;
    for (size_t i = size_t(tknId) + 1; i < tokens.size(); ++i) {
        TEditPos& p = tokens[i].pos;
        if (columns && p.sLine != line) continue;
        p.sPos += delta, p.ePos += delta;
    }
}

// Words already changed, for instance by ChangeAll, are passed over; tknId may be -1 here after
// the first word was deleted.
void TSpellDialog::NextOrClose() {
    while (tknId + 1 < int(tokens.size()) && tokens[size_t(tknId) + 1].chgCount > 0) ++tknId;
    if (tknId + 1 < int(tokens.size())) {
        const int next = tknId + 1;
        tknId = -2; // force the selection even when the index stayed
        SelectToken(next);
    } else {
        Close();
    }
}

void TSpellDialog::Change() {
    if (tknId < 0) return;
    ChangeToken(false);
    NextOrClose();
}

void TSpellDialog::ChangeAll() {
    if (tknId < 0) return;
    const std::wstring what = tokens[size_t(tknId)].found, to = change;
    const int cur = tknId;
    for (int i = 0; i < int(tokens.size()); ++i)
        if (tokens[size_t(i)].chgCount == 0 && EqualAsciiText(tokens[size_t(i)].found, what)) {
            // ChangeToken reads tknId and change, so both are set for each match and the index is
            // restored after the loop.
            tknId = i;
            change = to;
            ChangeToken(false);
        }
    tknId = cur;
    NextOrClose();
}

void TSpellDialog::DeleteToken(int id) {
    tokens.erase(tokens.begin() + id);
    const size_t before = undo.size();
    undo.erase(std::remove_if(undo.begin(), undo.end(), [&](const TUndo& u) { return u.tknIdx == id; }), undo.end());
    for (TUndo& u : undo)
        if (u.tknIdx > id) --u.tknIdx;
    if (undo.size() != before) canUndo = !undo.empty();
}

void TSpellDialog::Ignore() {
    if (tknId < 0) return;
    if (!Ignored(word)) FIgnore.push_back(word);
    DeleteToken(tknId);
    // The following word slid into the freed index. Ignoring word 2 steps back to 1, so
    // NextOrClose looks at the new word 2.
    --tknId;
    NextOrClose();
}

void TSpellDialog::IgnoreAll() {
    if (tknId < 0) return;
    if (!Ignored(word)) FIgnore.push_back(word);
    // Runs backwards so an erase never moves an index still to be visited.
    for (int i = int(tokens.size()) - 1; i >= 0; --i)
        if (EqualAsciiText(tokens[size_t(i)].found, word)) {
            DeleteToken(i);
            if (i <= tknId) --tknId;
        }
    NextOrClose();
}

void TSpellDialog::Undo() {
    if (undo.empty()) return;
    const int id = undo.back().tknIdx;
    // Clears the current index so SelectToken does not return early when the word to undo is
    // already selected.
    tknId = -2;
    SelectToken(id);
    ChangeToken(true);
    // SelectToken ran before the old text was restored, so change must be refreshed.
    change = tokens[size_t(id)].now;
}

void TSpellDialog::ScrollToCurrent() {
    if (!FEc || !open || tknId < 0 || size_t(tknId) >= tokens.size()) return;
    TEditPos at = tokens[size_t(tknId)].pos;
    FEc->ScrollToPos(&at, false);
}

void TSpellDialog::Close() {
    open = false;
    undo.clear();
    canUndo = false;
    tknId = -1;
}

// A call for an editor other than the current one does nothing.
void TSpellDialog::Detach(TEditCtrl* ec) {
    if (ec != FEc) return;
    Close();
    tokens.clear();
    FEc = nullptr;
}

void TSpellDialog::TruncTokens(size_t n) {
    if (n >= tokens.size()) return;
    tokens.resize(n);
    auto first = std::find_if(undo.begin(), undo.end(), [&](const TUndo& u) { return u.tknIdx >= int(n); });
    undo.erase(tokens.empty() ? undo.begin() : first, undo.end());
    canUndo = !undo.empty();
    if (tokens.empty()) {
        Close();
        return;
    }
    if (tknId >= int(n)) {
        tknId = -2;
        SelectToken(int(n) - 1);
    }
}

} // namespace qv
