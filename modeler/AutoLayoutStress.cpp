#include "modeler/AutoLayoutStress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <vector>

namespace qv {

namespace {

using TIndex = std::size_t;

// A connected part of the graph: its blocks, and their extent once placed about the origin.
struct TPart {
    std::vector<int> nodes;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Hop counts between every two blocks of a part, row-major, clamped to 255 (one byte a pair,
// so a part of 5,000 blocks takes 25 MB).
std::vector<std::uint8_t> HopCounts(const std::vector<std::vector<int>>& adj, const std::vector<int>& nodes) {
    const int n = int(nodes.size());
    std::vector<int> local(adj.size(), -1);
    for (int i = 0; i < n; ++i) local[TIndex(nodes[TIndex(i)])] = i;
    std::vector<std::uint8_t> hops(TIndex(n) * TIndex(n), 255);
    std::vector<int> dist(static_cast<TIndex>(n)), queue(static_cast<TIndex>(n));
    for (int s = 0; s < n; ++s) {
        std::fill(dist.begin(), dist.end(), -1);
        int head = 0, tail = 0;
        dist[TIndex(s)] = 0;
        queue[TIndex(tail++)] = s;
        while (head < tail) {
            const int v = queue[TIndex(head++)];
            for (int w : adj[TIndex(nodes[TIndex(v)])]) {
                const int lw = local[TIndex(w)];
                if (dist[TIndex(lw)] < 0) {
                    dist[TIndex(lw)] = dist[TIndex(v)] + 1;
                    queue[TIndex(tail++)] = lw;
                }
            }
        }
        std::uint8_t* row = &hops[TIndex(s) * TIndex(n)];
        for (int t = 0; t < n; ++t) row[t] = std::uint8_t(std::min(dist[TIndex(t)], 255));
    }
    return hops;
}

// Classical scaling of the hop counts: the two leading eigenvectors of the doubly centred
// matrix of squared distances (found by power iteration, the matrix applied from the hop
// counts without being stored), scaled by the roots of their eigenvalues.
void ClassicalScaling(const std::vector<std::uint8_t>& hops, int n, std::vector<double>& x, std::vector<double>& y) {
    std::vector<double> rowMean(static_cast<TIndex>(n), 0);
    double all = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* row = &hops[TIndex(i) * TIndex(n)];
        double s = 0;
        for (int j = 0; j < n; ++j) s += double(row[j]) * row[j];
        rowMean[TIndex(i)] = s / n;
        all += s;
    }
    all /= double(n) * n;
    // B v = -1/2 (D2 v - m (1.v) - 1 (m.v) + all (1.v) 1), m the row means of D2.
    auto apply = [&](const std::vector<double>& v, std::vector<double>& out) {
        double sumV = 0, meanDotV = 0;
        for (int i = 0; i < n; ++i) {
            sumV += v[TIndex(i)];
            meanDotV += rowMean[TIndex(i)] * v[TIndex(i)];
        }
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* row = &hops[TIndex(i) * TIndex(n)];
            double s = 0;
            for (int j = 0; j < n; ++j) s += double(row[j]) * row[j] * v[TIndex(j)];
            out[TIndex(i)] = -0.5 * (s - rowMean[TIndex(i)] * sumV - meanDotV + all * sumV);
        }
    };
    std::mt19937 rnd(12345);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> vecs[2];
    double vals[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::vector<double> v(static_cast<TIndex>(n)), w(static_cast<TIndex>(n));
        for (double& e : v) e = u(rnd);
        for (int it = 0; it < 200; ++it) {
            apply(v, w);
            if (k == 1) { // the first vector's direction taken out
                double dot = 0;
                for (int i = 0; i < n; ++i) dot += w[TIndex(i)] * vecs[0][TIndex(i)];
                for (int i = 0; i < n; ++i) w[TIndex(i)] -= dot * vecs[0][TIndex(i)];
            }
            double norm = 0;
            for (double e : w) norm += e * e;
            norm = std::sqrt(norm);
            if (norm < 1e-12) break;
            double change = 0;
            for (int i = 0; i < n; ++i) {
                const double e = w[TIndex(i)] / norm;
                change += std::abs(e - v[TIndex(i)]);
                v[TIndex(i)] = e;
            }
            vals[k] = norm;
            if (change < 1e-7 * n) break;
        }
        vecs[k] = std::move(v);
    }
    x.assign(TIndex(n), 0);
    y.assign(TIndex(n), 0);
    for (int i = 0; i < n; ++i) {
        x[TIndex(i)] = vecs[0][TIndex(i)] * std::sqrt(vals[0]);
        y[TIndex(i)] = vecs[1][TIndex(i)] * std::sqrt(vals[1]);
    }
}

// One part placed, its centres about the origin: classical scaling for the start, then stress
// majorization one block at a time, each going where its distances to the others (hops times
// unit) are best met, weighted by one over the distance squared.
void PlacePart(const std::vector<std::vector<int>>& adj, const std::vector<int>& nodes, double unit, int sweeps,
               std::vector<double>& cx, std::vector<double>& cy) {
    const int n = int(nodes.size());
    if (n == 1) {
        cx[TIndex(nodes[0])] = cy[TIndex(nodes[0])] = 0;
        return;
    }
    const std::vector<std::uint8_t> hops = HopCounts(adj, nodes);
    std::vector<double> x, y;
    ClassicalScaling(hops, n, x, y);
    for (double& e : x) e *= unit;
    for (double& e : y) e *= unit;
    std::vector<double> weight(256), target(256);
    for (int h = 1; h < 256; ++h) {
        target[TIndex(h)] = h * unit;
        weight[TIndex(h)] = 1 / (target[TIndex(h)] * target[TIndex(h)]);
    }
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        double moved = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* row = &hops[TIndex(i) * TIndex(n)];
            const double xi = x[TIndex(i)], yi = y[TIndex(i)];
            double nx = 0, ny = 0, wsum = 0;
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                const double dx = xi - x[TIndex(j)], dy = yi - y[TIndex(j)];
                const double len = std::max(1e-6, std::sqrt(dx * dx + dy * dy));
                const double w = weight[row[j]], d = target[row[j]];
                nx += w * (x[TIndex(j)] + d * dx / len);
                ny += w * (y[TIndex(j)] + d * dy / len);
                wsum += w;
            }
            nx /= wsum;
            ny /= wsum;
            moved = std::max(moved, std::abs(nx - xi) + std::abs(ny - yi));
            x[TIndex(i)] = nx;
            y[TIndex(i)] = ny;
        }
        if (moved < 0.5) break;
    }
    for (int i = 0; i < n; ++i) {
        cx[TIndex(nodes[TIndex(i)])] = x[TIndex(i)];
        cy[TIndex(nodes[TIndex(i)])] = y[TIndex(i)];
    }
}

