// Ranges, the line cache with comment hiding, the token scanners and the in-memory adapter.
#include <gtest/gtest.h>

#include <random>

#include <memory>

#include "edit/EditChoice.h"
#include "edit/MemEditCtrl.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace {

struct TokRes {
    bool ok;
    std::wstring text;
    int sPos, ePos, sLine;
};

TokRes Scan(TEditCtrl& ec, int pos, int delim, bool left) {
    TEditToken t;
    t.pos = TEditPos{pos, ec.GetLineNum(pos), pos, ec.GetLineNum(pos)};
    bool ok = left ? ec.GetTokenL(t, delim) : ec.GetTokenR(t, delim);
    return {ok, t.Text(), t.pos.sPos, t.pos.ePos, t.pos.sLine};
}

std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

} // namespace

TEST(EditPos, QualifyAndIntersect) {
    TEditPos empty{5, 1, 5, 1};
    EXPECT_EQ(empty.QualifyPos({5, 1}), 3);
    TEditPos r{2, 0, 6, 0};
    EXPECT_EQ(r.QualifyPos({1, 0}), 0);
    EXPECT_EQ(r.QualifyPos({2, 0}), 1);
    EXPECT_EQ(r.QualifyPos({4, 0}), 2);
    EXPECT_EQ(r.QualifyPos({6, 0}), 3);
    EXPECT_EQ(r.QualifyPos({0, 1}), 4);
    TEditPos touch{6, 0, 9, 0}, apart{7, 0, 9, 0};
    EXPECT_TRUE(r.Intersect(&touch));
    EXPECT_FALSE(r.Intersect(&apart));
    EXPECT_TRUE(touch.IsAfter(&r));
    TEditPos back{9, 2, 1, 0};
    OrderPos(back);
    EXPECT_EQ(back.sLine, 0);
    EXPECT_EQ(back.ePos, 9);
}

TEST(EditToken, EqvAndText) {
    TEditToken t;
    t.SetText(L"SeLeCt");
    EXPECT_TRUE(t.Eqv(L"select"));
    EXPECT_TRUE(t.Eqv(L"from", L"SELECT"));
    EXPECT_FALSE(t.Eqv(L"selec"));
    EXPECT_EQ(t.Text(), L"SeLeCt");
    t.SetText(L"");
    EXPECT_TRUE(t.Eqv(L""));
}

