// What the benches print beside a cold figure: the page faults the process took so far (memory
// touched for the first time is paid for page by page) and the machine's load average, which on
// a shared machine says how far the wall clock can be trusted.
#pragma once
#include <cstdio>

#include <sys/resource.h>

namespace qv::bench {

inline long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The one-minute load average; -1 when it cannot be read.
inline double LoadAverage() {
    double l = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1) l = -1;
        std::fclose(f);
    }
    return l;
}

} // namespace qv::bench
