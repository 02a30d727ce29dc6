// The nodes of the results grid: a row node per visible line (bound to a row number, 0 the
// header), a cell node and a splitter node per column in it. Cells read and paint their text
// when painted, so rebinding a row to another row number is all that scrolling costs. The
// row-number column's cell and splitter do not scroll sideways: the row paints them last and
// tests them first, over the cells scrolled under them.
#pragma once
#include <string>

#include "exec/results/GridPictures.h"
#include "exec/results/TableGrid.h"
#include "ui/PanSplit.h"

namespace qv {

class TTablePan;

class TPRow : public TPNGroup {
public:
    TPRow(std::uint32_t code, TPNGroup* parent, TPNData data) : TPNGroup(code, parent, data) {}
    int RowNo() const { return Data.int_; }
    // Binds the row number: past the last row the cells go; a row without cells makes them.
    void SetRow(int row);
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    TTablePan& Grid() const;
    class TPCell* Cell(int col) const; // null when the row has no cells
};

class TPCell : public TPanNode {
public:
    TPCell(std::uint32_t code, TPNGroup* parent, TPNData data);
    int Col() const { return Data.int_; }
    int Row() const { return static_cast<const TPRow*>(parent)->RowNo(); }
    TTablePan& Grid() const { return static_cast<const TPRow*>(parent)->Grid(); }
    void _Paint(TPaintData& pd) override;
    void Resize(int w, int h) override;
    void AdjustRect() override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    void SetSelected(bool val) override;
    // The sort mark's area of a header cell (pane coordinates, scrolled).
    TRect SortMarkRect() const;
    bool isOverSort = false, isMultiline = false, isException = false, isNull = false;
};

class TPColSplitter : public TPNSplitter {
public:
    TPColSplitter(std::uint32_t code, TPNGroup* parent, TPNData data);
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    void MouseDblClick(TMouseData& md) override;
};

} // namespace qv
