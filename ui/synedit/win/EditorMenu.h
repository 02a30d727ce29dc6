// The shared context menu of the syntax memos: one menu for the process, whose editing items
// act on the memo whose menu opened (never simply on the memo prepared last), with their
// enabled and checked states taken from that memo just before it shows.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TPopupMenu;
class TMenuItem;

class TEditorMenu {
public:
    TEditorMenu();
    ~TEditorMenu();
    TEditorMenu(const TEditorMenu&) = delete;
    TEditorMenu& operator=(const TEditorMenu&) = delete;

    // Prepares a memo: its context menu becomes this one. The memo stays bound until destroyed.
    void InitEditor(HWND memo);
    // Binds the items to the memo and updates their states; the context menu key or click on a
    // prepared memo does this, then shows the menu.
    void PrepareFor(HWND memo);
    HWND Target() const { return FTarget; }
    TPopupMenu* Menu() const { return FMenu.get(); }
    // The item with this caption ("Copy", "Undo", "Word Wrap" ...); nullptr when none.
    TMenuItem* Item(const std::wstring& caption) const;

    // The memo is going away (or leaves the menu): its own procedure comes back.
    void Forget(HWND memo);

private:
    std::unique_ptr<TPopupMenu> FMenu;
    HWND FTarget = nullptr;
    std::vector<HWND> FMemos;
    void Unhook(HWND memo);
    void Update();
};

// The process's one shared menu.
TEditorMenu& SharedEditorMenu();

} // namespace qv
