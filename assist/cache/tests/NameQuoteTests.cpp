// Names as completion writes them: the quoting option decides, the kind's rules fill in.
#include <gtest/gtest.h>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/CtxTypes.h"

namespace qv {

TEST(QuoteObjName, FollowsTheQuotingOption) {
    struct Case {
        TDbType kind;
        wchar_t opt;
        const wchar_t* name;
        const wchar_t* written;
    };
    const Case cases[] = {
        {dbSqlServer, 0, L"orders", L"orders"},             // needs nothing: written plain
        {dbSqlServer, 0, L"order lines", L"[order lines]"}, // a blank: the kind's brackets
        {dbSqlServer, L'[', L"orders", L"[orders]"},        // always brackets
        {dbSqlServer, L'"', L"orders", L"\"orders\""},      // always the option's character
        {dbSqlServer, L'"', L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {dbSqlServer, L'[', L"#work", L"#work"},             // temporary names never
        {dbSqlServer, L'-', L"order lines", L"order lines"}, // never
        {dbMySql, 0, L"order lines", L"`order lines`"},
        {dbMySql, 0, L"orders", L"orders"},
        {dbPostgre, 0, L"Orders", L"\"Orders\""}, // upper case would fold
        {dbPostgre, 0, L"orders", L"orders"},
        {dbOracle, 0, L"Orders", L"\"Orders\""}, // lower case would fold
        {dbOracle, 0, L"ORDERS", L"ORDERS"},
        {dbSqlite, 0, L"1st", L"\"1st\""}, // a leading digit
    };
    for (const Case& c : cases) {
        TAssistData ad;
        ad.dbType = c.kind;
        ad.ctxType = ctxFrom;
        EXPECT_EQ(QuoteObjName(ad, c.opt, c.name), c.written) << int(c.kind) << " '" << char(c.opt) << "'";
    }
    // Contexts that take names as typed never get quotes, whatever the option.
    TAssistData ad;
    ad.dbType = dbSqlServer;
    ad.ctxType = ctxHistory;
    EXPECT_EQ(QuoteObjName(ad, L'[', L"order lines"), L"order lines");
}

TEST(QuoteObjName, QualifiersUseTheOptionToo) {
    TCacheRaw db = TCacheRaw::Zero(), sch = TCacheRaw::Zero();
    db.SetName(L"Sales");
    sch.SetName(L"dbo");
    TCacheObject dbo{&db, nullptr, {0}, 0}, scho{&sch, nullptr, {0}, 0};
    TAssistData ad;
    ad.dbType = dbSqlServer;
    ad.ctxType = ctxFrom;
    ad.pobj[1] = &dbo;
    ad.pobj[2] = &scho;
    EXPECT_EQ(QualifyPrefix(ad, 0, otTable, 3, 2), L"Sales.dbo.");
    EXPECT_EQ(QualifyPrefix(ad, L'[', otTable, 3, 2), L"[Sales].[dbo].");
    EXPECT_EQ(QualifyPrefix(ad, L'-', otTable, 3, 1), L"dbo.");
}

} // namespace qv
