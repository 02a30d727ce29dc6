// The factory query files: every kind they name, captions, version variants, bad names refused.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include <cwchar>
#include <cwctype>

namespace qv {

TEST(FactoryQueries, EveryFileBecomesAQueryOfItsKind) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << std::string(err.begin(), err.end());
    struct Need {
        TDbType db;
        TQueryType qt;
    };
    // The least the folder must hold, not the whole of it: kinds beyond these pass unnoticed.
    const Need needs[] = {
        {dbPostgre, qtDatabases}, {dbPostgre, qtSchemas},   {dbPostgre, qtObjects},   {dbPostgre, qtColumns},
        {dbPostgre, qtArgs},      {dbPostgre, qtJoins},     {dbPostgre, qtContext},   {dbPostgre, qtObjType},
        {dbMySql, qtSchemas},     {dbMySql, qtObjects},     {dbMySql, qtColumns},     {dbMySql, qtArgs},
        {dbMySql, qtJoins},       {dbMySql, qtContext},     {dbSqlite, qtObjects},    {dbSqlite, qtContext},
        {dbSqlServer, qtObjects}, {dbSqlServer, qtColumns}, {dbSqlServer, qtSynonym}, {dbOracle, qtObjects}};
    for (const Need& n : needs) {
        SCOPED_TRACE(testing::Message() << int(n.db) << "/" << int(n.qt));
        int found = 0;
        for (auto& q : qs)
            if (q->dbType == n.db && q->queryType == n.qt && !q->queryText.empty()) ++found;
        // At least one and not exactly one, because version variants of a kind are separate
        // queries with the same dbType and queryType.
        EXPECT_GE(found, 1);
    }
    int pgObjects = 0;
    for (auto& q : qs)
        if (q->dbType == dbPostgre && q->queryType == qtObjects) {
            ++pgObjects;
            EXPECT_EQ(q->Caption(), L"PostgreSQL Objects");
            // The major version sits above the low 16 bits, so the variant for version 11 has
            // minVer 11 * 65536 = 720896. Zero marks the base. Both carry the same caption, which
            // is how a variant is tied to its base.
            EXPECT_TRUE(q->minVer == 0 || q->minVer == 11u << 16);
        }
    EXPECT_EQ(pgObjects, 2);
    // Every SQL Server query but the databases one reads the database the request names.
    for (auto& q : qs)
        if (q->dbType == dbSqlServer && q->queryType != qtDatabases && q->queryType != qtContext &&
            q->queryType != qtSessionId) {
            // The context and session id queries are exempt as well as the databases one.
            EXPECT_NE(q->queryText.find(L"/*db.*/"), std::wstring::npos) << int(q->queryType);
        }
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    std::vector<TQueryPref*> view;
    BindFactoryQueries(pref, qs, view);
    ASSERT_NE(pref.query[qtObjects], nullptr);
    // Of the two object queries the slot must get the base. The variant is reachable through view
    // only, which is why view has to hold every query of every database kind.
    EXPECT_EQ(pref.query[qtObjects]->minVer, 0u);
    // A kind without a file for this database leaves its slot null, so users of the slots must
    // allow for that.
    EXPECT_EQ(pref.query[qtSynonym], nullptr);
    EXPECT_EQ(view.size(), qs.size());
}

TEST(FactoryQueries, AFileOutsideTheSchemeIsRefusedWhole) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    EXPECT_FALSE(LoadFactoryQueries(QV_TEST_DATA_DIR "/badqueries", qs, err));
    EXPECT_NE(err.find(L"qtNoSuchKind"), std::wstring::npos);
    // No query may stay behind after a refusal, or a caller could go on with part of the set.
    EXPECT_TRUE(qs.empty());
}

