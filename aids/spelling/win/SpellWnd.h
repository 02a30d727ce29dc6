// The spelling dialog's window over the process's dialog model (SpellDialog(), SpellForm.h):
// a tool window beside the editor, not modal, made on first use and reused after (closing
// hides it). It shows the model's word, replacement, suggestions and button states and sends
// the buttons to the model; every change of the model redraws the checked editor through the
// callback the caller gives, so the paint filter marks the words anew.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/win/BaseForm.h"

namespace qv {

class TSpellDialog;

class TfmSpell : public TBaseForm {
    QV_CLASS(TfmSpell, TBaseForm)
public:
    explicit TfmSpell(TComponent* owner);
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TEdit *edWord = nullptr, *edChange = nullptr;
    TListView* lvSuggest = nullptr;
    TButton *btnBack = nullptr, *btnForward = nullptr, *btnChange = nullptr, *btnChangeAll = nullptr;
    TButton *btnIgnore = nullptr, *btnIgnoreAll = nullptr, *btnUndo = nullptr, *btnClose = nullptr;
    std::function<void()> redraw; // the checked editor repaints

    // The controls from the model; hidden when the model is closed.
    void Sync();
    // The editor repaints its words' marks and scrolls to the current word.
    void HiLiTokens();

private:
    void Act(void (TSpellDialog::*step)());
    int FShownTkn = -3;
    bool FSyncing = false;
};

// After a check: shows the window for the model's words (placed beside owner, the editor's
// top-level window), or the information "The spelling check is complete." when there are none.
void ShowSpellWindow(bool words, HWND owner, std::function<void()> redraw);
// The window follows the model after the editor changed it (typing cut its words); none open: nothing.
void SyncSpellWindow();
// The window, or null before the first check.
TfmSpell* SpellWindow();
// Close-down: the window is destroyed.
void FreeSpellWindow();

} // namespace qv
