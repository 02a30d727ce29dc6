// When the memo moves the gaps of the editor core's buffers ahead of the next key. A key typed
// far from the gaps moves every byte between them (in a 100 MB file, tens of milliseconds), so
// once the caret went far the memo walks the gaps to it in idle time, a slice at a time, giving
// way to input between slices. The decisions are plain values; the memo only carries them out.
#pragma once

#include <cstddef>

namespace qv {

// A caret this close to the gap is left to the next key: its own move costs microseconds.
constexpr std::ptrdiff_t kGapNear = 64 << 10;
// Bytes one slice moves (about a millisecond at memory speed) between looks at the queue.
constexpr std::ptrdiff_t kGapSlice = 4 << 20;

// The walk starts when the caret moved since it was last seen and lies far from the gap (two
// views of one document each walk only after their own caret moved, never to and fro).
[[nodiscard]] bool WantsGapWalk(std::ptrdiff_t caret, std::ptrdiff_t lastCaret, std::ptrdiff_t gap) noexcept;

enum class TGapWalkNext {
    gwDone,  // the gaps are at the caret
    gwSlice, // nothing waits: move the next slice now
    gwPost,  // messages wait: go on after them (a message posted behind them)
    gwTimer, // input or a paint waits: go on after it (a timer; a posted message would pass it)
};
[[nodiscard]] TGapWalkNext NextGapWalk(bool reached, bool inputOrPaintWaits, bool messagesWait) noexcept;

} // namespace qv
