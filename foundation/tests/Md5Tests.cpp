/*
 * Checks the MD5 code against known digests in two ways, through the one-call Md5HexOf and through
 * a TMd5 fed in pieces and closed with Final. Both must give the same uppercase hex text.
 */
#include "foundation/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {

// The test suite of RFC 1321, and lengths around the padding boundary fed in pieces.
TEST(Md5, KnownDigestsWholeAndInPieces) {
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Md5HexOf(c.text), c.hex);
        TMd5 m;
        const std::string s = c.text;
        // Seven does not divide the 64-byte block, so in the 80-byte text the piece starting at
        // byte 63 crosses a block edge. The empty text gets no Update at all, which tests Final on
        // a fresh object.
        for (size_t i = 0; i < s.size(); i += 7) m.Update(s.substr(i, 7));
        std::string hex;
        // High half of the byte first, then the low half.
        for (auto b : m.Final()) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
        EXPECT_EQ(hex, c.hex);
    }
    // 55, 56 and 64 bytes: the length still fits, just misses, and fills a block.
    EXPECT_EQ(Md5HexOf(std::string(55, 'x')), "04364420E25C512FD958A70738AA8F72");
    EXPECT_EQ(Md5HexOf(std::string(56, 'x')), "668A72D5BA17F08E62DABCAFAD6DB14B");
    EXPECT_EQ(Md5HexOf(std::string(64, 'a')), "014842D480B571495A4A0363793F7367");
}

} // namespace qv
