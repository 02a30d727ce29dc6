// The background job of the large-text highlighter: whatever the workers and chunks, the styles
// it hands back are the ones the highlighter gives the whole text in one go, and a job stopped
// half-way leaves a scan that goes on to the same range list.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ui/synedit/HugeStyleJob.h"

namespace qv {

namespace {

// About `bytes` of SQL with block comments and strings over lines (some across the job's chunk
// bounds), ending inside an unclosed comment.
std::string Text(std::size_t bytes) {
    static const char* const lines[] = {
        "select a, 'b' from t -- don't\n",
        "/* a comment\n",
        "   over lines select 'x\n",
        "   end */ select 1;\n",
        "insert into [t x] values ('it''s\n",
        "  two lines', \"q\");\n",
        "update t set a = 2.5 where b <> 0x1F;\n",
    };
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < bytes) {
        const std::size_t k = rng() % 4;
        if (k == 0)
            s += std::string(lines[1]) + lines[2] + lines[2] + lines[3];
        else if (k == 1)
            s += std::string(lines[4]) + lines[5];
        else
            s += lines[k == 2 ? 0 : 6];
    }
    return s + "/* left open\n select 1\n";
}

// The styles of the whole text from one full scan.
std::vector<uint8_t> WholeStyles(const std::string& text) {
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.ScanRanges(TStringSource(text), 0);
    std::vector<uint8_t> out(text.size());
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), out.data());
    return out;
}

// A highlighter whose scan, begun by the first change, stops after `limit` bytes.
THugeTextHighlighter Pending(const std::string& text, std::ptrdiff_t limit) {
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.TextChanged(TStringSource(text), 0, std::ptrdiff_t(text.size()), limit);
    return h;
}

std::ptrdiff_t LineStartAfter(const std::string& text, std::size_t pos) {
    const std::size_t nl = text.find('\n', pos);
    return nl == std::string::npos ? std::ptrdiff_t(text.size()) : std::ptrdiff_t(nl + 1);
}

} // namespace

TEST(HugeStyleJob, StylesTheSpansAsTheWholeTextIsStyledWhateverTheWorkers) {
    // Long enough for the scan to hand the stylers what it knows before it is whole.
    const std::string text = Text(std::size_t(THugeStyleJob::kChunk) * 11 + 12345);
    const std::vector<uint8_t> whole = WholeStyles(text);
    THugeTextHighlighter full;
    full.Init(sdTSql);
    full.ScanRanges(TStringSource(text), 0);
    const std::ptrdiff_t len = std::ptrdiff_t(text.size());
    // Two spans left to style, the gap between them (and everything else) already done.
    const std::ptrdiff_t a = LineStartAfter(text, 1000), b = LineStartAfter(text, text.size() / 2);
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        THugeStyleJob job(text, Pending(text, 1 << 16), {{0, a}, {b, len}}, workers);
        std::vector<int> styles(text.size(), -1);
        bool scanned = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto takeScan = [&] {
            if (std::optional<THugeTextHighlighter> hl = job.TakeScanned()) {
                scanned = true;
                EXPECT_EQ(hl->KnownTo(len), len);
                EXPECT_EQ(hl->Ranges(), full.Ranges());
                EXPECT_EQ(hl->OpenConstruct(), full.OpenConstruct());
            }
        };
        while (!job.Done() && std::chrono::steady_clock::now() < until) {
            takeScan();
            THugeStyleJob::TChunk c;
            while (job.TakeChunk(c)) {
                EXPECT_LE(std::ptrdiff_t(c.styles.size()), THugeStyleJob::kChunk + 200);
                for (std::size_t i = 0; i < c.styles.size(); ++i) {
                    EXPECT_EQ(styles[std::size_t(c.start) + i], -1)
                        << "styled twice at " << c.start + std::ptrdiff_t(i);
                    styles[std::size_t(c.start) + i] = c.styles[i];
                }
            }
            std::this_thread::yield();
        }
        ASSERT_TRUE(job.Done());
        takeScan(); // the last chunks may have come after the last look
        EXPECT_TRUE(scanned);
        EXPECT_FALSE(job.Failed());
        std::size_t wrong = 0, firstWrong = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool want = std::ptrdiff_t(i) < a || std::ptrdiff_t(i) >= b;
            const bool bad = want ? styles[i] != whole[i] : styles[i] != -1;
            if (bad && !wrong++) firstWrong = i;
        }
        EXPECT_EQ(wrong, 0u) << "first at " << firstWrong;
    }
}

TEST(HugeStyleJob, StoppedHalfWayItsScanGoesOnToTheSameRanges) {
    const std::string text = Text(std::size_t(THugeStyleJob::kChunk) * 4);
    THugeTextHighlighter full;
    full.Init(sdTSql);
    full.ScanRanges(TStringSource(text), 0);
    const std::ptrdiff_t len = std::ptrdiff_t(text.size());
    THugeStyleJob job(text, Pending(text, 1 << 12), {{0, len}}, 2);
    std::optional<THugeTextHighlighter> hl = job.Stop();
    ASSERT_TRUE(hl.has_value());
    while (!hl->ContinueScan(TStringSource(text), 1 << 16)) {}
    EXPECT_EQ(hl->Ranges(), full.Ranges());
    EXPECT_EQ(hl->OpenConstruct(), full.OpenConstruct());
    EXPECT_FALSE(job.Stop().has_value()); // handed over once
    THugeStyleJob::TChunk c;
    while (job.TakeChunk(c)) {} // what was finished before the stop may still be taken; nothing comes after it
    EXPECT_FALSE(job.TakeChunk(c));
}

} // namespace qv
