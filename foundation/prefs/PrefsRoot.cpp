#include "foundation/prefs/PrefsRoot.h"

#include "foundation/Global.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <filesystem>
#include <typeinfo>

namespace qv {

std::wstring PrefsFileOverride;

namespace {
template <class G>
std::unique_ptr<G> Top(TPrefsRoot& r, TPrefClass kid) {
    return std::unique_ptr<G>(static_cast<G*>(r.AddKid(&PrefClassOf<G>, kid)));
}

template <class T, class G>
T* FirstOfKind(const G& group, int dbType) {
    for (int i = 0; i < group.Count(); ++i)
        if (auto* k = dynamic_cast<T*>(group.Kid(i)); k && k->dbType == dbType) return k;
    return nullptr;
}
} // namespace

TPrefsRoot::TPrefsRoot(const std::wstring& fileName) : TPrefRoot(fileName) {
    utTempls = Top<TPrefGroup>(*this, &PrefClassOf<TutTemplates>);
    rfRules = Top<TPrefGroup>(*this, &PrefClassOf<TrfRulesPref>);
    snips = Top<TPrefGroup>(*this, &PrefClassOf<TSnipsPref>);
    formats = Top<TPrefGroup>(*this, &PrefClassOf<TFormatPref>);
    copySql = Top<TPrefGroup>(*this, &PrefClassOf<TCopySqlPref>);
    assists = Top<TPrefGroup>(*this, &PrefClassOf<TAssistPref>);
    conns = Top<TConnectGrPref>(*this, &PrefClassOf<TConnectPref>);
    connGrs = Top<TPrefGroup>(*this, &PrefClassOf<TConnectGrPref>);
    queries = Top<TPrefGroup>(*this, &PrefClassOf<TQueryPref>);
    targets = Top<TPrefGroup>(*this, &PrefClassOf<TTargetPref>);
    options.reset(static_cast<TOptionsPref*>(AddKid(&PrefClassOf<TOptionsPref>)));
    options->version = 90200;
    dataGenPref = Top<TDataGenPref>(*this, &PrefClassOf<TColumnAssoc>);
    custMenus = Top<TPrefGroup>(*this, &PrefClassOf<TCustomMenuPref>);
    scsPrj = Top<TSCSPrefs>(*this, &PrefClassOf<TSCSProjectPref>);
    bulks = Top<TPrefGroup>(*this, &PrefClassOf<TBulksPref>);
    schemaCmp = Top<TPrefGroup>(*this, &PrefClassOf<TSchemaComparePref>);
}

TPrefsRoot::~TPrefsRoot() {
    // Styles leave the index as they are freed; groups share the connections list.
    utTempls.reset();
    rfRules.reset();
    snips.reset();
    formats.reset();
    copySql.reset();
    assists.reset();
    connGrs.reset();
    conns.reset();
    queries.reset();
    targets.reset();
    options.reset();
    dataGenPref.reset();
    rules.clear();
    custMenus.reset();
    scsPrj.reset();
    bulks.reset();
    schemaCmp.reset();
    custCmds.reset();
}

TPref* TPrefsRoot::TopNode(const std::wstring& s) const {
    if (s == L"utTempls") return utTempls.get();
    if (s == L"rfRules") return rfRules.get();
    if (s == L"snips") return snips.get();
    if (s == L"formats") return formats.get();
    if (s == L"copySql") return copySql.get();
    if (s == L"assists") return assists.get();
    if (s == L"conns") return conns.get();
    if (s == L"connGrs") return connGrs.get();
    if (s == L"queries") return queries.get();
    if (s == L"targets") return targets.get();
    if (s == L"options") return options.get();
    if (s == L"datagen") return dataGenPref.get();
    if (s == L"custMenus") return custMenus.get();
    if (s == L"scsPrj") return scsPrj.get();
    if (s == L"bulks") return bulks.get();
    if (s == L"schemaCmp") return schemaCmp.get();
    return nullptr;
}

bool TPrefsRoot::_Load() {
    raw_list->isUtf8 = true;
    formats->prefs->Clear();
    options->Load(L"options");
    if (!trgOnly) {
        custMenus->Load(L"custMenus");
        utTempls->Load(L"utTempls");
        rfRules->Load(L"rfRules");
        snips->Load(L"snips");
        formats->Load(L"formats");
        copySql->Load(L"copySql");
        conns->Load(L"conns");
        connGrs->Load(L"connGrs");
        queries->Load(L"queries");
        assists->Load(L"assists");
        dataGenPref->Load(L"datagen");
        scsPrj->Load(L"scsPrj");
        bulks->Load(L"bulks");
        schemaCmp->Load(L"schemaCmp");
    }
    targets->Load(L"targets");
    return true;
}

namespace {
// Adds under mine every kid of factory that mine lacks (by the kids' own matching), and does
// the same inside the kids both hold: what a damaged file lost comes back, what it kept stays.
void FillMissing(TPrefGroup& mine, const TPrefGroup& factory) {
    if (mine.isRefPrefs || factory.isRefPrefs) return;
    const int had = mine.Count();
    for (int i = 0; i < factory.Count(); ++i) {
        TPref* fk = factory.Kid(i);
        TPref* match = nullptr;
        for (int k = 0; k < had && !match; ++k)
            if (typeid(*mine.Kid(k)) == typeid(*fk) && mine.Kid(k)->MergesWith(*fk)) match = mine.Kid(k);
        if (!match)
            mine.AddClone(fk);
        else if (auto* mg = dynamic_cast<TPrefGroup*>(match))
            if (auto* fg = dynamic_cast<const TPrefGroup*>(fk)) FillMissing(*mg, *fg);
    }
}
} // namespace

void TPrefsRoot::_Repair() {
    if (factoryFile.empty() || factoryFile == raw_file || !PrefsFileExists(factoryFile)) return;
    TPrefsRoot factory(factoryFile);
    factory.trgOnly = trgOnly;
    if (!factory.Load() || !factory.damage.empty()) return;
    for (const wchar_t* top : {L"custMenus", L"utTempls", L"rfRules", L"snips", L"formats", L"copySql", L"conns",
                               L"connGrs", L"queries", L"assists", L"scsPrj", L"bulks", L"schemaCmp", L"targets"}) {
        if (trgOnly && std::wstring(top) != L"targets") continue;
        auto* mine = TopGroup(top);
        auto* theirs = factory.TopGroup(top);
        if (mine && theirs) FillMissing(*mine, *theirs);
    }
}

bool TPrefsRoot::_Save() {
    raw_list->daMode = true;
    custMenus->Save(L"custMenus");
    options->Save(L"options");
    targets->Save(L"targets");
    assists->Save(L"assists");
    queries->Save(L"queries");
    conns->Save(L"conns");
    connGrs->Save(L"connGrs");
    formats->Save(L"formats");
    snips->Save(L"snips");
    copySql->Save(L"copySql");
    rfRules->Save(L"rfRules");
    utTempls->Save(L"utTempls");
    dataGenPref->Save(L"datagen");
    scsPrj->Save(L"scsPrj");
    bulks->Save(L"bulks");
    schemaCmp->Save(L"schemaCmp");
    return true;
}

bool TPrefsRoot::Merge(const std::wstring& oldFile) {
    TPrefsRoot old(oldFile);
    if (!old.Load()) return false;
    if (PrefEqualText(std::filesystem::path(oldFile).extension().wstring(), L".old"))
        for (int i = old.targets->Count() - 1; i >= 0; --i) {
            auto* t = static_cast<TTargetPref*>(old.targets->Kid(i));
            if (!t->assist && targets->FindKid(t->Caption())) old.targets->DelKid(t);
        }
    const int v = old.options->version;
    options->Merge(old.options.get());
    if (v > 40020) formats->Merge(old.formats.get());
    if (v > 49999) {
        rfRules->Merge(old.rfRules.get());
        utTempls->Merge(old.utTempls.get());
    }
    snips->Merge(old.snips.get());
    copySql->Merge(old.copySql.get());
    if (v > 30113) conns->Merge(old.conns.get());
    connGrs->Merge(old.connGrs.get());
    queries->Merge(old.queries.get());
    assists->Merge(old.assists.get());
    targets->Merge(old.targets.get());
    if (v > 50099) dataGenPref->Merge(old.dataGenPref.get());
    if (v > 59999) {
        custMenus->Merge(old.custMenus.get());
        scsPrj->Merge(old.scsPrj.get());
        bulks->Merge(old.bulks.get());
    }
    if (v > 70099) schemaCmp->Merge(old.schemaCmp.get());
    return SaveChange(); // asked for by the user
}

TAssistPref* TPrefsRoot::FindAssist(int db) const { return FirstOfKind<TAssistPref>(*assists, db); }
TFormatPref* TPrefsRoot::FindFormat(int db) const { return FirstOfKind<TFormatPref>(*formats, db); }
TrfRulesPref* TPrefsRoot::FindRefact(int db) const { return FirstOfKind<TrfRulesPref>(*rfRules, db); }
TSnipsPref* TPrefsRoot::FindSnips(int db) const { return FirstOfKind<TSnipsPref>(*snips, db); }
TutTemplates* TPrefsRoot::FindUnitTest(int db) const { return FirstOfKind<TutTemplates>(*utTempls, db); }

TFormatRulesPref* TPrefsRoot::FindRules(int db) const {
    for (TPref* s : rules)
        if (static_cast<TFormatRulesPref*>(s)->DbType() == db) return static_cast<TFormatRulesPref*>(s);
    return nullptr;
}

TSchemaComparePref* TPrefsRoot::FindSchCmp(int db, const std::wstring& keyStr) const {
    for (int i = 0; i < schemaCmp->Count(); ++i) {
        auto* s = dynamic_cast<TSchemaComparePref*>(schemaCmp->Kid(i));
        if (!s || s->dbType != db) continue;
        const std::wstring c = s->Caption();
        if (PrefContainsText(c, L"Jobs")) continue;
        if (!keyStr.empty() && !PrefContainsText(c, keyStr)) continue;
        return s;
    }
    return nullptr;
}

TTargetPref* TPrefsRoot::CreateDefaultTarget(const std::wstring& exeFile) {
    if (!PrefEqualText(exeFile, L"Scrivlet64.exe")) return nullptr;
    auto* t = static_cast<TTargetPref*>(targets->AddKid());
    t->FCaption = L"Quorvane Code Editor";
    t->exeName = L"Scrivlet64.exe";
    t->clsName = L"TqvSyntaxMemo";
    t->indAssist = true;
    t->SetDbType(dbSqlServer, false, nullptr);
    t->dcType = dcOdbc;
    t->integrTop = 4;
    t->integr = tiFull;
    t->initRefs.GetRefs(*t);
    return t;
}

TTargetPref* TPrefsRoot::CreateDefaultTarget() { return IsEditorExe() ? CreateDefaultTarget(EditorExeName) : nullptr; }

TTargetPref* TPrefsRoot::CreateSDKTarget() {
    auto* t = static_cast<TTargetPref*>(targets->AddKid());
    t->FCaption = L"Quorvane SDK";
    t->clsName = L"TqvSyntaxMemo";
    t->indAssist = true;
    t->SetDbType(dbSqlServer, false, nullptr);
    t->dcType = dcOdbc;
    t->integr = tiContext;
    t->initRefs.GetRefs(*t);
    return t;
}

TCustomCommands* TPrefsRoot::GetCustomCommands() {
    if (!custCmds) {
        custCmds = std::make_unique<TCustomCommands>();
        custCmds->SetAsString(options->custCmds);
    }
    return custCmds.get();
}

std::unique_ptr<TPrefsRoot> LoadPrefsRootIn(const std::wstring& fileName, const std::wstring& userVerDir,
                                            const std::wstring& dataDir) {
    auto withFactory = [&](const std::wstring& file) {
        auto r = std::make_unique<TPrefsRoot>(file);
        if (!dataDir.empty()) r->factoryFile = dataDir + SetupOptionsFileName;
        return r;
    };
    if (!fileName.empty()) return withFactory(fileName);
    if (!PrefsFileOverride.empty()) return withFactory(PrefsFileOverride);
    const std::wstring path = userVerDir + OptionsFileName;
    if (!PrefsFileExists(path)) {
        std::error_code ec;
#ifdef _WIN32
        std::filesystem::path from(dataDir + SetupOptionsFileName), to(path);
#else
        std::filesystem::path from(PrefUtf8Encode(dataDir + SetupOptionsFileName)), to(PrefUtf8Encode(path));
#endif
        // Never over an existing user file; a failed copy leaves a root on a missing file.
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::skip_existing, ec);
    }
    return withFactory(path);
}

std::unique_ptr<TPrefsRoot> LoadPrefsRoot(const std::wstring& fileName) {
    if (!fileName.empty() || !PrefsFileOverride.empty()) return LoadPrefsRootIn(fileName, {}, GetDataDir());
    return LoadPrefsRootIn(fileName, GetUserVerDir(), GetDataDir());
}

} // namespace qv
