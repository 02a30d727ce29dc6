// The random source of a test-data run and the character sets of random text. A run draws
// from one source, seeded once at its start (the project option "seed", else the clock), so a
// seeded project makes the same data set on every machine: the generator is a fixed algorithm
// (xoshiro256**, seeded through splitmix64) and every bounded draw is exact, not a modulo.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

class TDgRandom {
public:
    explicit TDgRandom(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform in 0 .. n-1 (0 for n = 0): Random(n).
    uint64_t Below(uint64_t n);
    // Uniform over lo .. hi, both ends included, over the whole int64 range; lo > hi gives lo.
    int64_t Between(int64_t lo, int64_t hi);
    // Uniform in [0, 1) with 53 bits: Random().
    double Unit();

private:
    uint64_t s_[4] = {};
};

// A seed from the clock and a counter (two sources made in one tick still differ).
uint64_t ClockSeed();

// The characters of the random-text kinds 1 to 8 (alpha ... all; rtWords and rtCustom have no
// fixed set): TRandomText order. The "with spaces" sets hold their blanks at fixed places, so
// the share of blanks drawn is part of the set.
const std::wstring& RandomTextChars(int randText);

} // namespace qv
