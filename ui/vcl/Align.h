// Where aligned and anchored controls go inside their parent: the layout rules of the forms
// layer as plain geometry, so that they are tested without windows.
#pragma once
#include <cstdint>
#include <vector>

namespace qv {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = std::uint8_t; // bit (1 << TAnchorKind) per anchored side
constexpr TAnchors AnchorBit(TAnchorKind k) noexcept { return static_cast<TAnchors>(1u << k); }
constexpr TAnchors anchorsDefault = AnchorBit(akLeft) | AnchorBit(akTop);

struct TLayoutRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const noexcept { return Right - Left; }
    int Height() const noexcept { return Bottom - Top; }
    friend bool operator==(const TLayoutRect&, const TLayoutRect&) = default;
};
inline TLayoutRect Bounds(int left, int top, int width, int height) noexcept {
    return {left, top, left + width, top + height};
}

// 0 = no limit. A maximum below the minimum gives way to the minimum.
struct TSizeConstraints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    int ClampWidth(int w) const noexcept;
    int ClampHeight(int h) const noexcept;
};

// One child as the layout sees it. anchorOrigin and originParent are the child's bounds and the
// parent's client size when its anchors were last set (or it was last placed by the program):
// anchored positions come from them, so repeated resizes never accumulate rounding.
struct TAlignItem {
    TAlign align = alNone;
    TAnchors anchors = anchorsDefault;
    bool visible = true;
    TSizeConstraints constraints;
    TLayoutRect bounds;
    TLayoutRect anchorOrigin;
    int originParentWidth = 0, originParentHeight = 0;
    // Records the current bounds and parent size as the anchors' origin.
    void SetAnchorOrigin(int parentWidth, int parentHeight) noexcept;
};

// Places the visible items (given in child order) inside client, the parent's client rectangle
// less its padding: top-aligned items from the top edge down (ordered by their current top, then
// child order), bottom ones from the bottom up, then left and right ones in the band between,
// one client item fills what is left; alNone items follow their anchors against the parent size
// client.Width() x client.Height(); alCustom items are left where they are. Sizes respect
// each item's constraints; a band never goes negative (what does not fit gets size 0 at the edge).
void AlignItems(const TLayoutRect& client, const std::vector<TAlignItem*>& items);

} // namespace qv
