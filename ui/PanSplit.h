// Two ready-made nodes for list panes: a thin draggable splitter line that resizes the node or
// the column left of it, and the filter strip that shows a list's filter text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/PanNodes.h"

namespace qv {

// A group that keeps a column table for code-22 splitters (each entry's first field its width).
class TPNColGroup : public TPNGroup {
public:
    using TPNGroup::TPNGroup;
    // Width of column index := width (or the larger of both with onlyGrow); other indexes ignored.
    void SetColWidth(int index, int width, bool onlyGrow);
    std::vector<std::int32_t> colWidths;
};

class TPNSplitter : public TPanNode {
public:
    TPNSplitter(std::uint32_t code, TPNGroup* parent, TPNData data);
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    void SetMouseOver(bool val) override;
    void MouseMove(TMouseData& md) override;
    TColor color = 0xEEEEEE;
    bool isTransp = false;
};

class TFilterPanNode : public TPanNode {
public:
    using TPanNode::TPanNode;
    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    void MouseDown(TMouseData& md) override;
    const std::wstring& Filter() const { return FFilter; }
    void SetFilter(const std::wstring& val);
    std::function<void(TFilterPanNode*)> OnChange;
    // Enter in the box with a text, after the filter took it and the box closed: true puts the
    // text at the top of the box's history (no handler: always).
    std::function<bool(TFilterPanNode*)> OnEnter;
    // The box closed (Enter, Escape or the focus leaving).
    std::function<void(TFilterPanNode*)> OnExit;
    // Escape puts back the filter in force when the box got the focus; false: Escape only closes.
    bool restoreOnEscape = true;

private:
    std::wstring FFilter;
};

// The history of accepted filters, most recent first: accepting an empty text adds nothing,
// accepting a text already there moves it to the top.
void AcceptFilterHistory(std::vector<std::wstring>& history, const std::wstring& text);

// The five grip dots (top-left pixels of 2 x 2 dots) of a w x h grip splitter: 3 pixels apart
// through the centre, in a column for a vertical splitter, in a row otherwise.
std::vector<TPoint> GripDots(int w, int h, bool vertical);

} // namespace qv
