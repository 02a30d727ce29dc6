#include "tools/targetform/TargetFormFixture.h"

#include <memory>

#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

std::unique_ptr<TPrefsRoot> gRoot;

template <class T>
T* Add(TPrefGroup* g, const wchar_t* caption) {
    auto* p = static_cast<T*>(g->AddKid());
    p->FCaption = caption;
    return p;
}

} // namespace

TTargetPref* NewTargetFormFixture() {
    gRoot.reset();
    gRoot = std::make_unique<TPrefsRoot>(L"");
    TPrefsRoot& r = *gRoot;
    auto* ora = Add<TAssistPref>(r.assists.get(), L"Oracle");
    ora->dbType = dbOracle;
    auto* pg = Add<TAssistPref>(r.assists.get(), L"PostgreSQL");
    pg->dbType = dbPostgre;
    auto* f1 = Add<TFormatPref>(r.formats.get(), L"Oracle formats");
    f1->dbType = dbOracle;
    auto* oraStyle = Add<TFormatRulesPref>(f1, L"Oracle compact");
    auto* f2 = Add<TFormatPref>(r.formats.get(), L"PG formats");
    f2->dbType = dbPostgre;
    Add<TFormatRulesPref>(f2, L"PostgreSQL standard");
    Add<TSnipsPref>(r.snips.get(), L"Oracle snippets")->dbType = dbOracle;
    Add<TSnipsPref>(r.snips.get(), L"PostgreSQL snippets")->dbType = dbPostgre;
    Add<TrfRulesPref>(r.rfRules.get(), L"PostgreSQL refactoring")->dbType = dbPostgre;
    SqlRefList = {{11, dbOracle, 0, L"Oracle (automatic)"},
                  {12, dbOracle, 19, L"Oracle 19c"},
                  {21, dbPostgre, 0, L"PostgreSQL (automatic)"}};
    auto* t = Add<TTargetPref>(r.targets.get(), L"");
    t->SetExeName(L"ssms.exe");
    t->clsName = L"VsTextEditPane";
    t->assist = ora;
    t->rules = oraStyle;
    t->sqlRef = 12;
    t->scope = tsProcess;
    return t;
}

std::wstring DescribeTargetPref(const TTargetPref* p) {
    auto cap = [](const TPref* x) { return x ? x->Caption() : std::wstring(L"-"); };
    return p->FCaption + L"|" + std::to_wstring(p->scope) + L"|" + cap(p->assist) + L"|" + cap(p->snips) + L"|" +
           std::to_wstring(p->sqlRef) + L"|" + std::to_wstring(p->dcType);
}

int FixtureTargetCount() { return gRoot ? gRoot->targets->Count() : 0; }

} // namespace qv
