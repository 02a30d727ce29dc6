// The SQL reference's syntax diagram pane: a dockable pane beside the editor that shows the
// railroad diagram of a rule (aids/SqlRefDiagram) with its display name as the title, and keeps
// a history of diagrams like a browser: a click on a link opens the linked rule's diagram after
// the one shown (cutting the forward part), Left and Right go back and forward. The reference
// manager (SqlRefUnit) fills it with the statement at the editor's caret. Clicking words builds
// a statement in the editor (aids/SqlRefDiagram's builder). Window thread only.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "aids/SqlRefDiagram.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TSqlRefManager;

enum : std::uint32_t { rpContext = 14, rpFromToc = 13 };

class TRulePan : public TDockablePan {
public:
    TRulePan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TRulePan() override;
    std::wstring PaneClassName() const override { return L"TRulePan"; }
    void Paint() override;
    void MouseUp(TMouseData& md) override;
    void KeyDown(std::uint16_t key) override;
    void OnResize() override;

    // A new diagram of rule right after the one shown; the history's end moves there.
    TPNWordGroup* RootAdd(const TRule& rule);
    // Shows history entry index (-2: the last); false for an index outside it or the one shown.
    bool RootShow(int index);
    // Empties the history.
    void RootsClear();
    TPNWordGroup* Shown() const { return rootId >= 0 ? roots[size_t(rootId)].get() : nullptr; }
    // The title: the shown rule's display name (function rules keep their spelling).
    std::wstring Title() const;

    int rootId = -1, rootMax = -1;
    std::vector<std::unique_ptr<TPNWordGroup>> roots;

    // A click on a word of the diagram: the way through it is chosen and the statement it spells
    // written into the editor (at the caret the first time, over the last write after that); a
    // click on a loop's way back adds a repetition.
    void WriteThrough(TPNWord& w);

private:
    void DropFrom(size_t at);
    std::unique_ptr<TStatementWriter> writer_;
    TPNGroup* ownRoot_ = nullptr; // the toolkit's root, put back when nothing is shown
};

} // namespace qv
