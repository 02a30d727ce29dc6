#include <gtest/gtest.h>

#include <cmath>

#include "foundation/MySysUtilsEx.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

TEST(DateTextTest, PatternsOfTheExportSettings) {
    const TDateTime dt = EncodeDate(2024, 1, 5) + EncodeTime(13, 7, 9, 45);
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
    };
    static const Case cases[] = {
        {L"yyyy-MM-dd", L"2024-01-05"},
        {L"dd-MMM-yyyy", L"05-Jan-2024"},
        {L"HH:mm:ss", L"13:07:09"},
        {L"HH:mm:ss.fff", L"13:07:09.045"},
        {L"d MMMM yy, dddd", L"5 January 24, Friday"},
        {L"h:m tt", L"1:7 PM"},
        {L"'at' H", L"at 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        EXPECT_EQ(FormatDateTimeText(dt, c.pattern), c.text);
    }
}

TEST(PathTextTest, CutsAndParts) {
    EXPECT_EQ(UpDir(L"C:\\a\\b\\c.txt", 0), L"C:\\a\\b\\");
    EXPECT_EQ(UpDir(L"C:\\a\\b\\c.txt", 2), L"C:\\");
    EXPECT_EQ(UpDir(L"C:\\a\\b\\c.txt", 3), L"");
    EXPECT_EQ(GetFileName(L"C:\\a.b\\file", true), L"file");
    EXPECT_EQ(GetFileName(L"C:\\a\\f.tar.gz", true), L"f.tar");
    EXPECT_EQ(GetFileName(L"plain.txt"), L"plain.txt");
    EXPECT_EQ(GetFileExt(L"C:\\a.b\\file"), L"b\\file");
    EXPECT_EQ(GetFileExt(L"C:\\a\\x.sql", true), L"C:\\a\\x");
    EXPECT_EQ(GetFileExt(L"noext", true), L"noext");
    EXPECT_EQ(GetFileExt(L"noext"), L"");
    std::wstring s = L"C:\\dir\\file.txt";
    CutAfterBackslash(s);
    EXPECT_EQ(s, L"C:\\dir\\");
    s = L"nofolder";
    CutAfterBackslash(s);
    EXPECT_EQ(s, L"nofolder");
}

TEST(FileTest, CopyFileToKeepsAnExistingTargetUnlessTold) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qvcopy" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    const std::wstring src = (dir / "a.txt").wstring(), dst = (dir / "b.txt").wstring();
    std::ofstream(dir / "a.txt") << "new";
    std::ofstream(dir / "b.txt") << "old";
    EXPECT_TRUE(IsFile(src));
    EXPECT_FALSE(IsFile(dir.wstring()));
    EXPECT_TRUE(IsDir(dir.wstring()));
    EXPECT_FALSE(CopyFileTo(src, dst, false));
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "old");
    EXPECT_TRUE(CopyFileTo(src, dst, true));
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "new");
    EXPECT_FALSE(CopyFileTo((dir / "missing").wstring(), dst, true));
    std::filesystem::remove_all(dir);
}

TEST(DevicePathToDosTest, MapsDeviceNamesOnlyAtASeparator) {
    const std::vector<std::pair<std::wstring, std::wstring>> drives = {{L"C:", L"\\Device\\HarddiskVolume1"},
                                                                       {L"D:", L"\\Device\\HarddiskVolume10"}};
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"\\Device\\LanmanRedirector\\server\\share\\f.mdb", L"\\\\server\\share\\f.mdb"},
        {L"\\device\\lanmanredirector\\s\\x", L"\\\\s\\x"},
        {L"\\Device\\HarddiskVolume1\\x\\y.dll", L"C:\\x\\y.dll"},
        {L"\\Device\\HarddiskVolume10\\x\\y.dll", L"D:\\x\\y.dll"}, // not C: with "0\x"
        {L"\\device\\harddiskvolume1\\q", L"C:\\q"},
        {L"\\Device\\HarddiskVolume1", L"C:"},
        {L"\\Device\\HarddiskVolume2\\q", L"\\Device\\HarddiskVolume2\\q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.in));
        std::wstring p = c.in;
        DevicePathToDosWith(p, drives);
        EXPECT_EQ(p, c.out);
    }
}

TEST(ValueTest, SmallRoutines) {
    EXPECT_EQ(PowInt(2, 10), 1024);
    EXPECT_EQ(PowInt(2, 32), 0) << "wraps";
    EXPECT_EQ(PowInt(7, 0), 1);
    EXPECT_EQ(PowInt(7, -3), 1);
    EXPECT_EQ(DecDigits(0), 1);
    EXPECT_EQ(DecDigits(9), 1);
    EXPECT_EQ(DecDigits(10), 2);
    EXPECT_EQ(DecDigits(4294967296LL), 10);
    EXPECT_EQ(CeilInt(1.01), 2);
    EXPECT_EQ(CeilInt(-1.5), -1);
    TRect r{10, 20, 0, 5};
    EXPECT_TRUE(PtInRectXY(10, 20, r)) << "edges included after normalising";
    EXPECT_FALSE(PtInRectXY(11, 3, r));
    NormRect(r);
    EXPECT_TRUE(SameRect(r, TRect{0, 5, 10, 20}));
    EXPECT_EQ(ComparePos({5, 1}, {0, 2}), -1) << "line first";
    EXPECT_EQ(ComparePos({5, 2}, {0, 2}), 1);
    EXPECT_EQ(ComparePos({3, 3}, {3, 3}), 0);
    std::uint32_t v = 0;
    SetBitVar(v, 31, true);
    EXPECT_TRUE(IsBitSet(v, 31));
    SetBitVar(v, 31, false);
    EXPECT_EQ(v, 0u);
    int* obj = new int(3);
    FreeObj(obj);
    EXPECT_EQ(obj, nullptr);
}

