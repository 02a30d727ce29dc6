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

TEST(IdleRules, StatementHelpReadsTheHeadOfADdlStatement) {
    struct Case {
        const wchar_t* line;
        const wchar_t* head; // empty: no help offered
        int consumed;
        bool words;
    };
    const Case cases[] = {
        {L"  \tCREATE TABLE t (a int)", L"CREATE TABLE", 15, true},
        {L"drop", L"drop", 4, false},
        {L"Alter\tindex", L"Alter index", 11, true},
        {L"analyze ", L"analyze", 8, false},
        {L"create or  x", L"create or", 9, true}, // OR without REPLACE: only OR is read
        {L"createx table t", L"", 0, false},      // the keyword must end with a blank
        {L"select * from t", L"", 0, false},
        {L"delete from t", L"", 0, false},
        {L"   ", L"", 0, false},
        {L"", L"", 0, false},
    };
    for (const Case& c : cases) {
        const auto h = StatementHelpHead(c.line);
        if (!*c.head) {
            EXPECT_FALSE(h) << c.line;
            continue;
        }
        ASSERT_TRUE(h) << c.line;
        EXPECT_EQ(h->head, c.head) << c.line;
        EXPECT_EQ(h->consumed, c.consumed) << c.line;
        EXPECT_EQ(h->words, c.words) << c.line;
    }
    const auto h = StatementHelpHead(L"create or replace view v1");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->keyword, L"create");
    EXPECT_EQ(h->head, L"create or REPLACE view");
    EXPECT_EQ(h->consumed, 22);
    EXPECT_EQ(StatementHelpText(*h, L"Ctrl+F1", L"create_view"),
              L"Click here for help with CREATE OR REPLACE VIEW\r\n\r\nClick here or press Ctrl+F1 for help with "
              L"CREATE_VIEW");
    EXPECT_EQ(StatementHelpText(*h, L"Ctrl+F1", L""),
              L"If you need help with CREATE OR REPLACE VIEW\r\nclick here or press Ctrl+F1");
    EXPECT_EQ(StatementHelpText(*StatementHelpHead(L"drop"), L"F1", L"drop_table"),
              L"If you need help with DROP\r\nclick here or press F1")
        << "without words the help has one part";
}

} // namespace qv