// Widens a placed part evenly about its centre until the given share of its overlapping pairs
// of blocks have come apart (at most sixfold): a uniform scale keeps every crossing of the
// lines between centres as it was, which pushing blocks apart one by one does not.
void WidenPart(const std::vector<int>& nodes, const std::vector<TLayoutBlock*>& blocks, double gap, double share,
               std::vector<double>& cx, std::vector<double>& cy) {
    std::vector<double> need;
    for (TIndex a = 0; a < nodes.size(); ++a)
        for (TIndex b = a + 1; b < nodes.size(); ++b) {
            const TIndex i = TIndex(nodes[a]), j = TIndex(nodes[b]);
            const double dx = std::abs(cx[i] - cx[j]), dy = std::abs(cy[i] - cy[j]);
            const double wx = (blocks[i]->Width + blocks[j]->Width) / 2.0 + gap;
            const double wy = (blocks[i]->Height + blocks[j]->Height) / 2.0 + gap;
            if (dx >= wx || dy >= wy) continue;
            need.push_back(std::min(dx > 1e-9 ? wx / dx : 1e9, dy > 1e-9 ? wy / dy : 1e9));
        }
    if (need.empty()) return;
    std::sort(need.begin(), need.end());
    const double scale = std::min(need[std::min(need.size() - 1, TIndex(double(need.size()) * share))], 6.0);
    if (scale <= 1) return;
    for (int v : nodes) {
        cx[TIndex(v)] *= scale;
        cy[TIndex(v)] *= scale;
    }
}

} // namespace

