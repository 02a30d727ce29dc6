#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "server/AddonReg.h"
#include "server/InstallRules.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// A registry in a table and the user's folders in a test folder.
struct FakeHost : IAddonHost {
    std::map<std::wstring, std::wstring> strings; // root|key|name
    std::map<std::wstring, int32_t> ints;
    std::set<std::wstring> keys; // root|key
    std::set<std::wstring> hives, comClasses, failKeys;
    std::vector<std::wstring> runs, warnings;
    std::wstring dir, data = L"C:\\Program Files\\Quorvane\\data\\", hive;
    bool allUsers = false;

    static std::wstring K(TAddonRoot r, const std::wstring& key) { return std::to_wstring(r) + L"|" + key; }
    std::wstring Root(TAddonRoot r) { return r == arHive ? hive : std::to_wstring(r); }
    std::wstring V(TAddonRoot r, const std::wstring& key, const std::wstring& n) {
        return Root(r) + L"|" + key + L"|" + n;
    }

    bool ReadString(TAddonRoot r, const std::wstring& key, const std::wstring& n, std::wstring& out) override {
        auto it = strings.find(V(r, key, n));
        if (it == strings.end()) return false;
        out = it->second;
        return true;
    }
    bool ReadInt(TAddonRoot r, const std::wstring& key, const std::wstring& n, int32_t& out) override {
        auto it = ints.find(V(r, key, n));
        if (it == ints.end()) return false;
        out = it->second;
        return true;
    }
    bool ValueExists(TAddonRoot r, const std::wstring& key, const std::wstring& n) override {
        return strings.count(V(r, key, n)) || ints.count(V(r, key, n));
    }
    bool ValueNames(TAddonRoot r, const std::wstring& key, std::vector<std::wstring>& names) override {
        if (!keys.count(Root(r) + L"|" + key)) return false;
        const std::wstring p = Root(r) + L"|" + key + L"|";
        names.clear();
        for (const auto& [k, v] : strings)
            if (k.rfind(p, 0) == 0) names.push_back(k.substr(p.size()));
        return true;
    }
    bool Write(TAddonRoot r, const std::wstring& key) {
        if (failKeys.count(key) || (r == arHive && hive.empty())) return false;
        keys.insert(Root(r) + L"|" + key);
        return true;
    }
    bool WriteString(TAddonRoot r, const std::wstring& key, const std::wstring& n, const std::wstring& v) override {
        if (!Write(r, key)) return false;
        strings[V(r, key, n)] = v;
        return true;
    }
    bool WriteInt(TAddonRoot r, const std::wstring& key, const std::wstring& n, int32_t v) override {
        if (!Write(r, key)) return false;
        ints[V(r, key, n)] = v;
        return true;
    }
    void DeleteValue(TAddonRoot r, const std::wstring& key, const std::wstring& n) override {
        strings.erase(V(r, key, n));
        ints.erase(V(r, key, n));
    }
    bool LoadHive(const std::wstring& file) override {
        if (!hives.count(file)) return false;
        hive = file;
        return true;
    }
    void CloseHive() override { hive.clear(); }
    std::wstring AppData() override { return dir + L"roaming\\"; }
    std::wstring LocalAppData() override { return dir + L"local\\"; }
    std::wstring Documents() override { return dir + L"docs\\"; }
    std::wstring DataDir() override { return data; }
    bool ComClassRegistered(const std::wstring& path, const std::wstring& progId) override {
        return comClasses.count(path + L"|" + progId) > 0;
    }
    bool InstalledForAllUsers() override { return allUsers; }
    bool RunRegUtility(const std::wstring& parameters, const std::wstring& caption) override {
        runs.push_back(parameters + L"|" + caption);
        return true;
    }
    void Warning(const std::wstring& text) override { warnings.push_back(text); }
};

const std::wstring kSsmsExt = L"Software\\Microsoft\\SQL Server Management Studio\\";
const std::wstring kVsExt = L"Software\\Microsoft\\VisualStudio\\";
const std::wstring kSub = L"\\Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\";

struct AddonRegTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("qv-addons-" + std::to_string(::getpid()));
    FakeHost h;
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        h.dir = DecodeUtf8(root.string()) + L"\\";
    }
    void TearDown() override { fs::remove_all(root); }
    // A Windows path of the test folder as the file system sees it here.
    static fs::path P(const std::wstring& w) {
        std::wstring s = w;
        for (wchar_t& c : s)
            if (c == L'\\') c = L'/';
        return fs::path(EncodeUtf8(s));
    }
    static void Put(const std::wstring& f, const std::string& bytes) {
        fs::create_directories(P(f).parent_path());
        ASSERT_TRUE(SaveFileBytes(DecodeUtf8(P(f).string()), bytes));
    }
    static std::string Read(const std::wstring& f) {
        std::string b;
        LoadFileBytes(DecodeUtf8(P(f).string()), b);
        return b;
    }
    static bool Exists(const std::wstring& f) { return fs::exists(P(f)); }
};

