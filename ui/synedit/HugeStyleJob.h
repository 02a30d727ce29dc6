// The background half of the large-text highlighter: the rest of its range scan and the styles
// of a document's unstyled spans, computed on worker threads and handed back as finished byte
// arrays for the GUI thread to copy into the editor in large pieces. The job reads the text
// through a plain pointer, so the text must neither change nor move while it runs: its owner
// stops (or destroys) the job before every edit.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ui/synedit/HugeText.h"

namespace qv {

class THugeStyleJob {
public:
    using TSpan = std::pair<std::ptrdiff_t, std::ptrdiff_t>; // [a, b): line starts or the text's end
    struct TChunk {
        std::ptrdiff_t start = 0;
        std::vector<uint8_t> styles; // of [start, start + styles.size())
    };
    // Bytes of one chunk; each is cut at the next line start after this many.
    static constexpr std::ptrdiff_t kChunk = 1 << 20;

    // Starts `threads` workers (at least one) over `text` with a copy of `hl`: the first scans
    // on where hl's scan is pending, the others style `spans` (in order, apart) as far as the
    // scan has got, and the first joins them once its scan is whole. Throws what std::thread
    // throws when no thread can be started.
    THugeStyleJob(std::string_view text, const THugeTextHighlighter& hl, std::vector<TSpan> spans, int threads);
    ~THugeStyleJob(); // stops
    THugeStyleJob(const THugeStyleJob&) = delete;
    THugeStyleJob& operator=(const THugeStyleJob&) = delete;

    // The highlighter with its range scan whole, once (chunks may come before it: their styles
    // are final all the same).
    std::optional<THugeTextHighlighter> TakeScanned();
    // A finished chunk, in no set order; false when none is ready now.
    bool TakeChunk(TChunk& out);
    // A taken chunk's bytes, copied in and given back for a later chunk: the workers then never
    // map fresh memory while the GUI thread frees it.
    void GiveBack(std::vector<uint8_t>&& styles);
    // Every chunk was made and taken (or the job failed: nothing more comes).
    bool Done() const;
    // A worker failed (it was reported): the job hands out what it finished and no more.
    bool Failed() const;
    // Cancels the work and waits for the workers (a few ms: they look between small steps).
    // Returns the scanning copy of the highlighter when it was not taken yet: its scan got as
    // far as it got, and stands at a consistent place to go on from.
    std::optional<THugeTextHighlighter> Stop();

private:
    std::string_view FText;
    std::vector<TSpan> FSpans;
    THugeTextHighlighter FScan; // the scanner's copy, until taken
    bool FScanReady = false;    // the scan is whole
    bool FScanTaken = false;
    // What the scan knew last, for the stylers (each copies it: each has its own word cache),
    // and the line start up to which its styles hold.
    std::shared_ptr<const THugeTextHighlighter> FSnap;
    std::ptrdiff_t FSnapLimit = 0;
    std::vector<TSpan> FChunks; // the spans cut into chunks
    std::size_t FNextChunk = 0; // the next one to style
    std::size_t FMade = 0;      // chunks styled or given up
    std::size_t FTaken = 0;
    bool FFailed = false;
    std::deque<TChunk> FReady;
    std::vector<std::vector<uint8_t>> FSpare; // given back, for the next chunks
    mutable std::mutex FLock;
    std::condition_variable FWake; // workers: the chunk list is there, room in FReady, or stop
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;

    void Work(std::size_t index) noexcept;
    void Scan();
    void Publish(bool whole);
};

} // namespace qv
