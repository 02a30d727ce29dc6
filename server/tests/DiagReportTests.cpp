#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "server/AddonReg.h"
#include "server/DiagReport.h"
#include "server/InstallRules.h"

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
    bool RegValueNames(TDiagRoot r, const std::wstring& k, std::vector<std::wstring>&) override {
        return keys.count(K(r, k)) > 0;
    }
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
    EXPECT_NE(
        all.find(L"Loading Quorvane.MySQLWBAddin4... FAILED\n    MySQL Workbench (5.2.33 - 6.3.8) NOT INSTALLED\n"),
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
    // A program of the build missing is a problem; what the build does not make is not.
    src.missing = {L"qvscan.exe", L"Quorvane.pdf", L"Quorvane.Sms.dll", L"QV_VizUvoz9.bpl"};
    src.oldVersion = {L"Quorvane64.dll"};
    // A per-user extension in the registry whose manifest file is missing.
    src.strings[std::to_wstring(drCurrentUser) +
                L"|Software\\Microsoft\\VisualStudio\\14.0\\ExtensionManager\\EnabledExtensions|" + kAddonIdentity] =
        L"C:\\x";
    // An add-in registered for the current user and for all users.
    src.keys = {std::to_wstring(drCurrentUser) + L"|Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin",
                std::to_wstring(drLocalMachine) + L"|Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin"};
    TDiagReport r(src);
    r.Full();
    r.AddonSection();
    r.Completion();
    const std::wstring errors = Text(r, true);
    EXPECT_NE(errors.find(L"qvscan.exe ... NOT FOUND\n"), std::wstring::npos);
    const std::wstring all = Text(r, false);
    for (const wchar_t* absent : {L"Quorvane.pdf ... ", L"Quorvane.Sms.dll ... ", L"QV_VizUvoz9.bpl ... ",
                                  L"Loading Quorvane.CSqlClient... "}) {
        EXPECT_NE(all.find(absent + std::wstring(L"NOT PART OF THIS BUILD\n")), std::wstring::npos) << absent;
        EXPECT_EQ(errors.find(absent), std::wstring::npos) << absent;
    }
    EXPECT_NE(errors.find(L"Quorvane64.dll ... INCORRECT VERSION: 9.0.1\n"), std::wstring::npos);
    EXPECT_NE(errors.find(L"CU: Manifest file not found: C:\\U\\Local\\Microsoft\\VisualStudio\\14.0\\Extensions\\"
                          L"Fenwarden Technologies\\Quorvane.vs\\1.0\\extension.vsixmanifest\n"),
              std::wstring::npos)
        << errors;
    EXPECT_NE(errors.find(L"VS 2015 MEF ... REGISTRATION ERROR\n"), std::wstring::npos);
    // no LoadBehavior values: both keys open, neither loads, so not registered and no error
    EXPECT_EQ(errors.find(L"MS Access"), std::wstring::npos);
    EXPECT_EQ(r.errors, 5) << errors; // the completion's "WITH ERRORS" is not counted
    EXPECT_EQ(r.lines.back().text, L"WITH ERRORS");
    EXPECT_TRUE(r.lines.back().error);
}

// The add-in files of a test folder: every folder the source names is the folder itself, so a
// file's name holds its Windows sub-path.
struct ManifestSource : FakeSource {
    std::wstring dir;
    std::wstring AppData() override { return dir + L"roaming\\"; }
    std::wstring CommonAppData() override { return dir + L"common\\"; }
    std::wstring LocalAppData() override { return dir + L"local\\"; }
};

struct AddinManifestsTest : ::testing::Test {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qv-manifests-" + std::to_string(::getpid()));
    ManifestSource src;
    void SetUp() override {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        src.dir = DecodeUtf8(root.string()) + L"/";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // On Windows the sub-paths are folders; natively their backslashes stay in the file name.
    static void Put(const std::wstring& f, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(EncodeUtf8(f)).parent_path());
        ASSERT_TRUE(SaveFileBytes(f, bytes));
    }
    std::string Read(const std::wstring& f) {
        std::string b;
        LoadFileBytes(f, b);
        return b;
    }
};

