// The target options dialog's model: rows, dependent lists and what OK writes.
#include <gtest/gtest.h>

#include "attach/TargetOptions.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

// A preference tree with one Oracle and one PostgreSQL entry of each sort, except for refactoring
// rules, which exist for PostgreSQL alone, and a target set to the Oracle ones. The plain pointers
// refer to nodes added under root.
struct Tree {
    TPrefsRoot root{L""};
    TAssistPref *ora, *pg;
    TFormatRulesPref *oraStyle, *pgStyle;
    TSnipsPref *oraSnips, *pgSnips;
    TrfRulesPref* pgRules;
    TTargetPref* trg;
    // The global list is copied by this initializer before the constructor's body replaces it. The
    // destructor puts it back, so the entries made here don't reach other tests.
    std::vector<TSqlRefEntry> keep = SqlRefList;
    Tree() {
        ora = Add<TAssistPref>(root.assists.get(), L"Oracle");
        ora->dbType = dbOracle;
        pg = Add<TAssistPref>(root.assists.get(), L"PostgreSQL");
        pg->dbType = dbPostgre;
        // Styles sit one level deeper than the other choices: the database kind is set on the
        // format node, and the style below it gets none of its own.
        auto* f1 = Add<TFormatPref>(root.formats.get(), L"Oracle formats");
        f1->dbType = dbOracle;
        oraStyle = Add<TFormatRulesPref>(f1, L"Oracle style");
        auto* f2 = Add<TFormatPref>(root.formats.get(), L"PG formats");
        f2->dbType = dbPostgre;
        pgStyle = Add<TFormatRulesPref>(f2, L"PG style");
        oraSnips = Add<TSnipsPref>(root.snips.get(), L"Oracle snippets");
        oraSnips->dbType = dbOracle;
        pgSnips = Add<TSnipsPref>(root.snips.get(), L"PG snippets");
        pgSnips->dbType = dbPostgre;
        pgRules = Add<TrfRulesPref>(root.rfRules.get(), L"PG rules");
        pgRules->dbType = dbPostgre;
        // The first number is the one a target stores in sqlRef: 12 selects "Oracle 19" and 21
        // "PostgreSQL auto".
        SqlRefList = {{11, dbOracle, 0, L"Oracle auto"},
                      {12, dbOracle, 19, L"Oracle 19"},
                      {21, dbPostgre, 0, L"PostgreSQL auto"}};
        // The caption stays empty, so the caption row has to show the program and class names
        // instead.
        trg = Add<TTargetPref>(root.targets.get(), L"");
        trg->SetExeName(L"ssms.exe");
        trg->clsName = L"VsTextEditPane";
        trg->assist = ora;
        trg->rules = oraStyle;
        trg->snips = oraSnips;
        trg->sqlRef = 12;
        trg->scope = tsProcess;
        trg->selKey = 2;
    }
    ~Tree() { SqlRefList = keep; }
    // The cast isn't checked at run time, so T must be the node type that this group's AddKid
    // creates.
    template <class T>
    static T* Add(TPrefGroup* g, const wchar_t* caption) {
        auto* p = static_cast<T*>(g->AddKid());
        p->FCaption = caption;
        return p;
    }
};

// Reduces the choices to their texts in list order, so that one comparison covers content, order
// and count.
std::vector<std::wstring> Texts(const std::vector<TTrgChoice>& l) {
    std::vector<std::wstring> r;
    for (const auto& c : l) r.push_back(c.text);
    return r;
}

} // namespace

TEST(TargetOptions, RowsAndChoicesShowThePreference) {
    Tree t;
    TTargetOptionsModel m(*t.trg, t.root, L"C:\\Tools\\Ssms.exe", L"Query - Studio");
    EXPECT_EQ(m.rows[trCaption].value, L"ssms.exe VsTextEditPane"); // no caption of its own
    EXPECT_EQ(m.rows[trScope].value, L"Current Process");
    EXPECT_EQ(m.rows[trSelKey].value, L"Enter,Tab");
    EXPECT_EQ(m.rows[trEnabled].value, L"True");
    // The stored name comes first, then the running program's path, then the file name from that
    // path. "Ssms.exe" is listed beside "ssms.exe" although they differ only in case.
    EXPECT_EQ(Texts(m.rows[trExeName].picks),
              (std::vector<std::wstring>{L"ssms.exe", L"C:\\Tools\\Ssms.exe", L"Ssms.exe"}));
    EXPECT_EQ(m.rows[trClass].edit, TTrgRowEdit::ReadOnly);
    EXPECT_EQ(Texts(m.assists), (std::vector<std::wstring>{L"None", L"Oracle", L"PostgreSQL"}));
    // The selection is a position in the list, so the tests look up the entry there and compare
    // its node or value instead of the position.
    EXPECT_EQ(m.assists[size_t(m.assistSel)].node, t.ora);
    // The PostgreSQL reference is left out because the target's assistance is Oracle; "None" and
    // "Automatic" come on top of the list's own entries.
    EXPECT_EQ(Texts(m.sqlRefs), (std::vector<std::wstring>{L"None", L"Automatic", L"Oracle auto", L"Oracle 19"}));
    EXPECT_EQ(m.sqlRefs[size_t(m.sqlRefSel)].value, 12);
    EXPECT_EQ(Texts(m.formats), (std::vector<std::wstring>{L"None", L"Oracle style"}));
    EXPECT_EQ(m.formats[size_t(m.formatSel)].node, t.oraStyle);
    EXPECT_EQ(m.rfSel, 0); // no Oracle refactoring rules: "None"
}