void TStressLayout::Execute(TLayoutArea& area) {
    const int n = area.BlockCount();
    if (n == 0) return;
    std::vector<TLayoutBlock*> blocks(static_cast<TIndex>(n));
    for (int i = 0; i < n; ++i) {
        blocks[TIndex(i)] = &area.Blocks(i);
        blocks[TIndex(i)]->IntObj = reinterpret_cast<void*>(std::intptr_t(i));
    }
    std::vector<std::vector<int>> adj(static_cast<TIndex>(n));
    for (int c = 0; c < area.ConnectionCount(); ++c) {
        const TLayoutConnection& k = area.Connections(c);
        const int a = int(reinterpret_cast<std::intptr_t>(k.FromBlock->IntObj));
        const int b = int(reinterpret_cast<std::intptr_t>(k.ToBlock->IntObj));
        if (a == b) continue;
        adj[TIndex(a)].push_back(b);
        adj[TIndex(b)].push_back(a);
    }
    for (auto& l : adj) {
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
    }
    // One hop: a typical block's size and the gap.
    double size = 0;
    for (const TLayoutBlock* b : blocks) size += std::max(b->Width, b->Height);
    const double unit = size / n + Gap;
    std::vector<double> cx(static_cast<TIndex>(n)), cy(static_cast<TIndex>(n));
    std::vector<TPart> parts;
    std::vector<bool> seen(static_cast<TIndex>(n), false);
    for (int s = 0; s < n; ++s) {
        if (seen[TIndex(s)]) continue;
        TPart p;
        std::queue<int> q;
        q.push(s);
        seen[TIndex(s)] = true;
        while (!q.empty()) {
            const int v = q.front();
            q.pop();
            p.nodes.push_back(v);
            for (int w : adj[TIndex(v)])
                if (!seen[TIndex(w)]) {
                    seen[TIndex(w)] = true;
                    q.push(w);
                }
        }
        PlacePart(adj, p.nodes, unit, Sweeps, cx, cy);
        WidenPart(p.nodes, blocks, Gap / 2.0, WidenShare, cx, cy);
        parts.push_back(std::move(p));
    }
    // The parts side by side in rows, the tallest first, the rows about as wide as the square
    // of the parts' area.
    double total = 0;
    for (TPart& p : parts) {
        p.minX = p.minY = 1e300;
        p.maxX = p.maxY = -1e300;
        for (int v : p.nodes) {
            const TLayoutBlock& b = *blocks[TIndex(v)];
            p.minX = std::min(p.minX, cx[TIndex(v)] - b.Width / 2.0);
            p.maxX = std::max(p.maxX, cx[TIndex(v)] + b.Width / 2.0);
            p.minY = std::min(p.minY, cy[TIndex(v)] - b.Height / 2.0);
            p.maxY = std::max(p.maxY, cy[TIndex(v)] + b.Height / 2.0);
        }
        total += (p.maxX - p.minX + Gap) * (p.maxY - p.minY + Gap);
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const TPart& a, const TPart& b) { return a.maxY - a.minY > b.maxY - b.minY; });
    const double rowWidth = std::max(parts.front().maxX - parts.front().minX, std::sqrt(total) * 1.3);
    double x = 0, y = 0, rowH = 0;
    for (const TPart& p : parts) {
        const double w = p.maxX - p.minX, h = p.maxY - p.minY;
        if (x > 0 && x + w > rowWidth) {
            x = 0;
            y += rowH + Gap;
            rowH = 0;
        }
        for (int v : p.nodes) {
            TLayoutBlock& b = *blocks[TIndex(v)];
            b.Left = int(std::lround(x + cx[TIndex(v)] - p.minX - b.Width / 2.0));
            b.Top = int(std::lround(y + cy[TIndex(v)] - p.minY - b.Height / 2.0));
        }
        x += w + Gap;
        rowH = std::max(rowH, h);
    }
    RemoveOverlaps(area, Gap / 2);
    if (OnApplyNodes) OnApplyNodes(*this, area);
}

