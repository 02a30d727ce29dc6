// The modeler benches' model: 1,000 tables and 1,500 relations from a fixed seed, shown on a
// physical diagram without a window; and the figures both benches count over laid-out blocks
// (crossings of centre-to-centre segments, overlapping blocks), alike for every layout.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "modeler/DBObjBlock.h"
#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/tests/SampleModel.h"

namespace qv {

constexpr int kBenchTables = 1000, kBenchRelations = 1500;
constexpr unsigned kBenchSeed = 20250611;

struct TBenchRect {
    double x, y, w, h; // top-left corner and size
};

// Diagrams without a window.
class TBenchHost : public TDiagramHost {
public:
    void PlaceDiagram(TatDiagramEx&) override {}
};

inline double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Pairs of segments between block centres that cross (segments sharing a block left out).
inline long CountCrossings(const std::vector<TBenchRect>& r, const std::vector<std::pair<int, int>>& edges) {
    struct TSeg {
        double x1, y1, x2, y2;
        int a, b;
    };
    std::vector<TSeg> s;
    for (auto [a, b] : edges)
        if (a != b)
            s.push_back({r[a].x + r[a].w / 2, r[a].y + r[a].h / 2, r[b].x + r[b].w / 2, r[b].y + r[b].h / 2, a, b});
    auto orient = [](double ax, double ay, double bx, double by, double cx, double cy) {
        const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0;
    };
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            const TSeg &p = s[i], &q = s[j];
            if (p.a == q.a || p.a == q.b || p.b == q.a || p.b == q.b) continue;
            if (std::max(p.x1, p.x2) < std::min(q.x1, q.x2) || std::max(q.x1, q.x2) < std::min(p.x1, p.x2) ||
                std::max(p.y1, p.y2) < std::min(q.y1, q.y2) || std::max(q.y1, q.y2) < std::min(p.y1, p.y2))
                continue;
            const int o1 = orient(p.x1, p.y1, p.x2, p.y2, q.x1, q.y1), o2 = orient(p.x1, p.y1, p.x2, p.y2, q.x2, q.y2);
            const int o3 = orient(q.x1, q.y1, q.x2, q.y2, p.x1, p.y1), o4 = orient(q.x1, q.y1, q.x2, q.y2, p.x2, p.y2);
            if (o1 * o2 < 0 && o3 * o4 < 0) ++n;
        }
    return n;
}

// The bounding box's area over the blocks' own: how widely a layout spreads them (1 is packed
// without a gap).
inline double SpreadOf(const std::vector<TBenchRect>& r) {
    if (r.empty()) return 0;
    double l = r[0].x, t = r[0].y, rt = r[0].x + r[0].w, b = r[0].y + r[0].h, own = 0;
    for (const TBenchRect& e : r) {
        l = std::min(l, e.x);
        t = std::min(t, e.y);
        rt = std::max(rt, e.x + e.w);
        b = std::max(b, e.y + e.h);
        own += e.w * e.h;
    }
    return (rt - l) * (b - t) / own;
}

// Pairs of blocks whose insides overlap.
inline long CountOverlaps(const std::vector<TBenchRect>& r) {
    std::vector<int> order(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return r[a].x < r[b].x; });
    long n = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size() && r[order[j]].x < r[order[i]].x + r[order[i]].w; ++j) {
            const TBenchRect &a = r[order[i]], &b = r[order[j]];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) ++n;
        }
    return n;
}

// The model with every object's block on the physical diagram, sized and joined, laid out in
// a plain grid as a diagram freshly filled by an import is.
struct TBenchModel {
    TBenchHost host;
    std::unique_ptr<TDatabaseModelEx> model;
    TatDiagramEx* diagram = nullptr;
    TBenchModel() {
        model = std::make_unique<TDatabaseModelEx>(&host);
        FillSampleModel(*model->logicalModel, kBenchTables, kBenchRelations, kBenchSeed, 0, false);
        diagram = model->Designer(0);
        for (const auto& o : *model->logicalModel) diagram->CreateDControl(o.get());
        diagram->RecreateLinks();
        std::vector<TDiagramBlock*> all(diagram->Blocks().begin(), diagram->Blocks().end());
        diagram->GridLayout({10, 10}, all);
    }
    // The blocks' rectangles by model order, and the relations between them as index pairs.
    void Figures(std::vector<TBenchRect>& rects, std::vector<std::pair<int, int>>& edges) const {
        rects.clear();
        edges.clear();
        const TLogicalModel& m = *model->logicalModel;
        for (const auto& o : m) {
            const TDiagramControl* c = diagram->FindDControl(o.get());
            const auto* b = static_cast<const TDiagramBlock*>(c);
            rects.push_back({b->Left(), b->Top(), b->Width(), b->Height()});
        }
        for (int i = 0; i < m.Count(); ++i)
            for (const auto& l : m.Items(i)->links)
                edges.push_back({i, m.FindObjIdx(l->refDB, l->refSchema, l->refTable)});
    }
};

} // namespace qv
