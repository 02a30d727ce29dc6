#include "server/DiagReport.h"

#include <cwchar>

#include "foundation/Global.h"
#include "server/AddonReg.h"
#include "server/InstallRules.h"

namespace qv {

namespace {
constexpr int afCurrentUser = 1, afAllUsers = 2, afNoInfo = 4, afError = 8, afNotInstalled = 0x10;
const wchar_t* const kMefId = kAddonIdentity;

struct TDiagComRow {
    const wchar_t *assembly, *progId, *clsId, *label;
    int kind;
};
const TDiagComRow kComRows[] = {
    {L"Quorvane.Dbm.dll", L"Quorvane.Dbm.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A104}", nullptr, 0},
    {L"Quorvane.DDL.dll", L"Quorvane.DDLLoader", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A120}", nullptr, 0},
    {L"Quorvane.re.dll", L"Quorvane.qvRegExpr", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A118}", nullptr, 0},
    {L"Quorvane.Sms.dll", L"Quorvane.CSqlClient", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A101}", L"SSMS/VS", 0},
    {L"Quorvane.Sms.dll", L"Quorvane.CSmsAddin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A102}", L"SSMS/VS", 0},
    {L"Quorvane.DocMng.dll", L"Quorvane.CSmsAddin10", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A110}",
     L"SSMS/VS(2010 and later)", 1},
    {L"Quorvane.DocMng.dll", L"Quorvane.DTEInit", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A111}", L"SSMS/VS(2015 and later)",
     1},
    {L"Quorvane.mwb.dll", L"Quorvane.MySQLWBAddin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A112}",
     L"MySQL Workbench (before 5.2.33)", 0},
    {L"Quorvane.mwb4.dll", L"Quorvane.MySQLWBAddin4", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A113}",
     L"MySQL Workbench (5.2.33 - 6.3.8)", 1},
    {L"Quorvane.Ase.dll", L"Quorvane.Ase.Editor", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A115}", nullptr, 0},
    {L"Quorvane.Ase.dll", L"Quorvane.Ase.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A103}", L"Toad/Apex", 0},
    {L"Quorvane.Dex.dll", L"Quorvane.Dex.XtraBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A116}", L"Toad", 0},
    {L"Quorvane.Dex.dll", L"Quorvane.Dex.DotNetBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A117}", L"Apex", 0},
    {L"Quorvane.Mso.dll", L"Quorvane.Mso.Addin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A105}", L"MS Access", 0},
    {L"Quorvane.Ase4.dll", L"Quorvane.Ase.Editor", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A115}", nullptr, 1},
    {L"Quorvane.Ase4.dll", L"Quorvane.Ase.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A103}", L"Toad/Apex", 1},
    {L"Quorvane.Dex4.dll", L"Quorvane.Dex.XtraBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A116}", L"Toad", 1},
    {L"Quorvane.Ase.dll", L"Quorvane.Ase.ToadDocumentManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A119}", L"Toad", 0},
    {L"Quorvane.Ase4.dll", L"Quorvane.Ase.ToadDocumentManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A119}", L"Toad", 1},
};

const wchar_t* const kDelphiLabels[14] = {
    L"Delphi 2005", L"Delphi 2006", L"Delphi 2007", L"Delphi 2009", L"Delphi 2010", L"Delphi XE",   L"Delphi XE 2",
    L"Delphi XE 3", L"Delphi XE 4", L"Delphi XE 5", L"Delphi XE 6", L"Delphi XE 7", L"Delphi XE 8", L"Delphi XE 10"};
