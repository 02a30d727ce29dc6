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
constexpr int kStepsPerHandOver = 8;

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
    const std::ptrdiff_t len = std::ptrdiff_t(FText.size());
    for (const TSpan& sp : FSpans) {
        for (std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, sp.first), b = std::min(sp.second, len); a < b;) {
            const std::ptrdiff_t e = std::min(b, LineStartFrom(FText, a + kChunk));
            FChunks.push_back({a, e});
            a = e;
        }
    }
    Publish(FScan.KnownTo(len) >= len);
    try {
        for (int i = 0; i < std::max(1, threads); ++i) FThreads.emplace_back([this, i] { Work(std::size_t(i)); });
    } catch (...) {
        if (FThreads.empty()) throw;
        // Fewer workers than asked: those started share the chunks.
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

void THugeStyleJob::GiveBack(std::vector<uint8_t>&& styles) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FSpare.size() < kMaxReady) FSpare.push_back(std::move(styles));
}

bool THugeStyleJob::Done() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FFailed || (FScanReady && FMade == FChunks.size() && FTaken == FMade && FReady.empty());
}

bool THugeStyleJob::Failed() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FFailed;
}

// Chunks up to the last line start the scan has passed can be styled now.
void THugeStyleJob::Publish(bool whole) {
    auto snap = std::make_shared<const THugeTextHighlighter>(FScan);
    const std::ptrdiff_t len = std::ptrdiff_t(FText.size());
    std::ptrdiff_t limit = len;
    if (!whole) {
        const std::ptrdiff_t known = FScan.KnownTo(len);
        const std::size_t nl = known > 0 ? FText.rfind('\n', std::size_t(known - 1)) : std::string_view::npos;
        limit = nl == std::string_view::npos ? 0 : std::ptrdiff_t(nl + 1);
    }
    {
        std::lock_guard<std::mutex> lock(FLock);
        FSnap = std::move(snap);
        FSnapLimit = limit;
        FScanReady = whole;
    }
    FWake.notify_all();
}

void THugeStyleJob::Scan() {
    const TStringSource source(FText);
    const std::ptrdiff_t len = std::ptrdiff_t(FText.size());
    // The stylers get what the scan knows every few steps: each hand-over copies the range list.
    for (int step = 1; !FStop && FScan.KnownTo(len) < len; ++step) {
        FScan.ContinueScan(source, kScanStep);
        const bool whole = FScan.KnownTo(len) >= len;
        if (whole || step % kStepsPerHandOver == 0) Publish(whole);
    }
}

void THugeStyleJob::Work(std::size_t index) noexcept {
    const bool ok =
        GuardBoundary([&] { return L"THugeStyleJob.Work(" + std::to_wstring(index) + L")"; },
                      [&] {
                          if (index == 0) Scan();
                          const TTextView view = TTextView::Of(FText);
                          THugeTextHighlighter hl; // this worker's copy of what the scan knew
                          std::shared_ptr<const THugeTextHighlighter> from;
                          std::vector<uint8_t> buf;
                          while (true) {
                              TSpan c;
                              {
                                  std::unique_lock<std::mutex> lock(FLock);
                                  FWake.wait(lock, [&] {
                                      return FStop || FFailed || FNextChunk >= FChunks.size() ||
                                             (FChunks[FNextChunk].second <= FSnapLimit && FReady.size() < kMaxReady);
                                  });
                                  if (FStop || FFailed || FNextChunk >= FChunks.size()) return;
                                  c = FChunks[FNextChunk++];
                                  if (!FSpare.empty()) {
                                      buf = std::move(FSpare.back());
                                      FSpare.pop_back();
                                  }
                                  if (from != FSnap) {
                                      from = FSnap;
                                      lock.unlock();
                                      hl = *from;
                                  }
                              }
                              buf.resize(std::size_t(c.second - c.first)); // every byte is written below
                              TChunk out{c.first, std::move(buf)};
                              buf = {};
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
