/*
 * Supplies the random numbers and character sets that test data is made from. Seeding spreads one
 * 64-bit value over four state words; Next steps that state, and Below, Between and Unit each turn
 * its raw output into a bounded number or a fraction. Every draw moves the shared state on, so the
 * order and number of calls decide what later calls return, and an added draw shifts all the
 * values after it. The object takes no lock, so threads must not share one. Character sets are
 * built once and handed out by reference.
 */
#include "datatools/DgRandom.h"

#include <atomic>
#include <chrono>

namespace qv {

namespace {

// Advances x by a fixed odd step and returns a scrambled copy; the caller keeps x, so repeated
// calls walk a sequence.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie in 1 to 63, since a shift by 64 is undefined; the callers pass 7 and 45.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Windows-1251 bytes 128 to 255 as Unicode; 152 is unassigned there and stands as U+0098.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

std::wstring SymbolChars() {
    std::wstring s;
    // Codes 33 to 126 less 62 letters and digits leave 32 symbols; the blank, 32, is left out.
    for (int c = 33; c <= 126; ++c)
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) s += wchar_t(c);
    return s;
}

std::wstring AllChars() {
    std::wstring s;
    for (int c = 32; c <= 127; ++c) s += wchar_t(c);
    for (char16_t c : kCp1251High) s += wchar_t(c);
    return s;
}

} // namespace

void TDgRandom::Seed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix maps different inputs to different outputs, so at most one word can be zero. An
    // all-zero state, which Next could never leave, therefore cannot arise, even from seed 0.
    for (uint64_t& w : s_) w = SplitMix(x);
}

uint64_t TDgRandom::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

namespace {

// The 128-bit product of a and b: its low half returned, its high half in high (the 32-bit
// compilers have no 128-bit integer).
uint64_t MulWide(uint64_t a, uint64_t b, uint64_t& high) {
    const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    // Three values below 2^32 cannot overflow 64 bits; the sum's upper half is the carry into
    // high.
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return (mid << 32) | (ll & 0xFFFFFFFFu);
}

} // namespace

uint64_t TDgRandom::Below(uint64_t n) {
    if (n == 0) return 0;
    // Lemire's multiply-and-reject: exact for every n.
    uint64_t high = 0;
    uint64_t low = MulWide(Next(), n, high);
    if (low < n) {
        // This is 2^64 mod n: for n = 6 it is 4, so low values 0 to 3 are redrawn. The division
        // runs only when low < n.
        const uint64_t threshold = (0 - n) % n;
        while (low < threshold) low = MulWide(Next(), n, high);
    }
    return high;
}

int64_t TDgRandom::Between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = uint64_t(hi) - uint64_t(lo); // number of values less one
    // For -3 to 5 span is 8 and Below(9) gives 0 to 8. Over the full range span + 1 would wrap to
    // 0, so a raw draw is used.
    const uint64_t k = span == UINT64_MAX ? Next() : Below(span + 1);
    return int64_t(uint64_t(lo) + k);
}

// 53 bits fit a double exactly, so no rounding can reach 1.0.
double TDgRandom::Unit() { return double(Next() >> 11) * 0x1.0p-53; }

uint64_t ClockSeed() {
    static std::atomic<uint64_t> counter{0};
    const auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    uint64_t x = uint64_t(t) ^ (counter.fetch_add(1) * 0xD1B54A32D192ED03ull);
    return SplitMix(x);
}

const std::wstring& RandomTextChars(int randText) {
    static const std::wstring sets[9] = {
        L"",
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
        L"abcdefghij klmno pqrstu vwxyzABCD EFGHIJ KLMNOP QRSTUVWXYZ",
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_",
        L"abcdefg hijklmn opqrstuvw xyzABCDEFGH IJKLMNOPQRSTU VWXYZ0123 456789_",
        L"0123456789",
        L"01",
        SymbolChars(),
        AllChars(),
    };
    static const std::wstring none;
    // A number outside 1 to 8 yields an empty string, so callers must check before picking a
    // character.
    return randText >= 1 && randText <= 8 ? sets[randText] : none;
}

} // namespace qv
