// Auto-correct of object and column names against the catalogue of the PostgreSQL test server
// (scripts/servers.sh; source build/servers/env.sh): the completion manager names the array of
// candidates for the word at the caret and the kinds to consider.
#include <gtest/gtest.h>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "assist/cache/tests/TypingTarget.h"
#include "attach/AutoCorrect.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

struct TCatalogHost : TAutoCorrHost {
    TAssistManager* am = nullptr;
    TAssistTarget* t = nullptr;
    std::wstring notice;
    bool GetAutoCorr(TAutoCorrNames& out) override { return AutoCorrNames(*am, *t, out); }
    void Notice(const std::wstring& text, const TEditPos&) override { notice = text; }
};

} // namespace

TEST(AutoCorrectCatalog, MisspelledTablesAndColumnsAreCorrectedFromTheCatalogue) {
    TFactoryManager f;
    ASSERT_TRUE(f.Connect(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(Executed(*f.am, std::vector<std::wstring>{
                                    L"DROP TABLE IF EXISTS h38_employees", L"DROP VIEW IF EXISTS h38_department_view",
                                    L"DROP TABLE IF EXISTS h38_departments",
                                    L"CREATE TABLE h38_departments (id int PRIMARY KEY, department_code text)",
                                    L"CREATE VIEW h38_department_view AS SELECT * FROM h38_departments",
                                    L"CREATE TABLE h38_employees (id int, department_id int)"}));
    f.am->cache->Clear(true);
    TTypingTarget t(dbPostgre);
    t.am = f.am.get();
    TCatalogHost host;
    host.am = f.am.get();
    host.t = &t;
    f.pref.autoCorrNm = 1;
    f.pref.autoCorrQn = 1;
    struct Case {
        const wchar_t* text; // the caret at '|', right after the word
        const wchar_t* after;
        bool typed; // corrected as an object name
    };
    static const Case cases[] = {
        {L"SELECT * FROM h38_departmnts|", L"SELECT * FROM h38_departments", true},
        {L"SELECT * FROM public.h38_employes|", L"SELECT * FROM public.h38_employees", true},
        {L"SELECT * FROM h38_departments WHERE departmnt_code|", L"SELECT * FROM h38_departments WHERE department_code",
         false},
        {L"SELECT d.departmen_code| FROM h38_departments d", L"SELECT d.department_code FROM h38_departments d", false},
        {L"DELETE FROM h38_employes|", L"DELETE FROM h38_employees", true},
        // Nothing to correct: a known name, a list of values, a schema that is not the one in use.
        {L"SELECT * FROM h38_departments|", L"SELECT * FROM h38_departments", false},
        {L"INSERT INTO h38_employees VALUES (departmnt_id|", L"INSERT INTO h38_employees VALUES (departmnt_id", false},
        {L"SELECT * FROM other_schema.h38_employes|", L"SELECT * FROM other_schema.h38_employes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const TCaretMarked m = SplitCaretMark(c.text);
        t.Mem().SetText(m.text);
        t.Mem().SetCaret(m.caret);
        t.em.commState = -1;
        host.notice.clear();
        TAutoCorrNames names;
        const bool offered = AutoCorrNames(*f.am, t, names);
        TAutoCorrect ac;
        ac.AutoCorrect(t.em, f.pref, host);
        EXPECT_EQ(t.Mem().GetText(), c.after);
        if (std::wstring(c.after) != m.text) {
            ASSERT_TRUE(offered);
            EXPECT_EQ(names.typed, c.typed); // an object name, or a column name
            EXPECT_NE(host.notice, L"");
        } else {
            EXPECT_EQ(host.notice, L"");
        }
    }
    // The manager's own answer for a misspelled object: the schema's objects, tables and views.
    t.Mem().SetText(L"SELECT * FROM h38_departmnts");
    t.Mem().SetCaret(28);
    bool qual = true;
    TObjSet kinds = 0;
    const int arr = f.am->GetAutoCorr(&t, nullptr, qual, kinds);
    EXPECT_GT(arr, 1);
    EXPECT_FALSE(qual);
    EXPECT_NE(kinds & ObjBit(otTable), 0u);
    EXPECT_NE(kinds & ObjBit(otView), 0u);
    EXPECT_EQ(kinds & ObjBit(otProc), 0u);
    ASSERT_TRUE(Executed(*f.am, std::vector<std::wstring>{L"DROP TABLE h38_employees", L"DROP VIEW h38_department_view",
                                                          L"DROP TABLE h38_departments"}));
}

} // namespace qv
