// The modeler on 1,000 tables and 1,500 relations (fixed seed), natively: the automatic layout
// against Graphviz's neato, fdp and dot (-Tplain, the nodes our blocks' sizes, one run each),
// edge crossings of centre-to-centre segments, overlapping blocks and the spread (bounding box
// over the blocks' own area) counted alike for all;
// loading the model file; a move step with its re-routing; and that a zoom re-routes nothing.
// Goals: layout time <= the faster of neato and fdp, crossings <= fdp's, no overlaps; load <=
// 200 ms; a move step <= 2 ms. Usage: bench_modeler [--neato P] [--fdp P] [--dot P] (run by
// bench/modeler_peers.sh, which installs Graphviz).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "bench/ModelerBenchModel.h"
#include "foundation/MySysUtils.h"
#include "modeler/LinkLine.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct TPeerResult {
    double ms = -1;
    long crossings = -1, overlaps = -1;
    double spread = 0;
};

// Graphviz's placement of the same nodes (sizes in points = our units) and edges.
TPeerResult RunPeer(const std::string& exe, const std::vector<TBenchRect>& rects,
                    const std::vector<std::pair<int, int>>& edges, const fs::path& dir) {
    TPeerResult out;
    if (exe.empty()) return out;
    const fs::path gv = dir / "model.gv", plain = dir / (fs::path(exe).filename().string() + ".plain");
    {
        std::ofstream f(gv);
        f << "graph model {\n  node [shape=box, fixedsize=true];\n";
        for (std::size_t i = 0; i < rects.size(); ++i)
            f << "  n" << i << " [width=" << rects[i].w / 72 << ", height=" << rects[i].h / 72 << "];\n";
        for (auto [a, b] : edges)
            if (a != b) f << "  n" << a << " -- n" << b << ";\n";
        f << "}\n";
    }
    const std::string cmd = "\"" + exe + "\" -Tplain -o \"" + plain.string() + "\" \"" + gv.string() + "\"";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return out;
    out.ms = MsSince(t0);
    std::vector<TBenchRect> placed = rects;
    std::ifstream f(plain);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream is(line);
        std::string kind, name;
        double x, y, w, h;
        if (!(is >> kind) || kind != "node" || !(is >> name >> x >> y >> w >> h)) continue;
        const int i = std::stoi(name.substr(1));
        // Inches, y up, the node's centre.
        placed[std::size_t(i)] = {x * 72 - w * 36, -y * 72 - h * 36, w * 72, h * 72};
    }
    out.crossings = CountCrossings(placed, edges);
    out.overlaps = CountOverlaps(placed);
    out.spread = SpreadOf(placed);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> peers;
    bool layout = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-layout")
            layout = false;
        else if (i + 1 < argc) {
            peers[argv[i]] = argv[i + 1];
            ++i;
        }
    }
    const fs::path dir = fs::temp_directory_path() / ("qv-modeler-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);

    TBenchModel b;
    std::vector<TBenchRect> rects;
    std::vector<std::pair<int, int>> edges;
    b.Figures(rects, edges);
    std::printf("model: %d tables, %zu relations, %d lines on the diagram\n", b.model->logicalModel->Count(),
                edges.size(), b.diagram->LineCount());

    // Our automatic layout, as the editor's "Automatic Layout" runs it.
    auto t0 = std::chrono::steady_clock::now();
    if (layout) b.diagram->AutoLayoutDBDiagram({10, 10}, 0, false);
    TPeerResult ours;
    ours.ms = MsSince(t0);
    b.Figures(rects, edges);
    ours.crossings = CountCrossings(rects, edges);
    ours.overlaps = CountOverlaps(rects);
    ours.spread = SpreadOf(rects);
    const TPeerResult neato = RunPeer(peers["--neato"], rects, edges, dir);
    const TPeerResult fdp = RunPeer(peers["--fdp"], rects, edges, dir);
    const TPeerResult dot = RunPeer(peers["--dot"], rects, edges, dir);
    std::printf("\n%-22s %10s %10s %10s %10s\n", "layout", "ms", "crossings", "overlaps", "spread");
    auto row = [](const char* n, const TPeerResult& r) {
        if (r.ms < 0)
            std::printf("%-22s %10s\n", n, "(not run)");
        else
            std::printf("%-22s %10.0f %10ld %10ld %10.1f\n", n, r.ms, r.crossings, r.overlaps, r.spread);
    };
    row("ours (stress, gridded)", ours);
    row("neato", neato);
    row("fdp", fdp);
    row("dot", dot);
    if (neato.ms >= 0 && fdp.ms >= 0) {
        const double faster = std::min(neato.ms, fdp.ms);
        std::printf("goal: time <= %.0f ms (faster of neato and fdp): %s\n", faster,
                    ours.ms <= faster ? "met" : "MISSED");
        std::printf("goal: crossings <= %ld (fdp): %s\n", fdp.crossings,
                    ours.crossings <= fdp.crossings ? "met" : "MISSED");
    }
    std::printf("goal: no overlapping blocks: %s (neato %ld)\n", ours.overlaps == 0 ? "met" : "MISSED", neato.overlaps);

    // The model file.
    const std::wstring file = (dir / "bench.dbmodel").wstring();
    t0 = std::chrono::steady_clock::now();
    b.model->Save(file);
    const double saveMs = MsSince(t0);
    TBenchHost host2;
    TDatabaseModelEx loaded(&host2);
    double loadMs = 1e9;
    for (int run = 0; run < 3; ++run) {
        t0 = std::chrono::steady_clock::now();
        loaded.Load(file);
        loadMs = std::min(loadMs, MsSince(t0));
    }
    std::printf(
        "\nmodel file: %.1f MB, save %.0f ms, load %.0f ms (best of 3; goal <= 200 ms: %s); %zu blocks, %d lines "
        "back\n",
        double(fs::file_size(dir / "bench.dbmodel")) / 1e6, saveMs, loadMs, loadMs <= 200 ? "met" : "MISSED",
        loaded.Designer(0)->ObjBlocks().size(), loaded.Designer(0)->LineCount());

    // A move step: the busiest block dragged, every line routed again after each step.
    TatDiagramEx& d = *b.diagram;
    TqvDBObjBlock* busiest = nullptr;
    std::size_t most = 0;
    for (TqvDBObjBlock* blk : d.ObjBlocks())
        if (d.LinesOf(blk).size() > most) most = d.LinesOf(blk).size(), busiest = blk;
    d.UnselectAll();
    // Pressed on its title and dragged, one unit a step, as the mouse does it.
    TDPoint p{busiest->Left() + 20, busiest->Top() + 8};
    d.MouseDown(mbLeft, 0, p);
    p.x += 5;
    d.MouseMove(0, p); // past the drag threshold: the move begins
    const int steps = std::getenv("QV_BENCH_STEPS") ? std::atoi(std::getenv("QV_BENCH_STEPS")) : 200;
    t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= steps; ++i) {
        p.x += 1;
        p.y += i % 2 ? 1 : -1;
        d.MouseMove(0, p);
    }
    const double stepMs = MsSince(t0) / steps;
    d.MouseUp(mbLeft, 0, p);
    std::printf("move step with UpdateLinks: %.3f ms (%zu lines on the block, %d in all; goal <= 2 ms: %s)\n", stepMs,
                most, d.LineCount(), stepMs <= 2 ? "met" : "MISSED");

    // A zoom re-routes nothing: the link points stay as they are.
    std::vector<std::pair<double, double>> before;
    for (TqvDBObjBlock* blk : d.ObjBlocks())
        for (int i = 0; i < blk->LinkPoints()->Count(); ++i)
            before.push_back({blk->LinkPoints()->Point(i)->FOrX, blk->LinkPoints()->Point(i)->FOrY});
    t0 = std::chrono::steady_clock::now();
    d.SetZoom(37);
    const double zoomMs = MsSince(t0);
    std::size_t k = 0;
    bool same = true;
    for (TqvDBObjBlock* blk : d.ObjBlocks())
        for (int i = 0; i < blk->LinkPoints()->Count(); ++i, ++k)
            same = same &&
                   before[k] == std::make_pair(blk->LinkPoints()->Point(i)->FOrX, blk->LinkPoints()->Point(i)->FOrY);
    std::printf("zoom: %.3f ms, lines untouched: %s (the repaint is timed by bench_modeler_win)\n", zoomMs,
                same ? "yes" : "NO");
    fs::remove_all(dir);
    return 0;
}
