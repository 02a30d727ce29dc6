// The one export our SQLite build carries beyond the standard interface: it gives every
// connection the relevance function rank() that the repository searches order by. It is built
// into the engine library itself (sqlite3x64) with the amalgamation, so that rank() runs beside
// the full-text tables it reads and the repository never depends on a loadable extension.
#include "sqlite3.h"

#include <cstdint>
#include <cstring>

#ifdef _WIN32
#define QV_SQLITE_EXPORT extern "C" __declspec(dllexport)
#else
#define QV_SQLITE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// rank(matchinfo(T), w1, w2, ...) over the default matchinfo format "pcx": for every phrase p
// and column c, hits(p,c,this row) / hits(p,c,all rows) weighted by the column's weight (1.0
// for a column without one), summed. Larger is more relevant; a phrase that is rare in the
// table weighs more than a common one.
void Rank(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1) {
        sqlite3_result_error(ctx, "wrong number of arguments to function rank()", -1);
        return;
    }
    const int bytes = sqlite3_value_bytes(argv[0]);
    const auto* blob = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    if (!blob || bytes < int(2 * sizeof(uint32_t))) {
        sqlite3_result_double(ctx, 0.0);
        return;
    }
    const size_t n = size_t(bytes) / sizeof(uint32_t);
    auto at = [&](size_t i) {
        uint32_t v = 0;
        std::memcpy(&v, blob + i * sizeof(uint32_t), sizeof v);
        return v;
    };
    const uint32_t phrases = at(0), cols = at(1);
    // A blob shorter than its own counts say is not a "pcx" matchinfo: refuse it rather than
    // read past its end.
    if (2 + uint64_t(phrases) * cols * 3 > n) {
        sqlite3_result_error(ctx, "rank() needs the default matchinfo format", -1);
        return;
    }
    double score = 0.0;
    for (uint32_t p = 0; p < phrases; ++p)
        for (uint32_t c = 0; c < cols; ++c) {
            const size_t base = 2 + 3 * (size_t(c) + size_t(p) * cols);
            const uint32_t hitsHere = at(base), hitsAll = at(base + 1);
            if (hitsHere == 0 || hitsAll == 0) continue;
            const double weight = int(c) + 1 < argc ? sqlite3_value_double(argv[c + 1]) : 1.0;
            score += double(hitsHere) / double(hitsAll) * weight;
        }
    sqlite3_result_double(ctx, score);
}

} // namespace

// Called once for every newly opened connection, right after the open; 0 on success.
QV_SQLITE_EXPORT int sqlite3_register_qv_api(sqlite3* db) {
    return sqlite3_create_function_v2(db, "rank", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &Rank, nullptr,
                                      nullptr, nullptr);
}