// What this build does not make (the README's limits): the .NET add-in assemblies and their COM
// classes, the Delphi IDE packages, the manual, the installer's files and the credential helper;
// and the modules of the other bitness, which its own build puts into its own folder. Missing,
// they are listed as such and are no problem.
bool NotPartOfThisBuild(const std::wstring& name) {
    static const wchar_t* const kNames[] = {
        L"Quorvane.pdf", L"Quorvane.qvs", L"QuorvaneDTMap.xml", L"dbdiagram.themes", L"git-credential-winstore.exe",
        L"qvreg.exe",    L"qvddl.exe",    L"Scrivlet.exe",      L"QV_SqlEdit.dll"};
    for (const wchar_t* n : kNames)
        if (name == n) return true;
    auto starts = [&](const wchar_t* p) { return name.rfind(p, 0) == 0; };
    auto ends = [&](const wchar_t* e) {
        const size_t n = std::wcslen(e);
        return name.size() >= n && name.compare(name.size() - n, n, e) == 0;
    };
    if (starts(L"QV_") && ends(L".bpl")) return true;
    // "Quorvane.<part>.dll": the .NET assemblies (Quorvane.dll itself is the 32-bit engine).
    if (starts(L"Quorvane.") && ends(L".dll")) return true;
    static const wchar_t* const kOther32[] = {L"qvcmd.exe", L"Quorvane.dll", L"QuorvanePrefs.dll", L"sqlite3.dll"};
    static const wchar_t* const kOther64[] = {L"Quorvane64.dll", L"QuorvanePrefs64.dll", L"Scrivlet64.exe",
                                              L"qvcmd64.exe",    L"qvDiag64.exe",        L"sqlite3x64.dll"};
    if (sizeof(void*) == 8) {
        for (const wchar_t* n : kOther32)
            if (name == n) return true;
    } else {
        for (const wchar_t* n : kOther64)
            if (name == n) return true;
    }
    return false;
}

} // namespace

std::wstring VersionText3(uint32_t hi, uint32_t lo) {
    return std::to_wstring(hi >> 16) + L"." + std::to_wstring(hi & 0xFFFF) + L"." + std::to_wstring(lo >> 16);
}

void TDiagReport::Heading(const std::wstring& title, bool first) {
    if (!first) Line(L"");
    const std::wstring stars(61, L'*');
    std::wstring mid = L"* " + title;
    mid.resize(60, L' ');
    Line(stars);
    Line(mid + L"*");
    Line(stars);
}

void TDiagReport::Version(const std::wstring& name, bool inData) {
    const std::wstring path = installDir + L"\\" + (inData ? L"data\\" : L"") + name;
    uint32_t hi = 0, lo = 0;
    if (!src_.FileVersion(path, hi, lo))
        Missing(name);
    else if (hi == verHi && lo == verLo)
        Line(name + L" ... OK");
    else
        Error(name + L" ... INCORRECT VERSION: " + VersionText3(hi, lo));
}

void TDiagReport::Presence(const std::wstring& name, bool inData) {
    const std::wstring path = installDir + L"\\" + (inData ? L"data\\" : L"") + name;
    if (src_.FileExists(path))
        Line(name + L" ... OK");
    else
        Missing(name);
}

void TDiagReport::Missing(const std::wstring& name) {
    if (NotPartOfThisBuild(name))
        Line(name + L" ... NOT PART OF THIS BUILD");
    else
        Error(name + L" ... NOT FOUND");
}

void TDiagReport::AddinState(const std::wstring& label, int flags) {
    if (flags & afError) Error(label + L" ... REGISTRATION ERROR");
    if (flags & afNotInstalled)
        Line(label + L" ... TARGET NOT INSTALLED");
    else if (flags & afNoInfo)
        Line(label + L" ... NO REGISTRAION INFO");
    else if (!(flags & (afCurrentUser | afAllUsers)))
        Line(label + L" ... NOT REGISTERED");
    else if ((flags & afCurrentUser) && (flags & afAllUsers))
        Error(label + L" ... REGISTERED FOR Current User and All Users");
    else if ((flags & afCurrentUser) && allUsers)
        Error(label + L" ... REGISTERED FOR Current User Only");
    else if ((flags & afAllUsers) && !allUsers)
        Error(label + L" ... REGISTERED FOR All Users");
    else
        Line(label + L" ... REGISTERED");
}

int TDiagReport::ComKeyFlags(const std::wstring& key) {
    int flags = afNoInfo;
    uint32_t lb = 0;
    std::vector<std::wstring> names;
    if (src_.RegValueNames(drCurrentUser, key, names)) {
        flags = src_.RegDword(drCurrentUser, key, L"LoadBehavior", lb) && lb ? afCurrentUser : 0;
    }
    if (src_.RegValueNames(drLocalMachine, key, names)) {
        flags &= ~afNoInfo;
        if (src_.RegDword(drLocalMachine, key, L"LoadBehavior", lb) && lb) flags |= afAllUsers;
    }
    return flags;
}

