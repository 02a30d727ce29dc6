// The parts of one job run side by side: body(k) for each k in [0, n) on a thread of its own
// while here() runs on the caller's thread. Where no thread can be started the parts run one
// after another on the caller's thread; every part runs exactly once either way. Also one piece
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

// A part that throws does not end the process: every part and here() still run to their end and
// are joined, then the first failure is thrown on the caller's thread, inside its own boundary.
class TPartFailures {
public:
    template <class F>
    void Run(F&& f) noexcept {
        try {
            f();
        } catch (...) {
            std::lock_guard<std::mutex> g(FLock);
            if (!FFirst) FFirst = std::current_exception();
        }
    }
    void Rethrow() {
        if (FFirst) std::rethrow_exception(FFirst);
    }

private:
    std::mutex FLock;
    std::exception_ptr FFirst;
};

template <class Body, class Here>
void RunParts(std::size_t n, Body&& body, Here&& here) {
    TPartFailures failures;
    std::vector<std::thread> threads;
    std::size_t k = 0; // one part runs here, without a thread
    if (n > 1) {
        try {
            for (; k < n; ++k) threads.emplace_back([&failures, &body, k] { failures.Run([&] { body(k); }); });
        } catch (const std::system_error&) {
            // seam-check: allow empty-catch — no further thread: the rest run here.
        }
    }
    for (std::size_t j = k; j < n; ++j) failures.Run([&] { body(j); });
    failures.Run([&] { here(); });
    for (std::thread& t : threads) t.join();
    failures.Rethrow();
}

template <class Body>
void RunParts(std::size_t n, Body&& body) {
    RunParts(n, body, [] {});
}

// body() on a thread of its own while here() runs on the caller's (work the caller must do
// itself, such as sending to its windows); one after the other where no thread can be started.
// Failures as RunParts.
template <class Body, class Here>
void RunBeside(Body&& body, Here&& here) {
    TPartFailures failures;
    std::thread t;
    try {
        t = std::thread([&failures, &body] { failures.Run(body); }); // seam-check: allow unguarded-entry — Run keeps it
    } catch (const std::system_error&) {
        failures.Run([&] { body(); });
    }
    failures.Run([&] { here(); });
    if (t.joinable()) t.join();
    failures.Rethrow();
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
