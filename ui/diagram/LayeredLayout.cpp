// The layered layout: cycles broken by a depth-first walk, layers by the longest path, long
// links cut into one-slot stand-ins per column they pass, the order within the columns from
// barycentre sweeps (the order with the fewest crossings kept), heights from the neighbours'
// centres packed without overlap, and routes that stay in the gaps between boxes.
#include "ui/diagram/LayeredLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qv {

namespace {

// A slot of the ordering: a box, or a stand-in of a long link in a column it passes.
struct TSlot {
    int box = -1; // -1 for a stand-in
    int layer = 0;
    int height = 0, width = 0;
    double y = 0;                  // top
    std::vector<int> preds, succs; // slots of the neighbouring columns
};

constexpr int kStandInHeight = 2;

// Crossings between two neighbouring columns: the inversions of the links' lower ends once the
// links are sorted by their upper ends (a Fenwick tree over the lower column's places).
long long Crossings(const std::vector<TSlot>& slots, const std::vector<int>& upper, const std::vector<int>& place,
                    size_t lowerSize) {
    std::vector<std::pair<int, int>> links;
    for (int u : upper)
        for (int v : slots[size_t(u)].succs) links.emplace_back(place[size_t(u)], place[size_t(v)]);
    std::sort(links.begin(), links.end());
    // links seen so far whose lower end lies below this one's cross it
    std::vector<int> tree(lowerSize + 1, 0);
    long long count = 0, seen = 0;
    for (const auto& l : links) {
        long long upTo = 0;
        for (int i = l.second + 1; i > 0; i -= i & -i) upTo += tree[size_t(i)];
        count += seen - upTo;
        for (int i = l.second + 1; i <= int(lowerSize); i += i & -i) ++tree[size_t(i)];
        ++seen;
    }
    return count;
}

// Packs one column's tops towards the wished ones, keeping the order and the gaps: the mean of
// a pack from the top and one from the bottom, each of which keeps every gap.
void Pack(std::vector<TSlot>& slots, const std::vector<int>& col, const std::vector<double>& wish, int gap) {
    const size_t n = col.size();
    if (n == 0) return;
    std::vector<double> down(n), up(n);
    for (size_t i = 0; i < n; ++i) {
        down[i] = wish[i];
        if (i > 0) down[i] = std::max(down[i], down[i - 1] + slots[size_t(col[i - 1])].height + gap);
    }
    for (size_t k = n; k-- > 0;) {
        up[k] = wish[k];
        if (k + 1 < n) up[k] = std::min(up[k], up[k + 1] - slots[size_t(col[k])].height - gap);
    }
    for (size_t i = 0; i < n; ++i) slots[size_t(col[i])].y = (down[i] + up[i]) / 2;
}

} // namespace

