// The layered layout: boxes never overlap, every link has a route that crosses no box, links
// back to the same or an earlier column are arcs below the boxes, a tree comes out in order
// with its parents centred on their children.
#include "ui/diagram/LayeredLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qv {
namespace {

// Right and bottom edges are exclusive, so boxes that only touch do not overlap. The gap widens
// the test vertically and not sideways: with a gap of 20, a box ending at 30 and one starting at
// 50 pass, while one starting at 49 fails.
bool Overlap(const TRect& a, const TRect& b, int gap) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

// What every layout must hold, whatever the graph.
void ExpectSound(const std::vector<TLayoutBox>& boxes, const std::vector<TLayoutLink>& links, const TLayoutResult& r,
                 const TLayoutOptions& o = {}) {
    // The sizes are asserted because the loops below index by them. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(r.boxes.size(), boxes.size());
    ASSERT_EQ(r.routes.size(), links.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(r.boxes[i].right - r.boxes[i].left, boxes[i].width) << "box " << i;
        EXPECT_EQ(r.boxes[i].bottom - r.boxes[i].top, boxes[i].height) << "box " << i;
        EXPECT_GE(r.boxes[i].left, 0);
        EXPECT_GE(r.boxes[i].top, 0);
        EXPECT_LE(r.boxes[i].right, r.width);
        EXPECT_LE(r.boxes[i].bottom, r.height);
        // A layer of -1 leaves the choice to the layout, so only columns the caller fixed are
        // compared.
        if (boxes[i].layer >= 0) {
            EXPECT_EQ(r.layerOf[i], boxes[i].layer) << "box " << i;
        }
        // Boxes of one column must keep the whole boxGap between them; boxes of different columns
        // need only not overlap.
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(r.boxes[i], r.boxes[j], r.layerOf[i] == r.layerOf[j] ? o.boxGap : 0))
                << "boxes " << i << " and " << j;
    }
    for (size_t k = 0; k < links.size(); ++k) {
        const TLinkRoute& route = r.routes[k];
        // Both ends are used as subscripts from here on, so callers pass links with valid indexes
        // only.
        const int s = links[k].from, t = links[k].to;
        ASSERT_GE(route.points.size(), 2u) << "link " << k;
        // Whether a link is an arc depends on the columns alone, not on the graph: a self link has
        // equal layers and so counts as one.
        EXPECT_EQ(route.cycle, r.layerOf[size_t(t)] <= r.layerOf[size_t(s)]) << "link " << k;
        const TRect& rs = r.boxes[size_t(s)];
        const TRect& rt = r.boxes[size_t(t)];
        const TPoint first = route.points.front(), last = route.points.back();
        if (route.cycle) {
            EXPECT_EQ(first.x, rs.right) << "an arc leaves at the bottom-right corner, link " << k;
            EXPECT_EQ(first.y, rs.bottom);
            EXPECT_EQ(last.x, (rt.left + rt.right) / 2) << "and enters at the bottom centre, link " << k;
            EXPECT_EQ(last.y, rt.bottom);
            // y grows downwards, so the lowest point of the arc is the one with the largest y.
            int lowest = 0;
            for (const auto& p : route.points) lowest = std::max(lowest, p.y);
            for (const auto& b : r.boxes) EXPECT_GT(lowest, b.bottom) << "the arc runs below every box, link " << k;
        } else {
            EXPECT_EQ(first.x, rs.right) << "link " << k;
            EXPECT_EQ(first.y, (rs.top + rs.bottom) / 2);
            EXPECT_EQ(last.x, rt.left) << "link " << k;
            EXPECT_EQ(last.y, (rt.top + rt.bottom) / 2);
        }
        // Every segment is tried against every box, the link's own two included. Those pass
        // because a route starts and ends on their borders, and the border does not count as
        // crossing.
        for (size_t p = 0; p + 1 < route.points.size(); ++p)
            for (size_t b = 0; b < r.boxes.size(); ++b)
                EXPECT_FALSE(SegmentCrossesRect(route.points[p], route.points[p + 1], r.boxes[b]))
                    << "link " << k << " segment " << p << " crosses box " << b;
    }
}

