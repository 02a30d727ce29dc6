// A generated SQL Server plan of about 10 MB (statements of nested operators with objects and
// output columns) loaded into a plan tree, as the plan view does: parse and load per run, p50 and
// p99 over the runs, and the bare parse of the same text for comparison. Goal: load <= 200 ms.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <pugixml.hpp>

#include "exec/plan/PlanNode.h"
#include "exec/plan/PlanXml.h"
#include "foundation/TextCodec.h"

using namespace qv;

namespace {

// AddRelOp picks a name by node number modulo 8, so the divisor must change with the length of
// this list.
const wchar_t* const kOps[] = {L"Hash Match", L"Nested Loops",   L"Clustered Index Scan", L"Index Seek",
                               L"Sort",       L"Compute Scalar", L"Stream Aggregate",     L"Parallelism"};

// Appends one operator and, through recursion, its whole subtree. The id counter is shared by
// reference, so numbers run in document order, a parent before its children.
void AddRelOp(std::wstring& x, int& id, int depth) {
    const int me = id++;
    x += L"<RelOp NodeId=\"" + std::to_wstring(me) + L"\" PhysicalOp=\"" + kOps[me % 8] +
         L"\" LogicalOp=\"Inner Join\""
         L" EstimateRows=\"1234.5\" EstimateIO=\"0.003125\" EstimateCPU=\"0.0001581\" AvgRowSize=\"47\""
         L" EstimatedTotalSubtreeCost=\"" +
         std::to_wstring(depth * 0.125 + 0.01) +
         L"\" Parallel=\"0\""
         L" EstimateRebinds=\"0\" EstimateRewinds=\"0\" TableCardinality=\"100000\"><OutputList>";
    for (int c = 0; c < 3; ++c)
        x += L"<ColumnReference Database=\"[shop]\" Schema=\"[dbo]\" Table=\"[orders]\" Alias=\"[o]\" Column=\"col" +
             std::to_wstring(c) + L"\" />";
    x +=
        L"</OutputList><IndexScan Ordered=\"1\"><Object Database=\"[shop]\" Schema=\"[dbo]\" Table=\"[orders]\""
        L" Index=\"[PK_orders]\" Alias=\"[o]\" /><SeekPredicates><ScalarOperator ScalarString=\"[o].[id]=[c].[oid]\" />"
        L"</SeekPredicates>";
    // Called with depth 1, this yields six levels: 1 + 2 + 4 + 8 + 16 + 32 = 63 operators per
    // statement.
    if (depth < 6) {
        AddRelOp(x, id, depth + 1);
        AddRelOp(x, id, depth + 1);
    }
    // Closed only after the recursion, which nests the child operators inside this IndexScan
    // element.
    x += L"</IndexScan></RelOp>";
}

// The size is checked in wide characters, which equals UTF-8 bytes because the generated text is
// all ASCII. Only whole statements are added, so the result runs past the target by up to one
// statement and the closing tags.
std::wstring Plan(size_t targetBytes) {
    std::wstring x =
        L"<?xml version=\"1.0\" encoding=\"utf-16\"?><ShowPlanXML xmlns=\"http://schemas.microsoft.com/"
        L"sqlserver/2004/07/showplan\" Version=\"1.5\"><BatchSequence><Batch><Statements>";
    for (int s = 1; x.size() < targetBytes; ++s) {
        x += L"<StmtSimple StatementText=\"select o.id, c.name from orders o join customers c on c.id = o.cid\""
             L" StatementId=\"" +
             std::to_wstring(s) +
             L"\" StatementType=\"SELECT\" StatementSubTreeCost=\"12.5\""
             L" StatementEstRows=\"1000\"><QueryPlan>";
        // Numbering restarts here, so a NodeId is unique within its statement only.
        int id = 0;
        AddRelOp(x, id, 1);
        x += L"</QueryPlan></StmtSimple>";
    }
    return x + L"</Statements></Batch></BatchSequence></ShowPlanXML>";
}

// Counts the descendants and leaves out the node itself: a node with two leaf children gives 2.
size_t Count(const TepNode& n) {
    size_t c = n.items.size();
    for (const auto& k : n.items) c += Count(*k);
    return c;
}

// CPU time of the process (user + system) in ms and its minor page faults so far.
struct TUsage {
    double cpuMs;
    long faults;
};
// The counters run from the start of the process, so a caller takes the difference of two
// readings.
TUsage Usage() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Example: 1 s and 500000 us give 1000 + 500 = 1500 ms.
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_minflt};
}

// Takes the vector by value, so sorting leaves the caller's run order intact and load[0] is still
// the first run. With 15 samples p50 picks index 7 and p99 index 14, the slowest run. Needs at
// least one sample.
double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    // At least three runs; an argument that is not a number reads as 0 and is raised to 3 too.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const std::wstring text = Plan(10u << 20);
    // Converted once, ahead of the loop, so the cost of encoding is in no run's figures.
    const std::string utf8 = EncodeUtf8(text);
    std::vector<double> load, parse, cpu;
    std::vector<long> faults;
    size_t nodes = 0;
    for (int r = 0; r < runs; ++r) {
        const TUsage u0 = Usage();
        auto t0 = std::chrono::steady_clock::now();
        // A new tree for each run. It is destroyed at the end of the iteration, after the last
        // clock reading, so freeing it is not timed, and later runs can reuse its memory.
        TepNode root;
        root.kind = nkRoot;
        root.Load(dbSqlServer, text, nullptr);
        auto t1 = std::chrono::steady_clock::now();
        const TUsage u1 = Usage();
        cpu.push_back(u1.cpuMs - u0.cpuMs);
        faults.push_back(u1.faults - u0.faults);
        nodes = Count(root);
        pugi::xml_document doc;
        // The encoding is given explicitly because the text's own declaration says utf-16 while
        // these bytes are UTF-8. load_buffer parses a private copy, which leaves the shared text
        // intact for the next run.
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
        auto t2 = std::chrono::steady_clock::now();
        load.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // The variable only has to exist; its value is not looked at.
        if (std::getenv("QV_BENCH_EACH")) std::printf("run %d: %.1f ms\n", r, load.back());
        parse.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::printf("plan XML: %.1f MB (UTF-8), %zu nodes, %d runs\n", double(utf8.size()) / (1 << 20), nodes, runs);
    std::printf(
        "load into plan tree: p50 %.1f ms, p99 %.1f ms (goal <= 200 ms); the first run, on memory the\n"
        "process had not touched yet: %.1f ms\n",
        Pct(load, 0.5), Pct(load, 0.99), load[0]);
    std::printf("CPU time of a load: first %.1f ms, p50 %.1f ms; page faults: first %ld, then %ld\n", cpu[0],
                Pct(cpu, 0.5), faults[0], faults.back());
    std::printf("bare parse of the same bytes: p50 %.1f ms, p99 %.1f ms\n", Pct(parse, 0.5), Pct(parse, 0.99));
    return 0;
}
