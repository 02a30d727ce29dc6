// The line of one relation between two object blocks, the routing's geometry helpers, and the
// plain blocks that carry no model data: pictures, text notes and layers. A relation line's ends
// dragged by hand pin the line (NoAutoUpdate): routing leaves it alone from then on, also after
// the diagram is saved and read again.
#pragma once
#include <string>

#include "modeler/DBObjBlock.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

class TlmLink;

class TqvLinkLine : public TDiagramLine {
    QV_CLASS(TqvLinkLine, TDiagramLine)
public:
    explicit TqvLinkLine(TComponent* owner);

    // The relation (the control's Obj); nullptr when unset.
    TlmLink* Link() const;
    void SetLink(TlmLink* link) {
        Obj = link;
        FLink = link;
    }
    bool LinkColumns() const { return FLinkCols; }
    void SetLinkColumns(bool v) { FLinkCols = v; }
    bool NoAutoUpdate() const { return FNoAutoUpdate; }
    void SetNoAutoUpdate(bool v) { FNoAutoUpdate = v; }
    // The relation's position among the source object's relations; the stream's index while
    // it cannot be told.
    int SrcLinkIndex() const;
    void SetSrcLinkIndex(int i) { FStreamIndex = i; }
    // The object blocks the ends are anchored to; nullptr for a free end or another block.
    TqvDBObjBlock* SrcObj() const;
    TqvDBObjBlock* DstObj() const;

    std::vector<TDPoint> HandlesFor(TDPoint s, TAnchorOrientation os, TDPoint t, TAnchorOrientation ot) const override;
    void HandleDragMove(int handle, TDPoint offset) override;
    void HandleDragDrop(int handle, TDPoint offset) override;
    void Paint(TDgrDrawer& d) override;

private:
    std::vector<TDPoint> ProspectiveHandles(int handle, TDPoint offset);
    bool FLinkCols = false;
    bool FNoAutoUpdate = false;
    int FStreamIndex = -1;
    TlmLink* FLink = nullptr; // Obj as a relation, while Obj is what SetLink set
};

// The control as a relation line; nullptr for any other.
inline TqvLinkLine* AsLinkLine(TDiagramControl* c) {
    return c && (c->KindBits & kKindLinkLine) ? static_cast<TqvLinkLine*>(c) : nullptr;
}

// A picture placed on the diagram; keeps its aspect ratio, takes no lines. The picture is
// stored as its file's bytes and shown through the picture reader (FlowImages.h).
class TqvPictureBlock : public TqvBaseBlock {
    QV_CLASS(TqvPictureBlock, TqvBaseBlock)
public:
    explicit TqvPictureBlock(TComponent* owner);
    // Reads the file into the block; false (the block unchanged) when it is not a picture.
    bool LoadPicture(const std::wstring& file);
    const TPixmap& Picture() const { return FPicture; }
    const std::vector<std::uint8_t>& PictureData() const { return FData; }
    void SetPictureData(const std::vector<std::uint8_t>& bytes);
    void Paint(TDgrDrawer& d) override;

private:
    std::vector<std::uint8_t> FData;
    TPixmap FPicture;
};

// A free text note.
class TqvTextBlock : public TqvBaseBlock {
    QV_CLASS(TqvTextBlock, TqvBaseBlock)
public:
    explicit TqvTextBlock(TComponent* owner);
};

// A coloured area grouping the blocks on it; picked by its caption tab, so clicks inside it
// reach the blocks it holds.
class TqvLayerBlock : public TqvBaseBlock {
    QV_CLASS(TqvLayerBlock, TqvBaseBlock)
public:
    explicit TqvLayerBlock(TComponent* owner);
    bool CanSelect() const override;
    TDRect TextCellRect(int i) const override;
    bool PointInControl(TDPoint p, double tolerance) const override;
};

// A diagram point in a block's link-point frame (the frame's middle where the block has no extent).
TDPoint MapToLinkFrame(const TDRect& R, const TDRect& F, TDPoint P);
// The placement across overlapping extents: sets both points and sides; false, changing
// nothing, when the rectangles overlap in neither direction. e the end offset, m the clearance.
bool PlaceFacingEnds(const TDRect& S, const TDRect& SF, const TDRect& T, const TDRect& TF, TLinkPoint& src,
                     TLinkPoint& dst, double e, double m);
// Where the segment Cs-Ct leaves the rectangle (sides tried top, bottom, left, right), moved out
// by e and kept m from the side's corners, in frame units with its side; the frame's top middle,
// e above it, with aoNone when no side is crossed. False for a rectangle without width or height.
bool PlaceCentreLineEnd(TDPoint Cs, TDPoint Ct, const TDRect& R, const TDRect& F, double e, double m, TDPoint& out,
                        TAnchorOrientation& side);

} // namespace qv
