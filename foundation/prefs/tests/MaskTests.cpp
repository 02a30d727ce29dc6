#include "foundation/prefs/MyMask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qv {

namespace {
struct MaskCase {
    const wchar_t* mask;
    bool isLike, sets;
    const wchar_t* text;
    bool match;
};

const MaskCase kCases[] = {
    {L"*.exe", false, false, L"Notepad.EXE", true},
    {L"*.exe", false, false, L"Notepad.EXEs", false},
    {L"note?ad.exe", false, false, L"notepad.exe", true},
    {L"note?ad.exe", false, false, L"notepd.exe", false},
    {L"abc*", false, false, L"abc", true},
    {L"abc*", false, false, L"abcdef", true},
    {L"a?", false, false, L"a", false},
    {L"*?", false, false, L"", true},
    {L"*", false, false, L"", true},
    {L"", false, false, L"", true},
    {L"", false, false, L"x", false},
    {L"a*b*c", false, false, L"aXbYbZc", true},
    {L"a*b*c", false, false, L"aXbYbZ", false},
    {L"*ab", false, false, L"aab", true}, // needs a backtrack inside the run of a's
    {L"%x", false, false, L"yyx", true},  // % is a skip in both modes
    {L"ab%", true, false, L"ABXYZ", true},
    {L"a_c", true, false, L"abc", true},
    {L"a*c", true, false, L"a*c", true},
    {L"a*c", true, false, L"abc", false},
    {L"a?c", true, false, L"a?c", true},
    {L"[a-c]x", false, true, L"Bx", true},
    {L"[a-c]x", false, true, L"dx", false},
    {L"[!a-c]x", false, true, L"dx", true},
    {L"[!a-c]x", false, true, L"ax", false},
    {L"[^a-c]x", true, true, L"dx", true},
    {L"[^a-c]x", true, true, L"bx", false},
    {L"[a-c]x", false, false, L"[a-c]x", true}, // sets not allowed: "[" is a literal
    {L"[c-a]x", false, true, L"bx", false},     // a backwards range adds nothing
    {L"[]x", false, true, L"x", false},         // an empty set accepts nothing
    {L"a[bc", false, true, L"ac", true},        // an unclosed set takes the rest
    {L"*[0-9]", false, true, L"abc7", true},
    {L"[!a]", false, true, L"\u0416", true}, // above 255 is never in a set
};
} // namespace

TEST(MyMask, MatchesTableOfCases) {
    for (const MaskCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
        EXPECT_EQ(TMyMask(c.mask, c.isLike, c.sets).Matches(c.text), c.match);
    }
}

TEST(MyMask, MatchesLenCountsTheMatchedPrefix) {
    EXPECT_EQ(TMyMask(L"ab%", true).MatchesLen(L"abc def"), 2);
    EXPECT_EQ(TMyMask(L"a_c", true).MatchesLen(L"abcdef"), 3);
    EXPECT_EQ(TMyMask(L"xy", true).MatchesLen(L"abc"), 0);
}

TEST(MyMask, ManySkipsMatchWithoutBlowingUp) {
    // A backtracking store of every "*" takes about C(400, 40) steps on the failing cases;
    // the matcher must answer in linear time. A watchdog turns a blow-up into a failed
    // assertion after a few seconds instead of a hung test run.
    std::wstring mask;
    for (int i = 0; i < 40; ++i) mask += L"*a";
    std::atomic<bool> done{false};
    std::mutex m;
    std::condition_variable cv;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return done.load(); })) {
            ADD_FAILURE() << "mask matching did not finish within 5 s: exponential backtracking";
            std::fflush(stdout);
            std::_Exit(1);
        }
    });
    EXPECT_TRUE(TMyMask(mask).Matches(std::wstring(40, L'a')));
    EXPECT_TRUE(TMyMask(mask).Matches(L"x" + std::wstring(40, L'a')));
    EXPECT_FALSE(TMyMask(mask).Matches(std::wstring(35, L'a')));
    EXPECT_FALSE(TMyMask(mask + L"b").Matches(std::wstring(400, L'a')));
    EXPECT_TRUE(TMyMask(mask + L"?b").Matches(std::wstring(2000, L'a') + L"b"));
    EXPECT_FALSE(TMyMask(mask + L"?c").Matches(std::wstring(2000, L'a') + L"b"));
    EXPECT_EQ(TMyMask(mask + L"b").MatchesLen(std::wstring(400, L'a').c_str()), 0);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
}

TEST(MyMasks, ListMatchesAnyAndSkipsEmptyParts) {
    TMyMasks list(L"ssms.exe,sqlwb.exe");
    EXPECT_TRUE(list.Matches(L"SQLWB.EXE"));
    EXPECT_FALSE(list.Matches(L"devenv.exe"));
    TMyMasks empty(L",,");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(empty.Matches(L""));
    EXPECT_TRUE(TMyMasks(L"v?express.exe,v??express.exe").Matches(L"vcexpress.exe"));
}

} // namespace qv
