// The layout of large database diagrams: each connected part of the relations' graph placed by
// stress majorization (the blocks' distances made to match their distances in the graph, hops
// times a typical block's size, starting from a classical scaling of those distances), widened
// evenly until most of its blocks stand apart, the parts packed side by side in rows, then the
// blocks still overlapping pushed apart. Bounded work: all-pairs hop counts (a byte a pair) and
// at most Sweeps majorization sweeps, quadratic in a part's blocks; no question, no time limit.
// Also the overlap removal every automatic layout ends with.
#pragma once
#include "ui/diagram/DgrLayoutArea.h"

namespace qv {

class TStressLayout : public TDiagramLayout {
public:
    int Sweeps = 120;        // majorization sweeps per part
    int Gap = 40;            // added to a hop; half of it kept between blocks
    double WidenShare = 0.5; // the share of overlapping pairs a part is widened to part
    void Execute(TLayoutArea& area) override;
};

// Pushes overlapping blocks of the area apart (each pair along the axis it lacks less room on,
// half each; first all blocks at once, then pair by pair) until none overlaps with gap units of
// room, or rounds passes of each kind have run. Returns the pairs still overlapping (0 when it
// succeeded).
int RemoveOverlaps(TLayoutArea& area, int gap, int rounds = 400);

} // namespace qv
