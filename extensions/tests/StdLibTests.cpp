// The extension scripts' own library: the typed stream methods byte for byte (against Free
// Pascal where it is installed), the 48-bit real, and the functions whose edges matter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "extensions/ExtIntfFS.h"
#include "extensions/StdLib.h"
#include "extensions/tests/ExtTestSupport.h"
#include "script/ScriptObjects.h"
#include "script/ScriptStreams.h"
#include "script/tests/ScriptTestSupport.h"

namespace qv {
namespace {

using test::RunScript;
using test::TScriptRun;

// Turns script text into UTF-8 for the messages of failed checks.
std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// Two capital digits per byte, high half first, in memory order. Comparing such text rather than
// raw bytes makes a mismatch readable.
std::string Hex(const uint8_t* p, std::size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        r += d[p[i] >> 4];
        r += d[p[i] & 15];
    }
    return r;
}

// Prepares the script library before each test. Bytes then runs a script against a memory stream,
// so a test can compare exactly what the stream methods wrote or feed them bytes to read.
class StdLib : public ::testing::Test {
protected:
    void SetUp() override { InitScriptApi(); }
    // Runs source with a memory stream named S; the bytes it holds afterwards.
    std::string Bytes(const std::wstring& source, TScriptRun* run = nullptr, const std::string& initial = "") {
        TfsScript host(&fsGlobalUnit());
        TMemoryStream s;
        if (!initial.empty()) {
            s.Write(initial.data(), int64_t(initial.size()));
            // Writing leaves the position at the end, so the stream is rewound for the script to
            // read the initial bytes from the start.
            s.SetPosition(0);
        }
        host.AddObject(L"S", &s);
        TScriptRun r = RunScript(source, false, &host);
        // These checks do not stop the test, since a fatal assertion cannot be used in a function
        // that returns a value. After a failed compile the caller still gets the bytes, here just
        // the initial ones.
        EXPECT_TRUE(r.compiled) << U8(r.compileError);
        EXPECT_EQ(r.error, L"");
        if (run) *run = r;
        // Must come before the return, because s is a local and is destroyed there.
        fsForgetObject(&s);
        std::vector<uint8_t> b = s.Bytes();
        return std::string(b.begin(), b.end());
    }
};

TEST_F(StdLib, StreamMethodsWriteWhatFreePascalWrites) {
    // The values sit on edges: Comp halves of both signs, Currency amounts with more than its four
    // decimals, an empty string, a character outside Latin-1, and integers near or beyond the
    // limits of the next smaller type.
    std::string ours = Bytes(
        L"begin\r\n"
        L"  S.WriteComp(2.5); S.WriteComp(3.5); S.WriteComp(-2.5); S.WriteComp(1e15 + 0.4); S.WriteComp(-7);\r\n"
        L"  S.WriteCurrency(1.23456); S.WriteCurrency(-0.00005); S.WriteCurrency(922337203685.4775);"
        L"  S.WriteCurrency(0);\r\n"
        L"  S.WriteString('abc'); S.WriteString(''); S.WriteString('caf' + #$E9 + ' ' + #$20AC);\r\n"
        L"  S.WriteSingle(1.1); S.WriteDouble(-0.1);\r\n"
        L"  S.WriteShortint(-5); S.WriteSmallint(-300); S.WriteLongint(-70000); S.WriteInt64(-5000000000);\r\n"
        L"  S.WriteByte(250); S.WriteWord(65000); S.WriteLongword(4000000000);\r\n"
        L"end.");
#if defined(QV_FPC) && defined(QV_STREAMS_SRC)
    const std::string dir = testing::TempDir();
    // Compiles the reference program and runs it to write its own file. The parts are joined with
    // &&, so a failed compile also gives a nonzero result, and the compiler's errors still reach
    // the console.
    const std::string cmd = std::string(QV_FPC) + " -Mdelphi -FE" + dir + " -o" + dir + "qv_streams " + QV_STREAMS_SRC +
                            " > /dev/null && " + dir + "qv_streams " + dir + "qv_streams.bin";
    // Fatal, because without the program's file there is nothing to compare with.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(dir + "qv_streams.bin", std::ios::binary);
    std::string theirs((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(ours.data()), ours.size()),
              Hex(reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size()));
#else
    // the first bytes as Free Pascal writes them: Comp rounds halves to even
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(ours.data()), 24),
              "02000000000000000400000000000000FEFFFFFFFFFFFFFF");
