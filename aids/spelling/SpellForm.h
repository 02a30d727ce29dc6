// The spelling dialog's behaviour, free of windows: the misspelt words of one check walked one
// by one, their suggestions, Change and Change All in the editor with an undo list, Ignore and
// Ignore All with the process's ignore list, and the words dropped when the user types before
// them. Positions are in the editor adapter's scale; the window (aids/spelling/win) shows
// `word`, `change`, `suggestions` and the buttons' enabled states.
#pragma once
#include <string>
#include <vector>

#include "aids/spelling/SpellUnit.h"
#include "edit/EditCtrl.h"

namespace qv {

class TSpellDialog {
public:
    struct TToken {
        TEditPos pos;       // its range in the editor now
        std::wstring found; // the word as found
        std::wstring now;   // the text now in the editor
        int chgCount = 0;   // changes made to it
    };
    struct TUndo {
        int tknIdx;
        std::wstring oldText;
    };
    std::vector<TToken> tokens;
    std::vector<TUndo> undo;
    int tknId = -1;
    bool open = false;
    // What the window shows.
    std::wstring word, change;
    std::vector<std::wstring> suggestions;
    bool canBack = false, canForward = false, canUndo = false;

    // A check begins on an editor (the tokens and the undo list emptied).
    void Prepare(TWordApp* app, TEditCtrl* ec);
    // A misspelt word; words of the ignore list are skipped.
    void AddToken(const TEditPos& pos, const std::wstring& text);
    // The check ended: false (and the dialog closed) when no word was found, then the caller
    // shows "The spelling check is complete."; else the first word is selected.
    bool Start();
    void SelectToken(int id);
    void Back();
    void Forward();
    void Change();    // the current word becomes `change`, then on to the next word (or closed)
    void ChangeAll(); // every unchanged word found alike (ignoring case) becomes `change`
    void Ignore();
    void IgnoreAll();
    void Undo();
    void Close();
    // The user typed before word n: words n.. are dropped (and the undo entries from the first
    // one that names a dropped word).
    void TruncTokens(size_t n);
    bool Ignored(const std::wstring& w) const;
    TEditCtrl* Editor() const { return FEc; }
    // The editor scrolled so that the current word shows (nothing selected).
    void ScrollToCurrent();
    // The editor the last check ran on is gone: the dialog closes and forgets it.
    void Detach(TEditCtrl* ec);

private:
    void ChangeToken(bool isUndo);
    void ShiftTokens(int delta);
    void DeleteToken(int id);
    void NextOrClose();
    TWordApp* FApp = nullptr;
    TEditCtrl* FEc = nullptr;
    std::vector<std::wstring> FIgnore; // lives as long as the dialog object
};

} // namespace qv
