// The processor report of an exception over a made-up memory: the frame chain, the stack words
// with what they point at, the registers, and every read that fails stopping its part only.
#include "foundation/SehReport.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/TextCodec.h"

namespace qv {

TEST(SehReport, FramesStackAndRegistersFromReadableMemoryOnly) {
    std::map<uint64_t, uint64_t> mem;
    // Two frames: 0x20000 -> 0x20100 -> 0 (the chain's end), return addresses 0x401111 and 0x402222.
    mem[0x20000] = 0x20100;
    mem[0x20004] = 0x401111;
    mem[0x20100] = 0;
    mem[0x20104] = 0x402222;
    // The stack at 0x30000: three readable words, the first pointing at readable memory.
    mem[0x30000] = 0x50000;
    mem[0x30004] = 0x1234;
    mem[0x30008] = 0x60000; // points at nothing readable
    for (int i = 0; i < 8; ++i) mem[0x50000 + 4 * i] = 0xA0 + i;
    const TReadWord read = [&](uint64_t a, uint64_t& w) {
        auto it = mem.find(a);
        if (it == mem.end()) return false;
        w = it->second;
        return true;
    };
    TCpuState s;
    s.ax = 0x50000;
    s.bx = 0x7;
    s.sp = 0x30000;
    s.bp = 0x20000;
    s.ip = 0x40ABCD;
    s.flags = 0x246;
    const std::string r = EncodeUtf8(GetSehReport(&s, 0x400000, read));
    EXPECT_EQ(r.rfind("\n\nCall stack:\n0040ABCD\n00401111\n00402222\n\nStack:", 0), 0u) << r;
    EXPECT_NE(r.find("\n\nStack:\n00050000 -> 000000A0,000000A1,000000A2,000000A3,000000A4,000000A5,000000A6,"
                     "000000A7\n00001234\n00060000\n\nContext:"),
              std::string::npos)
        << "a small number and an unreadable pointer get no dump; the fourth word cannot be read: " << r;
    EXPECT_NE(r.find("\neax=00050000 -> 000000A0,"), std::string::npos);
    EXPECT_NE(r.find("\nebx=00000007\n"), std::string::npos);
    EXPECT_NE(r.find("\nesp=00030000\nebp=00020000 -> 00020100,00401111"), std::string::npos) << r;
    EXPECT_NE(r.find("\neip=0040ABCD\nflags=00000246\nhmod=00400000"), std::string::npos);
    EXPECT_EQ(EncodeUtf8(GetSehReport(nullptr, 0, read)), "\n\n(no seh)");
    // A 64-bit state names its registers so and writes 16 digits.
    TCpuState w;
    w.bits = 64;
    w.ip = 0x7FF600001000ull;
    const std::string r64 = EncodeUtf8(GetSehReport(&w, 0x7FF600000000ull, read));
    EXPECT_NE(r64.find("\nrip=00007FF600001000"), std::string::npos) << r64;
    EXPECT_EQ(DumpPointer(0x10000, 32, read), L"") << "the first 64 KB are never read";
}

} // namespace qv