TEST(LayeredLayout, ShapesComeOutWithoutOverlapAndWithAnArcForEveryCycleLink) {
    struct Case {
        const char* name;
        int boxes;
        std::vector<TLayoutLink> links;
        int arcs; // links that must be arcs
    };
    // The arc counts follow from the longest-path columns: in the chain 0-1-2-3 with 3 to 0 and 2
    // to 0 added, just those two point backwards, which gives 2.
    const Case cases[] = {
        {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, 0},
        {"tree", 7, {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}, 0},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0},
        {"two-cycle", 2, {{0, 1}, {1, 0}}, 1},
        {"self link", 2, {{0, 1}, {1, 1}}, 1},
        {"long link passes a column", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, 0},
        {"cycle back to the first column", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 0}}, 2},
        {"two components", 5, {{0, 1}, {2, 3}, {3, 4}, {4, 2}}, 1},
        {"nothing linked", 3, {}, 0},
        {"no boxes", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLayoutBox> boxes;
        // The widths run through 60, 73, 86 and 99, so columns hold boxes of unequal width. The
        // layer is not given and stays -1.
        for (int i = 0; i < c.boxes; ++i) boxes.push_back({60 + 13 * (i % 4), 20});
        const TLayoutResult r = LayOut(boxes, c.links);
        ExpectSound(boxes, c.links, r);
        int arcs = 0;
        for (const auto& route : r.routes) arcs += route.cycle;
        EXPECT_EQ(arcs, c.arcs);
    }
}

TEST(LayeredLayout, RandomGraphsWithCyclesStaySound) {
    // The fixed seed yields the same numbers in every run, so a round named in a failure can be
    // repeated. Changing the order of the draws below changes all later graphs.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int n = 1 + int(rng() % 25);
        std::vector<TLayoutBox> boxes;
        for (int i = 0; i < n; ++i) boxes.push_back({20 + int(rng() % 120), 14 + int(rng() % 20)});
        std::vector<TLayoutLink> links;
        const int m = int(rng() % (2 * n + 1));
        // Ends are drawn independently, so self links, duplicates and cycles all turn up; with n
        // boxes there are from 0 to 2n links.
        for (int k = 0; k < m; ++k) links.push_back({int(rng() % unsigned(n)), int(rng() % unsigned(n))});
        ExpectSound(boxes, links, LayOut(boxes, links));
    }
}

TEST(LayeredLayout, TreeKeepsItsOrderAndCentresParents) {
    // 0 -> 1, 2, 3; 1 -> 4, 5: given in the order the children come.
    std::vector<TLayoutBox> boxes(6, TLayoutBox{80, 20});
    const std::vector<TLayoutLink> links = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}};
    const TLayoutResult r = LayOut(boxes, links);
    ExpectSound(boxes, links, r);
    // The columns are the longest paths from box 0: its children are one link away, and 4 and 5
    // are two.
    EXPECT_EQ(r.layerOf, (std::vector<int>{0, 1, 1, 1, 2, 2}));
    EXPECT_LT(r.boxes[1].top, r.boxes[2].top);
    EXPECT_LT(r.boxes[2].top, r.boxes[3].top);
    EXPECT_LT(r.boxes[4].top, r.boxes[5].top);
    // Halving whole pixels drops a half, so the centres below are compared with a tolerance of 1.
    auto cy = [&](int i) { return (r.boxes[size_t(i)].top + r.boxes[size_t(i)].bottom) / 2; };
    EXPECT_NEAR(cy(0), cy(2), 1) << "the root sits level with its middle child";
    EXPECT_NEAR(cy(1), (cy(4) + cy(5)) / 2, 1);
    // Columns: each starts past the widest box of the one before and the gap.
    EXPECT_EQ(r.boxes[1].left, r.boxes[0].right + TLayoutOptions{}.layerGap);
}

