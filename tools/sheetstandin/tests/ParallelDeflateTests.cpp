// The parallel deflate stream driven as the zip writer drives zlib (small input pieces, a
// 64 KB output buffer emptied when full, then Z_FINISH until the end): what comes out
// inflates to exactly the input, whatever its length against the block size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/sheetstandin/ParallelDeflate.h"

namespace qv {
namespace {

// These tests push generated text through the parallel deflate calls in the order init, deflate
// with no flush, deflate with finish, end, and judge the result by zlib's own inflate. Input makes
// the data and Inflate reverses the compression, so the code under test never checks itself. The
// second test ends a stream early and looks at the error codes. Sizes are given in units of kMb,
// so that the lengths fall below, on and between whole megabytes.
constexpr std::size_t kMb = std::size_t(1) << 20;

// Sheet-like rows with a pseudo-random part: repeats reach back across block boundaries, so a
// block primed with the wrong window inflates to the wrong bytes.
std::string Input(std::size_t n) {
    std::string s;
    s.reserve(n + 64);
    // The fixed seed gives the same text on each run, and the unsigned arithmetic wraps at 32 bits
    // by definition.
    uint32_t x = 12345;
    for (int row = 1; s.size() < n; ++row) {
        x = x * 1103515245u + 12345u;
        s += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" s=\"3\"><v>" +
             std::to_string(x >> 7) + "</v></c>";
        s += char(x >> 24);
    }
    // The loop stops only after a whole row, so the text may run past n; the cut makes the length
    // exact.
    s.resize(n);
    return s;
}

std::string Inflate(const std::string& z) {
    z_stream s;
    std::memset(&s, 0, sizeof s);
    // Negative window bits mean raw deflate data, with no zlib header or checksum, as a zip entry
    // holds it.
    EXPECT_EQ(inflateInit2(&s, -MAX_WBITS), Z_OK);
    std::string out;
    char buf[65536];
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    s.avail_in = uInt(z.size());
    int r = Z_OK;
    // Truncated data cannot hang this loop: with no input left inflate returns Z_BUF_ERROR, and
    // the check for Z_STREAM_END fails.
    while (r == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        r = inflate(&s, Z_NO_FLUSH);
        out.append(buf, sizeof buf - s.avail_out);
    }
    EXPECT_EQ(r, Z_STREAM_END) << "at " << out.size();
    EXPECT_EQ(s.avail_in, 0u) << "bytes after the stream's end";
    inflateEnd(&s);
    return out;
}

TEST(ParallelDeflate, WhatComesOutInflatesToTheInputAndTheTotalsAreKept) {
    for (std::size_t n : {std::size_t(0), std::size_t(100), kMb / 2, kMb, 3 * kMb + 12345, 9 * kMb}) {
        SCOPED_TRACE(n);
        const std::string in = Input(n);
        z_stream s;
        std::memset(&s, 0, sizeof s);
        ASSERT_EQ(ParallelDeflateInit(&s, 2, 5), Z_OK);
        ASSERT_TRUE(IsParallelDeflate(&s));
        std::string out;
        unsigned char buf[65536];
        // Moves the filled part of buf to out and offers the whole buffer again.
        auto empty = [&] {
            out.append(reinterpret_cast<char*>(buf), sizeof buf - s.avail_out);
            s.next_out = buf;
            s.avail_out = sizeof buf;
        };
        s.next_out = buf;
        s.avail_out = sizeof buf;
        for (std::size_t at = 0; at < in.size(); at += 16384) {
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + at));
            // The last piece may be shorter: 3 * kMb + 12345 bytes make 192 full pieces and one of
            // 12345.
            s.avail_in = uInt(std::min<std::size_t>(16384, in.size() - at));
            // A call may take only part of the piece, so it repeats until avail_in is zero.
            while (s.avail_in > 0) {
                if (s.avail_out == 0) empty();
                ASSERT_EQ(ParallelDeflate(&s, Z_NO_FLUSH), Z_OK);
            }
        }
        int r = Z_OK;
        while (r == Z_OK) {
            if (s.avail_out == 0) empty();
            r = ParallelDeflate(&s, Z_FINISH);
        }
        ASSERT_EQ(r, Z_STREAM_END);
        // The bytes written since the buffer was last emptied are still in buf; without this the
        // end of the stream is lost.
        empty();
        EXPECT_EQ(s.total_in, in.size());
        EXPECT_EQ(s.total_out, out.size());
        EXPECT_EQ(ParallelDeflateEnd(&s), Z_OK);
        EXPECT_FALSE(IsParallelDeflate(&s));
        // A plain truth check keeps a failure from printing megabytes of both strings.
        EXPECT_TRUE(Inflate(out) == in);
        if (n > kMb) {
            EXPECT_LT(out.size(), n / 2);
        }
    }
}

TEST(ParallelDeflate, AStreamEndedBeforeItsEndSaysSoAndStopsItsThreads) {
    const std::string in = Input(6 * kMb);
    z_stream s;
    std::memset(&s, 0, sizeof s);
    ASSERT_EQ(ParallelDeflateInit(&s, 2, 5), Z_OK);
    unsigned char buf[1024];
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = buf;
    s.avail_out = sizeof buf;
    EXPECT_EQ(ParallelDeflate(&s, Z_NO_FLUSH), Z_OK);
    // All 6 MB must be taken in one call, although the output buffer holds just 1 KB.
    EXPECT_EQ(s.avail_in, 0u);
    EXPECT_EQ(ParallelDeflate(&s, Z_SYNC_FLUSH), Z_STREAM_ERROR);
    // Ending before Z_STREAM_END reports Z_DATA_ERROR but still releases the stream, so the second
    // end and the later deflate get Z_STREAM_ERROR.
    EXPECT_EQ(ParallelDeflateEnd(&s), Z_DATA_ERROR);
    EXPECT_EQ(ParallelDeflateEnd(&s), Z_STREAM_ERROR);
    EXPECT_EQ(ParallelDeflate(&s, Z_FINISH), Z_STREAM_ERROR);
}

} // namespace
} // namespace qv