#endif
}

TEST_F(StdLib, StringsAreACountAndUtf16UnitsAndReadBackWhereTheyStand) {
    // The count is four bytes, low byte first, and counts UTF-16 units rather than bytes: 3 for
    // 'abc', followed by six bytes. The expected string needs its explicit length, as it would
    // otherwise end at the first zero byte.
    EXPECT_EQ(Bytes(L"begin S.WriteString('abc'); end."), std::string("\x03\0\0\0a\0b\0c\0", 10));
    EXPECT_EQ(Bytes(L"begin S.WriteString(''); end."), std::string(4, '\0'));
    TScriptRun r;
    // The 19 bytes are 10 for 'abc', 4 for the empty string, 4 for the integer 42 and a single
    // last byte. After both strings the position is 10 + 4 = 14, and ReadWord finds one byte of
    // its two.
    Bytes(
        L"var a, b: string; begin a := S.ReadString; b := S.ReadString; WriteLn('[', a, '] [', b, '] ', S.Position,"
        L" ' ', S.ReadInteger, ' ', S.ReadWord); end.",
        &r, std::string("\x03\0\0\0a\0b\0c\0\0\0\0\0\x2A\0\0\0\x01", 19));
    EXPECT_EQ(r.out, L"[abc] [] 14 42 1\n") << "a read past the end gives zero for the missing bytes";
}

