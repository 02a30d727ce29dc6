#include <gtest/gtest.h>

#include "attach/IdleRules.h"
#include "attach/KeyRules.h"

namespace qv {

TEST(IdleRules, TimersFollowTypingClicksAndTheOpenList) {
    struct Case {
        unsigned msg, key;
        bool listOpen;
        TTimerStep step;
    };
    const Case cases[] = {
        {wm::Char, 'a', false, TTimerStep::Start},           {wm::Char, vk::Back, false, TTimerStep::Start},
        {wm::KeyDown, vk::Delete, false, TTimerStep::Start}, {wm::KeyDown, vk::Back, false, TTimerStep::Stop},
        {wm::KeyDown, vk::Escape, false, TTimerStep::Stop},  {wm::KeyDown, 'A', false, TTimerStep::None},
        {wm::LButtonDown, 0, false, TTimerStep::Stop},       {wm::LButtonUp, 0, false, TTimerStep::None},
        {wm::KeyUp, vk::Delete, false, TTimerStep::None},    {wm::Char, 'a', true, TTimerStep::None},
        {wm::LButtonDown, 0, true, TTimerStep::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + "/" + std::to_string(c.key) + (c.listOpen ? " list" : ""));
        EXPECT_EQ(TimersAfterHost(c.msg, c.key, c.listOpen), c.step);
    }
}

TEST(IdleRules, SyntaxCheckRunsOnceWhenTheDelayIsReached) {
    int idle = 0, checks = 0, repo = 0;
    for (int s = 0; s < 70; ++s) {
        const TSyntaxTick t = SyntaxTimerTick(idle, 3, true, false);
        idle = t.idleSec;
        checks += t.runCheck;
        repo += t.checkRepo;
        if (t.runCheck) EXPECT_EQ(idle, 3);
        if (t.checkRepo) EXPECT_EQ(idle, 60);
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(repo, 1);
    EXPECT_FALSE(SyntaxTimerTick(2, 3, false, false).runCheck) << "a target that may not check";
    EXPECT_FALSE(SyntaxTimerTick(-1, 0, true, false).runCheck) << "the automatic check is off";
    EXPECT_FALSE(SyntaxTimerTick(59, 3, true, true).checkRepo) << "the reminder is there already";
}

TEST(IdleRules, AutoCommentRangeAroundTheCaret) {
    const std::wstring line = L"select /*{ pick }*/ a, /* plain */ b /*{x}*/";
    struct Case {
        int caret;
        std::optional<TCommentRange> range;
    };
    const Case cases[] = {
        {7, TCommentRange{7, 19}},   // at the opening "/"
        {12, TCommentRange{7, 19}},  // inside
        {19, TCommentRange{7, 19}},  // right after "}*/"
        {20, std::nullopt},          // past it: the nearest "/*" to the left is this one, caret outside
        {27, std::nullopt},          // in a plain comment: no "{" after "/*"
        {42, TCommentRange{37, 44}}, // the last one, caret inside
        {44, TCommentRange{37, 44}}, // the end of the line
        {3, std::nullopt},           // no "/*" to the left
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        EXPECT_EQ(FindAutoComment(line, c.caret), c.range);
    }
    EXPECT_EQ(FindAutoComment(L"a /*{ never closed", 5), std::nullopt) << "the line ends first";
    EXPECT_EQ(FindAutoComment(L"/*{}*/", 3), (TCommentRange{0, 6}));
    EXPECT_TRUE(IsCaretMoveKeyUp(vk::Multiply));
    EXPECT_FALSE(IsCaretMoveKeyUp('A'));
}

TEST(IdleRules, HotItemIsTheStatementKeywordAtTheLineStart) {
    struct Case {
        const wchar_t* line;
        const wchar_t* keyword;
    };
    const Case cases[] = {
        {L"select * from t", L"select"},
        {L"  \tCREATE TABLE t (a int)", L"CREATE"},
        {L"Grant select on t to u", L"Grant"},
        {L"from t", L""},             // a clause, not a statement
        {L"selected_rows := 1", L""}, // a longer name that begins like one
        {L"select1", L""},
        {L"-- select", L""},
        {L"", L""},
        {L"   ", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(StatementKeywordAtLineStart(c.line), c.keyword) << c.line;
}

} // namespace qv