TEST(FactoryQueries, FoldersEmptyFilesAndImpossibleVersionsAreRefusedByName) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name; // under postgresql/
        bool folder;
        const char* text;
        const wchar_t* error; // empty: accepted
    };
    // The version cases sit on both sides of the limit: a part of 65535 still fits in 16 bits and
    // is accepted, 65536 is the first refused. A part that is missing, as in "9..4" or after a
    // bare @, is an error and not a zero.
    const Case cases[] = {
        {"qtObjects.sql", true, "", L"Not a query file"},
        {"qtObjects.sql", false, "", L"Empty query file"},
        {"qtObjects.sql", false, " \r\n\t", L"Empty query file"},
        {"qtObjects@99999999999.99999999999.sql", false, "select 1", L"Bad version"},
        {"qtObjects@65536.sql", false, "select 1", L"Bad version"},
        {"qtObjects@9.x.sql", false, "select 1", L"Bad version"},
        {"qtObjects@9..4.sql", false, "select 1", L"Bad version"},
        {"qtObjects@.sql", false, "select 1", L"Bad version"},
        {"qtObjects@9.4.sql", false, "select 1", L""},
        {"qtObjects@65535.65535.sql", false, "select 1", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder with a single entry, so the outcome depends on that entry
        // alone.
        const fs::path dir = fs::temp_directory_path() / ("qv_factory_" + std::to_string(std::rand()));
        fs::create_directories(dir / "postgresql");
        // A directory with a valid query file name must be refused, not skipped. In the other
        // branch binary mode keeps the whitespace-only text exactly as the table gives it.
        if (c.folder)
            fs::create_directories(dir / "postgresql" / c.name);
        else
            std::ofstream(dir / "postgresql" / c.name, std::ios::binary) << c.text;
        std::vector<std::unique_ptr<TQueryPref>> qs;
        std::wstring err;
        const bool ok = LoadFactoryQueries(dir.string(), qs, err);
        // Tests the first character: the empty string marks a case that must load.
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find(c.error), std::wstring::npos) << std::string(err.begin(), err.end());
            // The message must name the offending entry as well as the reason, so that someone can
            // find it among many files.
            EXPECT_NE(err.find(L"qtObjects"), std::wstring::npos);
            EXPECT_TRUE(qs.empty());
        } else {
            EXPECT_TRUE(ok) << std::string(err.begin(), err.end());
            // One file under postgresql gives two queries. This is an ASSERT because the next line
            // reads qs[0].
            ASSERT_EQ(qs.size(), 2u); // PostgreSQL and Greenplum
            // A version variant is accepted here although the folder has no base file for its
            // kind; the loader does not insist on one.
            EXPECT_NE(qs[0]->minVer, 0u);
        }
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        fs::remove_all(dir, ec);
    }
}

TEST(FactoryQueries, GreenplumSharesEveryPostgreSqlTextAndRedshiftHasItsOwn) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << std::string(err.begin(), err.end());
    int pg = 0, gp = 0;
    for (auto& q : qs) {
        if (q->dbType == dbGreenplum) ++gp;
        if (q->dbType != dbPostgre) continue;
        ++pg;
        SCOPED_TRACE(testing::Message() << int(q->queryType) << " minVer " << q->minVer);
        // Exactly one twin for each PostgreSQL query, together with equal totals below, makes the
        // pairing one to one. A Greenplum query with no PostgreSQL partner would pass this loop
        // but push gp above pg.
        int twins = 0;
        for (auto& g : qs)
            if (g->dbType == dbGreenplum && g->queryType == q->queryType && g->minVer == q->minVer) {
                ++twins;
                EXPECT_EQ(g->queryText, q->queryText);
                // "Greenplum " is ten characters with its space.
                EXPECT_EQ(g->Caption().substr(0, 10), L"Greenplum ");
            }
        EXPECT_EQ(twins, 1);
    }
    // Without any PostgreSQL query the loop would check nothing and the totals would agree at 0.
    EXPECT_GT(pg, 0);
    EXPECT_EQ(gp, pg);
    TAssistPref pref(nullptr);
    pref.dbType = dbGreenplum;
    std::vector<TQueryPref*> view;
    BindFactoryQueries(pref, qs, view);
    ASSERT_NE(pref.query[qtObjects], nullptr);
    EXPECT_EQ(pref.query[qtObjects]->dbType, dbGreenplum);
    EXPECT_EQ(pref.query[qtObjects]->minVer, 0u);
    // Redshift reports 8.0.2 whatever its release: one text per kind, none a version variant.
    pref.dbType = dbRedshift;
    // The same pref and view are bound a second time. The null checks below therefore also require
    // that no Greenplum query is left in a slot for which Redshift has no text.
    BindFactoryQueries(pref, qs, view);
    for (TQueryType qt : {qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtJoins, qtContext}) {
        SCOPED_TRACE(int(qt));
        ASSERT_NE(pref.query[qt], nullptr);
        EXPECT_EQ(pref.query[qt]->dbType, dbRedshift);
    }
    EXPECT_EQ(pref.query[qtObjects]->Caption(), L"Amazon Redshift Objects");
    EXPECT_EQ(pref.query[qtTriggers], nullptr); // Redshift has no triggers
    EXPECT_EQ(pref.query[qtObjType], nullptr);  // nor user-defined types
    for (auto& q : qs)
        if (q->dbType == dbRedshift) {
            EXPECT_EQ(q->minVer, 0u) << int(q->queryType);
        }
}