int TDiagReport::AddInFileFlags(const std::wstring& sub) {
    int flags = 0;
    if (src_.FileExists(src_.AppData() + sub)) flags |= afCurrentUser;
    if (src_.FileExists(src_.CommonAppData() + sub)) flags |= afAllUsers;
    return flags;
}

int TDiagReport::MefFlags(const std::wstring& enabledKey, const std::wstring& userSub, const std::wstring& dirKey,
                          const std::wstring& dirValue, const std::wstring& allSub) {
    int flags = 0;
    std::wstring v;
    // The registry value and the manifest file must agree; "CU: " or "AU: " names the scope.
    auto scope = [&](const wchar_t* prefix, bool reg, const std::wstring& dir, int flag) {
        const std::wstring file = dir + L"extension.vsixmanifest";
        const bool present = src_.FileExists(file);
        if (reg == present) {
            if (present) flags |= flag;
            return;
        }
        flags |= afError;
        Error(prefix + std::wstring(L"Manifest location: ") + dir);
        if (present)
            Error(prefix + std::wstring(L"Manifest registry: ") + kMefId);
        else
            Error(prefix + std::wstring(L"Manifest file not found: ") + file);
    };
    scope(L"CU: ", src_.RegString(drCurrentUser, enabledKey, kMefId, v), src_.LocalAppData() + userSub, afCurrentUser);
    std::wstring hostDir;
    if (!src_.RegString(drLocalMachine, dirKey, dirValue, hostDir) || hostDir.empty()) return flags | afNotInstalled;
    if (hostDir.back() != L'\\') hostDir += L'\\';
    scope(L"AU: ", src_.RegString(drLocalMachine, enabledKey, kMefId, v), hostDir + allSub, afAllUsers);
    return flags;
}

void TDiagReport::ComSection() {
    Heading(sizeof(void*) == 8 ? L"COM Objects (x64)" : L"COM Objects (x86)", lines.empty());
    if (!src_.ComInit()) {
        Error(L"COM initialization failed.");
        return;
    }
    for (const TDiagComRow& r : kComRows) {
        if (NotPartOfThisBuild(r.assembly) && !src_.FileExists(installDir + L"\\data\\" + r.assembly)) {
            Line(L"Loading " + std::wstring(r.progId) + L"... NOT PART OF THIS BUILD");
            continue;
        }
        bool registered = false;
        std::wstring problem;
        const uint32_t hr =
            src_.CreateComClass(installDir + L"\\data\\" + r.assembly, r.progId, r.clsId, r.kind, registered, problem);
        if (!registered)
            problem = L"Class " + std::wstring(r.progId) + L" " + r.clsId + L" is not correctly registered";
        const std::wstring loading = L"Loading " + std::wstring(r.progId) + L"... ";
        if (registered && hr == 0) {
            Line(loading + L"OK");
        } else if (registered && hr == 0x8007000Bu && r.label) {
            Line(loading + L"FAILED");
            Line(L"    " + std::wstring(r.label) + L" NOT INSTALLED");
        } else {
            Error(loading + L"FAILED");
            if (!problem.empty()) Error(problem);
        }
    }
}