TEST_F(AddinManifestsTest, APathOutsideTheDataFolderIsFoundAndRewrittenInTheFilesOwnEncoding) {
    const std::wstring data = L"C:\\Program Files\\Quorvane\\data\\";
    const std::string mef = "<Asset Type=\"x\"/><MefComponent>D:\\Old\\data\\Quorvane.vs.dll</MefComponent>";
    struct Case {
        const char* what;
        std::string bytes;
        const wchar_t* tag;
        TManifestPath check, fix;
        std::string after; // empty: unchanged
    } cases[] = {
        {"elsewhere, UTF-8 with its mark", "\xEF\xBB\xBF" + mef, L"MefComponent", TManifestPath::Elsewhere,
         TManifestPath::Rewritten,
         "\xEF\xBB\xBF<Asset Type=\"x\"/><MefComponent>C:\\Program "
         "Files\\Quorvane\\data\\Quorvane.vs.dll</MefComponent>"},
        {"in place, another letter case", "<Assembly>c:\\program files\\QUORVANE\\data\\Quorvane.Sms.dll</Assembly>",
         L"Assembly", TManifestPath::Fine, TManifestPath::Fine, ""},
        {"a tag with attributes, ANSI", "<ASSEMBLY kind=\"1\">E:\\q\\Quorvane.Sms.dll</assembly>", L"Assembly",
         TManifestPath::Elsewhere, TManifestPath::Rewritten,
         "<ASSEMBLY kind=\"1\">C:\\Program Files\\Quorvane\\data\\Quorvane.Sms.dll</assembly>"},
        {"no such element", "<Other>E:\\q\\a.dll</Other>", L"Assembly", TManifestPath::Fine, TManifestPath::Fine, ""},
        {"no closing tag", "<Assembly>E:\\q\\a.dll", L"Assembly", TManifestPath::Fine, TManifestPath::Fine, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring file = src.dir + L"m" + std::to_wstring(i++);
        SaveFileBytes(file, c.bytes);
        const TAddinManifest m{file, c.tag, src.dir + L"changed" + std::to_wstring(i)};
        EXPECT_EQ(FixManifestPath(m, data, false), c.check);
        EXPECT_EQ(Read(file), c.bytes);
        EXPECT_EQ(FixManifestPath(m, data, true), c.fix);
        EXPECT_EQ(Read(file), c.after.empty() ? c.bytes : c.after);
        // The host is told of a changed file only after a rewrite.
        EXPECT_EQ(std::filesystem::exists(root / EncodeUtf8(L"changed" + std::to_wstring(i))), !c.after.empty());
        EXPECT_EQ(FixManifestPath(m, data, false), TManifestPath::Fine);
    }
    // UTF-16 keeps its mark and its byte order.
    const std::wstring file = src.dir + L"utf16";
    std::string le = "\xFF\xFE";
    for (char16_t ch : WideToUtf16(L"<Assembly>E:\\\u00e9\\a.dll</Assembly>")) le += {char(ch & 0xFF), char(ch >> 8)};
    SaveFileBytes(file, le);
    EXPECT_EQ(FixManifestPath({file, L"Assembly", L""}, data, true), TManifestPath::Rewritten);
    std::wstring text;
    ASSERT_TRUE(LoadFileText(file, text));
    EXPECT_EQ(text, L"<Assembly>C:\\Program Files\\Quorvane\\data\\a.dll</Assembly>");
    EXPECT_EQ(Read(file).substr(0, 2), "\xFF\xFE");
    // A missing file is no problem, with or without fixing.
    EXPECT_EQ(FixManifestPath({src.dir + L"none", L"Assembly", L""}, data, true), TManifestPath::Fine);
}

TEST_F(AddinManifestsTest, TheInstallationsScopeChoosesTheFilesAndTheResultCountsEveryOne) {
    const std::wstring data = L"C:\\Q\\data\\";
    // For the current user: the per-user extension folders and the roaming .AddIn files.
    const std::wstring mine = src.LocalAppData() +
                              L"Microsoft\\VisualStudio\\12.0\\Extensions\\Fenwarden Technologies\\"
                              L"Quorvane.vs\\1.0\\extension.vsixmanifest";
    const std::wstring addin = src.AppData() + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn";
    Put(mine, "<MefComponent>C:\\Q\\data\\Quorvane.vs.dll</MefComponent>");
    Put(addin, "<Assembly>D:\\Old\\Quorvane.Sms.dll</Assembly>");
    EXPECT_FALSE(CheckAddinManifests(src, data, false));
    EXPECT_TRUE(CheckAddinManifests(src, data, true));
    EXPECT_TRUE(CheckAddinManifests(src, data, false));
    EXPECT_EQ(Read(addin), "<Assembly>C:\\Q\\data\\Quorvane.Sms.dll</Assembly>");

    // For all users: the hosts' installation folders from the registry, the common .AddIn
    // files, and the host's configuration-changed file after a rewrite.
    src.strings[FakeSource::K(drLocalMachine, ProductRegKey) + L"|" + RegAllUsers] = L"1";
    ASSERT_TRUE(IsInstalledForAllUsers(src));
    const std::wstring ssms = src.dir + L"ssms";
    src.strings[FakeSource::K(drLocalMachine, L"Software\\Microsoft\\Microsoft SQL Server\\120") +
                L"|VerSpecificRootDir"] = ssms;
    const std::vector<TAddinManifest> files = AddinManifestFiles(src, true);
    ASSERT_EQ(files.size(), 3u); // one Management Studio, the two common .AddIn files
    const std::wstring studio = ssms + L"\\Tools\\Binn\\ManagementStudio\\";
    EXPECT_EQ(files[0].file, studio + L"Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\extension.vsixmanifest");
    EXPECT_EQ(files[0].changedFile, studio + L"Extensions\\extensions.configurationchanged");
    EXPECT_EQ(files[1].file, src.CommonAppData() + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn");
    Put(addin, "<Assembly>D:\\Old\\Quorvane.Sms.dll</Assembly>");
    EXPECT_TRUE(CheckAddinManifests(src, data, false)) << "the user's own files are not an all-users installation's";
    Put(files[0].file, "<MefComponent>D:\\Old\\Quorvane.vs.dll</MefComponent>");
    EXPECT_FALSE(CheckAddinManifests(src, data, false));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(EncodeUtf8(files[0].changedFile))));
    EXPECT_TRUE(CheckAddinManifests(src, data, true));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(EncodeUtf8(files[0].changedFile))));
}

} // namespace qv