bool SegmentCrossesRect(TPoint a, TPoint b, const TRect& r) {
    // Liang-Barsky clipping against the rectangle shrunk by half a pixel: what is left of the
    // segment lies strictly inside.
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double lo[2] = {r.left + 0.5, r.top + 0.5}, hi[2] = {r.right - 0.5, r.bottom - 0.5};
    if (lo[0] > hi[0] || lo[1] > hi[1]) return false;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo[0], hi[0] - x0, y0 - lo[1], hi[1] - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

TLayoutResult LayOut(const std::vector<TLayoutBox>& boxes, const std::vector<TLayoutLink>& links,
                     const TLayoutOptions& o) {
    TLayoutResult res;
    const int n = int(boxes.size());
    res.boxes.resize(size_t(n));
    res.layerOf.assign(size_t(n), 0);
    res.orderInLayer.assign(size_t(n), 0);
    res.routes.resize(links.size());
    auto valid = [&](const TLayoutLink& l) { return l.from >= 0 && l.from < n && l.to >= 0 && l.to < n; };

    // 1. Cycles: a depth-first walk from the sources (then from whatever is left) marks the
    //    links that go back to a box on the walk's path.
    std::vector<std::vector<int>> out(static_cast<size_t>(n));
    std::vector<int> indeg(size_t(n), 0);
    for (size_t i = 0; i < links.size(); ++i)
        if (valid(links[i])) {
            out[size_t(links[i].from)].push_back(int(i));
            if (links[i].from != links[i].to) ++indeg[size_t(links[i].to)];
        }
    std::vector<char> back(links.size(), 0);
    {
        std::vector<char> state(size_t(n), 0); // 0 new, 1 on the path, 2 done
        std::vector<std::pair<int, size_t>> stack;
        auto walk = [&](int root) {
            if (state[size_t(root)]) return;
            stack.push_back({root, 0});
            state[size_t(root)] = 1;
            while (!stack.empty()) {
                auto& [v, next] = stack.back();
                if (next < out[size_t(v)].size()) {
                    const int li = out[size_t(v)][next++];
                    const int w = links[size_t(li)].to;
                    if (state[size_t(w)] == 1)
                        back[size_t(li)] = 1;
                    else if (state[size_t(w)] == 0) {
                        state[size_t(w)] = 1;
                        stack.push_back({w, 0});
                    }
                } else {
                    state[size_t(v)] = 2;
                    stack.pop_back();
                }
            }
        };
        for (int v = 0; v < n; ++v)
            if (indeg[size_t(v)] == 0) walk(v);
        for (int v = 0; v < n; ++v) walk(v);
    }

    // 2. Layers: given ones stay; the others by the longest path over the forward links.
    std::vector<int> layer(size_t(n), 0);
    {
        std::vector<int> in(size_t(n), 0);
        for (size_t i = 0; i < links.size(); ++i)
            if (valid(links[i]) && !back[i]) ++in[size_t(links[i].to)];
        std::vector<int> queue;
        for (int v = 0; v < n; ++v)
            if (in[size_t(v)] == 0) queue.push_back(v);
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            const int v = queue[qi];
            if (boxes[size_t(v)].layer >= 0) layer[size_t(v)] = boxes[size_t(v)].layer;
            for (int li : out[size_t(v)]) {
                if (back[size_t(li)]) continue;
                const int w = links[size_t(li)].to;
                if (boxes[size_t(w)].layer < 0) layer[size_t(w)] = std::max(layer[size_t(w)], layer[size_t(v)] + 1);
                if (--in[size_t(w)] == 0) queue.push_back(w);
            }
        }
    }
    int layers = 0;
    for (int v = 0; v < n; ++v) layers = std::max(layers, layer[size_t(v)] + 1);

    // 3. Slots: one per box, then the stand-ins of the links that pass columns.
    std::vector<TSlot> slots(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) {
        slots[size_t(v)].box = v;
        slots[size_t(v)].layer = layer[size_t(v)];
        slots[size_t(v)].width = std::max(0, boxes[size_t(v)].width);
        slots[size_t(v)].height = std::max(0, boxes[size_t(v)].height);
    }
    std::vector<std::vector<int>> chain(links.size()); // the stand-ins of each forward link, in order
    std::vector<char> cycle(links.size(), 0);
    for (size_t i = 0; i < links.size(); ++i) {
        if (!valid(links[i])) continue;
        const int s = links[i].from, t = links[i].to;
        if (layer[size_t(t)] <= layer[size_t(s)]) {
            cycle[i] = 1;
            continue;
        }
        int prev = s;
        for (int l = layer[size_t(s)] + 1; l < layer[size_t(t)]; ++l) {
            TSlot d;
            d.layer = l;
            d.height = kStandInHeight;
            slots.push_back(d);
            const int di = int(slots.size()) - 1;
            slots[size_t(prev)].succs.push_back(di);
            slots[size_t(di)].preds.push_back(prev);
            chain[i].push_back(di);
            prev = di;
        }
        slots[size_t(prev)].succs.push_back(t);
        slots[size_t(t)].preds.push_back(prev);
    }

    // 4. Order: the depth-first order first (a tree comes out without crossings), then sweeps.
    std::vector<std::vector<int>> cols(static_cast<size_t>(layers));
    std::vector<int> place(slots.size(), 0);
    {
        std::vector<char> seen(slots.size(), 0);
        std::vector<int> stack;
        auto walk = [&](int root) {
            if (seen[size_t(root)]) return;
            stack.push_back(root);
            while (!stack.empty()) {
                const int v = stack.back();
                stack.pop_back();
                if (seen[size_t(v)]) continue;
                seen[size_t(v)] = 1;
                cols[size_t(slots[size_t(v)].layer)].push_back(v);
                const auto& s = slots[size_t(v)].succs;
                for (size_t k = s.size(); k-- > 0;)
                    if (!seen[size_t(s[k])]) stack.push_back(s[k]);
            }
        };
        for (int v = 0; v < n; ++v)
            if (slots[size_t(v)].preds.empty()) walk(v);
        for (size_t v = 0; v < slots.size(); ++v) walk(int(v));
    }
    auto renumber = [&]() {
        for (const auto& c : cols)
            for (size_t k = 0; k < c.size(); ++k) place[size_t(c[k])] = int(k);
    };
    auto crossings = [&]() {
        long long c = 0;
        for (size_t l = 0; l + 1 < cols.size(); ++l) c += Crossings(slots, cols[l], place, cols[l + 1].size());
        return c;
    };
    renumber();
    long long best = crossings();
    std::vector<std::vector<int>> bestCols = cols;
    auto sortBy = [&](std::vector<int>& col, bool byPreds) {
        std::vector<double> key(slots.size());
        for (int v : col) {
            const auto& nb = byPreds ? slots[size_t(v)].preds : slots[size_t(v)].succs;
            if (nb.empty()) {
                key[size_t(v)] = place[size_t(v)];
                continue;
            }
            double sum = 0;
            for (int w : nb) sum += place[size_t(w)];
            key[size_t(v)] = sum / double(nb.size());
        }
        std::stable_sort(col.begin(), col.end(), [&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
        for (size_t k = 0; k < col.size(); ++k) place[size_t(col[k])] = int(k);
    };
    for (int s = 0; s < o.sweeps && best > 0; ++s) {
        for (size_t l = 1; l < cols.size(); ++l) sortBy(cols[l], true);
        for (size_t l = cols.size(); l-- > 1;) sortBy(cols[l - 1], false);
        const long long c = crossings();
        if (c < best) {
            best = c;
            bestCols = cols;
        }
    }
    cols = bestCols;
    renumber();

    // 5. Heights: stacked, then pulled towards the neighbours' centres, column by column.
    const int gap = std::max(0, o.boxGap);
    for (const auto& c : cols) {
        double y = 0;
        for (int v : c) {
            slots[size_t(v)].y = y;
            y += slots[size_t(v)].height + gap;
        }
    }
    auto centre = [&](int v) { return slots[size_t(v)].y + slots[size_t(v)].height / 2.0; };
    auto align = [&](size_t l, bool byPreds) {
        const auto& c = cols[l];
        std::vector<double> wish(c.size());
        for (size_t k = 0; k < c.size(); ++k) {
            const TSlot& s = slots[size_t(c[k])];
            const auto& nb = byPreds ? s.preds : s.succs;
            if (nb.empty()) {
                wish[k] = s.y;
                continue;
            }
            double sum = 0;
            for (int w : nb) sum += centre(w);
            wish[k] = sum / double(nb.size()) - s.height / 2.0;
        }
        Pack(slots, c, wish, gap);
    };
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t l = cols.size(); l-- > 0;) align(l, false);
        for (size_t l = 0; l < cols.size(); ++l) align(l, true);
    }
    for (int pass = 0; pass < 2; ++pass)
        for (size_t l = cols.size(); l-- > 0;) align(l, false);

    double minTop = 0;
    bool any = false;
    for (const auto& s : slots) {
        minTop = any ? std::min(minTop, s.y) : s.y;
        any = true;
    }
    bool anyCycle = false;
    for (char c : cycle) anyCycle = anyCycle || c;
    // Arcs run in the gaps left of a column and right of it: the first column needs one too.
    const int margin = std::max(0, o.margin), layerGap = std::max(0, o.layerGap);
    const int left0 = margin + (anyCycle ? layerGap / 2 : 0);
    std::vector<int> colLeft(size_t(layers), left0), colWidth(size_t(layers), 0);
    for (size_t l = 0; l < cols.size(); ++l) {
        for (int v : cols[l]) colWidth[l] = std::max(colWidth[l], slots[size_t(v)].width);
        if (l > 0) colLeft[l] = colLeft[l - 1] + colWidth[l - 1] + layerGap;
    }
    auto top = [&](int v) { return int(std::lround(slots[size_t(v)].y - minTop)) + margin; };
    int maxBottom = margin;
    for (size_t v = 0; v < slots.size(); ++v) maxBottom = std::max(maxBottom, top(int(v)) + slots[v].height);
    for (int v = 0; v < n; ++v) {
        const int l = layer[size_t(v)];
        TRect& r = res.boxes[size_t(v)];
        r.left = colLeft[size_t(l)];
        r.top = top(v);
        r.right = r.left + slots[size_t(v)].width;
        r.bottom = r.top + slots[size_t(v)].height;
        res.layerOf[size_t(v)] = l;
        res.orderInLayer[size_t(v)] = place[size_t(v)];
    }

    // 6. Routes.
    int right = 0, bottom = maxBottom;
    int lane = 0;
    const int hop = std::max(1, gap / 2);
    for (size_t i = 0; i < links.size(); ++i) {
        if (!valid(links[i])) continue;
        const int s = links[i].from, t = links[i].to;
        const TRect& rs = res.boxes[size_t(s)];
        const TRect& rt = res.boxes[size_t(t)];
        TLinkRoute& route = res.routes[i];
        auto add = [&](int x, int y) {
            if (!route.points.empty() && route.points.back().x == x && route.points.back().y == y) return;
            route.points.push_back({x, y});
        };
        if (!cycle[i]) {
            // Along the source's own row to its column's edge, across the gaps through the
            // stand-ins' rows, into the target's left middle.
            const int ls = layer[size_t(s)];
            const int cy = (rs.top + rs.bottom) / 2;
            add(rs.right, cy);
            add(colLeft[size_t(ls)] + colWidth[size_t(ls)], cy);
            for (int d : chain[i]) {
                const int l = slots[size_t(d)].layer;
                const int dy = top(d) + kStandInHeight / 2;
                add(colLeft[size_t(l)], dy);
                add(colLeft[size_t(l)] + colWidth[size_t(l)], dy);
            }
            add(rt.left, (rt.top + rt.bottom) / 2);
            continue;
        }
        // The arc: from the source's bottom-right corner into the gap right of its column,
        // down to a lane of its own below every box, back to the gap left of the target's
        // column and up under the target's bottom centre.
        route.cycle = true;
        const int ls = layer[size_t(s)], lt = layer[size_t(t)];
        const int spread = std::max(1, layerGap / 12);
        const int offset = ((lane % 5) - 2) * spread;
        const int laneY = maxBottom + gap + lane * std::max(1, o.laneGap);
        const int xR = colLeft[size_t(ls)] + colWidth[size_t(ls)] + layerGap / 2 + offset;
        const int xL = colLeft[size_t(lt)] - layerGap / 2 + offset;
        const int cx = (rt.left + rt.right) / 2;
        add(rs.right, rs.bottom);
        add(xR, rs.bottom + hop);
        add(xR, laneY);
        add(xL, laneY);
        add(xL, rt.bottom + hop);
        add(cx, rt.bottom + hop);
        add(cx, rt.bottom);
        bottom = std::max(bottom, laneY);
        ++lane;
    }
    for (const auto& r : res.boxes) right = std::max(right, r.right);
    for (const auto& r : res.routes)
        for (const auto& p : r.points) {
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    res.width = right + margin;
    res.height = bottom + margin;
    return res;
}

} // namespace qv
