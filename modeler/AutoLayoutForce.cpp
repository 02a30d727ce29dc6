/*
 * Lays out a diagram by simulating forces: blocks repel one another and connections act as
 * springs, until the motion dies down or a limit ends it. Execute builds nodes and springs from
 * the area, runs the iteration and writes the final positions back to the blocks. During a run the
 * node objects hold the state between rounds, while the force loops work on plain arrays copied
 * from them. With OnApplyNodes set, the blocks are also updated after each round.
 */
#include "modeler/AutoLayoutForce.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "foundation/Errors.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "ui/diagram/DgrTypes.h"

namespace qv {

// The base class gets the text as UTF-8 for what(); the wide original is kept for Message().
EForceLayoutException::EForceLayoutException(const std::wstring& msg)
    : std::runtime_error(EncodeUtf8(msg)), FMessage(msg) {}

namespace {

// The gap along one axis between two extents given by centre and size.
inline double AxisGap(double a, double aw, double b, double bw) {
    // Near edge of the farther extent minus far edge of the other, 0 when they overlap. Centres 0
    // and 200 with widths 100 and 60 give 170 - 50 = 120.
    return a > b ? std::max(0.0, (a - aw / 2) - (b - bw / 2) - bw) : std::max(0.0, (b - bw / 2) - (a - aw / 2) - aw);
}

inline double Gap(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) {
    const double dx = AxisGap(ax, aw, bx, bw), dy = AxisGap(ay, ah, by, bh);
    const double d = std::sqrt(dx * dx + dy * dy);
    // The floor of 1 keeps the division by the squared gap in Iterate finite for touching blocks.
    return d < 1 ? 1 : d;
}

} // namespace

double TForceLayout::GapDistance(const TForceNode& A, const TForceNode& B) {
    return Gap(A.Position.X, A.Position.Y, A.RefBlock->Width, A.RefBlock->Height, B.Position.X, B.Position.Y,
               B.RefBlock->Width, B.RefBlock->Height);
}

void TForceLayout::BuildNodes(TLayoutArea& area) {
    FDiagram = &area;
    for (int i = 0; i < area.BlockCount(); ++i) {
        TLayoutBlock& b = area.Blocks(i);
        auto n = std::make_unique<TForceNode>();
        n->Position = {double(b.Left + b.Width / 2), double(b.Top + b.Height / 2)};
        n->RefBlock = &b;
        // The connection loop below finds its nodes through IntObj, so every block must have its
        // node first.
        b.IntObj = n.get();
        FNodes.push_back(std::move(n));
    }
    for (int i = 0; i < area.ConnectionCount(); ++i) {
        const TLayoutConnection& c = area.Connections(i);
        auto s = std::make_unique<TForceSpring>(static_cast<TForceNode*>(c.FromBlock->IntObj),
                                                static_cast<TForceNode*>(c.ToBlock->IntObj));
        s->SetLength(DefaultSpringLength);
        FSprings.push_back(std::move(s));
    }
}

void TForceLayout::ApplyNodes() {
    for (const auto& n : FNodes) {
        // The half size is taken off just as BuildNodes added it, so a node that has not moved
        // returns its block to where it was.
        n->RefBlock->Left = RoundEven(n->Position.X) - n->RefBlock->Width / 2;
        n->RefBlock->Top = RoundEven(n->Position.Y) - n->RefBlock->Height / 2;
    }
    if (OnApplyNodes) OnApplyNodes(*this, *FDiagram);
}

void TForceLayout::Iterate() {
    const std::size_t n = FNodes.size();
    // The nodes' state side by side, for the quadratic inner loop.
    std::vector<double> px(n), py(n), vx(n), vy(n), w(n), h(n);
    for (std::size_t i = 0; i < n; ++i) {
        px[i] = FNodes[i]->Position.X;
        py[i] = FNodes[i]->Position.Y;
        vx[i] = FNodes[i]->Velocity.X;
        vy[i] = FNodes[i]->Velocity.Y;
        w[i] = FNodes[i]->RefBlock->Width;
        h[i] = FNodes[i]->RefBlock->Height;
    }
    // Each node's springs in spring order: the partner and the length.
    std::vector<std::vector<std::pair<std::size_t, int>>> springsOf(n);
    {
        std::unordered_map<const TForceNode*, std::size_t> where;
        for (std::size_t i = 0; i < n; ++i) where[FNodes[i].get()] = i;
        for (const auto& s : FSprings) {
            const std::size_t a = where[s->FromNode()], b = where[s->ToNode()];
            const int len = s->Length() <= 0 ? DefaultSpringLength : s->Length();
            springsOf[a].push_back({b, len});
            // A connection from a block to itself is entered once; its centre distance is 0, so it
            // exerts no force.
            if (b != a) springsOf[b].push_back({a, len});
        }
    }
    const std::uint64_t start = Clock();
    bool asked = false;
    FIterations = 0;
    for (;;) {
        double total = 0;
        for (std::size_t a = 0; a < n; ++a) {
            double fx = 0, fy = 0;
            const double ax = px[a], ay = py[a], aw = w[a], ah = h[a];
            for (std::size_t b = 0; b < n; ++b) {
                if (b == a) continue;
                const double dx = ax - px[b], dy = ay - py[b];
                const double len = std::sqrt(dx * dx + dy * dy), k = len > 1 ? len : 1;
                const double d = Gap(ax, ay, aw, ah, px[b], py[b], w[b], h[b]);
                // Dividing by the centre distance turns dx and dy into a direction, so the
                // strength depends on the gap alone: with the default constant, a gap of 100 gives
                // 100000 / 10000 = 10.
                const double f = RepulsionConstant / (d * d) / k;
                fx += dx * f;
                fy += dy * f;
            }
            for (const auto& [b, springLen] : springsOf[a]) {
                const double dx = ax - px[b], dy = ay - py[b];
                const double len = std::sqrt(dx * dx + dy * dy), k = len > 1 ? len : 1;
                const double d = Gap(ax, ay, aw, ah, px[b], py[b], w[b], h[b]);
                // Positive pushes apart, negative pulls together: length 100 at a gap of 300 gives
                // 0.1 * -200 = -20.
                const double f = AttractionConstant * (springLen - d) / k;
                fx += dx * f;
                fy += dy * f;
            }
            const double fl = std::sqrt(fx * fx + fy * fy);
            // Without this cap, nearly touching blocks would be flung far away, as a gap of 1
            // repels with 100000.
            if (fl > 100) {
                fx = fx * 100 / fl;
                fy = fy * 100 / fl;
            }
            vx[a] = (vx[a] + fx) * Damping;
            vy[a] = (vy[a] + fy) * Damping;
            // Moved in place, so the nodes that follow in this round already react to the new
            // position.
            px[a] += vx[a];
            py[a] += vy[a];
            total += std::sqrt(vx[a] * vx[a] + vy[a] * vy[a]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Must precede ApplyNodes, which reads the node objects and not the arrays.
            FNodes[i]->Position = {px[i], py[i]};
            FNodes[i]->Velocity = {vx[i], vy[i]};
        }
        if (OnApplyNodes) ApplyNodes();
        ++FIterations;
        const std::uint64_t elapsed = Clock() - start;
        if (!asked && elapsed > LongRunMs && FIterations < MaxIterations && Ask) {
            asked = true;
            // The time the rest will take at the pace so far.
            const double rest = double(elapsed) / FIterations * (MaxIterations - FIterations);
            if (!Ask(L"Diagram automatic layout takes long time. Completion of process will require up to " +
                     MsToDurStr(rest) + L".\r\nDo you want to continue process?"))
                break;
        }
        // The threshold applies to the summed speed of all nodes, so a larger diagram must be
        // calmer per node to stop early.
        if (total < DisplacementThreshold || FIterations >= MaxIterations) break;
    }
}

void TForceLayout::Execute(TLayoutArea& ADiagram) {
    BuildNodes(ADiagram);
    try {
        Iterate();
    } catch (const EForceLayoutException&) {
        throw;
    } catch (const std::exception& e) {
        if (ApplyNodesOnError) ApplyNodes();
        throw EForceLayoutException(L"Could not layout diagram. \r\n" + ExceptionText(e));
    }
    ApplyNodes();
}

} // namespace qv