TDateTime Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0);
}

TEST(DateTest, EncodeAndDecode) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(2016, 2, 29), 42429.0);
    EXPECT_THROW(EncodeDate(2015, 2, 29), EDateConvertError);
    EXPECT_THROW(EncodeDate(2015, 13, 1), EDateConvertError);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    int y, m, d, h, n, s, ms;
    DecodeDateTime(Dt(2015, 3, 4, 23, 59, 58) + 0.5 / 86400e3 * 2 * 123, y, m, d, h, n, s, ms);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({2015, 3, 4, 23, 59, 58, 123}));
}

class IsoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Local time is two hours ahead of UTC here.
        SysSeams().utcToLocal = [](TDateTime utc) { return utc + 2.0 / 24; };
    }
    TSeamsGuard guard_;
};

TEST_F(IsoTest, ReadsDateTimeFractionAndZone) {
    struct Case {
        const wchar_t* text;
        TDateTime expected;
    };
    const Case cases[] = {
        {L"2015-03-04T10:20:30", Dt(2015, 3, 4, 10, 20, 30)},
        {L"20150304T102030", Dt(2015, 3, 4, 10, 20, 30)},
        {L"2015-03-04 10:20", Dt(2015, 3, 4, 10, 20, 0)},
        {L"2015-03-04T24:00:00", Dt(2015, 3, 5)},
        {L"2015-03-04T10:20:30.5", Dt(2015, 3, 4, 10, 20, 30) + 0.5 / 86400},
        {L"2015-03-04T10:20:30Z", Dt(2015, 3, 4, 12, 20, 30)},
        {L"2015-03-04T10:20:30+00:00", Dt(2015, 3, 4, 12, 20, 30)},
        {L"2015-03-04T10:20:30 +0130", Dt(2015, 3, 4, 10, 50, 30)},
        {L"2015-03-04T10:20:30-02:00", Dt(2015, 3, 4, 14, 20, 30)},
        {L"2015-03-04T10:20:30.x", Dt(2015, 3, 4, 10, 20, 30)},
        {L"2015-03-04", Dt(2015, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_NEAR(IsoToDateTime(c.text), c.expected, 1e-9);
    }
    for (const wchar_t* bad : {L"2015-13-01T00:00:00", L"2015-02-00T00:00", L"2015-02-01T25:00"}) {
        SCOPED_TRACE(Narrow(bad));
        EXPECT_THROW(IsoToDateTime(bad), EDateConvertError);
    }
}

TEST_F(IsoTest, DurationTexts) {
    struct Case {
        double ms;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0.00 ms"},
        {999.999, L"999.99 ms"},
        {1000, L"1.00 s"},
        {59999, L"59.99 s"},
        {61000, L"01:01"},
        {3599000, L"59:59"},
        {3600000, L"01:00:00"},
        {86400000, L"1 day 00:00:00"},
        {90061000, L"1 day 01:01:01"},
        {2 * 86400000.0 + 5000, L"2 days 00:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(MsToDurStr(c.ms), c.text);
    }
    SysSeams().timeSeparator = [] { return std::wstring(L"."); };
    EXPECT_EQ(MsToDurStr(61000), L"01.01");
}

TEST_F(IsoTest, HotKeyTexts) {
    SysSeams().vKeyName = [](unsigned vk) {
        switch (vk) {
            case 0x74:
                return std::wstring(L"F5");
            case 0x11:
                return std::wstring(L"Ctrl");
            case 0x10:
                return std::wstring(L"Shift");
            case 'K':
                return std::wstring(L"K");
            default:
                return std::wstring(L"?");
        }
    };
    struct Case {
        std::uint16_t word;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0x274, L"Ctrl+F5"}, {0x74, L"F5"},     {0x74B, L"Ctrl+Alt+Shift+K"}, {0x211, L"Ctrl+"}, {0x111, L"Shift+Ctrl"},
        {0x110, L"Shift+"},  {0x010, L"Shift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(HotKeyToText(c.word), c.text);
    }
    EXPECT_EQ(ShiftFlagsToText(7), L"Ctrl+Alt+Shift+");
}

TEST(GuidTextTest, RegistryForm) {
    const TGuid g{0x00021401, 0x0000, 0x0A0B, {0xC0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFE, 0x46}};
    EXPECT_EQ(GuidToText(g), L"{00021401-0000-0A0B-C001-02030405FE46}");
}

TEST(StopwatchTest, StopReturnsTheSameValueTwice) {
    TimerStart();
    volatile double sink = 0;
    for (int i = 0; i < 100000; ++i) sink = sink + std::sqrt(double(i));
    double first = TimerStop();
    double second = TimerStop();
    EXPECT_GE(first, 0.0);
    EXPECT_EQ(first, second);
    EXPECT_GE(TimerElapsed(), first);
}

} // namespace

} // namespace qv
