#include "ui/synedit/HugeStyleJob.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Errors.h"

namespace qv {

namespace {
// A worker looks at the stop flag between steps of about this many bytes (a millisecond or
// two each), so stopping before an edit never holds a key up for long.
constexpr std::ptrdiff_t kScanStep = 1 << 20;
constexpr std::ptrdiff_t kStyleStep = 1 << 17;
// Finished chunks waiting for the GUI thread, at most: the workers wait beyond that, so a busy
// GUI thread never has the whole document's styles pile up in memory twice.
constexpr std::size_t kMaxReady = 48;

// The first line start at or after pos (or the end).
std::ptrdiff_t LineStartFrom(std::string_view text, std::ptrdiff_t pos) {
    if (pos <= 0) return 0;
    if (pos >= std::ptrdiff_t(text.size())) return std::ptrdiff_t(text.size());
    if (text[std::size_t(pos - 1)] == '\n') return pos;
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - std::size_t(pos));
    return nl ? static_cast<const char*>(nl) - text.data() + 1 : std::ptrdiff_t(text.size());
}
} // namespace

THugeStyleJob::THugeStyleJob(std::string_view text, const THugeTextHighlighter& hl, std::vector<TSpan> spans,
                             int threads)
    : FText(text), FSpans(std::move(spans)), FScan(hl) {
    FStylers.resize(std::size_t(std::max(1, threads)), hl);
    try {
        for (std::size_t i = 0; i < FStylers.size(); ++i) FThreads.emplace_back([this, i] { Work(i); });
    } catch (...) {
        if (FThreads.empty()) throw;
        // Fewer workers than asked: those started share the chunks.
        FStylers.resize(FThreads.size());
    }
}

THugeStyleJob::~THugeStyleJob() { Stop(); }

std::optional<THugeTextHighlighter> THugeStyleJob::Stop() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads)
        if (t.joinable()) t.join();
    std::lock_guard<std::mutex> lock(FLock);
    if (FScanTaken || FFailed) return std::nullopt;
    FScanTaken = true;
    return std::move(FScan);
}

std::optional<THugeTextHighlighter> THugeStyleJob::TakeScanned() {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FScanReady || FScanTaken) return std::nullopt;
    FScanTaken = true;
    return std::move(FScan);
}

bool THugeStyleJob::TakeChunk(TChunk& out) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FReady.empty()) return false;
        out = std::move(FReady.front());
        FReady.pop_front();
        ++FTaken;
    }
    FWake.notify_all();
    return true;
}

bool THugeStyleJob::Done() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FFailed || (FScanReady && FMade == FChunks.size() && FTaken == FMade && FReady.empty());
}

bool THugeStyleJob::Failed() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FFailed;
}

void THugeStyleJob::ScanAndCut() {
    const TStringSource source(FText);
    const std::ptrdiff_t len = std::ptrdiff_t(FText.size());
    while (!FStop && FScan.KnownTo(len) < len) FScan.ContinueScan(source, kScanStep);
    if (FStop) return;
    std::vector<TSpan> chunks;
    for (const TSpan& s : FSpans) {
        for (std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, s.first), b = std::min(s.second, len); a < b;) {
            const std::ptrdiff_t e = std::min(b, LineStartFrom(FText, a + kChunk));
            chunks.push_back({a, e});
            a = e;
        }
    }
    // Each styler takes the whole range list (the scanner's copy goes to the GUI thread).
    for (THugeTextHighlighter& s : FStylers) s = FScan;
    std::lock_guard<std::mutex> lock(FLock);
    FChunks = std::move(chunks);
    FScanReady = true;
}

void THugeStyleJob::Work(std::size_t index) noexcept {
    const bool ok = GuardBoundary([&] { return L"THugeStyleJob.Work(" + std::to_wstring(index) + L")"; }, [&] {
        if (index == 0) ScanAndCut();
        FWake.notify_all();
        const TTextView view = TTextView::Of(FText);
        THugeTextHighlighter& hl = FStylers[index];
        // The styler's copy of the range list goes as soon as this worker has no more to do.
        const auto release = [&] { hl = THugeTextHighlighter(); };
        while (true) {
            TSpan c;
            {
                std::unique_lock<std::mutex> lock(FLock);
                FWake.wait(lock, [&] {
                    return FStop || FFailed || (FScanReady && (FNextChunk >= FChunks.size() || FReady.size() < kMaxReady));
                });
                if (FStop || FFailed || FNextChunk >= FChunks.size()) return release();
                c = FChunks[FNextChunk++];
            }
            TChunk out{c.first, std::vector<uint8_t>(std::size_t(c.second - c.first))};
            // Steps cut at line starts, as the highlighter wants them, with a look at the flag between.
            for (std::ptrdiff_t a = c.first; a < c.second && !FStop;) {
                const std::ptrdiff_t b = std::min(c.second, LineStartFrom(FText, a + kStyleStep));
                hl.StyleRange(view, a, b, out.styles.data() + (a - c.first));
                a = b;
            }
            if (FStop) return;
            {
                std::lock_guard<std::mutex> lock(FLock);
                FReady.push_back(std::move(out));
                ++FMade;
            }
        }
    });
    if (!ok) {
        // A failed worker leaves its chunk unmade: the job ends, and the owner styles the rest itself.
        std::lock_guard<std::mutex> lock(FLock);
        FFailed = true;
    }
    FWake.notify_all();
}

} // namespace qv
