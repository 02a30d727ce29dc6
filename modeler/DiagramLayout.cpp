// Placing object blocks: a compact grid of a list of blocks, and the automatic layout of a
// diagram's related tables, the tables without relations gridded to the right of them. Up to
// StressLayoutFrom related tables the force-directed layout places them, more by the stress
// layout (which keeps large schemas to seconds); overlapping blocks are pushed apart after
// either. The layout runs on a worker thread while the window paints; the force layout's
// long-run question is asked once, on the window thread.
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "foundation/MySysUtilsEx.h"
#include "modeler/AutoLayoutForce.h"
#include "modeler/AutoLayoutStress.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DiagramEx.h"

namespace qv {

void TatDiagramEx::GridLayout(TDPoint Org, const std::vector<TDiagramBlock*>& List) {
    const int n = int(List.size());
    if (n == 0) return;
    const int k = std::max(1, CeilInt(std::sqrt(double(n))));
    std::vector<int> colWidth(std::size_t(k), 0), colHeight(std::size_t(k), 0);
    for (int i = 0; i < n; ++i)
        colWidth[std::size_t(i % k)] = std::max(colWidth[std::size_t(i % k)], RoundEven(List[std::size_t(i)]->Width()));
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int c = i % k;
        if (c == 0) x = 0;
        TDiagramBlock* b = List[std::size_t(i)];
        b->SetBounds(Org.x + x, Org.y + colHeight[std::size_t(c)], b->Width(), b->Height());
        colHeight[std::size_t(c)] += RoundEven(b->Height()) + 10;
        x += colWidth[std::size_t(c)] + 10;
    }
}

namespace {

// The question of a layout on the worker, answered on the window thread: the worker posts it
// and waits; the window thread's poll asks the user and gives the answer back.
class TAskRelay {
public:
    bool AskFromWorker(const std::wstring& q) {
        std::unique_lock<std::mutex> lock(FLock);
        FQuestion = q;
        FPending = true;
        FAnswered.wait(lock, [&] { return !FPending; });
        return FAnswer;
    }
    void Poll(TDiagramSite& site) {
        std::wstring q;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (!FPending || FAsking) return;
            FAsking = true;
            q = FQuestion;
        }
        const bool yes = site.AskYesNo(q);
        std::lock_guard<std::mutex> lock(FLock);
        FAnswer = yes;
        FPending = false;
        FAsking = false;
        FAnswered.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FAnswered;
    std::wstring FQuestion;
    bool FPending = false, FAsking = false, FAnswer = true;
};

} // namespace

void TatDiagramEx::AutoLayoutDBDiagram(TDPoint diagOffs, int fromBlock, bool selOnly) {
    UpdateLinks();
    Site().SetCursor(crDgrWait);
    TLayoutArea area;
    std::vector<TDiagramBlock*> unlinked;
    if (SelectedCount() == 0) selOnly = false;
    const bool logical = DiagramType() == dmdLogical;
    const std::vector<TDiagramBlock*> blocks = Blocks();
    std::vector<std::pair<TDiagramBlock*, TLayoutBlock*>> placed;
    for (std::size_t i = std::size_t(std::max(0, fromBlock)); i < blocks.size(); ++i) {
        auto* b = AsObjBlock(blocks[i]);
        if (!b || (selOnly && !b->Selected()) || !b->DBObj()) continue;
        if (!logical && b->DBObj()->OType != otTable) continue;
        if (b->LinkPoints()->Count() > 0)
            placed.push_back({b, area.AddBlock(RoundEven(b->Left()), RoundEven(b->Top()), RoundEven(b->Width()),
                                               RoundEven(b->Height()), b)});
        else
            unlinked.push_back(b);
    }
    {
        std::unordered_map<const TDiagramBlock*, TLayoutBlock*> of;
        for (auto& [db, lb] : placed) of[db] = lb;
        for (TDiagramLine* l : Lines()) {
            auto s = of.find(l->SourceBlock()), t = of.find(l->TargetBlock());
            if (s != of.end() && t != of.end()) area.AddConnection(s->second, t->second, l);
        }
    }
    if (area.BlockCount() > 0) {
        TAskRelay relay;
        TForceLayout force;
        TStressLayout stress;
        force.Ask = [&relay](const std::wstring& q) { return relay.AskFromWorker(q); };
        const bool large = area.BlockCount() > StressLayoutFrom;
        int fromLeft = 0, fromTop = 0;
        for (int i = 0; i < area.BlockCount(); ++i) {
            fromLeft = i ? std::min(fromLeft, area.Blocks(i).Left) : area.Blocks(i).Left;
            fromTop = i ? std::min(fromTop, area.Blocks(i).Top) : area.Blocks(i).Top;
        }
        std::exception_ptr failure;
        SetBusy(true);
        Site().RunBusy(
            [&] {
                try {
                    if (large)
                        stress.Execute(area);
                    else
                        force.Execute(area);
                    RemoveOverlaps(area, 20);
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            [&] { relay.Poll(Site()); });
        SetBusy(false);
        if (FRelinkAfterBusy) { // blocks went while the layout ran: their lines follow now
            FRelinkAfterBusy = false;
            if (!ModelChanged()) RecreateLinks();
        }
        if (failure) {
            Site().SetCursor(crDgrDefault);
            std::rethrow_exception(failure);
        }
        double minLeft = area.Blocks(0).Left, minTop = area.Blocks(0).Top;
        for (int i = 1; i < area.BlockCount(); ++i) {
            minLeft = std::min(minLeft, double(area.Blocks(i).Left));
            minTop = std::min(minTop, double(area.Blocks(i).Top));
        }
        // The whole layout goes to the offset; a selection stays where it was (the force layout
        // starts from the blocks' places, the stress layout from nothing: it goes back to the
        // selection's top-left corner).
        TDPoint shift{minLeft - diagOffs.x, minTop - diagOffs.y};
        if (selOnly) shift = large ? TDPoint{minLeft - fromLeft, minTop - fromTop} : TDPoint{0, 0};
        for (int i = 0; i < area.BlockCount(); ++i) {
            const TLayoutBlock& lb = area.Blocks(i);
            auto* b = static_cast<TDiagramBlock*>(lb.Obj);
            b->SetBounds(lb.Left - shift.x, lb.Top - shift.y, b->Width(), b->Height());
            // The unlinked tables go right of the laid-out ones: past their right edge.
            if (b->Left() + b->Width() + 10 > diagOffs.x) diagOffs.x = RoundEven(b->Left() + b->Width()) + 10;
        }
    }
    if (!unlinked.empty()) GridLayout(diagOffs, unlinked);
    Site().SetCursor(crDgrDefault);
    UpdateLinks();
    Site().Resized();
    Modified();
    PushUndoStack(L"auto layout");
}

} // namespace qv
