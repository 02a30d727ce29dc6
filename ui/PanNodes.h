// The light-weight nodes every painted pane draws: a node is a rectangle with a kind code, a
// data word and state flags; a group owns kid nodes and lays them out as a row, a column or
// leaves them where they are. Nodes paint on their pane's canvas and take its mouse events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MyList.h"
#include "ui/PanCanvas.h"

namespace qv {

class TPan;
class TPNGroup;
class TPanNode;

// Codes the framework keeps for itself; group codes are also the layout rule.
enum : std::uint32_t {
    pnRow = 2,
    pnColumn = 3,
    pnFree = 4,
    pnSizeGrip = 11,
    pnScrollH = 12,
    pnScrollV = 13,
    pnThumbH = 14,
    pnThumbV = 15,
    pnArrowL = 16,
    pnArrowR = 17,
    pnArrowU = 18,
    pnArrowD = 19,
    pnColSplitter = 22,
};

// The creator's 16-byte data word; the views overlay as the variant record does.
union TPNData {
    struct {
        std::uintptr_t dw;
        std::int32_t size;
    } s;
    struct {
        std::uint16_t wl, wh;
    } w;
    struct {
        void* p;
        void* p2;
    } pp;
    const wchar_t* pch;
    std::uint32_t* pdw;
    std::int32_t int_;
    TColor color;
    TPoint point;
    TPNData() : pp{nullptr, nullptr} {}
};
static_assert(sizeof(TPNData) == 2 * sizeof(void*));
inline TPNData PNData(void* p) {
    TPNData d;
    d.pp.p = p;
    return d;
}
inline TPNData PNDataInt(std::int32_t v) {
    TPNData d;
    d.int_ = v;
    return d;
}
inline TPNData PNDataColor(TColor v) {
    TPNData d;
    d.color = v;
    return d;
}
inline TPNData PNDataText(const wchar_t* v) {
    TPNData d;
    d.pch = v;
    return d;
}

enum TPaintType {
    ptNone,
    ptTxt,
    ptTxtRect,
    ptTxtRectE,
    ptBmp,
    ptBmpRect,
    ptBmpTrans,
    ptBmpBlt,
    ptColorRect,
    ptTxtChain
};

// One segment of a multi-coloured text line.
struct TPaintChain {
    const wchar_t* txt;
    std::int32_t len;
    TColor color;
};
using TPaintChainArr = std::vector<TPaintChain>;

// One paint item handed to TPanNode::_Paint. pntData is the text, the TPixmap, a pointer to a
// TColor or the first TPaintChain, by type.
struct TPaintData {
    TPaintType pntType = ptNone;
    const void* pntData = nullptr;
    std::int32_t size = 0;   // text length in characters, or chain segments
    std::uint32_t flags = 0; // text format flags
    bool isWStr = true;      // the text is UTF-16 (8-bit texts are not drawn by this port)
    std::uint16_t offsH = 0, offsV = 0;
    void SetOffs(std::uint32_t offs) {
        offsH = offs & 0xFFFF;
        offsV = offs >> 16;
    }
};

// A mouse event: the message number, the key-state flags of its wParam, client coordinates.
enum : std::uint32_t {
    wmMouseMove = 512,
    wmLButtonDown = 513,
    wmLButtonUp = 514,
    wmLButtonDblClk = 515,
    wmRButtonDown = 516,
    wmRButtonUp = 517,
    wmRButtonDblClk = 518,
    wmMouseWheel = 522
};
enum : std::uint32_t { mkLButton = 1, mkRButton = 2 };
struct TMouseData {
    std::uint32_t msg = 0;
    std::uintptr_t btn = 0;
    TPoint xy{0, 0};
    int x() const { return xy.x; }
    int y() const { return xy.y; }
    bool IsLeftDown() const { return msg == wmLButtonDown; }
};

// Owns its nodes: removing or clearing frees them.
class TPNList : public TMyList {
public:
    TPanNode* GetItem(int idx) const;
    void SetItem(int idx, TPanNode* pn);
};

class TPanNode : public TObject {
public:
    TPanNode(std::uint32_t code, TPNGroup* parent, TPNData data);
    ~TPanNode() override; // clears the pane's hovered or selected node when it is this
    TPanNode(const TPanNode&) = default;
    TPanNode& operator=(const TPanNode&) = delete;

