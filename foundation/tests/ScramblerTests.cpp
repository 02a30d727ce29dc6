#include <gtest/gtest.h>

#include <string>

#include "foundation/CmdErrors.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

TEST(MurmurHash2Test, MatchesPublishedVectorsForItsSeed) {
    struct Case {
        std::string data;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0x106E08D9u}, // seed ^ 0 through the final mix
        {"21", static_cast<std::uint32_t>(-973932308)},
        {"abc", 479470107u},
        {"foobar", static_cast<std::uint32_t>(-790332482)},
        {"a-little-bit-long-string", static_cast<std::uint32_t>(-985981536)},
        {"a-little-bit-longer-string", static_cast<std::uint32_t>(-1486304829)},
        {"lkjh234lh9fiuh90y23oiuhsafujhadof229phr9h19h89h8", static_cast<std::uint32_t>(-58897971)},
        {"Lorem ipsum dolor sit amet, consectetur adipisicing elit", 0xB3BF597Eu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(MurmurHash2(c.data), c.hash);
    }
    // Bytes above 127 count as unsigned.
    EXPECT_NE(MurmurHash2("\xE9"), MurmurHash2("\x69"));
}

TEST(ScramblerTest, ReverseBits) {
    const std::pair<int, int> cases[] = {{0x01, 0x80}, {0x0F, 0xF0}, {0xA5, 0xA5}, {0x12, 0x48}, {0x00, 0x00}};
    for (auto [in, out] : cases) EXPECT_EQ(ReverseBits8(static_cast<std::uint8_t>(in)), out) << in;
}

TEST(ScramblerTest, ScrambleRoundTripsEveryByte) {
    EXPECT_EQ(ScrambleStrA(""), "");
    const std::string one = ScrambleStrA("p");
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], '\x01');
    std::string all;
    for (int i = 0; i < 600; ++i) all += static_cast<char>(i % 256); // past 255 the position wraps
    const std::string scrambled = ScrambleStrA(all);
    EXPECT_EQ(scrambled.size(), all.size() + 1);
    EXPECT_NE(scrambled.substr(1), all);
    EXPECT_EQ(UnscrambleStrA(scrambled), all);
    EXPECT_NE(ScrambleStrA("password").find("password"), 0u);
    for (const std::string& plain : {std::string(""), std::string("abc"), std::string("\x02xyz")})
        EXPECT_EQ(UnscrambleStrA(plain), plain);
}

TEST(ScramblerTest, StoredPasswordsKeepEveryCharacter) {
    const std::wstring pwd = L"p\u00e4ss \u043f\u0430\u0440\u043e\u043b\u044c \u20ac\U0001F600";
    const std::string stored = ScramblePwd(pwd);
    EXPECT_EQ(stored[0], '\x01');
    EXPECT_EQ(EncodeUtf8(UnscramblePwd(stored)), EncodeUtf8(pwd));
    // Values stored before, in the ANSI code page, and values written in clear by hand.
    EXPECT_EQ(UnscramblePwd(ScrambleStrA("caf\xE9")), AnsiDecode("caf\xE9"));
    EXPECT_EQ(UnscramblePwd("secret"), L"secret");
    EXPECT_EQ(UnscramblePwd(""), L"");
}

TEST(Pwd64Test, PacksSixBitsPerSymbol) {
    // The alphabet is part of the connection-info string other processes read: pinned.
    EXPECT_EQ(EncodePwd64(L"abc"), L"N89a");
    EXPECT_EQ(EncodePwd64(L"a").size(), 2u);
    EXPECT_EQ(EncodePwd64(L""), L"");
    EXPECT_EQ(DecodePwd64(L"N89a"), L"abc");
    EXPECT_EQ(DecodePwd64(EncodePwd64(L"a")), L"a");
    // Stops at the first character outside the alphabet.
    EXPECT_EQ(DecodePwd64(EncodePwd64(L"abc") + L";" + EncodePwd64(L"xyz")), L"abc");
    std::wstring all;
    for (int c = 1; c < 256; ++c) all += static_cast<wchar_t>(c);
    const std::wstring enc = EncodePwd64(all);
    EXPECT_EQ(DecodePwd64(enc), all);
    // Safe inside "key=value;..." texts and connection strings.
    EXPECT_EQ(enc.find_first_of(L";={}\"' "), std::wstring::npos);
}

TEST(Pwd64Test, CharactersBeyondOneByteSurvive) {
    const std::wstring pwd = L"\u043f\u0430\u0440\u043e\u043b\u044c\u20ac\U0001F600";
    EXPECT_EQ(EncodeUtf8(DecodePwd64(EncodePwd64(pwd))), EncodeUtf8(pwd));
    // The former form took one byte per character: e-acute was the byte E9.
    EXPECT_EQ(DecodePwd64(L"lJ"), L"\u00e9");
    EXPECT_EQ(DecodePwd64(EncodePwd64(L"\u00e9")), L"\u00e9");
}

TEST(CmdErrorsTest, TextsByCode) {
    struct Case {
        int code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1, L"Error 1: Invalid format preference name"},
        {2, L"Error 2: Invalid file"},
        {3, L"Error 3: File can not be written"},
        {4, L"Error 4: Unknown error"},
        {10, L"Error 10: Application exception"},
        {11, L"Error 11: Undefined task"},
        {12, L"Error 12: Connection preferences not found"},
        {13, L"Error 13: Cannot connect to database"},
        {20, L"Error 20: SQL file is invalid"},
        {21, L"Error 21: SQL file is empty"},
        {22, L"Error 22: Sending result e-mail failed"},
        {30, L"Error 30: SCS project not found"},
        {31, L"Error 31: Invalid code assistance name"},
        {40, L"Error 40: Initialization of FTS code repository failed"},
        {50, L"Error 50: Invalid name"},
        {100, L"Error 100: QuorvanePrefs.dll not found"},
        {-1, L"Error -1: Unknown error"},
        {103, L"Error 103: Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetCmdErrorText(c.code), c.text);
    }
}

} // namespace

} // namespace qv
