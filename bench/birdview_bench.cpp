// Bird's view rebuild of a 10,000-line script: an 80 x 40 character editor of 8 x 16 pixel
// cells, scrolled page by page; each page is drawn into the capture buffer (the editor's own
// work, timed apart as the peer), reduced by the scale and stored in the picture's stripes.
// Seven runs; p50 and p99 of the rebuild (wall clock and this thread's processor time) and of
// drawing alone.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include "aids/BirdView.h"
#include "bench/ColdFigures.h"

using namespace qv;
using qv::bench::LoadAverage;
using qv::bench::MinorFaults;

namespace {

constexpr int kLines = 10000, kRows = 40, kCols = 80, kScale = 4;

void Draw(TPixmap& buf, int top) {
    for (int r = 0; r < kRows; ++r) {
        const int line = top + r, len = line < kLines ? (line * 7) % 60 : 0;
        for (int y = 0; y < 16; ++y) {
            TColor* row = &buf.px[size_t(r * 16 + y) * size_t(buf.width)];
            for (int x = 0; x < kCols * 8; ++x) row[x] = (x < len * 8 && y >= 4 && y < 12) ? 0x202020 : 0xFFFFFF;
        }
    }
}

// This thread's processor time: on a shared machine the wall clock also counts other programs.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main() {
    std::vector<double> rebuild, drawing, cpus;
    const TRect client{0, 0, kCols * 8, kRows * 16};
    for (int run = 0; run < 7; ++run) {
        TBirdPicture pic(1200, 0xFFFFFF);
        TPixmap buf(kBirdBufW, kBirdBufH, 0xFFFFFF);
        const TBirdRange range = BirdRebuildRange(true, kLines, kRows, 0, kScale);
        double draw = 0, total = 0, cpu = 0;
        long faults = 0;
        int pages = 0;
        for (int top = range.first;; top = std::min(top + kRows, range.last - kRows)) {
            const auto t0 = std::chrono::steady_clock::now();
            Draw(buf, top);
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = CpuMs();
            const long f1 = MinorFaults();
            const TBirdCapture c = BirdCaptureAt(client, 0, 0, {0, -top * 16}, {0, (kLines - 1 - top) * 16}, kScale);
            if (pic.Width() != c.picW || pic.Height() != c.picH) pic.Resize(c.picW, c.picH);
            int w = 0, h = 0;
            ShrinkPixels(buf, c.area.right - c.area.left, c.area.bottom - c.area.top, kScale, w, h);
            pic.Save(buf, c.frame.x, c.frame.y, w, h);
            const auto t2 = std::chrono::steady_clock::now();
            cpu += CpuMs() - c1;
            faults += MinorFaults() - f1;
            draw += std::chrono::duration<double, std::milli>(t1 - t0).count();
            total += std::chrono::duration<double, std::milli>(t2 - t1).count();
            ++pages;
            if (top + kRows >= range.last) break;
        }
        rebuild.push_back(total);
        cpus.push_back(cpu);
        drawing.push_back(draw);
        std::printf(
            "run %d: %d pages, rebuild %.1f ms (%.1f ms of this thread's CPU, %ld page faults), drawing the "
            "pages %.1f ms (picture %d x %d)\n",
            run, pages, total, cpu, faults, draw, pic.Width(), pic.Height());
    }
    std::printf("cold first rebuild: wall %.1f ms, thread CPU %.1f ms (goal <= 200 ms); load average %.2f\n",
                rebuild.front(), cpus.front(), LoadAverage());
    std::printf("rebuild of %d lines: p50 %.1f ms  p99 %.1f ms (goal <= 200 ms)\n", kLines, Pct(rebuild, 0.5),
                Pct(rebuild, 0.99));
    std::printf("rebuild, thread CPU:  p50 %.1f ms  p99 %.1f ms (the figure that a loaded machine does not inflate)\n",
                Pct(cpus, 0.5), Pct(cpus, 0.99));
    std::printf("drawing alone:       p50 %.1f ms  p99 %.1f ms; rebuild / drawing %.2f\n", Pct(drawing, 0.5),
                Pct(drawing, 0.99), Pct(rebuild, 0.5) / Pct(drawing, 0.5));
    return 0;
}