// The first byte holds the exponent, with 0x81 for values from 1 up to 2, and the top bit of the
// last byte holds the sign. The lowest of the 39 mantissa bits is worth 2^-39 at 1.0, so adding
// 2^-40 is exactly half a step and 2^-41 is a quarter.
TEST(Real48, KnownValuesRoundingAndRange) {
    struct TCase {
        double value;
        const char* hex;
    } cases[] = {
        {0.0, "000000000000"},
        {1.0, "810000000000"},
        {-1.0, "810000000080"},
        {1.5, "810000000040"},
        {0.1, "7DCDCCCCCC4C"},                        // Turbo Pascal's 0.1
        {3.14159265358979, "8221A2DA0F49"},           // and its Pi
        {1.0 + std::ldexp(1.0, -40), "810100000000"}, // a dropped half rounds away from zero
        {-1.0 - std::ldexp(1.0, -40), "810100000080"},
        {1.0 + std::ldexp(1.0, -41), "810000000000"}, // below half: dropped
        {2.0 - std::ldexp(1.0, -41), "820000000000"}, // rounding carries into the exponent
        {1e-40, "000000000000"},                      // too small: 0
    };
    for (const TCase& c : cases) {
        // All cases share the checks below, so a failure needs the value to tell which one it was.
        SCOPED_TRACE(c.value);
        uint8_t b[6];
        EncodeReal48(c.value, b);
        EXPECT_EQ(Hex(b, 6), c.hex);
    }
    uint8_t b[6];
    EncodeReal48(0.1, b);
    // 0.1 has no finite binary form and loses digits in 39 bits, so it is compared with a
    // tolerance. The next value, -123456.75, needs just 19 significant bits and must come back
    // exactly.
    EXPECT_NEAR(DecodeReal48(b), 0.1, 1e-12);
    EncodeReal48(-123456.75, b);
    EXPECT_EQ(DecodeReal48(b), -123456.75);
    // A zero exponent byte means zero, whatever the remaining bytes hold.
    const uint8_t zeroExp[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(DecodeReal48(zeroExp), 0.0);
    // Close below the largest value the format can hold, so this must not throw, while 1e39 on the
    // next line must.
    EncodeReal48(1.7e38, b);
    EXPECT_THROW(EncodeReal48(1e39, b), fs::EScriptError);
}

TEST_F(StdLib, FunctionsAtTheirEdges) {
    TfsScript host(&fsGlobalUnit());
    TComponent owner(nullptr);
    // Owned and freed by owner, so there is no delete here.
    auto* child = new TComponent(&owner);
    child->SetName(L"Child");
    host.AddObject(L"Owner", &owner);
    // Dates are chosen for sign and size: one second before t gives -1000, and thirty days give
    // 2592000000, which does not fit in 32 bits. The component found by name and the one found by
    // index are compared as references, to show that both are the same object.
    TScriptRun r = RunScript(
        L"var a: Variant; t: TDateTime; n: Int64;\r\n"
        L"begin\r\n"
        L"  WriteLn(StrEqv('abc', 'ABC'), ' ', StrEqv('caf' + #$E9, 'CAF' + #$C9), ' ', StrEqv('a', 'ab'));\r\n"
        L"  t := 45000.5;\r\n"
        L"  WriteLn(MSecBetween(t, t), ' ', MSecBetween(t - 1 / 86400, t), ' ', MSecsPerDay);\r\n"
        L"  n := MSecBetween(t + 30, t); WriteLn(n);\r\n"
        L"  a := VarArrayOf([1, 2, 3]); VarArrayPut(a, 20, [1]); WriteLn(a[1], ' ', VarArrayGet(a, [2]));\r\n"
        L"  WriteLn(RefToInt(Owner.FindComponent('Child')) = RefToInt(Owner.Components[0]), ' ',"
        L" Owner.FindComponent('None') = nil, ' ', Owner.ComponentCount, ' ', RefToInt(nil));\r\n"
        L"  WriteLn(StrToIntDef('12x', 7), ' ', StrToIntDef(' 5', 1), ' ', VarToStrDef(Null, 'dflt'), ' ',"
        L" VarIsNumeric(True), ' ', VarIsNumeric('1'), ' ', DayOfWeek(45000));\r\n"
        L"  WriteLn(CLR_EVENROW, ' ', ExtractFileExt('a.b/c'), '|', ChangeFileExt('x.tar.gz', '.zip'));\r\n"
        L"end.",
        false, &host);
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    // StrEqv ignores case for ASCII letters only, so the accented pair differs. StrToIntDef
    // accepts a leading blank but not trailing letters. DayOfWeek counts from Sunday as 1, so a
    // Wednesday gives 4. The dot in 'a.b/c' belongs to the folder, so there is no extension, and
    // ChangeFileExt replaces just the last one.
    EXPECT_EQ(r.out,
              L"TRUE FALSE FALSE\n"
              L"0 -1000 86400000\n"
              L"2592000000\n"
              L"20 3\n"
              L"TRUE TRUE 1 0\n"
              L"7 5 dflt TRUE FALSE 4\n"
              L"16056308 |x.tar.zip\n");
}

TEST_F(StdLib, MessagesSetTheFlagBeforeTheyShowAndAbortIsSilent) {
    // The flag is global and may still be set from an earlier script, which would let the checks
    // below pass for no reason.
    ScriptMessageShown = false;
    std::vector<std::wstring> shown;
    // Replaces the dialog, so no window waits for a user. Checking the flag inside the callback
    // proves the order: it has to be set already when the message is about to show.
    fsDialogs().showMessage = [&](const std::wstring& m) {
        EXPECT_TRUE(ScriptMessageShown);
        shown.push_back(m);
    };
    TScriptRun r = RunScript(L"begin ShowMessage(42); end.");
    // The callback refers to the local list shown, so it must not stay installed after this test.
    fsDialogs().showMessage = nullptr;
    EXPECT_TRUE(ScriptMessageShown);
    EXPECT_EQ(shown, std::vector<std::wstring>{L"42"});
    // A script can still catch the abort like another exception. Its empty message is what leaves
    // nothing to show.
    r = RunScript(L"begin try Abort; except on E: Exception do WriteLn(E.ClassName, '[', E.Message, ']'); end; end.");
    EXPECT_EQ(r.out, L"EAbort[]\n");
}

} // namespace
} // namespace qv