void TDiagReport::Full() {
    // Quorvane files
    Heading(L"Quorvane files", true);
    std::wstring codeBase;
    if (src_.RegString(drClassesRoot, std::wstring(L"CLSID\\") + ClsIdSqlClient + L"\\InprocServer32", L"CodeBase",
                       codeBase) &&
        codeBase.size() > 5) {
        const size_t slash = codeBase.find_last_of(L"\\/");
        installDir = slash == std::wstring::npos ? std::wstring() : codeBase.substr(0, slash);
        installDir = installDir.size() > 5 ? installDir.substr(0, installDir.size() - 5) : std::wstring();
    } else {
        installDir = src_.CurrentDir();
    }
    while (!installDir.empty() && installDir.back() == L'\\') installDir.pop_back();
    Line(L"Installation directory: " + installDir);
    src_.FileVersion(installDir + L"\\Quorvane.exe", verHi, verLo);
    productVersion = VersionText3(verHi, verLo);
    Line(L"Quorvane version: " + productVersion);
    for (const wchar_t* n : {L"Quorvane.exe", L"Scrivlet.exe", L"qvcmd.exe", L"qvreg.exe", L"qvddl.exe", L"qvscan.exe",
                             L"scrivlet_std.exe"})
        Version(n, false);
    if (src_.Is64BitWindows()) {
        for (const wchar_t* n : {L"Quorvane64.dll", L"QuorvanePrefs64.dll", L"Quorvane.mwb64.dll"}) Version(n, true);
        for (const wchar_t* n : {L"Scrivlet64.exe", L"qvcmd64.exe", L"qvDiag64.exe"}) Version(n, false);
        Presence(L"sqlite3x64.dll", true);
    }
    Presence(L"Quorvane.pdf", false);
    for (const wchar_t* n : {L"Quorvane.qvs", L"Quorvane.setup.qvs", L"QuorvaneDTMap.xml", L"dbdiagram.themes"})
        Presence(n, true);
    for (const wchar_t* n : {L"Quorvane.DocMng.dll", L"Quorvane.Sms.dll", L"Quorvane.vs.dll", L"Quorvane.vs.14.dll",
                             L"Quorvane.dll", L"QuorvanePrefs.dll", L"Quorvane.Dbm.dll", L"Quorvane.Ase.dll",
                             L"Quorvane.Dex.dll", L"Quorvane.Mso.dll", L"Quorvane.mwb.dll", L"Quorvane.mwb4.dll",
                             L"Quorvane.Ase4.dll", L"Quorvane.Dex4.dll", L"Quorvane.DDL.dll", L"Quorvane.re.dll"})
        Version(n, true);
    Presence(L"Quorvane.Sms.Bars.dll", true);
    for (const wchar_t* n : {L"Quorvane.SSMS2005.dll", L"Quorvane.SSMS2005Ent.dll", L"Quorvane.SSMS2005Std.dll",
                             L"Quorvane.SSMS2008.dll", L"Quorvane.SSMS2008R2.dll", L"Quorvane.SSMS2012.dll",
                             L"Quorvane.SSMS2014.dll", L"Quorvane.SSMS2016.dll", L"Quorvane.SSMS2017.dll"})
        Version(n, true);
    for (const wchar_t* n :
         {L"QV_SqlEdit.dll", L"QV_VizUvoz9.bpl", L"QV_RurOruv10.bpl", L"QV_RorOzar11.bpl", L"QV_DarUvud12.bpl",
          L"QV_ZozOdod14.bpl", L"QV_VozOrar15.bpl", L"QV_VarAvir16.bpl", L"QV_RarIzez17.bpl", L"QV_DodIvur18.bpl",
          L"QV_ZirErev19.bpl", L"QV_ZuvOzor20.bpl", L"QV_VavOdiz21.bpl", L"QV_VuvUrod22.bpl", L"QV_VavOroz23.bpl",
          L"sqlite3.dll", L"git-credential-winstore.exe"})
        Presence(n, true);

    // User registration
    Heading(L"User registration", false);
    Line(std::wstring(L"Access rights: ") + (src_.Elevated() ? L"" : L"not ") + L"elevated");
    const std::wstring policies = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    std::vector<std::wstring> names;
    if (src_.RegValueNames(drLocalMachine, policies, names)) {
        uint32_t lua = 0, consent = 0, secure = 0;
        src_.RegDword(drLocalMachine, policies, L"EnableLUA", lua);
        src_.RegDword(drLocalMachine, policies, L"ConsentPromptBehaviorAdmin", consent);
        src_.RegDword(drLocalMachine, policies, L"PromptOnSecureDesktop", secure);
        Line(std::wstring(L"UAC Level: ") + (lua == 0       ? L"DISABLED (0)"
                                             : consent == 2 ? L"ALWAYS NOTIFY (3)"
                                             : secure == 1  ? L"DEFAULT NOTIFICATION (2)"
                                                            : L"NOTIFY WITHOUT DIMMING DESKTOP (1)"));
    }
    std::wstring au;
    const std::wstring major = productVersion.substr(0, productVersion.find(L'.'));
    allUsers = src_.RegString(drLocalMachine, L"SOFTWARE\\Fenwarden Technologies, Inc.\\Quorvane\\" + major + L".0",
                              RegAllUsers, au) &&
               au == L"1";
    Line(std::wstring(L"Registration mode: ") + (allUsers ? L"All Users" : L"Current User"));

    ComSection();
}

