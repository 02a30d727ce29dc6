// Pictures of the panes and the nodes that show them: bitmap tables whose entries load their
// state pictures on first use, the bitmap node most clickable elements derive from, the size
// grip and the painted scroll bars with thumbs, arrows and auto-repeat.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Pan.h"

namespace qv {

// The module's bitmap resources: pictures drawn by ui/PanPictures.cpp, found by name
// ignoring case ("bmpResize0" and "BMPRESIZE0" are one). nullptr when there is none.
const TPixmap* FindBitmapResource(const std::wstring& name);

// The state pictures of one table entry: 0 normal, 1 hovered or selected, 2 disabled.
class TPNBmp {
public:
    explicit TPNBmp(const struct TBmpRsrc* rsrc);
    // The picture of a state; state 0 when idx is past the count. nullptr for an empty list.
    TPixmap* GetItem(int idx);
    int Count() const { return static_cast<int>(items.size()); }
    void SetTransparent(bool val);
    // Pixels of the top-left pixel's colour become cl, transparency off.
    void SetBgColor(TColor cl);
    void FloodFill(TColor cl, int bmpId);
    void Flip();
    std::vector<std::unique_ptr<TPixmap>> items;
};

struct TBmpRsrc {
    std::uint8_t cnt;
    bool opaque;
    const wchar_t* name;
    TPNBmp* bmp;         // created on first use, shared by every node of the entry
    const wchar_t* hint; // the tail used as a hint text (nullptr: none)
};

TPNBmp* GetRsrcBmp(TBmpRsrc& entry, TColor cl);
void InitRsrcBmps(TBmpRsrc* table, int high, TColor cl);
void FreeRsrcBmps(TBmpRsrc* table, int high);
void FlipRsrcBmps(TBmpRsrc* table, int high);
bool RsrcBmpExists(const TBmpRsrc& entry);
// Nothing when the picture exists with top-left pixel cl; else sized and filled with cl.
void FillBitmap(TPixmap& bmp, int width, int height, TColor cl);

// The scroll-element table, indexed by node code - 11 (codes 11 to 19).
extern TBmpRsrc scrollRsrc[9];
// The tab close button (2 states, 9 x 9).
extern TBmpRsrc tabCloseRsrc;

class TPNBmpNode : public TPanNode {
public:
    using TPanNode::TPanNode;
    ~TPNBmpNode() override;
    TPanNode* Clone(TPNGroup* newParent) const override;
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    void MouseClick(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    void SetRsrc(TBmpRsrc& entry);
    void SetBmp(TPNBmp* val);
    int State() const { return !is_enable ? 2 : (is_select || is_mOver) ? 1 : 0; }

    TPNBmp* bmp = nullptr; // not owned
    std::wstring hint;
    std::int32_t blend = 0; // >0 constant opacity, <0 opacity -blend, 255 while hovered
    bool anchorLeft = true, anchorRight = false;
    std::int32_t menuId = 0;
};

class TPNSize : public TPNBmpNode {
public:
    TPNSize(std::uint32_t code, TPNGroup* parent, TPNData data);
    ~TPNSize() override;
    void AdjustRect() override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    void SetEnabled(bool val) override;
    std::unique_ptr<TPNBmp> own;
};

class TPNScroll : public TPNBmpNode {
public:
    TPNScroll(std::uint32_t code, TPNGroup* parent, TPNData data);
    ~TPNScroll() override;
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    void Move(int x, int y) override;
    void AdjustRect() override;
    void MouseDown(TMouseData& md) override;
    void MouseDblClick(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void MoveScroll(int pos);
    bool IsBar() const { return code == pnScrollH || code == pnScrollV; }
    bool IsThumb() const { return code == pnThumbH || code == pnThumbV; }
    bool IsArrow() const { return code >= pnArrowL && code <= pnArrowD; }

    TPNScroll* pin = nullptr; // a bar's thumb; a thumb's or arrow's bar
    TPNScroll* arrow1 = nullptr;
    TPNScroll* arrow2 = nullptr;
    std::int32_t sVal = 0;
    TPanScrollType sType = stNone;
    bool isResize = true;
    std::unique_ptr<TPNBmp> own;

private:
    // A bar's background: its tile repeated along the bar, made again only when the tile's
    // pixels or the bar's length change, so a paint draws it in one call.
    const TPixmap& BarStrip(const TPixmap& tile, bool horz, int len);
    TPixmap strip_, stripTile_; // stripTile_: the pixels strip_ was made of
    std::uint32_t stripStamp_ = 0;
};

// Places a w x h control at (x, y) inside a parent of client size cw x ch (less 2 each);
// returns the bounds through x, y, w, h and which way it flipped (1 left, 2 up).
int FitPaneBounds(int& x, int& y, int& w, int& h, int parentW, int parentH);

} // namespace qv