TEST(LineCache, CommentHidingForms) {
    struct Case {
        const wchar_t* text;
        bool left;
        const wchar_t* cached;
    };
    static const Case cases[] = {
        {L"a -- b 'c", false, L"a --   'c"},
        {L"a -- b 'c", true, L"a --     "},
        {L"x -- y */ z", false, L"x --   */ z"},
        {L"s = '--' + 1", true, L"s = '--' + 1"},
        {L"/* -- */ q -- r", true, L"/* -- */ q --  "},
        {L"t\t--\tu", false, L"t\t--\t "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMemEditCtrl ec(c.text, 0);
        ec.hideComm = true;
        ec.hideCommLeft = c.left;
        TEditPos p{0, 0, 0, 0};
        ec.GetLine(&p);
        EXPECT_EQ(CachedLine(ec), c.cached);
        ec.hideCommOff = true;
        ec.GetLine(&p);
        EXPECT_EQ(CachedLine(ec), c.text);
    }
}

TEST(TokenScan, LeftAndRightOnOneLine) {
    // '|' marks the scan place; delim: 0 words, 1 quote-aware, 2 bracketed names with blanks.
    struct Case {
        const wchar_t* text;
        int delim;
        bool left;
        const wchar_t* token;
        int span; // -1: span equals the text length
    };
    static const Case cases[] = {
        {L"SEL|ECT a", 0, true, L"SELECT", -1},
        {L"abc   |", 0, true, L"abc", -1},
        {L"x \"my col|umn\" y", 1, true, L"my column", 11},
        {L"x [my col|umn] y", 1, true, L"my column", 11},
        {L"x `my col|umn` y", 1, true, L"my column", 11},
        {L"x \"my col|umn\" y", 1, false, L"my column", 11},
        {L"x [my col|umn] y", 1, false, L"my column", 11},
        {L"x `my col|umn` y", 1, false, L"my column", 11},
        {L"x [my| name] y", 2, true, L"my name", 9},
        {L"x [my| name] y", 1, true, L"my name", 9},
        {L"|1.5e+3 x", 0, false, L"1.5e+3", -1},
        {L"|1.5E+3 x", 0, false, L"1.5E", -1},
        {L"|lbl:", 0, false, L"lbl:", -1},
        {L"|a::int", 0, false, L"a", -1},
        {L"|  abc", 0, true, L"", 0},
        {L"|abc", 0, true, L"abc", -1},
        {L"a \"unc|losed", 1, false, L"unclose", 9},
        {L"a unclosed]| x", 1, true, L" unclosed", 11},
        {L"select @v|ar", 0, true, L"", -2}, // @ is a separator for the default test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [text, pos] = SplitCaretMark(c.text);
        TMemEditCtrl ec(text, pos);
        TokRes r = Scan(ec, pos, c.delim, c.left);
        ASSERT_TRUE(r.ok);
        if (c.span == -2) {
            EXPECT_EQ(r.text, L"var");
            continue;
        }
        EXPECT_EQ(r.text, c.token);
        EXPECT_EQ(r.ePos - r.sPos, c.span < 0 ? int(wcslen(c.token)) : c.span);
    }
}

TEST(TokenScan, OperatorsJoinByDirection) {
    // Each operator, scanned leftwards from its end and rightwards from its start.
    struct Case {
        const wchar_t* op;
        const wchar_t* left;
        const wchar_t* right;
    };
    static const Case cases[] = {
        {L"!!", L"!!", L"!!"},    {L"&&", L"&&", L"&&"}, {L"::", L"::", L"::"},    {L"||", L"||", L"||"},
        {L"-|-", L"-|-", L"-|-"}, {L"|/", L"|/", L"|"},  {L"||/", L"||/", L"||/"}, {L"!<", L"!<", L"!<"},
        {L"&<", L"&<", L"&<"},    {L"<<", L"<<", L"<<"}, {L"!=", L"!=", L"!="},    {L"*=", L"*=", L"*="},
        {L"<=", L"<=", L"<="},    {L">=", L">=", L">="}, {L"^=", L"^=", L"^="},    {L"|=", L"|=", L"|="},
        {L"<>", L"<>", L"<>"},    {L">>", L">>", L">>"}, {L"@>", L"@>", L"@>"},    {L"<@", L"<@", L"<@"},
        {L"&>", L"&>", L"&>"},    {L"=>", L">", L"="},   {L"%", L"%", L"%"},       {L"(", L"(", L"("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        std::wstring text = std::wstring(L"a ") + c.op + L" b";
        int opEnd = 2 + int(wcslen(c.op));
        TMemEditCtrl ec(text, 0);
        EXPECT_EQ(Scan(ec, opEnd - 1, 0, true).text, c.left);
        EXPECT_EQ(Scan(ec, 2, 0, false).text, c.right);
    }
}

TEST(TokenScan, OnlyOneDirStopsAtClosingQuote) {
    const auto [text, pos] = SplitCaretMark(L"x [a b|c] y");
    TMemEditCtrl ec(text, pos);
    TokRes r = Scan(ec, pos, 1, false);
    EXPECT_EQ(r.sPos, 2);
    EXPECT_EQ(r.text, L"a bc");
    ec.onlyOneDir = true;
    r = Scan(ec, pos, 1, false);
    EXPECT_EQ(r.sPos, 5);
    EXPECT_EQ(r.text, L"bc");
}

TEST(TokenScan, WrappersCrossLinesAndHonourOneLine) {
    TMemEditCtrl ec(L"select a\r\n  from t\r\nwhere", 0);
    // Rightwards past the end of line 0 loads line 1.
    TokRes r = Scan(ec, 8, 0, false);
    EXPECT_EQ(r.text, L""); // the end of line 0 gives the empty token there
    TEditToken t;
    t.pos = TEditPos{9, 0, 9, 0};
    ASSERT_TRUE(ec.GetTokenR(t, 0)); // the LF still belongs to line 0: an empty token there
    EXPECT_EQ(t.pos.sPos, 9);
    t.pos = TEditPos{10, 0, 10, 0};
    ASSERT_TRUE(ec.GetTokenR(t, 0));
    EXPECT_EQ(t.Text(), L"from");
    EXPECT_EQ(t.pos.sLine, 1);
    // Leftwards from the start of line 1 reaches back into line 0.
    t.pos = TEditPos{9, 1, 9, 1};
    ASSERT_TRUE(ec.GetTokenL(t, 0));
    EXPECT_EQ(t.Text(), L"a");
    EXPECT_EQ(t.pos.sLine, 0);
    ec.isOneLine = true;
    ec.ResetLine();
    TEditPos p{12, 1, 12, 1};
    ec.GetLine(&p);
    t.pos = TEditPos{9, 1, 9, 1};
    EXPECT_FALSE(ec.GetTokenL(t, 0));
    // Past the last line's end there is nothing to the right.
    ec.isOneLine = false;
    t.pos = TEditPos{40, 2, 40, 2};
    EXPECT_FALSE(ec.GetTokenR(t, 0));
}

TEST(MemEditCtrl, EditsAndLines) {
    TMemEditCtrl fresh;
    TEditToken t;
    EXPECT_FALSE(fresh.ScanTokenL(t, 0)); // no line loaded yet

    TMemEditCtrl ec(L"ab\ncd", 0);
    EXPECT_EQ(ec.GetLineCount(), 2);
    EXPECT_EQ(ec.GetLineNum(5), 1); // the text's length: the last line
    EXPECT_EQ(ec.GetLinePos(1), 3);
    EXPECT_EQ(ec.GetLineLen(0), 2);
    ec.SetCaret(2);
    ec.PutChar(L'\n', 0);
    TEditPos sel = ec.GetCurSel();
    EXPECT_EQ(sel.sPos, 3);
    EXPECT_EQ(sel.sLine, 0); // a typed line break does not move the selection's line
    EXPECT_EQ(ec.GetText(), L"ab\n\ncd");
    TEditPos range{0, 0, 2, 0};
    ec.DelCurSel(&range);
    EXPECT_EQ(ec.GetText(), L"\n\ncd");
    ec.SetCaret(2);
    ec.PutText(L"x\ny");
    sel = ec.GetCurSel();
    EXPECT_EQ(sel.sPos, 5);
    EXPECT_EQ(sel.sLine, 3);
    EXPECT_EQ(ec.GetText(), L"\n\nx\nycd");
    int32_t typed = 0;
    ec.statTyped = &typed;
    ec.PutText(L"a\r\nb");
    EXPECT_EQ(typed, 3);
}

// The line starts kept through edits agree with the starts of the text read whole, whatever the
// edit does to CR, LF and CR LF pairs around it.
TEST(MemEditCtrl, LineStartsKeptThroughEditsMatchTheWholeText) {
    std::mt19937 rng(31);
    const wchar_t pieces[] = {L'a', L'b', L'\r', L'\n', L' '};
    TMemLines kept;
    kept.SetText(L"ab\r\ncd\ref\ngh");
    for (int step = 0; step < 4000; ++step) {
        const int n = int(kept.Text().size());
        const int at = n ? int(rng() % unsigned(n + 1)) : 0;
        if (rng() % 3 == 0 && n > 0) {
            kept.Erase(at, int(rng() % 4));
        } else {
            std::wstring s;
            for (unsigned k = rng() % 4 + 1; k > 0; --k) s += pieces[rng() % 5];
            kept.Insert(at, s);
        }
        TMemLines whole;
        whole.SetText(kept.Text());
        ASSERT_EQ(kept.Count(), whole.Count()) << "step " << step;
        for (int ln = 0; ln < whole.Count(); ++ln)
            ASSERT_EQ(kept.LineStart(ln), whole.LineStart(ln)) << "step " << step;
    }
}

TEST(EditCtrlOps, SelectionTextAndWholeRange) {
    TMemEditCtrl ec(L"one -- c\r\ntwo\r\nthree", 0);
    ec.hideComm = true;
    TEditPos p{2, 0, 12, 1};
    EXPECT_EQ(ec.GetSelText(p), L"e -- c\r\ntw"); // comments are text here
    TEditPos all;
    ec.GetSelAllRange(all);
    EXPECT_EQ(all.eLine, 2);
    EXPECT_EQ(all.ePos, 20);
    EXPECT_EQ(ec.GetText(), L"one -- c\r\ntwo\r\nthree");

    std::wstring many;
    for (int i = 0; i < 10002; ++i) many += L"x\n";
    TMemEditCtrl uc(many, 0); // 10003 lines, the last one empty
    uc.code = ecUcEdit;
    uc.GetSelAllRange(all);
    EXPECT_EQ(all.ePos, uc.GetLinePos(10002) + 1024);
    std::wstring fewer;
    for (int i = 0; i < 10000; ++i) fewer += L"x\n";
    TMemEditCtrl uc2(fewer, 0); // 10001 lines
    uc2.code = ecUcEdit;
    uc2.GetSelAllRange(all);
    EXPECT_EQ(all.ePos, int(fewer.size()));
}

TEST(EditCtrlOps, DeleteSurroundingChars) {
    TCharSet word = MakeCharSet(L"abcdefghijklmnopqrstuvwxyz_");
    TMemEditCtrl ec(L"abc def", 3);
    EXPECT_FALSE(ec.DeleteSurroundingChars(word, true, true)); // caret after a word, blank at it
    EXPECT_EQ(ec.GetText(), L"abc def");
    TMemEditCtrl punct(L"f(..)", 3);
    EXPECT_TRUE(punct.DeleteSurroundingChars(MakeCharSet(L"."), true, true));
    EXPECT_EQ(punct.GetText(), L"f()");
}

TEST(EditHelpers, OperatorsIndentAndFirstWord) {
    EXPECT_TRUE(IsOperatorChar(L'!', L'='));
    EXPECT_FALSE(IsOperatorChar(L':', L'x'));
    EXPECT_TRUE(IsOperatorChar(L'\\', L'x'));
    EXPECT_TRUE(IsTwoCharOperator(L'.', L'*'));
    EXPECT_FALSE(IsTwoCharOperator(L'=', L'>'));
    EXPECT_EQ(IndentWidth(L"\t  x", false, 4), 6);
    EXPECT_EQ(IndentWidth(L"ab", true, 4), 2);
    const wchar_t* buf = L"x\n\tab|";
    EXPECT_EQ(ColumnAt(buf + 5, buf, true, 4), 6);
    const wchar_t* p = L"        x";
    EXPECT_EQ(SkipIndent(p, 3, false, 4), 3);
    EXPECT_EQ(FirstSqlWord(L"-- head\n/* block */ select 1"), L"select");
    EXPECT_EQ(FirstSqlWord(L"/* only"), L"");
    EXPECT_EQ(GetOpenQuote(L']'), L'[');
    EXPECT_EQ(GetCloseQuote(L'`'), L'`');
    EXPECT_EQ(GetCloseQuote(L'x'), 0);
}

TEST(SeparTests, WordSets) {
    struct Case {
        wchar_t ch;
        bool std, sql, pg;
    };
    static const Case cases[] = {{L'a', false, false, false}, {L'#', false, false, false},
                                 {L'%', true, false, false},  {L'@', true, false, true},
                                 {L'.', true, true, true},    {0x00E9, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(IsSeparStd(c.ch, false), c.std);
        EXPECT_EQ(IsSeparSql(c.ch, false), c.sql);
        EXPECT_EQ(IsSeparPg(c.ch, false), c.pg);
    }
    EXPECT_TRUE(IsSeparStd(L'[', false));
    EXPECT_FALSE(IsSeparStd(L'[', true));
}

TEST(EditChoice, ClassTableAndMemoryAdapter) {
    EXPECT_EQ(EditClassOfCode(ecActipro), TEditClass::Standard);
    EXPECT_EQ(EditClassOfCode(ecJavaSwt), TEditClass::Standard);
    EXPECT_EQ(EditClassOfCode(ecUltraEdit21), TEditClass::Ultra);
    EXPECT_EQ(EditClassOfCode(ecMemory), TEditClass::Mem);
    EXPECT_EQ(EditCodeOfClass(TEditClass::SrcView), ecNone);
    EXPECT_EQ(EditCodeOfClass(TEditClass::Ultra), ecUltraEdit);
    std::unique_ptr<TEditCtrl> mem(CreateEditCtrl(ecMemory, nullptr, nullptr, false));
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->code, ecMemory);
}

} // namespace qv
