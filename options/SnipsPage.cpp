/*
 * Keeps a selection, one set index and one snippet index, over the snippet sets of an options tree
 * and edits the tree directly through it. Pointers are looked up from the indexes on each call and
 * not stored, and -1 means nothing is selected. Selecting a set also selects its first snippet,
 * and adding, deleting and moving leave the selection on a sensible neighbour or on the snippet
 * itself. Check does not change the tree; it reports the first fault it meets and where it is.
 */
#include "options/SnipsPage.h"

#include <algorithm>

#include "aids/SnipBody.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"

namespace qv {

// The entries stand in display order, not in order of value: "Shift Enter" is third but stores 7,
// so PickIndex for 7 gives 2. Entries can be moved freely, but a changed value would give stored
// snippets another key.
const std::vector<TPickEntry> SnipKeyPicks = {
    {L"(Default)", 0}, {L"Ctrl Enter", 1}, {L"Shift Enter", 7}, {L"Space", 2},  {L"Tab", 3},    {L"Enter", 4},
    {L"Space,Tab", 5}, {L"Last Char", 6},  {L"Alt 0", 11},      {L"Alt 1", 12}, {L"Alt 2", 13}, {L"Alt 3", 14},
    {L"Alt 4", 15},    {L"Alt 5", 16},     {L"Alt 6", 17},      {L"Alt 7", 18}, {L"Alt 8", 19}, {L"Alt 9", 20},
};
const std::vector<TPickEntry> SnipCasePicks = {{L"(Default)", 0}, {L"No", 1}, {L"Yes", 2}};
const std::vector<TPickEntry> SnipActionPicks = {{L"Insert Output Into Code", saInsert},
                                                 {L"Execute and Display Output Results", saShowResults}};

int PickIndex(const std::vector<TPickEntry>& picks, int value) {
    for (size_t i = 0; i < picks.size(); ++i)
        if (picks[i].value == value) return int(i);
    return -1;
}

namespace {

// "Space or Tab" fires on either key.
bool KeysOverlap(uint8_t a, uint8_t b) {
    auto fires = [](uint8_t k, uint8_t on) { return k == on || (k == skSpaceOrTab && (on == skSpace || on == skTab)); };
    // Asked both ways because fires is one-sided: for Space against "Space or Tab" the first call
    // is false and the second true. Space against Tab fails both.
    return a == b || fires(a, b) || fires(b, a);
}

TPrefGroup* SetsOf(TPrefsRoot& prefs) { return prefs.snips.get(); }

} // namespace

bool SnipTriggersClash(const TSnipPref& a, const TSnipPref& b) {
    const std::wstring na = TrimStr(a.Caption()), nb = TrimStr(b.Caption());
    // Blank names do not clash; Check reports them with a message of their own.
    if (na.empty() || nb.empty()) return false;
    // One case-insensitive snippet is enough to ignore case: "Sel" and "sel" clash unless both are
    // case-sensitive.
    const bool sameName = (a.isCase() && b.isCase()) ? na == nb : EqualText(na, nb);
    return sameName && KeysOverlap(a.keyChar(), b.keyChar());
}

// The tree is held by reference and must outlive the page.
TSnipsPage::TSnipsPage(TPrefsRoot& prefs) : prefs_(prefs) { SelectSet(0); }

int TSnipsPage::SetCount() const {
    TPrefGroup* g = SetsOf(prefs_);
    return g ? g->Count() : 0;
}

TSnipsPref* TSnipsPage::Set(int i) const {
    TPrefGroup* g = SetsOf(prefs_);
    return g && i >= 0 && i < g->Count() ? dynamic_cast<TSnipsPref*>(g->Kid(i)) : nullptr;
}

void TSnipsPage::SelectSet(int i) {
    const int n = SetCount();
    // The empty case is split off first, since std::clamp needs a lower bound no greater than the
    // upper one and n - 1 would be -1.
    set_ = n == 0 ? -1 : std::clamp(i, 0, n - 1);
    snip_ = -1;
    SelectSnip(0);
}

bool TSnipsPage::SelectSet(const std::wstring& caption) {
    TPrefGroup* g = SetsOf(prefs_);
    const int i = g ? g->FindKidIndex(caption) : -1;
    if (i < 0) return false;
    SelectSet(i);
    return true;
}

TSnipsPref* TSnipsPage::CurSet() const { return Set(set_); }

void TSnipsPage::SelectSnip(int i) {
    TSnipsPref* s = CurSet();
    const int n = s ? s->Count() : 0;
    snip_ = (n == 0 || i < 0) ? -1 : std::min(i, n - 1);
}

TSnipPref* TSnipsPage::CurSnip() const {
    TSnipsPref* s = CurSet();
    // The range is checked again here because the set may have shrunk since the index was chosen.
    return s && snip_ >= 0 && snip_ < s->Count() ? dynamic_cast<TSnipPref*>(s->Kid(snip_)) : nullptr;
}

TSnipPref* TSnipsPage::Add(const std::wstring& body) {
    TSnipsPref* s = CurSet();
    if (!s) return nullptr;
    // With no snippet shown snip_ is -1, so the new one goes in at 0, which also serves an empty
    // set.
    const int at = snip_ + 1;
    auto* p = static_cast<TSnipPref*>(s->InsKid(at));
    p->FCaption = L"New Snippet";
    // Needs the caption set just above, as it is that caption which is made unique.
    s->UniqueCaption(p);
    p->body = body;
    snip_ = at;
    modified = true;
    return p;
}

bool TSnipsPage::Delete() {
    TSnipPref* p = CurSnip();
    if (!p) return false;
    // Remembered because p is not to be used after Delete. The following snippet moves up into
    // this index; of three, deleting index 2 shows index 1, and deleting the only one gives -1.
    const int at = snip_;
    p->Delete();
    SelectSnip(at);
    modified = true;
    return true;
}

bool TSnipsPage::Move(int delta) {
    TSnipsPref* s = CurSet();
    const int to = snip_ + delta;
    // CurSnip comes first: when it is not null there is a current set, so s->Count() can be
    // called.
    if (!CurSnip() || delta == 0 || to < 0 || to >= s->Count()) return false;
    s->prefs->Move(snip_, to);
    s->isOrdered = false;
    snip_ = to;
    modified = true;
    return true;
}

std::wstring TSnipsPage::Check(int& setIndex, int& snipIndex) const {
    setIndex = snipIndex = -1;
    // Sets first, from the last one down, each against those before it, as Apply reports them.
    for (int i = SetCount() - 1; i > 0; --i)
        for (int j = 0; j < i; ++j)
            if (PrefEqualText(Set(i)->Caption(), Set(j)->Caption())) {
                setIndex = i;
                return L"Duplicate snippets found in the settings. Changes cannot be saved until this issue is "
                       L"corrected.";
            }
    for (int i = 0; i < SetCount(); ++i) {
        TSnipsPref* s = Set(i);
        for (int k = 0; k < s->Count(); ++k) {
            auto* a = dynamic_cast<TSnipPref*>(s->Kid(k));
            if (!a) continue;
            // Set before the tests, so that either return below already names the offender.
            setIndex = i;
            snipIndex = k;
            if (TrimStr(a->Caption()).empty())
                return L"Please enter the name of the snippet (snippet " + std::to_wstring(k + 1) + L" of \"" +
                       s->Caption() + L"\").";
            // Compares within one set only; the same name and key in two sets is allowed. With
            // snippets 0 and 2 clashing, 2 is reported.
            for (int j = 0; j < k; ++j)
                if (auto* b = dynamic_cast<TSnipPref*>(s->Kid(j)); b && SnipTriggersClash(*a, *b))
                    return L"The snippets \"" + b->Caption() + L"\" and \"" + a->Caption() + L"\" of \"" +
                           s->Caption() +
                           L"\" are typed the same way (their names and trigger keys match): only the first would "
                           L"ever run. Change the name or the trigger key of one of them.";
        }
    }
    // The loop leaves the indexes at the last snippet it looked at, so a pass without faults has
    // to clear them.
    setIndex = snipIndex = -1;
    return {};
}

} // namespace qv
