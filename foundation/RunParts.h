// The parts of one job run side by side: body(k) for each k in [0, n) on a thread of its own
// while here() runs on the caller's thread. Where no thread can be started the parts run one
// after another on the caller's thread; every part runs exactly once either way. Also one piece
// of work beside the caller's (RunBeside).
#pragma once
#include <cstddef>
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
    std::size_t k = 0;
    try {
        for (; k < n; ++k) threads.emplace_back([&body, k] { body(k); });
    } catch (const std::system_error&) {
        for (std::size_t j = k; j < n; ++j) body(j);
    }
    here();
    for (std::thread& t : threads) t.join();
}

template <class Body>
void RunParts(std::size_t n, Body&& body) {
    RunParts(n, body, [] {});
}

// body() on a thread of its own while here() runs on the caller's (work the caller must do
// itself, such as sending to its windows); one after the other where no thread can be started.
template <class Body, class Here>
void RunBeside(Body&& body, Here&& here) {
    std::thread t;
    try {
        t = std::thread([&body] { body(); });
    } catch (const std::system_error&) {
        body();
    }
    here();
    if (t.joinable()) t.join();
}

} // namespace qv
