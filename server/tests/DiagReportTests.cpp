#include <gtest/gtest.h>

#include <map>
#include <set>

#include "server/DiagReport.h"

namespace qv {

namespace {
// An installation in a table: every file present at the product's version unless listed.
struct FakeSource : IDiagSource {
    std::set<std::wstring> missing, oldVersion, files;
    std::map<std::wstring, std::wstring> strings; // root|key|value
    std::set<std::wstring> keys;                  // root|key
    bool FileVersion(const std::wstring& p, uint32_t& hi, uint32_t& lo) override {
        if (!FileExists(p)) return false;
        hi = 9 << 16;
        lo = oldVersion.count(Name(p)) ? 1 << 16 : 7 << 16;
        return true;
    }
    // Registrations in host programs' folders (manifests, .AddIn files) exist only when listed.
    bool FileExists(const std::wstring& p) override {
        const std::wstring n = Name(p);
        const bool hostFile = n == L"extension.vsixmanifest" || (n.size() > 6 && n.substr(n.size() - 6) == L".AddIn");
        return !missing.count(n) && (!hostFile || files.count(p));
    }
    static std::wstring Name(const std::wstring& p) { return p.substr(p.find_last_of(L'\\') + 1); }
    static std::wstring K(TDiagRoot r, const std::wstring& k) { return std::to_wstring(r) + L"|" + k; }
    bool RegString(TDiagRoot r, const std::wstring& k, const std::wstring& v, std::wstring& out) override {
        auto it = strings.find(K(r, k) + L"|" + v);
        if (it == strings.end()) return false;
        out = it->second;
        return true;
    }
    bool RegDword(TDiagRoot, const std::wstring&, const std::wstring&, uint32_t&) override { return false; }
    bool RegValueNames(TDiagRoot r, const std::wstring& k, std::vector<std::wstring>&) override { return keys.count(K(r, k)) > 0; }
    bool Elevated() override { return false; }
    bool Is64BitWindows() override { return true; }
    std::wstring CurrentDir() override { return L"C:\\Q\\"; }
    std::wstring AppData() override { return L"C:\\U\\Roaming\\"; }
    std::wstring CommonAppData() override { return L"C:\\P\\"; }
    std::wstring LocalAppData() override { return L"C:\\U\\Local\\"; }
    uint32_t CreateComClass(const std::wstring&, const std::wstring& progId, const std::wstring&, int, bool& registered,
                            std::wstring& problem) override {
        registered = true;
        if (progId == L"Quorvane.MySQLWBAddin4") return 0x8007000B; // host absent: not an error
        problem.clear();
        return 0;
    }
    bool ComInit() override { return true; }
};

std::wstring Text(const TDiagReport& r, bool errorsOnly) {
    std::wstring t;
    for (const TDiagLine& l : r.lines)
        if (!errorsOnly || l.error) t += l.text + L"\n";
    return t;
}
} // namespace

TEST(DiagReport, AWholeInstallationHasNoErrors) {
    FakeSource src;
    TDiagReport r(src);
    r.Full();
    r.AddonSection();
    r.Completion();
    EXPECT_EQ(r.errors, 0) << testing::PrintToString(Text(r, true));
    const std::wstring all = Text(r, false);
    EXPECT_NE(all.find(L"Installation directory: C:\\Q\n"), std::wstring::npos);
    EXPECT_NE(all.find(L"Quorvane version: 9.0.7\n"), std::wstring::npos);
    EXPECT_NE(all.find(L"qvcmd64.exe ... OK\n"), std::wstring::npos);
    EXPECT_NE(all.find(L"Loading Quorvane.MySQLWBAddin4... FAILED\n    MySQL Workbench (5.2.33 - 6.3.8) NOT INSTALLED\n"),
              std::wstring::npos);
    EXPECT_NE(all.find(L"SSMS 2012 MEF ... TARGET NOT INSTALLED"), std::wstring::npos) << "its host folder is unknown";
    EXPECT_NE(all.find(L"Delphi 2005 ... NOT INSTALLED"), std::wstring::npos);
    EXPECT_NE(all.find(std::wstring(61, L'*') + L"\n* Quorvane files" + std::wstring(44, L' ') + L"*\n"),
              std::wstring::npos);
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[r.lines.size() - 2].text, L"Quorvane diagnostics completed ... ");
    EXPECT_TRUE(r.lines[r.lines.size() - 2].noNewline);
    EXPECT_EQ(r.lines.back().text, L"NO ERRORS");
    EXPECT_TRUE(r.lines.back().good);
}

TEST(DiagReport, ProblemsAreCountedErrorLines) {
    FakeSource src;
    src.missing = {L"qvscan.exe", L"Quorvane.pdf"};
    src.oldVersion = {L"Quorvane64.dll"};
    // A per-user extension in the registry whose manifest file is missing.
    src.strings[std::to_wstring(drCurrentUser) +
                L"|Software\\Microsoft\\VisualStudio\\14.0\\ExtensionManager\\EnabledExtensions|"
                L"Quorvane.vs..6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A1FF,1.0"] = L"C:\\x";
    // An add-in registered for the current user and for all users.
    src.keys = {std::to_wstring(drCurrentUser) + L"|Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin",
                std::to_wstring(drLocalMachine) + L"|Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin"};
    TDiagReport r(src);
    r.Full();
    r.AddonSection();
    r.Completion();
    const std::wstring errors = Text(r, true);
    EXPECT_NE(errors.find(L"qvscan.exe ... NOT FOUND\n"), std::wstring::npos);
    EXPECT_NE(errors.find(L"Quorvane.pdf ... NOT FOUND\n"), std::wstring::npos);
    EXPECT_NE(errors.find(L"Quorvane64.dll ... INCORRECT VERSION: 9.0.1\n"), std::wstring::npos);
    EXPECT_NE(errors.find(L"CU: Manifest file not found: C:\\U\\Local\\Microsoft\\VisualStudio\\14.0\\Extensions\\"
                          L"Fenwarden Technologies\\Quorvane.vs\\1.0\\extension.vsixmanifest\n"),
              std::wstring::npos)
        << errors;
    EXPECT_NE(errors.find(L"VS 2015 MEF ... REGISTRATION ERROR\n"), std::wstring::npos);
    // no LoadBehavior values: both keys open, neither loads, so not registered and no error
    EXPECT_EQ(errors.find(L"MS Access"), std::wstring::npos);
    EXPECT_EQ(r.errors, 6) << errors; // the completion's "WITH ERRORS" is not counted
    EXPECT_EQ(r.lines.back().text, L"WITH ERRORS");
    EXPECT_TRUE(r.lines.back().error);
}

} // namespace qv