namespace {

// The room two blocks lack along each axis (both > 0 when they overlap with gap of room).
struct TLack {
    double x, y;
};

TLack LackOf(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w,
             const std::vector<double>& h, TIndex a, TIndex b, double gap) {
    return {std::min(x[a] + w[a], x[b] + w[b]) - std::max(x[a], x[b]) + gap,
            std::min(y[a] + h[a], y[b] + h[b]) - std::max(y[a], y[b]) + gap};
}

} // namespace

int RemoveOverlaps(TLayoutArea& area, int gap, int rounds) {
    const int n = area.BlockCount();
    std::vector<double> x(static_cast<TIndex>(n)), y(static_cast<TIndex>(n)), w(static_cast<TIndex>(n)),
        h(static_cast<TIndex>(n));
    double maxW = 0;
    for (int i = 0; i < n; ++i) {
        const TLayoutBlock& b = area.Blocks(i);
        x[TIndex(i)] = b.Left;
        y[TIndex(i)] = b.Top;
        w[TIndex(i)] = b.Width;
        h[TIndex(i)] = b.Height;
        maxW = std::max(maxW, w[TIndex(i)]);
    }
    std::vector<int> order(static_cast<TIndex>(n));
    // Every overlapping pair, found by a sweep along x, in the order of their left edges.
    // (slack: how far past a block's right edge the blocks pushed while the sweep runs are looked for)
    auto eachOverlap = [&](double slack, auto&& push) {
        for (int i = 0; i < n; ++i) order[TIndex(i)] = i;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return x[TIndex(a)] < x[TIndex(b)]; });
        int found = 0;
        for (TIndex oi = 0; oi < order.size(); ++oi) {
            const TIndex a = TIndex(order[oi]);
            for (TIndex oj = oi + 1; oj < order.size(); ++oj) {
                const TIndex b = TIndex(order[oj]);
                if (x[b] >= x[a] + w[a] + gap + slack) break;
                const TLack lack = LackOf(x, y, w, h, a, b, gap);
                if (lack.x <= 0 || lack.y <= 0) continue;
                ++found;
                // Along the axis it lacks less room on, apart, half each.
                if (lack.x < lack.y) {
                    const double s = x[a] + w[a] / 2 <= x[b] + w[b] / 2 ? 1 : -1;
                    push(a, b, s * (lack.x / 2 + 0.5), 0.0);
                } else {
                    const double ya = y[a] + h[a] / 2, yb = y[b] + h[b] / 2;
                    const double s = ya < yb || (ya == yb && a < b) ? 1 : -1;
                    push(a, b, 0.0, s * (lack.y / 2 + 0.5));
                }
            }
        }
        return found;
    };
    // First every block moved by half the sum of its pushes at once, so a crowd spreads evenly
    // from where it stands; the few overlaps that remain are then pushed apart one by one.
    std::vector<double> mx(static_cast<TIndex>(n)), my(static_cast<TIndex>(n));
    for (int round = 0; round < rounds; ++round) {
        std::fill(mx.begin(), mx.end(), 0);
        std::fill(my.begin(), my.end(), 0);
        const int found = eachOverlap(0, [&](TIndex a, TIndex b, double dx, double dy) {
            mx[a] -= dx;
            mx[b] += dx;
            my[a] -= dy;
            my[b] += dy;
        });
        if (found == 0) break;
        for (TIndex i = 0; i < TIndex(n); ++i) {
            x[i] += mx[i] / 2;
            y[i] += my[i] / 2;
        }
    }
    for (int round = 0; round < rounds; ++round)
        if (eachOverlap(maxW, [&](TIndex a, TIndex b, double dx, double dy) {
                x[a] -= dx;
                x[b] += dx;
                y[a] -= dy;
                y[b] += dy;
            }) == 0)
            break;
    for (int i = 0; i < n; ++i) {
        TLayoutBlock& b = area.Blocks(i);
        b.Left = int(std::lround(x[TIndex(i)]));
        b.Top = int(std::lround(y[TIndex(i)]));
    }
    // What still overlaps once rounded to whole units.
    int still = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const TLayoutBlock &a = area.Blocks(i), &b = area.Blocks(j);
            if (a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
                b.Top < a.Top + a.Height)
                ++still;
        }
    return still;
}

} // namespace qv