const char* const kSsmsSettings =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><UserSettings><Category name=\"SQL_Editor\">"
    "<PropertyValue name=\"EnableIntellisense\">True</PropertyValue></Category></UserSettings>";

} // namespace

TEST_F(AddonRegTest, ManagementStudioIsRegisteredAndRemovedEverywhereItLooks) {
    // Management Studio 2008 is installed, 2005 is not; 2014's root folder is known.
    h.strings[FakeHost::K(arLocalMachine, L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools\\ShellSEM") +
              L"|InstallDir"] = L"C:\\SSMS";
    h.strings[FakeHost::K(arLocalMachine, L"Software\\Microsoft\\Microsoft SQL Server\\120") + L"|VerSpecificRootDir"] =
        h.dir + L"ssms120";
    fs::create_directories(P(h.dir + L"ssms120\\Tools\\Binn\\ManagementStudio\\Extensions"));
    const std::wstring settings = h.Documents() + L"SQL Server Management Studio\\Settings\\sub\\a.vssettings";
    Put(settings, kSsmsSettings);
    Put(h.Documents() + L"SQL Server Management Studio\\Settings\\broken.vssettings", "<not xml");

    RegisterAddons(h, 0x40004, false);
    EXPECT_TRUE(h.warnings.empty());
    EXPECT_TRUE(h.runs.empty());
    const std::wstring cu = FakeHost::K(arCurrentUser, L"");
    for (const wchar_t* shell : {L"Shell", L"ShellSEM"}) {
        const std::wstring key = std::wstring(L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools\\") + shell +
                                 L"\\AddIns\\Quorvane.CSmsAddin";
        EXPECT_EQ(h.ints[cu + key + L"|LoadBehavior"], 3);
        EXPECT_EQ(h.strings[cu + key + L"|FriendlyName"], L"Quorvane SSMS Add-In");
        const std::wstring lists =
            std::wstring(L"Software\\Microsoft\\Microsoft SQL Server\\100\\Tools\\") + shell + L"\\Text Editor\\SQL";
        EXPECT_EQ(h.ints[cu + lists + L"|Auto List Members"], 0);
        EXPECT_EQ(h.ints[cu + lists + L"|Auto List Params"], 0);
    }
    EXPECT_FALSE(h.keys.count(cu + L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools\\Shell\\AddIns\\"
                                   L"Quorvane.CSmsAddin"))
        << "2005 is not installed";
    for (const wchar_t* v : {L"11.0", L"12.0", L"13.0", L"14.0"}) {
        const std::wstring folder = h.LocalAppData() + L"Microsoft\\SQL Server Management Studio\\" + v + kSub;
        EXPECT_EQ(h.strings[cu + kSsmsExt + v + L"\\ExtensionManager\\EnabledExtensions|" + kAddonIdentity], folder);
        const std::string m = Read(folder + L"extension.vsixmanifest");
        const bool vs14 = std::wstring(v) >= L"13.0";
        EXPECT_NE(m.find(vs14 ? "Quorvane.vs.14.dll</MefComponent>" : "Quorvane.vs.dll</MefComponent>"),
                  std::string::npos)
            << EncodeUtf8(v);
        EXPECT_NE(m.find("<Identifier Id=\"Quorvane.vs..7c4e19a2-3b5d-4f86-a0c1-d2e3f4a5b6c7\">\r\n"),
                  std::string::npos);
    }
    EXPECT_TRUE(Exists(h.dir + L"ssms120\\Tools\\Binn\\ManagementStudio\\Extensions\\extensions.configurationchanged"));
    const std::string addin = Read(h.AppData() + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn");
    EXPECT_NE(addin.find("<Name>Microsoft SQL Server Management Studio</Name>"), std::string::npos);
    EXPECT_NE(addin.find("<Assembly>C:\\Program Files\\Quorvane\\data\\Quorvane.DocMng.dll</Assembly>"),
              std::string::npos);
    EXPECT_NE(Read(settings).find(">False</PropertyValue>"), std::string::npos);
    EXPECT_EQ(Read(settings).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(IsAddinEnabled(h, false));
    EXPECT_FALSE(IsAddinEnabled(h, true));

    RegisterAddons(h, 0x4, false);
    for (const wchar_t* v : {L"11.0", L"12.0", L"13.0", L"14.0"}) {
        EXPECT_FALSE(h.strings.count(cu + kSsmsExt + v + L"\\ExtensionManager\\EnabledExtensions|" + kAddonIdentity));
        EXPECT_FALSE(Exists(h.LocalAppData() + L"Microsoft\\SQL Server Management Studio\\" + v + kSub +
                            L"extension.vsixmanifest"));
    }
    EXPECT_EQ(h.ints[cu + L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools\\Shell\\AddIns\\Quorvane.CSmsAddin|"
                          L"LoadBehavior"],
              0);
    EXPECT_EQ(h.ints[cu + L"Software\\Microsoft\\Microsoft SQL Server\\100\\Tools\\ShellSEM\\Text Editor\\SQL|"
                          L"Auto List Members"],
              1);
    EXPECT_FALSE(Exists(h.AppData() + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn"));
    EXPECT_NE(Read(settings).find(">True</PropertyValue>"), std::string::npos);
    EXPECT_FALSE(IsAddinEnabled(h, false));
}

TEST_F(AddonRegTest, VisualStudioInstancesGetTheirValuesInTheirOwnHives) {
    const std::wstring vs = h.LocalAppData() + L"Microsoft\\VisualStudio\\";
    const std::wstring inst = L"15.0_1a2b3c4d", lost = L"15.0_ffff0000";
    fs::create_directories(P(vs + inst));
    fs::create_directories(P(vs + lost)); // its hive does not load: skipped
    h.hives = {vs + inst + L"\\privateregistry.bin"};
    const std::wstring hive = vs + inst + L"\\privateregistry.bin|";
    h.strings[hive + kVsExt + inst + L"_Config|InstallDir"] = h.dir + L"vs2017\\";
    fs::create_directories(P(h.dir + L"vs2017\\Extensions"));
    const std::wstring settings = h.Documents() + L"Visual Studio 2013\\Settings\\Current.vssettings";
    Put(settings,
        "<UserSettings><ToolsOptions><ToolsOptionsCategory name=\"TextEditor\"><ToolsOptionsSubCategory "
        "name=\"SQL\"><PropertyValue name=\"AutoListMembers\">true</PropertyValue></ToolsOptionsSubCategory>"
        "</ToolsOptionsCategory></ToolsOptions></UserSettings>");
    h.comClasses = {h.data + L"Quorvane.Sms.dll|Quorvane.CSmsAddin"};

    RegisterAddons(h, 0x80008, false);
    EXPECT_TRUE(h.warnings.empty());
    const std::wstring em = hive + kVsExt + inst + L"\\ExtensionManager\\";
    EXPECT_EQ(h.strings[em + L"EnabledExtensions|" + kAddonIdentity], vs + inst + kSub);
    EXPECT_EQ(h.strings[em + L"ExtensionAutoUpdateEnrollment|" + kAddonIdentity], L"2");
    EXPECT_EQ(h.strings[em + L"ExtensionTypes|" + kAddonIdentity], L"Microsoft.VisualStudio.MefComponent");
    EXPECT_NE(Read(vs + inst + kSub + L"extension.vsixmanifest").find("Quorvane.vs.14.dll"), std::string::npos);
    EXPECT_TRUE(Exists(vs + L"15.0" + kSub + L"extension.vsixmanifest"));
    EXPECT_FALSE(Exists(vs + lost + kSub + L"extension.vsixmanifest"));
    EXPECT_TRUE(Exists(h.dir + L"vs2017\\Extensions\\extensions.configurationchanged"));
    EXPECT_TRUE(h.hive.empty()) << "the hive is closed again";
    EXPECT_NE(Read(h.AppData() + L"Microsoft\\MSEnvShared\\Addins\\Quorvane.AddIn").find("<Version>12.0</Version>"),
              std::string::npos);
    EXPECT_NE(Read(settings).find(">false<"), std::string::npos);
    EXPECT_TRUE(IsAddinEnabled(h, true));
    EXPECT_EQ(GetIntegrationMask(h) & (kAddonVs | kAddonSsms), kAddonVs);

    RegisterAddons(h, 0x8, false);
    EXPECT_FALSE(h.strings.count(em + L"ExtensionTypes|" + kAddonIdentity));
    EXPECT_FALSE(Exists(vs + inst + kSub + L"extension.vsixmanifest"));
    EXPECT_FALSE(Exists(h.AppData() + L"Microsoft\\MSEnvShared\\Addins\\Quorvane.AddIn"));
    EXPECT_NE(Read(settings).find(">true<"), std::string::npos);
    EXPECT_FALSE(IsAddinEnabled(h, true));
}

TEST_F(AddonRegTest, TheUtilityTakesWhatThisProcessMayNotDoAndAFailedHostDoesNotStopTheOthers) {
    // For all users and not direct: the utility once with the whole mask, nothing written here.
    h.allUsers = true;
    RegisterAddons(h, 0x7C007C, false);
    ASSERT_EQ(h.runs.size(), 1u);
    EXPECT_EQ(h.runs[0], std::to_wstring(0x7C007C) + L"|Add-on registration");
    EXPECT_TRUE(h.keys.empty());

    // Direct: Notepad++ goes to the utility with its two bits only; a host whose keys cannot be
    // written warns and the next one is still registered.
    h.runs.clear();
    h.failKeys = {L"SOFTWARE\\Microsoft\\VisualStudio\\8.0\\AddIns\\Quorvane.CSmsAddin"};
    RegisterAddons(h, 0x5C005C, true);
    ASSERT_EQ(h.warnings.size(), 1u);
    EXPECT_EQ(h.warnings[0], kAddonPrivileges);
    EXPECT_EQ(h.ints[FakeHost::K(arCurrentUser, L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin") +
                     L"|LoadBehavior"],
              3);
    ASSERT_EQ(h.runs.size(), 1u);
    EXPECT_EQ(h.runs[0], std::to_wstring(0x400040) + L"|Notepad++ add-on registration");
}

TEST_F(AddonRegTest, DelphiPackagesGoOnlyIntoInstalledIdesAndAreFoundAndRemovedAgain) {
    const TIdePackageRow& row = IdePackageRows()[5];
    h.keys = {FakeHost::K(arCurrentUser, row.key)};
    const std::wstring old = FakeHost::K(arCurrentUser, row.key) + L"|D:\\Old\\QV_SqlEdit12.bpl";
    h.strings[old] = L"old";
    h.strings[FakeHost::K(arCurrentUser, row.key) + L"|C:\\Other\\vendor.bpl"] = L"theirs";
    EXPECT_EQ(GetIntegrationMask(h) & kAddonDelphi, kAddonDelphi) << "an earlier release's package";

    RegisterAddons(h, 0x200020, true);
    EXPECT_FALSE(h.strings.count(old));
    EXPECT_TRUE(h.strings.count(FakeHost::K(arCurrentUser, row.key) + L"|" + h.data + row.package));
    EXPECT_EQ(h.keys.size(), 1u) << "an IDE that is not installed gets no key";
    EXPECT_EQ(GetIntegrationMask(h) & kAddonDelphi, kAddonDelphi);

    RegisterAddons(h, 0x20, true);
    EXPECT_FALSE(h.strings.count(FakeHost::K(arCurrentUser, row.key) + L"|" + h.data + row.package));
    EXPECT_TRUE(h.strings.count(FakeHost::K(arCurrentUser, row.key) + L"|C:\\Other\\vendor.bpl"));
    EXPECT_EQ(GetIntegrationMask(h) & kAddonDelphi, 0u);
}

TEST_F(AddonRegTest, TheIntegrationMaskSeesAccessAndTheNotepadPluginInItsOwnFolder) {
    h.comClasses = {h.data + L"Quorvane.Mso.dll|Quorvane.Mso.Addin"};
    h.ints[FakeHost::K(arCurrentUser, L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin") +
           L"|LoadBehavior"] = 1;
    const std::wstring npp = h.dir + L"npp";
    h.strings[FakeHost::K(arMachine64, L"SOFTWARE\\Notepad++") + L"|"] = npp;
    Put(npp + L"\\plugins\\QuorvaneNPP64.dll", "flat"); // where current releases no longer look
    EXPECT_EQ(GetIntegrationMask(h), kAddonAccess);
    Put(NppPluginPath(npp, true), "plug-in");
    EXPECT_EQ(NppPluginPath(npp, true), npp + L"\\plugins\\QuorvaneNPP64\\QuorvaneNPP64.dll");
    EXPECT_EQ(GetIntegrationMask(h), kAddonAccess | kAddonNpp);
}

TEST_F(AddonRegTest, WrittenManifestsAreUtf8ThatTheirCheckReadsBack) {
    h.data = L"C:\\Programme\\Quorv\u00e4ne \u6570\u636e\\";
    RegisterAddons(h, 0x40004, true);
    const std::wstring file =
        h.LocalAppData() + L"Microsoft\\SQL Server Management Studio\\12.0" + kSub + L"extension.vsixmanifest";
    const std::string bytes = Read(file);
    EXPECT_NE(bytes.find(EncodeUtf8(h.data + L"Quorvane.vs.dll")), std::string::npos);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Vsix ", 0), 0u);
    // The check of the installation finds it in the data folder and leaves it alone.
    const TAddinManifest m{DecodeUtf8(P(file).string()), L"MefComponent", L""};
    EXPECT_EQ(FixManifestPath(m, h.data, false), TManifestPath::Fine);
    EXPECT_EQ(FixManifestPath(m, L"D:\\Elsewhere\\", false), TManifestPath::Elsewhere);
    // An XML special character in the folder stays well-formed.
    EXPECT_NE(VsixManifestText(L"C:\\A&B\\", false).find(L"C:\\A&amp;B\\Quorvane.vs.dll"), std::wstring::npos);
}

} // namespace qv
