#include "ui/vcl/Align.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

TAlignItem Item(TAlign a, TLayoutRect b, TAnchors anchors = anchorsDefault) {
    TAlignItem it;
    it.align = a;
    it.anchors = anchors;
    it.bounds = b;
    return it;
}

constexpr TAnchors L = AnchorBit(akLeft), T = AnchorBit(akTop), R = AnchorBit(akRight), B = AnchorBit(akBottom);

} // namespace

// A dialog's usual frame: a tool bar on top, a status bar below, a tree on the left and the
// client filling the rest; the bands take the sizes the items had.
TEST(AlignItems, BandsThenClientFillTheRest) {
    TAlignItem top = Item(alTop, Bounds(5, 5, 10, 20));
    TAlignItem bottom = Item(alBottom, Bounds(0, 0, 10, 18));
    TAlignItem left = Item(alLeft, Bounds(0, 0, 100, 10));
    TAlignItem right = Item(alRight, Bounds(0, 0, 60, 10));
    TAlignItem client = Item(alClient, Bounds(0, 0, 1, 1));
    AlignItems(Bounds(0, 0, 400, 300), {&client, &right, &left, &bottom, &top});
    EXPECT_EQ(top.bounds, Bounds(0, 0, 400, 20));
    EXPECT_EQ(bottom.bounds, Bounds(0, 282, 400, 18));
    EXPECT_EQ(left.bounds, Bounds(0, 20, 100, 262));
    EXPECT_EQ(right.bounds, Bounds(340, 20, 60, 262));
    EXPECT_EQ(client.bounds, Bounds(100, 20, 240, 262));
}

// Two top bands stack in the order of their current tops, not in child order; hidden items
// take no room; an item that no longer fits gets what is left, never a negative size.
TEST(AlignItems, OrderHiddenAndOverflow) {
    TAlignItem second = Item(alTop, Bounds(0, 50, 10, 30));
    TAlignItem first = Item(alTop, Bounds(0, 10, 10, 40));
    TAlignItem hidden = Item(alTop, Bounds(0, 0, 10, 500));
    hidden.visible = false;
    TAlignItem big = Item(alBottom, Bounds(0, 0, 10, 500));
    TAlignItem client = Item(alClient, Bounds(0, 0, 1, 1));
    AlignItems(Bounds(10, 10, 200, 100), {&second, &hidden, &first, &big, &client});
    EXPECT_EQ(first.bounds, Bounds(10, 10, 200, 40));
    EXPECT_EQ(second.bounds, Bounds(10, 50, 200, 30));
    EXPECT_EQ(hidden.bounds, Bounds(0, 0, 10, 500));
    EXPECT_EQ(big.bounds, Bounds(10, 80, 200, 30));
    EXPECT_EQ(client.bounds.Height(), 0);
}

TEST(AlignItems, ConstraintsLimitAlignedSizes) {
    TAlignItem left = Item(alLeft, Bounds(0, 0, 10, 10));
    left.constraints.MinWidth = 50;
    TAlignItem client = Item(alClient, Bounds(0, 0, 1, 1));
    client.constraints.MaxHeight = 70;
    AlignItems(Bounds(0, 0, 300, 200), {&left, &client});
    EXPECT_EQ(left.bounds, Bounds(0, 0, 50, 200));
    EXPECT_EQ(client.bounds, Bounds(50, 0, 250, 70));
}

// A 400 x 300 parent grows to 500 x 360 (and back: nothing drifts).
TEST(AlignItems, AnchorsAfterResize) {
    struct Case {
        const char* name;
        TAnchors anchors;
        TLayoutRect grown;
    };
    const Case cases[] = {
        {"left top", L | T, Bounds(100, 50, 80, 20)},
        {"right bottom (OK button)", R | B, Bounds(200, 110, 80, 20)},
        {"left right (edit box)", L | T | R, Bounds(100, 50, 180, 20)},
        {"all four (memo)", L | T | R | B, Bounds(100, 50, 180, 80)},
        {"none (keeps its centre's share)", 0, Bounds(135, 62, 80, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAlignItem it = Item(alNone, Bounds(100, 50, 80, 20), c.anchors);
        it.SetAnchorOrigin(400, 300);
        AlignItems(Bounds(0, 0, 500, 360), {&it});
        EXPECT_EQ(it.bounds, c.grown);
        AlignItems(Bounds(0, 0, 401, 299), {&it});
        AlignItems(Bounds(0, 0, 400, 300), {&it});
        EXPECT_EQ(it.bounds, Bounds(100, 50, 80, 20));
    }
}

} // namespace qv
