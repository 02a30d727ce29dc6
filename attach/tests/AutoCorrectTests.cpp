#include "attach/AutoCorrect.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "edit/MemEditCtrl.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

struct Host : TAutoCorrHost {
    std::wstring notice, offer;
    TAutoCorrNames names;
    bool have = false, markers = false, idle = false, throws = false;
    bool GetAutoCorr(TAutoCorrNames& out) override {
        if (throws) throw std::runtime_error("cache gone");
        out = names;
        return have;
    }
    void Notice(const std::wstring& t, const TEditPos&) override { notice = t; }
    void Offer(const std::wstring& t, const TEditPos&) override { offer = t; }
    void MarkersChanged() override { markers = true; }
    void ResetIdle() override { idle = true; }
};

struct Editor {
    TMemEditCtrl* mem;
    TEditManager em;
    TAssistPref opts{nullptr};
    TAutoCorrect ac;
    Host host;
    Editor(const std::wstring& text, TDbType db) : mem(new TMemEditCtrl(text, int(text.size()))), em(mem) {
        em.dbType = db;
        opts.dbType = db;
    }
    std::wstring Run() {
        ac.AutoCorrect(em, opts, host);
        return mem->GetText();
    }
};

} // namespace

TEST(AutoCorrect, EditDistanceIgnoresCase) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int d;
    };
    const Case cases[] = {
        {L"", L"abc", 3},           {L"abc", L"", 3}, {L"Customer", L"CUSTOMER", 0}, {L"custmer", L"customer", 1},
        {L"kitten", L"sitting", 3}, {L"ab", L"ba", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(EditDistance(c.a, c.b), c.d);
    }
}

TEST(AutoCorrect, KeywordListCorrectsAtOnceOrOffers) {
    Editor e(L"x selcet", dbMySql);
    e.opts.autoCorrKw = 1;
    e.opts.autoCorrLst = L"frmo=FROM\r\nselcet=SELECT\r\nSELECT\r\nselect\r\nwhere\r\n";
    EXPECT_EQ(e.Run(), L"x SELECT");
    EXPECT_EQ(e.host.notice, L"\"selcet\" to \"SELECT\"");
    EXPECT_EQ(e.ac.List(e.opts).size(), 4u); // "select" is a duplicate of "SELECT"
    // A line of just the keyword fixes its letter case.
    Editor lower(L"a select", dbMySql);
    lower.opts = e.opts;
    lower.opts.autoCorrKw = 1;
    EXPECT_EQ(lower.Run(), L"a SELECT");
    // A word that is only the start of an entry is no match.
    Editor part(L"a sel", dbMySql);
    part.opts.autoCorrKw = 1;
    part.opts.autoCorrLst = e.opts.autoCorrLst;
    EXPECT_EQ(part.Run(), L"a sel");
    EXPECT_EQ(part.ac.FindKwCorrection(part.opts, L"FRMO"), 0);
    // Mode 2 offers, and the offer applies when its balloon is clicked.
    Editor offer(L"select a frmo", dbMySql);
    offer.opts.autoCorrKw = 2;
    offer.opts.autoCorrLst = e.opts.autoCorrLst;
    EXPECT_EQ(offer.Run(), L"select a frmo");
    EXPECT_EQ(offer.host.offer,
              L"It seems like the keyword has been misspelled. Click this balloon to correct it with \"FROM\".");
    offer.mem->SetCaret(3); // the user moved on
    TExecMsgArr syn(2);
    syn[0].errLine = 0, syn[0].errPos = 0, syn[0].errLen = 6; // before the word: stays
    syn[1].errLine = 0, syn[1].errPos = 9, syn[1].errLen = 4;
    offer.ac.AutoCorrectName(offer.em, false, syn, offer.host);
    EXPECT_EQ(offer.mem->GetText(), L"select a FROM");
    EXPECT_EQ(offer.mem->FSel.sPos, 3);
    EXPECT_EQ(syn.size(), 1u);
    EXPECT_TRUE(offer.host.markers);
    EXPECT_TRUE(offer.host.idle);
    EXPECT_LT(offer.ac.autoCorrPos.pos.sPos, 0);
}

TEST(AutoCorrect, OfferDiscardedOnReset) {
    Editor e(L"select a frmo", dbMySql);
    e.opts.autoCorrKw = 2;
    e.opts.autoCorrLst = L"frmo=FROM";
    e.Run();
    TExecMsgArr syn;
    e.ac.AutoCorrectName(e.em, true, syn, e.host);
    e.ac.AutoCorrectName(e.em, false, syn, e.host);
    EXPECT_EQ(e.mem->GetText(), L"select a frmo");
}

TEST(AutoCorrect, NamesWithinAFifthOfTheirLength) {
    struct Case {
        const wchar_t* text;
        const wchar_t* name;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"select custmername", L"CustomerName", L"select CustomerName"},          // distance 1 of 12
        {L"select abcdefghxx", L"abcdefghij", L"select abcdefghij"},               // 2 of 10: accepted
        {L"select abcdefgxxx", L"abcdefghij", L"select abcdefgxxx"},               // 3 of 10: not
        {L"select customername", L"CUSTOMERNAME", L"select customername"},         // distance 0: no change
        {L"select 1abc", L"abc", L"select 1abc"},                                  // starts with a digit
        {L"select a -- custmername", L"CustomerName", L"select a -- custmername"}, // in a comment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Editor e(c.text, dbMySql);
        e.opts.autoCorrNm = 1;
        e.host.have = true;
        e.host.names.arrayId = 5;
        e.host.names.names = {L"other", c.name};
        EXPECT_EQ(e.Run(), c.result);
    }
    // A qualified name follows its own mode, and an array id of 1 means nothing to compare with.
    Editor q(L"select s.custmer", dbMySql);
    q.opts.autoCorrNm = 1;
    q.host.have = true;
    q.host.names = {5, true, true, {L"customer"}};
    EXPECT_EQ(q.Run(), L"select s.custmer");
    q.opts.autoCorrQn = 2;
    q.Run();
    EXPECT_NE(q.host.offer.find(L"object name"), std::wstring::npos);
    Editor none(L"select custmer", dbMySql);
    none.opts.autoCorrNm = 1;
    none.host.have = true;
    none.host.names = {1, false, false, {L"customer"}};
    EXPECT_EQ(none.Run(), L"select custmer");
}

TEST(AutoCorrect, DeclaredVariablesAreNotCorrectedInsideTheirDeclare) {
    Editor in(L"DECLARE @counter int, @countr", dbSqlServer);
    in.opts.autoCorrNm = 1;
    EXPECT_EQ(in.Run(), L"DECLARE @counter int, @countr");
    Editor later(L"DECLARE @counter int;\nSET @countr", dbSqlServer);
    later.opts.autoCorrNm = 1;
    EXPECT_EQ(later.Run(), L"DECLARE @counter int;\nSET @counter");
}

TEST(AutoCorrect, AnExceptionIsSwallowed) {
    Editor e(L"select custmer", dbMySql);
    e.opts.autoCorrNm = 1;
    e.host.throws = true;
    EXPECT_NO_THROW(e.Run());
    EXPECT_EQ(e.mem->GetText(), L"select custmer");
}

} // namespace qv
