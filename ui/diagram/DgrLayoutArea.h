// The layout area: what an automatic layout sees of a diagram, blocks as integer rectangles and
// connections between them, and the base a layout derives from. A layout writes the blocks'
// Left and Top; the caller moves the diagram's blocks to them.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "foundation/MyList.h"

namespace qv {

struct TLayoutBlock {
    int Left = 0, Top = 0, Width = 0, Height = 0; // diagram units, the top-left corner
    TObject* Obj = nullptr;                       // the diagram block it stands for
    void* IntObj = nullptr;                       // free for the layout's own use
};

struct TLayoutConnection {
    TLayoutBlock* FromBlock = nullptr;
    TLayoutBlock* ToBlock = nullptr;
    TObject* Obj = nullptr;
};

// Owns its blocks and connections; both keep their addresses.
class TLayoutArea {
public:
    TLayoutBlock* AddBlock(int left, int top, int width, int height, TObject* obj = nullptr);
    TLayoutConnection* AddConnection(TLayoutBlock* from, TLayoutBlock* to, TObject* obj = nullptr);
    int BlockCount() const { return int(FBlocks.size()); }
    TLayoutBlock& Blocks(int i) const { return *FBlocks[std::size_t(i)]; }
    int ConnectionCount() const { return int(FConnections.size()); }
    TLayoutConnection& Connections(int i) const { return *FConnections[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<TLayoutBlock>> FBlocks;
    std::vector<std::unique_ptr<TLayoutConnection>> FConnections;
};

class TDiagramLayout {
public:
    virtual ~TDiagramLayout() = default;
    // Lays the area out in place.
    virtual void Execute(TLayoutArea& area) = 0;
    // Told the positions whenever a layout applies them.
    std::function<void(TDiagramLayout& layout, TLayoutArea& area)> OnApplyNodes;
};

} // namespace qv
