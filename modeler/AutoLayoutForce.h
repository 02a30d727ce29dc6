// The force-directed layout of database diagrams: every block of a layout area is a node,
// every connection a spring; nodes move by repulsion and spring forces until their motion
// settles, the iteration limit is reached, or the user stops a long run. One object serves one
// Execute. Execute may run on a worker thread; the long-run question then goes through Ask,
// which the caller answers on its window thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/diagram/DgrLayoutArea.h"

namespace qv {

struct TVector2D {
    double X = 0, Y = 0;
};

class TForceNode {
public:
    TVector2D Velocity, Position; // Position: the block's centre
    TLayoutBlock* RefBlock = nullptr;
};

class TForceSpring {
public:
    TForceSpring(TForceNode* AFromNode, TForceNode* AToNode) : FFromNode(AFromNode), FToNode(AToNode) {}
    TForceNode* FromNode() const { return FFromNode; }
    TForceNode* ToNode() const { return FToNode; }
    int Length() const { return FLength; }
    void SetLength(int v) { FLength = v; }

private:
    TForceNode* FFromNode;
    TForceNode* FToNode;
    int FLength = 0;
};

// The one error Execute raises: "Could not layout diagram. " CR LF and the cause.
class EForceLayoutException : public std::runtime_error {
public:
    explicit EForceLayoutException(const std::wstring& msg);
    const std::wstring& Message() const { return FMessage; }

private:
    std::wstring FMessage;
};

class TForceLayout : public TDiagramLayout {
public:
    TForceLayout() = default;

    int DefaultSpringLength = 100;
    int MaxIterations = 500;
    int DisplacementThreshold = 10;
    double Damping = 0.5;
    double AttractionConstant = 0.1;
    double RepulsionConstant = 100000.0;
    bool ApplyNodesOnError = false;
    // After this long a run asks once whether to go on (No ends it as converged).
    std::uint64_t LongRunMs = 300000;
    // The question: the text, true for Yes. Without one the run goes on.
    std::function<bool(const std::wstring& question)> Ask;
    // Milliseconds of a steady clock (tests replace it).
    std::function<std::uint64_t()> Clock = [] {
        return std::uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };

    void Execute(TLayoutArea& ADiagram) override;
    int Iterations() const { return FIterations; }
    const std::vector<std::unique_ptr<TForceNode>>& Nodes() const { return FNodes; }
    const std::vector<std::unique_ptr<TForceSpring>>& Springs() const { return FSprings; }

    // The gap between the rectangles of two nodes (1 when they touch or overlap).
    static double GapDistance(const TForceNode& A, const TForceNode& B);

private:
    void BuildNodes(TLayoutArea& area);
    void Iterate();
    void ApplyNodes();
    std::vector<std::unique_ptr<TForceNode>> FNodes;
    std::vector<std::unique_ptr<TForceSpring>> FSprings;
    TLayoutArea* FDiagram = nullptr;
    int FIterations = 0;
};

} // namespace qv