void TDiagReport::AddonSection() {
    Heading(L"Quorvane Add-ons", false);
    AddinState(L"SSMS 2005",
               ComKeyFlags(L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools\\Shell\\AddIns\\Quorvane.CSmsAddin"));
    AddinState(
        L"SSMS 2008",
        ComKeyFlags(L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools\\Shell\\AddIns\\Quorvane.CSmsAddin"));
    AddinState(L"SSMS 2012, 2014, 2016 COM Add-on",
               AddInFileFlags(L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn"));
    const wchar_t* const ssms[4][3] = {
        {L"2012", L"11.0", L"110"}, {L"2014", L"12.0", L"120"}, {L"2016", L"13.0", L"130"}, {L"2017", L"14.0", L"140"}};
    for (const auto& v : ssms)
        AddinState(std::wstring(L"SSMS ") + v[0] + L" MEF",
                   MefFlags(std::wstring(L"Software\\Microsoft\\SQL Server Management Studio\\") + v[1] +
                                L"\\ExtensionManager\\EnabledExtensions",
                            std::wstring(L"Microsoft\\SQL Server Management Studio\\") + v[1] +
                                L"\\Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\",
                            std::wstring(L"Software\\Microsoft\\Microsoft SQL Server\\") + v[2], L"VerSpecificRootDir",
                            L"Tools\\Binn\\ManagementStudio\\Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\"));
    Line(L"");
    AddinState(L"VS 2005", ComKeyFlags(L"SOFTWARE\\Microsoft\\VisualStudio\\8.0\\AddIns\\Quorvane.CSmsAddin"));
    AddinState(L"VS 2008", ComKeyFlags(L"SOFTWARE\\Microsoft\\VisualStudio\\9.0\\AddIns\\Quorvane.CSmsAddin"));
    AddinState(L"VS 2010, 2012, 2013, 2015 COM Add-on",
               AddInFileFlags(L"Microsoft\\MSEnvShared\\Addins\\Quorvane.AddIn"));
    const wchar_t* const vs[4][2] = {{L"2010", L"10.0"}, {L"2012", L"11.0"}, {L"2013", L"12.0"}, {L"2015", L"14.0"}};
    for (const auto& v : vs)
        AddinState(std::wstring(L"VS ") + v[0] + L" MEF",
                   MefFlags(std::wstring(L"Software\\Microsoft\\VisualStudio\\") + v[1] +
                                L"\\ExtensionManager\\EnabledExtensions",
                            std::wstring(L"Microsoft\\VisualStudio\\") + v[1] +
                                L"\\Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\",
                            std::wstring(L"Software\\Microsoft\\VisualStudio\\") + v[1], L"InstallDir",
                            L"Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\"));
    Line(L"");
    AddinState(L"MS Access", ComKeyFlags(L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin"));
    Line(L"");
    int i = 0;
    for (const TIdePackageRow& row : IdePackageRows()) {
        const std::wstring label = kDelphiLabels[i++];
        std::vector<std::wstring> names;
        if (!src_.RegValueNames(drCurrentUser, row.key, names)) {
            Line(label + L" ... NOT INSTALLED");
            continue;
        }
        bool reg = false;
        for (const std::wstring& n : names) reg = reg || n.find(L"QV_SqlEdit") != std::wstring::npos;
        Line(label + L" Add-on ... " + (reg ? L"" : L"NOT ") + L"REGISTERED");
    }
}

void TDiagReport::Completion() {
    Line(L"");
    lines.push_back({L"Quorvane diagnostics completed ... ", false, false, true});
    if (errors)
        lines.push_back({L"WITH ERRORS", true});
    else
        lines.push_back({L"NO ERRORS", false, true});
}

} // namespace qv