TEST(LayeredLayout, OrderingRemovesCrossingsThatTheInputOrderHas) {
    // 0 -> 3, 1 -> 2: listed so that the first order crosses; the sweeps untangle it.
    std::vector<TLayoutBox> boxes = {{40, 20, 0}, {40, 20, 0}, {40, 20, 1}, {40, 20, 1}};
    // The columns are fixed by the boxes, which leaves the order within each column as the only
    // way to remove the crossing.
    const std::vector<TLayoutLink> links = {{0, 3}, {1, 2}, {0, 2}};
    const TLayoutResult r = LayOut(boxes, links);
    ExpectSound(boxes, links, r);
    const bool firstAbove = r.boxes[0].top < r.boxes[1].top;
    // 0 links to both, 1 only to 2: with 0 above, 3 must come first... or 2 (0's other child)
    // beside 1's line; either way no two links cross.
    auto above = [&](int a, int b) { return r.boxes[size_t(a)].top < r.boxes[size_t(b)].top; };
    int crossings = 0;
    for (size_t i = 0; i < links.size(); ++i)
        for (size_t j = i + 1; j < links.size(); ++j) {
            const auto& a = links[i];
            const auto& b = links[j];
            // Links that share an end meet there and cannot cross. Of the three pairs here only 0
            // to 3 against 1 to 2 is left to compare.
            if (a.from == b.from || a.to == b.to) continue;
            // Two links between the same columns cross when their sources and their targets stand
            // in opposite orders. With 0 above 1, box 3 has to be above 2; with 1 above 0, box 2
            // has to be above 3.
            if (above(a.from, b.from) != above(a.to, b.to)) ++crossings;
        }
    EXPECT_EQ(crossings, 0) << (firstAbove ? "0 above" : "1 above");
}

TEST(LayeredLayout, GivenLayersAreKeptAndLinksAgainstThemBecomeArcs) {
    // The caller fixes the columns (a reference tree's levels): a link from column 2 to column 0
    // is an arc even though it closes no cycle of the graph.
    std::vector<TLayoutBox> boxes = {{50, 20, 0}, {50, 20, 1}, {50, 20, 2}, {50, 20, 2}};
    const std::vector<TLayoutLink> links = {{0, 1}, {1, 2}, {1, 3}, {3, 0}, {2, 1}};
    const TLayoutResult r = LayOut(boxes, links);
    ExpectSound(boxes, links, r);
    EXPECT_TRUE(r.routes[3].cycle);
    EXPECT_TRUE(r.routes[4].cycle);
    // The third point of an arc is already down on its lane, so equal values here would mean two
    // arcs running on top of each other.
    EXPECT_NE(r.routes[3].points[2].y, r.routes[4].points[2].y) << "each arc has a lane of its own";
}

TEST(LayeredLayout, BadInputGivesEmptyRoutesAndNoCrash) {
    // ExpectSound is not used here: it wants the given sizes back and two points for every link,
    // while a negative size comes out as 0 and a bad link has no points.
    std::vector<TLayoutBox> boxes = {{-5, -5}, {30, 10}};
    const std::vector<TLayoutLink> links = {{0, 7}, {-1, 1}, {0, 1}};
    const TLayoutResult r = LayOut(boxes, links);
    // Index 7 lies past the last box and -1 before the first; the valid link after them must still
    // get its route.
    EXPECT_TRUE(r.routes[0].points.empty());
    EXPECT_TRUE(r.routes[1].points.empty());
    EXPECT_FALSE(r.routes[2].points.empty());
    EXPECT_EQ(r.boxes[0].right, r.boxes[0].left);
}

TEST(LayeredLayout, SegmentCrossingCountsOnlyTheInside) {
    const TRect r{10, 10, 20, 20};
    struct Case {
        TPoint a, b;
        bool crosses;
    } cases[] = {
        {{0, 15}, {30, 15}, true}, {{0, 10}, {30, 10}, false}, {{20, 0}, {20, 30}, false},  {{0, 0}, {30, 30}, true},
        {{0, 0}, {9, 9}, false},   {{15, 15}, {15, 15}, true}, {{20, 20}, {25, 25}, false}, {{0, 25}, {25, 0}, true},
    };
    // Running along an edge, as at y 10 or x 20, or touching the corner at 20,20 is no crossing. A
    // segment of no length inside the box is one, and so is the diagonal from 0,25 to 25,0, which
    // passes through 12,13.
    for (const auto& c : cases)
        EXPECT_EQ(SegmentCrossesRect(c.a, c.b, r), c.crosses)
            << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
}

} // namespace
} // namespace qv