// Redshift's leader node parses the 8.0 grammar and refuses (or, worse, runs unsupported) later
// constructs; its documentation lists set-returning, array and network functions as unsupported.
// Each Redshift text is scanned, comments left out, for what the PostgreSQL texts use instead.
TEST(FactoryQueries, RedshiftTextsAvoidWhatItsCatalogueLacks) {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << std::string(err.begin(), err.end());
    // Matched as plain substrings of the lowered text, so entries must be lower case and a hit
    // inside a longer name counts too. Spacing matters, which is why "any (" and "any(" are both
    // listed.
    const wchar_t* const banned[] = {
        L"lateral",      L"ordinality",  L"unnest",         L"generate_series", L"generate_subscripts",
        L"array_upper",  L"array_lower", L"array_length",   L"cardinality",     L"any (",
        L"any(",         L"inet_",       L"host(",          L"proiswindow",     L"proisagg",
        L"tgisinternal", L"pg_trigger",  L"pg_sequence",    L"nextval",         L"string_agg",
        L"array_agg",    L"filter (",    L"with recursive", L"::int2[]"};
    int rs = 0;
    for (auto& q : qs) {
        if (q->dbType != dbRedshift) continue;
        ++rs;
        SCOPED_TRACE(int(q->queryType));
        // Lower case, comments blanked.
        std::wstring t;
        const std::wstring& s = q->queryText;
        // Only line comments are dropped; text in block comments is scanned like code. The inner
        // loop stops on the newline and the outer ++i then skips it, so one space stands for both
        // and keeps the neighbouring words apart: "a--x\nb" becomes "a b".
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == L'-' && i + 1 < s.size() && s[i + 1] == L'-') {
                while (i < s.size() && s[i] != L'\n') ++i;
                t += L' ';
                continue;
            }
            t += std::towlower(s[i]);
        }
        for (const wchar_t* b : banned) {
            EXPECT_EQ(t.find(b), std::wstring::npos) << std::string(b, b + std::wcslen(b));
        }
        // prokind lives in PG_PROC_INFO only; Redshift's pg_proc is the 8.0 one.
        for (size_t at = t.find(L"pg_proc"); at != std::wstring::npos; at = t.find(L"pg_proc", at + 1)) {
            // pg_proc_info is 12 characters long and starts with pg_proc, so each hit is compared
            // at that length. "pg_proc p" fails, and so does a pg_proc at the very end of the
            // text, where fewer characters are left to compare.
            EXPECT_EQ(t.compare(at, 12, L"pg_proc_info"), 0) << "pg_proc used directly";
        }
        if (t.find(L"prokind") != std::wstring::npos) {
            EXPECT_NE(t.find(L"pg_proc_info"), std::wstring::npos);
        }
        // A text that was all comments would pass every check for absent words, so some query must
        // remain.
        EXPECT_NE(t.find(L"select"), std::wstring::npos);
    }
    // Seven is the number of kinds the test above requires for Redshift. It also keeps this test
    // from passing with no text scanned.
    EXPECT_GE(rs, 7);
}

} // namespace qv