TEST(TargetOptions, AnotherAssistanceKindResetsTheDependentChoices) {
    Tree t;
    TTargetOptionsModel m(*t.trg, t.root, L"C:\\ssms.exe", L"");
    // Position 2 is PostgreSQL, after "None" and "Oracle". The target still holds Oracle choices,
    // so each one found below must have been replaced by this call.
    m.SelectAssist(2);
    EXPECT_EQ(Texts(m.snips), (std::vector<std::wstring>{L"None", L"PG snippets"}));
    EXPECT_EQ(m.sqlRefs[size_t(m.sqlRefSel)].value, 21); // the kind's automatic reference
    EXPECT_EQ(m.formats[size_t(m.formatSel)].node, t.pgStyle);
    EXPECT_EQ(m.snips[size_t(m.snipsSel)].node, t.pgSnips);
    EXPECT_EQ(m.rfRules[size_t(m.rfSel)].node, t.pgRules);
    m.SelectAssist(0); // "None" keeps the lists as they are
    EXPECT_EQ(Texts(m.snips), (std::vector<std::wstring>{L"None", L"PG snippets"}));
    m.FillDependentLists(); // and with the lists refilled for no kind, every kind is offered
    EXPECT_EQ(Texts(m.snips), (std::vector<std::wstring>{L"None", L"Oracle snippets", L"PG snippets"}));
}

TEST(TargetOptions, OkWritesTheRowsAndChoices) {
    Tree t;
    TTargetOptionsModel m(*t.trg, t.root, L"C:\\ssms.exe", L"");
    m.rows[trCaption].value = L"Studio editor";
    m.rows[trScope].value = L"Somewhere"; // not in the pick list: 0
    m.rows[trIntegr].value = L"Full";
    m.rows[trHotTrack].value = L"False";
    // The asterisks stand for any text, so "My Studio 18" matches further down.
    m.rows[trTitle].value = L"*Studio*";
    m.SelectAssist(2);
    // Apply can point its argument at another node, so it gets a local copy of the pointer and
    // t.trg stays for the comparison.
    TTargetPref* p = t.trg;
    m.Apply(p);
    EXPECT_EQ(p, t.trg);
    EXPECT_EQ(p->FCaption, L"Studio editor");
    // The target started as tsProcess, so tsGlobal shows that the unknown text was written as 0
    // and not skipped.
    EXPECT_EQ(p->scope, tsGlobal);
    EXPECT_EQ(p->integr, tiFull);
    EXPECT_FALSE(p->hotTrack);
    EXPECT_TRUE(p->IsTargetTitle(L"My Studio 18"));
    EXPECT_EQ(p->assist, t.pg);
    EXPECT_EQ(p->snips, t.pgSnips);
    EXPECT_EQ(p->sqlRef, 21);

    // Built after the first Apply, so this model starts from PostgreSQL, and choosing Oracle is a
    // real change of kind.
    TTargetOptionsModel o(*t.trg, t.root, L"C:\\ssms.exe", L"");
    o.SelectAssist(1);
    o.Apply(p);
    EXPECT_EQ(p->dcType, dcOci);
}

TEST(TargetOptions, CurrentWindowScopeEditsACopyAndLeavesTheSharedOne) {
    Tree t;
    // Taken before Apply, to show that exactly one node is added.
    const int count = t.root.targets->Count();
    TTargetOptionsModel m(*t.trg, t.root, L"C:\\ssms.exe", L"");
    m.rows[trScope].value = L"Current Window";
    m.rows[trCaption].value = L"Only here";
    TTargetPref* p = t.trg;
    m.Apply(p);
    // A fatal check, because the lines after it compare the two nodes and mean nothing if both
    // pointers are the same.
    ASSERT_NE(p, t.trg);
    EXPECT_EQ(t.root.targets->Count(), count + 1);
    EXPECT_EQ(p->parent, t.trg->parent);
    EXPECT_EQ(p->FCaption, L"Only here");
    EXPECT_EQ(p->scope, tsWindow);
    // The shared target keeps its empty caption and its process scope; the edited values went into
    // the copy.
    EXPECT_EQ(t.trg->FCaption, L"");
    EXPECT_EQ(t.trg->scope, tsProcess);
}

} // namespace qv
