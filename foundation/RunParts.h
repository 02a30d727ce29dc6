// The parts of one job run side by side: body(k) for each k in [0, n) on a thread of its own
// while here() runs on the caller's thread. Where no thread can be started the parts run one
// after another on the caller's thread; every part runs exactly once either way. A part that
// throws ends its thread only: once every part has ended, the first failure is thrown again on
// the caller's thread, as it would have been without threads. Also one piece
// of work beside the caller's (RunBeside), and a text cut into parts at line ends (TextParts).
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

template <class Body, class Here>
void RunParts(std::size_t n, Body&& body, Here&& here) {
    if (n <= 1) { // one part: no thread
        if (n == 1) body(std::size_t(0));
        here();
        return;
    }
    std::vector<std::thread> threads;
    std::mutex failedLock;
    std::exception_ptr failed;
    // A thread's body: a failure is kept for the caller (nothing may leave a thread's function).
    auto part = [&](std::size_t k) {
        try {
            body(k);
        } catch (...) {
            const std::lock_guard<std::mutex> g(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    std::size_t k = 0;
    try {
        for (; k < n; ++k) threads.emplace_back([&part, k] { part(k); });
    } catch (const std::system_error&) {
        for (std::size_t j = k; j < n; ++j) part(j);
    }
    here();
    for (std::thread& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
}

template <class Body>
void RunParts(std::size_t n, Body&& body) {
    RunParts(n, body, [] {});
}

// body() on a thread of its own while here() runs on the caller's (work the caller must do
// itself, such as sending to its windows); one after the other where no thread can be started.
// A failure of body is thrown again on the caller's thread once here() is done.
template <class Body, class Here>
void RunBeside(Body&& body, Here&& here) {
    std::thread t;
    std::exception_ptr failed; // written by the thread, read after the join
    try {
        t = std::thread([&body, &failed] {
            try {
                body();
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        body();
    }
    here();
    if (t.joinable()) t.join();
    if (failed) std::rethrow_exception(failed);
}

// The bounds of the parts a large text is worked on in: one a part of 8 MB, at most four (or
// the processors there are); every part but the last ends after an LF, so no line, CR LF pair
// or UTF-8 sequence is split between two. Bounds [k] to [k + 1] are part k; a text under 16 MB
// is one part.
inline std::vector<std::size_t> TextParts(std::string_view text) {
    constexpr std::size_t kPartMin = 8u << 20;
    const std::size_t parts = std::clamp<std::size_t>(text.size() / kPartMin, 1,
                                                      std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<std::size_t> bounds{0};
    for (std::size_t k = 1; k < parts; ++k) {
        const std::size_t nl = text.find('\n', std::max(bounds.back(), text.size() / parts * k));
        bounds.push_back(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    bounds.push_back(text.size());
    return bounds;
}

} // namespace qv
