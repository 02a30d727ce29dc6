// The "Code Snippets" page of the options dialog as plain operations on the dialog's working
// copy of the options: the shown snippet set and snippet, adding, deleting and moving snippets,
// the pick lists of a snippet's fields, and the checks made before the options file is written.
// The dialog window only shows this state and hands the user's edits to it.
#pragma once
#include <string>
#include <vector>

namespace qv {

class TPrefsRoot;
class TSnipsPref;
class TSnipPref;

// One entry of a fixed pick list: the text shown and the value stored.
struct TPickEntry {
    const wchar_t* text;
    int value;
};
// "Key Char" (stored key + 1, 0 the set's), "Case Sensitive" and "Action" of a snippet.
extern const std::vector<TPickEntry> SnipKeyPicks, SnipCasePicks, SnipActionPicks;
// The position of value in the list; -1 when no entry stores it.
int PickIndex(const std::vector<TPickEntry>& picks, int value);

// Why two snippets of one set cannot both be typed: the same name (ignoring case unless both
// are case-sensitive) with trigger keys that overlap ("Space or Tab" meets Space and Tab).
bool SnipTriggersClash(const TSnipPref& a, const TSnipPref& b);

class TSnipsPage {
public:
    // Over prefs' snippet sets; the first set and its first snippet are shown.
    explicit TSnipsPage(TPrefsRoot& prefs);

    int SetCount() const;
    TSnipsPref* Set(int i) const;
    int SetIndex() const { return set_; }
    // Shows set i (clamped) and its first snippet.
    void SelectSet(int i);
    // The set of that caption (case-sensitive, as the caller names a live set); false leaves
    // the selection.
    bool SelectSet(const std::wstring& caption);
    TSnipsPref* CurSet() const;

    int SnipIndex() const { return snip_; }
    // -1 shows none; past the end clamps to the last.
    void SelectSnip(int i);
    TSnipPref* CurSnip() const;

    // A new snippet "New Snippet" (a unique caption) after the shown one, with body, shown.
    // nullptr without a set.
    TSnipPref* Add(const std::wstring& body = {});
    // Deletes the shown snippet; the one after it (else before it) is shown. False without one.
    bool Delete();
    // Moves the shown snippet by delta places within its set; false at an end.
    bool Move(int delta);

    // What forbids saving, empty when nothing does; setIndex/snipIndex name the offender (the
    // later one of a pair; snipIndex -1 for a set).
    std::wstring Check(int& setIndex, int& snipIndex) const;

    // Set by every change made through the page (and by the window for field edits).
    bool modified = false;

private:
    TPrefsRoot& prefs_;
    int set_ = -1, snip_ = -1;
};

} // namespace qv