    // A copy of the node's own class under another parent (descendants fix owned data).
    virtual TPanNode* Clone(TPNGroup* newParent) const;
    // Paints when visible, not suspended and in view; a throwing _Paint is dropped.
    virtual void Paint();
    virtual void _Paint(TPaintData& pd);
    virtual TPanNode* HitTest(int x, int y);
    virtual void Move(int x, int y) {
        left = x;
        top = y;
    }
    virtual void Shift(int dX, int dY) { Move(left + dX, top + dY); }
    virtual void Resize(int w, int h) {
        Width = w;
        Height = h;
    }
    virtual void AdjustRect() {}
    virtual void MouseDown(TMouseData& md);
    virtual void MouseUp(TMouseData&) {}
    virtual void MouseMove(TMouseData&) {}
    virtual void MouseClick(TMouseData&) {}
    virtual void MouseDblClick(TMouseData&) {}
    virtual void PopupOnShow() {}
    virtual void PopupOnClick(int) {}
    virtual void SetVisible(bool val);
    virtual void SetMouseOver(bool val);
    virtual void SetSelected(bool val);
    virtual void SetEnabled(bool val);

    void Erase();
    int Right() const { return left + Width; }
    int Bottom() const { return top + Height; }
    TRect Rect2() const { return {left, top, Right(), Bottom()}; }
    // prnt is the parent or any further ancestor (nil counts: every chain ends there).
    bool HasParent(const TPanNode* prnt) const;
    void ScrollToVisible();
    bool Visible() const { return is_visible; }
    bool MouseOver() const { return is_mOver; }
    bool Selected() const { return is_select; }
    bool Enabled() const { return is_enable; }

    std::uint32_t code;
    TPNGroup* parent;
    TPan* pan = nullptr;
    TPNData Data;
    std::int32_t left = 0, top = 0, Width = 0, Height = 0;
    std::int32_t distH = 0, distV = 0;
    bool is_visible = true, is_mOver = false, is_select = false, is_enable = true;
    bool canScroll = true, canSelect = true;
};

class TPNGroup : public TPanNode {
public:
    TPNGroup(std::uint32_t code, TPNGroup* parent, TPNData data) : TPanNode(code, parent, data) {}
    ~TPNGroup() override;
    TPanNode* Clone(TPNGroup* newParent) const override;
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    void Shift(int dX, int dY) override;
    void AdjustRect() override;
    void SetVisible(bool val) override;

    virtual TPanNode* AddKid(TPanNode* pn);
    // Creates a node of class T (code, this, data) and appends it.
    template <class T = TPanNode, class... A>
    T* AddKid(std::uint32_t code, TPNData data, A&&... extra) {
        T* pn = new T(code, this, data, static_cast<A&&>(extra)...);
        AddKid(pn);
        return pn;
    }
    template <class T = TPanNode>
    T* InsKid(std::uint32_t code, TPNData data, int pos) {
        T* pn = new T(code, this, data);
        kids.Insert(static_cast<TObject*>(pn), pos);
        return pn;
    }
    TPNGroup* AddGroup(std::uint32_t code, TPNData data) { return AddKid<TPNGroup>(code, data); }
    TPanNode* FindKid(std::uint32_t code) const;
    bool IsKidVisible(std::uint32_t code) const;
    int KidCount() const { return kids.count(); }
    TPanNode* Kid(int i) const { return kids.GetItem(i); }

    TPNList kids;
    bool isOpaque = false;
};

} // namespace qv
