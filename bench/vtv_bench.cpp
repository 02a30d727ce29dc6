// The virtual tree model with 100,000 nodes: building, expanding all, and paging through the
// visible rows the way a view does (node at each row of a page), against a plain depth-first
// walk to the same rows in the same run; also the cost of the first page after a node toggles.
#include "ui/vtv/VirtualTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

double Us(Clock::time_point a) { return std::chrono::duration<double, std::micro>(Clock::now() - a).count(); }

void Report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
    std::printf("  %-34s p50 %9.2f us   p99 %9.2f us   (%zu samples)\n", what, at(0.5), at(0.99), us.size());
}

// The row a plain walk reaches by counting visible nodes from the top.
PVirtualNode WalkToRow(TVirtualTree& t, std::int64_t row) {
    std::int64_t i = 0;
    for (PVirtualNode n = t.GetFirstCreated(); n;) {
        bool shown = true;
        for (PVirtualNode p = n->Parent(); p && shown; p = p->Parent()) shown = t.Expanded(p) && t.IsVisible(p);
        if (shown && t.IsVisible(n) && i++ == row) return n;
        n = t.GetNextCreated(n);
    }
    return nullptr;
}

void Run(const char* shape, unsigned top, unsigned perNode) {
    std::printf("%s: %u top-level nodes x %u children\n", shape, top, perNode);
    TVirtualTree t;
    t.OnInitNode = [&](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.hasChildren = perNode > 0 && !n->Parent();
    };
    t.OnInitChildren = [&](TVirtualTree&, PVirtualNode, unsigned& count) { count = perNode; };
    auto t0 = Clock::now();
    t.SetRootNodeCount(top);
    std::printf("  build                              %9.2f ms\n", Ms(t0));
    t0 = Clock::now();
    t.FullExpand();
    std::printf("  expand all                         %9.2f ms   (%zu nodes, %lld rows)\n", Ms(t0), t.TotalCount(),
                static_cast<long long>(t.VisibleCount()));

    const int page = 40;
    std::int64_t rows = t.VisibleCount();
    std::vector<double> model, walk, rowOf;
    auto tAll = Clock::now();
    for (std::int64_t topRow = 0; topRow < rows; topRow += page) {
        auto a = Clock::now();
        for (int i = 0; i < page; ++i) {
            PVirtualNode n = t.NodeAtRow(topRow + i);
            if (!n) break;
        }
        model.push_back(Us(a));
    }
    double pageAll = Ms(tAll);
    for (int k = 0; k < 200; ++k) {
        std::int64_t r = rows * k / 200;
        PVirtualNode n = t.NodeAtRow(r);
        auto a = Clock::now();
        volatile std::int64_t got = t.RowOf(n);
        (void)got;
        rowOf.push_back(Us(a));
    }
    // The walk is linear: sample 50 pages spread over the tree.
    for (int k = 0; k < 50; ++k) {
        std::int64_t topRow = rows * k / 50;
        auto a = Clock::now();
        PVirtualNode n = WalkToRow(t, topRow);
        for (int i = 1; i < page && n; ++i) n = t.GetNextCreated(n);
        walk.push_back(Us(a));
    }
    std::printf("  page through all rows              %9.2f ms   (%zu pages of %d rows)\n", pageAll, model.size(),
                page);
    Report("page (model, node at row)", model);
    Report("page (plain walk to the row)", walk);
    Report("row of node", rowOf);
    // Hide and show again the first node, then show the last page: the sibling sums of
    // every level above the change are rebuilt once (the whole top level of the flat tree).
    std::vector<double> toggled;
    for (int k = 0; k < 50; ++k) {
        PVirtualNode n = t.NodeAtRow(0);
        t.SetVisible(n, false);
        t.SetVisible(n, true);
        auto a = Clock::now();
        for (int i = 0; i < page; ++i) t.NodeAtRow(rows - page + i);
        toggled.push_back(Us(a));
    }
    Report("last page after hide + show", toggled);
    std::vector<double> sortedModel = model, sortedWalk = walk;
    std::sort(sortedModel.begin(), sortedModel.end());
    std::sort(sortedWalk.begin(), sortedWalk.end());
    std::printf("  walk / model, p50                  %9.1fx\n\n",
                sortedWalk[sortedWalk.size() / 2] / std::max(sortedModel[sortedModel.size() / 2], 1e-3));
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    Run("nested", 100, 999);
    Run("flat", 100000, 0);
    return 0;
}
