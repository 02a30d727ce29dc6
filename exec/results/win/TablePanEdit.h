// The editing section of the results grid pane: the in-place editor (a single-line EDIT window
// that takes multi-line text) with its key filter and menu, and the edit commands. The rules
// are exec/results/TableEdit; this carries them out on the pane's window.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/Kinds.h"
#include "foundation/win/Subclass.h"

namespace qv {

class TTablePan;

// Fills the editing entries of TablePanSections(); called at load (and by tests).
void InstallTablePanEdit();

// The key filter on the in-place editor: Enter, Esc, Up, Down and F3 go to the pane; typed
// characters outside the column's set beep and are dropped; its own popup menu.
class TInpEditSubclass : public TSubclass {
public:
    TInpEditSubclass(HWND edit, TTablePan& pan);
    ~TInpEditSubclass() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    TTablePan& pan;
    TRawStorage rawStorage = rsWCHAR;
    bool rightAligned = false;
    HFONT font = nullptr; // the pane's font, owned
    // Popup menu ids of the editor.
    enum : int { miUndo = 1, miRedo, miCut, miCopy, miPaste, miDelete, miSetNull, miSelectAll };
    void RunMenu(int id);
    bool CanRedo() const { return undone_; }

private:
    bool undone_ = false; // the EDIT's one undo step was undone: undoing again redoes it
};

// Where the messages of a save go. newPane: closes the editor window's Messages pane and opens a
// new one (caption "Messages", the hint given); addRow adds a row of a kind (0 error, 1 warning,
// 3 note). exec/worker installs the Messages pane; unset, the errors go to one error box.
struct TSaveMessagesSink {
    std::function<HWND(HWND editorWnd, const std::wstring& hint)> newPane;
    std::function<void(HWND pane, const std::wstring& text, int kind)> addRow;
};
TSaveMessagesSink& SaveMessagesSink();

// The file of Save Changes As Script: asked in a save dialog unless a test sets a chooser.
using TScriptFileChooser = std::function<std::wstring(const std::wstring& proposal)>;
void SetScriptFileChooser(TScriptFileChooser chooser);

// The product line of a script's header comment: name and engine version (major.minor.build).
std::wstring ScriptHeaderProduct();

} // namespace qv
