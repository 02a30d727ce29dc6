// What the benches share: the test servers' settings from the environment, and elapsed time.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv {

// A setting of build/servers/env.sh; the bench ends with exit code 2 and says so when it is unset.
inline std::string BenchEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v) {
        std::fprintf(stderr, "%s is not set: source build/servers/env.sh\n", name);
        std::exit(2);
    }
    return v;
}

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace qv
