// The "History" pane of an editor target: its executed texts as cards, newest first, each with
// when it ran, how it ended, how long it took, its size and its first lines; a filter line on
// top; a double click puts a card's text back into the editor, the popup menu runs it again,
// copies it or deletes entries. One pane per editor window, docked at its left; the target owns
// the history and tells the pane of changes with WM_APP+0x111.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "explorer/ExecHistory.h"
#include "ui/win/DockablePan.h"

namespace qv {

// What the pane needs of its target. The target outlives the pane (it closes its panes first).
class TExecHistSite {
public:
    virtual ~TExecHistSite() = default;
    virtual TExecHistory& History() = 0;
    // Runs the text in the target (no new history entry).
    virtual void Execute(const std::wstring& sql) = 0;
    // Replaces the whole editor text (clearing the syntax marks).
    virtual void SetEditorText(const std::wstring& text) = 0;
    // The pane goes.
    virtual void PaneGone() = 0;
};

// The history changed: the pane rebuilds its cards (sent, so they are current on return).
constexpr UINT wmExecHistChanged = WM_APP + 0x111;

// Popup items.
enum : int { ehmExecute = 1, ehmCopy = 2, ehmCopyToEditor = 3, ehmDelete = 4, ehmDeleteAll = 5 };

class TExecHistView;

class TExecHistPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TExecHistPan() override;
    std::wstring PaneClassName() const override { return L"TExecHistPan"; }
    void OnResize() override;
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;

    void Bind(TExecHistSite* s);
    // The target goes: the pane forgets it and shows nothing.
    void Unbind();
    // Rebuilds the cards from the history and the filter.
    void UpdateItems();
    void SetFilter(const std::wstring& text);
    const std::wstring& Filter() const { return FFilter; }
    // The history indices the cards show, top to bottom.
    const std::vector<size_t>& Cards() const { return FCards; }
    // Makes the card's item the highlighted one and puts its text into the editor.
    void CopyToEditor(size_t card);
    // Runs a popup item on a card (-1: opened over no card); false when the item is disabled.
    bool PopupOnClick(int code, int card);
    bool PopupEnabled(int code, int card) const;
    // The item last copied into the editor (0: none).
    uint32_t SelItem() const { return FSelId; }
    HWND View() const;
    HWND FilterEdit() const;

private:
    friend class TExecHistView;
    TExecHistSite* site = nullptr;
    std::wstring FFilter;
    std::vector<size_t> FCards;
    uint32_t FSelId = 0;
    std::unique_ptr<TExecHistView> FView;
};

// Activates the editor window's History pane, or makes it (bound to site) when it has none.
TExecHistPan* ShowExecHistory(HWND editorWnd, TExecHistSite* site);

} // namespace qv
