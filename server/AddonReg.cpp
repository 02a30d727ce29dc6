/*
 * Switches the product's add-ons on or off in host programs by writing registry values, manifests
 * and add-in files, and reads the registry back to tell which are on. A command-line number
 * becomes a bit mask, RegisterAddons splits it by host, and RegisterAddon runs the routine of one
 * host. A required write that fails throws inside the routine, which ends as false with a warning,
 * so the remaining hosts still get their turn. The state functions rely on the keys and values
 * that registration writes, so the two sides must change together.
 */
#include "server/AddonReg.h"

#include <pugixml.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "foundation/Errors.h"
#include "foundation/UserFile.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/MySysUtils.h"
#include "server/InstallRules.h"

namespace qv {

// The name of the registry value that enables the extension: the manifest's Id, a comma and its
// Version. Registration, removal and the state check all look for this exact text, so a change in
// the manifest must be made here too.
const wchar_t* const kAddonIdentity = L"Quorvane.vs..7c4e19a2-3b5d-4f86-a0c1-d2e3f4a5b6c7,1.0";
const wchar_t* const kAddonPrivileges =
    L"Unable to register Quorvane Add-On because of insufficient privileges available to the current process."
    L"To correct this issue, please modify properties of the shortcut Quorvane and tick \"Run as Administrator\" "
    L"check-box.";

namespace {

namespace fs = std::filesystem;

// Relative to a host's local data folder. The trailing backslash matters, since file names are
// appended directly.
const wchar_t* const kExtSub = L"Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\";
const wchar_t* const kManifest = L"extension.vsixmanifest";
const wchar_t* const kChanged = L"Extensions\\extensions.configurationchanged";
const wchar_t* const kAddinsSub = L"Microsoft\\MSEnvShared\\Addins\\";
const wchar_t* const kPackagesText = L"Quorvane SQL editor packages";

// A Windows path as this system's file functions take it: natively the separators become "/".
fs::path FsPath(const std::wstring& p) {
#ifdef _WIN32
    return fs::path(p);
#else
    std::wstring s = p;
    for (wchar_t& c : s)
        if (c == L'\\') c = L'/';
    return fs::path(EncodeUtf8(s));
#endif
}
// The way back from FsPath, so text from the file system can go to functions that take wide names.
std::wstring FsName(const fs::path& p) {
#ifdef _WIN32
    return p.wstring();
#else
    return DecodeUtf8(p.string());
#endif
}

// Thrown by Check to leave a registration routine at the first required write that fails.
// RegisterAddon turns it into a false result.
struct TWriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text names the value or file being written and ends up in the trace.
void Check(bool ok, const char* what) {
    if (!ok) throw TWriteFailed(what);
}

// An error while making the folders is not tested here: the save that follows then fails too, and
// Check reports that.
void PutFile(const std::wstring& file, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(FsPath(file).parent_path(), ec);
    Check(SaveFileBytes(FsName(FsPath(file)), bytes), "file");
}
// A file that is not there, or cannot be removed, is no error, so removing an add-on twice works.
void RemoveFile(const std::wstring& file) {
    std::error_code ec;
    fs::remove(FsPath(file), ec);
}
// The host's "configuration changed" mark, made empty; errors are ignored.
void Touch(const std::wstring& file) { SaveFileBytes(FsName(FsPath(file)), std::string()); }

// UTF-8 with the byte-order mark, so that the installation check reads it back as UTF-8 too.
std::string MarkedUtf8(const std::wstring& text) {
    std::string bytes;
    EncodeFileText(text, kUtf8File, bytes);
    return bytes;
}
// Needed for installation paths placed in XML: "C:\R&D\" must be written as "C:\R&amp;D\" or the
// host could not parse the file.
std::wstring Esc(const std::wstring& s) { return DecodeUtf8(XmlEscapeUtf8(s)); }

// A package value of ours: the editor package of any release, or this release's package file.
bool OurPackage(const std::wstring& name, const TIdePackageRow& row) {
    // The backslash before the package name makes the end test match a whole file name and not the
    // tail of a longer one.
    return name.find(L"QV_SqlEdit") != std::wstring::npos || EndsText(name, std::wstring(L"\\") + row.package);
}

// Switching off writes LoadBehavior 0 and keeps the key and its names. LoadBehaviorOn then reads
// the 0 as off.
void WriteAddinKey(IAddonHost& h, const std::wstring& key, int value, const std::wstring& name) {
    Check(h.WriteInt(arCurrentUser, key, L"LoadBehavior", value), "LoadBehavior");
    Check(h.WriteString(arCurrentUser, key, L"FriendlyName", name), "FriendlyName");
    Check(h.WriteString(arCurrentUser, key, L"Description", name), "Description");
}

// One registry value of an extension. An empty value stands for the extension's folder, which
// WriteVsixManifest puts in.
struct TRegRow {
    TAddonRoot root;
    std::wstring key, name, value;
};

// Registering: the folder, the manifest, the identity value = the folder, then the rest of
// the table. Removing: the identity value of every key of the table, then the manifest.
void WriteVsixManifest(IAddonHost& h, const std::wstring& folder, std::vector<TRegRow> table, bool vs14,
                       bool registering) {
    if (registering) {
        // The manifest comes before the values that point to its folder, so a failed file write
        // leaves no value naming a folder without one.
        PutFile(folder + kManifest, MarkedUtf8(VsixManifestText(h.DataDir(), vs14)));
        for (TRegRow& r : table) {
            if (r.value.empty()) r.value = folder; // the enabled extension names its folder
            Check(h.WriteString(r.root, r.key, r.name, r.value), "extension value");
        }
        return;
    }
    // Deletes by the identity, not by r.name, so a row stored under another name would not be
    // removed. The result of the deletion is not looked at: a missing value is fine.
    for (const TRegRow& r : table) h.DeleteValue(r.root, r.key, kAddonIdentity);
    RemoveFile(folder + kManifest);
}

// Every ".vssettings" file under folder (sub-folders too): the node at xpath set to value.
void SetVsSettings(const std::wstring& folder, const char* xpath, const char* value) {
    std::error_code ec;
    const fs::path dir = FsPath(folder);
    // A host that was never used has no settings folder, and that is no failure.
    if (!fs::is_directory(dir, ec)) return;
    // The error-code forms keep the walk from throwing. The first folder that cannot be read ends
    // it, with the files already handled left changed.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !EqualText(FsName(it->path().extension()), L".vssettings")) continue;
        const std::wstring file = FsName(it->path());
        std::string bytes;
        if (!LoadFileBytes(file, bytes)) continue;
        pugi::xml_document doc;
        // pugixml's default parsing drops the XML declaration; the extra flag keeps it in the
        // document, so it is written back.
        if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration)) continue;
        pugi::xpath_node n;
        try {
            n = doc.select_node(xpath);
        } catch (const pugi::xpath_exception&) {
            continue;
        }
        // A file without the setting is skipped: the node is never created.
        if (!n.node()) continue;
        // A file that already has the value is not rewritten, so its time stays as it was.
        if (std::string(n.node().text().get()) == value) continue;
        n.node().text().set(value);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        // pugixml writes no byte-order mark with these flags, so the mark is put back if the file
        // began with one.
        const std::string saved = (bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? "\xEF\xBB\xBF" : "") + out.str();
        // Only traced, unlike the checked writes: a settings file that cannot be written does not
        // make the registration fail.
        if (!SaveFileBytes(file, saved)) TraceTitled(L"Add-on registration", L"Cannot write " + file);
    }
}

void RegisterSsms(IAddonHost& h, int value) {
    const bool reg = value != 0;
    const std::wstring friendly = L"Quorvane SSMS Add-In";
    for (const wchar_t* v : {L"90", L"100"}) {
        const std::wstring base = std::wstring(L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\") + v + L"\\Tools\\";
        // One of the two shells is enough for the version to count as installed, and then the keys
        // of both are written. With neither, the version is skipped.
        if (!h.ValueExists(arLocalMachine, base + L"Shell", L"InstallDir") &&
            !h.ValueExists(arLocalMachine, base + L"ShellSEM", L"InstallDir"))
            continue;
        for (const wchar_t* shell : {L"Shell", L"ShellSEM"})
            WriteAddinKey(h, base + shell + L"\\AddIns\\Quorvane.CSmsAddin", value, friendly);
        // While the add-on is registered the editor's own member and parameter lists are switched
        // off. Removal sets them to 1 whatever they were before, as the earlier setting is not
        // stored.
        if (std::wstring(v) == L"100")
            for (const wchar_t* shell : {L"Shell", L"ShellSEM"}) {
                const std::wstring key = std::wstring(L"Software\\Microsoft\\Microsoft SQL Server\\100\\Tools\\") +
                                         shell + L"\\Text Editor\\SQL";
                Check(h.WriteInt(arCurrentUser, key, L"Auto List Members", reg ? 0 : 1), "Auto List Members");
                Check(h.WriteInt(arCurrentUser, key, L"Auto List Params", reg ? 0 : 1), "Auto List Params");
            }
    }
    for (const wchar_t* v : {L"11.0", L"12.0", L"13.0", L"14.0"}) {
        // Written without a test for the installed version, so the files and values of all four
        // exist after registering. AddinStateUnder depends on that.
        const std::wstring folder =
            h.LocalAppData() + L"Microsoft\\SQL Server Management Studio\\" + v + L"\\" + kExtSub;
        const std::wstring key = std::wstring(L"Software\\Microsoft\\SQL Server Management Studio\\") + v +
                                 L"\\ExtensionManager\\EnabledExtensions";
        // These two versions load the other assembly, which VsixManifestText picks by this flag.
        const bool vs14 = std::wstring(v) == L"13.0" || std::wstring(v) == L"14.0";
        WriteVsixManifest(h, folder, {{arCurrentUser, key, kAddonIdentity, L""}}, vs14, reg);
    }
    // The key carries the version with a 0 added, so "13" is looked up as "130". Versions without
    // a root folder there are passed over.
    for (const wchar_t* n : {L"11", L"12", L"13", L"14"}) {
        std::wstring dir;
        if (!h.ReadString(arLocalMachine, std::wstring(L"Software\\Microsoft\\Microsoft SQL Server\\") + n + L"0",
                          L"VerSpecificRootDir", dir) ||
            dir.empty())
            continue;
        if (dir.back() != L'\\') dir += L'\\';
        // An empty file at this place marks the extensions as changed for the host. It is written
        // when removing too, since that is also a change.
        Touch(dir + L"Tools\\Binn\\ManagementStudio\\" + kChanged);
    }
    const std::wstring addin = h.AppData() + kAddinsSub + L"QuorvaneSSMS.AddIn";
    if (reg)
        PutFile(addin, MarkedUtf8(AddInFileText(h.DataDir(), true)));
    else
        RemoveFile(addin);
    // The exact place and spelling of the setting differ by host: "False" and "True" here, lower
    // case in RegisterVs.
    const char* xp = "/UserSettings/Category[@name='SQL_Editor']/PropertyValue[@name='EnableIntellisense']";
    for (const wchar_t* sub :
         {L"SQL Server Management Studio\\Settings\\", L"SQL Server Management Studio Express\\Settings\\",
          L"Visual Studio 2015\\Settings\\SQL Server Management Studio\\"})
        SetVsSettings(h.Documents() + sub, xp, reg ? "False" : "True");
}

// Goes from the oldest mechanism to the newest: add-in keys for 8.0 and 9.0, manifests with values
// in the user's registry for 10.0 to 14.0, then the 2017 instances with their private registry
// files. The add-in file and the editor settings come last.
void RegisterVs(IAddonHost& h, int value) {
    const bool reg = value != 0;
    for (const wchar_t* v : {L"8.0", L"9.0"})
        WriteAddinKey(h, std::wstring(L"SOFTWARE\\Microsoft\\VisualStudio\\") + v + L"\\AddIns\\Quorvane.CSmsAddin",
                      value, L"Quorvane VS Add-In");
    const std::wstring vsLocal = h.LocalAppData() + L"Microsoft\\VisualStudio\\";
    for (const wchar_t* v : {L"10.0", L"11.0", L"12.0", L"14.0"}) {
        const std::wstring key =
            std::wstring(L"Software\\Microsoft\\VisualStudio\\") + v + L"\\ExtensionManager\\EnabledExtensions";
        WriteVsixManifest(h, vsLocal + v + L"\\" + kExtSub, {{arCurrentUser, key, kAddonIdentity, L""}},
                          std::wstring(v) == L"14.0", reg);
    }
    for (const wchar_t* n : {L"10", L"11", L"12", L"14"}) {
        std::wstring dir;
        if (!h.ReadString(arLocalMachine, std::wstring(L"Software\\Microsoft\\VisualStudio\\") + n + L".0",
                          L"VerSpecificRootDir", dir) ||
            dir.empty())
            continue;
        if (dir.back() != L'\\') dir += L'\\';
        Touch(dir + kChanged);
    }
    // Every Visual Studio 2017 instance keeps its registry in a file of its own.
    std::error_code ec;
    std::vector<std::wstring> instances;
    // Instance folders carry a suffix, as in "15.0_1a2b3c4d", so the prefix decides. A missing
    // Visual Studio folder sets ec and leaves the list empty.
    for (fs::directory_iterator it(FsPath(vsLocal), ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = FsName(it->path().filename());
        if (it->is_directory(ec) && name.rfind(L"15.0", 0) == 0) instances.push_back(name);
    }
    for (const std::wstring& inst : instances) {
        // An instance whose registry file cannot be loaded is skipped, and the registration goes
        // on with the others.
        if (!h.LoadHive(vsLocal + inst + L"\\privateregistry.bin")) continue;
        // One hive is loaded at a time and arHive refers to it, so it must be closed before the
        // next instance. The catch closes it when a write throws and then passes the failure on.
        try {
            const std::wstring em = L"Software\\Microsoft\\VisualStudio\\" + inst + L"\\ExtensionManager\\";
            // The first value is empty and becomes the folder; the other two keep their text. All
            // three share the identity as name, which is what lets removal find them.
            WriteVsixManifest(
                h, vsLocal + inst + L"\\" + kExtSub,
                {{arHive, em + L"EnabledExtensions", kAddonIdentity, L""},
                 {arHive, em + L"ExtensionAutoUpdateEnrollment", kAddonIdentity, L"2"},
                 {arHive, em + L"ExtensionTypes", kAddonIdentity, L"Microsoft.VisualStudio.MefComponent"}},
                true, reg);
            std::wstring dir;
            // The installation folder stands in the same private registry, so the mark has to be
            // written before the hive is closed.
            if (h.ReadString(arHive, L"Software\\Microsoft\\VisualStudio\\" + inst + L"_Config", L"InstallDir", dir) &&
                !dir.empty()) {
                if (dir.back() != L'\\') dir += L'\\';
                if (fs::is_directory(FsPath(dir + L"Extensions"), ec)) Touch(dir + kChanged);
            }
        } catch (...) {
            h.CloseHive();
            throw;
        }
        h.CloseHive();
    }
    // The folder without an instance suffix gets the manifest alone, with no registry value beside
    // it.
    const std::wstring bare = vsLocal + L"15.0\\" + kExtSub + kManifest;
    if (reg)
        PutFile(bare, MarkedUtf8(VsixManifestText(h.DataDir(), true)));
    else
        RemoveFile(bare);
    const std::wstring addin = h.AppData() + kAddinsSub + L"Quorvane.AddIn";
    if (reg)
        PutFile(addin, MarkedUtf8(AddInFileText(h.DataDir(), false)));
    else
        RemoveFile(addin);
    const char* xp =
        "/UserSettings/ToolsOptions/ToolsOptionsCategory[@name='TextEditor']/"
        "ToolsOptionsSubCategory[@name='SQL']/PropertyValue[@name='AutoListMembers']";
    // The settings folders are named by year, not by version number: 2010 belongs to 10.0 and 2015
    // to 14.0.
    for (const wchar_t* y : {L"2010", L"2012", L"2013", L"2015", L"2017"})
        SetVsSettings(h.Documents() + L"Visual Studio " + y + L"\\Settings\\", xp, reg ? "false" : "true");
}

// In these keys the value's name is the package path and its data the description. Our old entries
// are deleted first even when registering, so a package of an earlier release or another folder
// does not stay beside the new one.
void RegisterDelphi(IAddonHost& h, int value) {
    for (const TIdePackageRow& row : IdePackageRows()) {
        // The names are read in full before the first deletion, so deleting does not disturb the
        // enumeration.
        std::vector<std::wstring> names;
        if (!h.ValueNames(arCurrentUser, row.key, names)) continue; // not installed: not created
        for (const std::wstring& n : names)
            if (OurPackage(n, row)) h.DeleteValue(arCurrentUser, row.key, n);
        if (value) Check(h.WriteString(arCurrentUser, row.key, h.DataDir() + row.package, kPackagesText), "package");
    }
}

// 1 and 3 count as on. A missing value, 0 and 2 count as off.
bool LoadBehaviorOn(IAddonHost& h, TAddonRoot root, const std::wstring& key) {
    int32_t v = 0;
    return h.ReadInt(root, key, L"LoadBehavior", v) && (v == 1 || v == 3);
}

// Reads the state under one registry root. The old add-in keys are tried first, then the extension
// values for whatever is not yet found on.
TAddinState AddinStateUnder(IAddonHost& h, TAddonRoot root) {
    TAddinState s;
    auto enabled = [&](const std::wstring& prefix, const wchar_t* v) {
        return h.ValueExists(root, prefix + v + L"\\ExtensionManager\\EnabledExtensions", kAddonIdentity);
    };
    const std::wstring vsKey = L"Software\\Microsoft\\VisualStudio\\";
    // The keys alone prove little: unless the add-in's class is registered for the library in the
    // data folder, they are not considered.
    if (h.ComClassRegistered(h.DataDir() + L"Quorvane.Sms.dll", L"Quorvane.CSmsAddin")) {
        // For the old SSMS shells one that loads is enough, because RegisterSsms skips versions
        // that are not installed.
        for (const wchar_t* k :
             {L"90\\Tools\\Shell", L"100\\Tools\\Shell", L"90\\Tools\\ShellSEM", L"100\\Tools\\ShellSEM"})
            s.ssms = s.ssms || LoadBehaviorOn(h, root,
                                              std::wstring(L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\") + k +
                                                  L"\\AddIns\\Quorvane.CSmsAddin");
        // Here all three must hold. RegisterVs writes them without testing what is installed, so a
        // missing one means the registration is absent or incomplete.
        s.vs = LoadBehaviorOn(h, root, L"SOFTWARE\\Microsoft\\VisualStudio\\8.0\\AddIns\\Quorvane.CSmsAddin") &&
               LoadBehaviorOn(h, root, L"SOFTWARE\\Microsoft\\VisualStudio\\9.0\\AddIns\\Quorvane.CSmsAddin") &&
               enabled(vsKey, L"10.0");
    }
    const std::wstring ssmsKey = L"Software\\Microsoft\\SQL Server Management Studio\\";
    // Registration writes these three together, so all are required; 14.0 is not looked at.
    if (!s.ssms) s.ssms = enabled(ssmsKey, L"11.0") && enabled(ssmsKey, L"12.0") && enabled(ssmsKey, L"13.0");
    if (!s.vs) s.vs = enabled(vsKey, L"10.0");
    return s;
}

} // namespace

// The text of the extension manifest, with CRLF line ends. It depends on its arguments in one
// place, the path of the assembly.
std::wstring VsixManifestText(const std::wstring& dataDir, bool vs14) {
    const std::wstring nl = L"\r\n";
    std::wstring t;
    // Indents by two spaces a level, so level 2 starts after four.
    auto line = [&](int level, const std::wstring& s) { t += std::wstring(size_t(level) * 2, L' ') + s + nl; };
    line(0, L"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    line(0,
         L"<Vsix xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         L"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" Version=\"1.0.0\" "
         L"xmlns=\"http://schemas.microsoft.com/developer/vsx-schema/2010\">");
    // The Id here and the Version below must stay in step with kAddonIdentity, which joins the two
    // with a comma.
    line(1, L"<Identifier Id=\"Quorvane.vs..7c4e19a2-3b5d-4f86-a0c1-d2e3f4a5b6c7\">");
    line(2, L"<Name>Quorvane.vs</Name>");
    line(2, L"<Author>Fenwarden Technologies</Author>");
    line(2, L"<Version>1.0</Version>");
    line(2, L"<Description xml:space=\"preserve\">Quorvane Add-In for Visual Studio</Description>");
    line(2, L"<Locale>1033</Locale>");
    line(2, L"<SupportedProducts>");
    line(3, L"<VisualStudio Version=\"10.0\">");
    line(4, L"<Edition>Pro</Edition>");
    line(3, L"</VisualStudio>");
    line(2, L"</SupportedProducts>");
    line(2, L"<SupportedFrameworkRuntimeEdition MinVersion=\"4.0\" />");
    line(1, L"</Identifier>");
    line(1, L"<References />");
    line(1, L"<Content>");
    line(2,
         L"<MefComponent>" + Esc(dataDir + (vs14 ? L"Quorvane.vs.14.dll" : L"Quorvane.vs.dll")) + L"</MefComponent>");
    line(1, L"</Content>");
    line(0, L"</Vsix>");
    return t;
}

// The text of an add-in file for SSMS or for Visual Studio. The two differ only in the host
// entries; the assembly and the rest are the same.
std::wstring AddInFileText(const std::wstring& dataDir, bool ssms) {
    const std::wstring nl = L"\r\n";
    std::wstring t = L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>" + nl;
    t += L"<Extensibility xmlns=\"http://schemas.microsoft.com/AutomationExtensibility\">" + nl;
    auto host = [&](const wchar_t* name, const wchar_t* ver) {
        t += L"\t<HostApplication>" + nl + L"\t\t<Name>" + name + L"</Name>" + nl + L"\t\t<Version>" + ver +
             L"</Version>" + nl + L"\t</HostApplication>" + nl;
    };
    // SSMS gets one entry for any version, Visual Studio one entry for each of three versions.
    if (ssms)
        host(L"Microsoft SQL Server Management Studio", L"*");
    else
        for (const wchar_t* v : {L"10.0", L"11.0", L"12.0"}) host(L"Microsoft Visual Studio", v);
    t += L"\t<Addin>" + nl;
    t += L"\t\t<FriendlyName>Quorvane.DocMng</FriendlyName>" + nl;
    t += L"\t\t<Description>Quorvane Add-In.</Description>" + nl;
    t += L"\t\t<AboutBoxDetails>Quorvane. Copyright Fenwarden Technologies, Inc.</AboutBoxDetails>" + nl;
    t += L"\t\t<AboutIconData></AboutIconData>" + nl;
    t += L"\t\t<Assembly>" + Esc(dataDir + L"Quorvane.DocMng.dll") + L"</Assembly>" + nl;
    t += L"\t\t<FullClassName>Quorvane.SmsAddinWPF</FullClassName>" + nl;
    t += L"\t\t<LoadBehavior>3</LoadBehavior>" + nl;
    t += L"\t\t<CommandPreload>1</CommandPreload>" + nl;
    t += L"\t\t<CommandLineSafe>0</CommandLineSafe>" + nl;
    t += L"\t</Addin>" + nl + L"</Extensibility>" + nl;
    return t;
}

// The one place where failures of the routines are caught. What was written before the failure
// stays written. An unknown kind does nothing and counts as success.
bool RegisterAddon(IAddonHost& host, int kind, int value) {
    try {
        switch (kind) {
            case 2:
                RegisterSsms(host, value);
                break;
            case 3:
                RegisterVs(host, value);
                break;
            case 4:
                // Access needs just the add-in key, with no manifest or file.
                WriteAddinKey(host, L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin", value,
                              L"Quorvane MS Access Add-In");
                break;
            case 5:
                RegisterDelphi(host, value);
                break;
            default:
                return true;
        }
        return true;
    } catch (const std::exception& e) {
        TraceTitled(L"Add-on registration", L"Kind " + std::to_wstring(kind) + L": " + ExceptionText(e));
        host.Warning(kAddonPrivileges);
        return false;
    }
}

// Bits 2 to 5 choose the hosts, and the bit 16 places higher says on or off. Mask 0x40004 has bits
// 2 and 18, so kind 2 is registered with value 3; mask 0x4 alone removes it with value 0.
bool RegisterAddons(IAddonHost& host, uint32_t mask, bool direct) {
    // For an installation shared by all users the whole mask goes to the registration utility and
    // nothing is written here. With direct set, the work is done in this process.
    if (host.InstalledForAllUsers() && !direct)
        return host.RunRegUtility(std::to_wstring(mask), L"Add-on registration");
    bool ok = true;
    // The call stands before "&& ok" on purpose: the other way round, one failed host would keep
    // the later ones from being tried.
    for (int bit = 2; bit <= 5; ++bit)
        if (mask & (1u << bit)) ok = RegisterAddon(host, bit, (mask & (1u << (bit + 16))) ? 3 : 0) && ok;
    // Notepad++ goes through the utility even when direct is set. The constant keeps bits 6 and
    // 22, its choice and its on/off bit, so the utility does not repeat the other hosts.
    if (mask & kAddonNpp)
        ok = host.RunRegUtility(std::to_wstring(mask & 0x400040u), L"Notepad++ add-on registration") && ok;
    return ok;
}

// Returns 0 for success, 60 for a value that is not accepted and 61 when the registration or the
// manifest repair failed.
int AddonsFromCmdLine(IAddonHost& host, bool reg, const std::wstring& value,
                      const std::function<bool()>& fixManifests) {
    // Only a plain number of hosts: anything else would register what nobody asked for.
    if (value.empty() || value.size() > 2 || value.find_first_not_of(L"0123456789") != std::wstring::npos) return 60;
    // At most two digits are left after the test above, so stoul can neither throw nor overflow.
    const uint32_t n = uint32_t(std::stoul(value));
    // The five low bits stand for five hosts, so 31 means all of them.
    if (n < 1 || n > 31) return 60;
    // The value 3 becomes 0xC, bits 2 and 3. Registering adds the same bits 16 places higher,
    // which gives 0xC000C; without them the hosts are removed.
    uint32_t mask = n << 2;
    if (reg) mask |= mask << 16;
    // Runs before the registration, and a failure does not stop it: the hosts are still handled,
    // and the result is then 61.
    const bool fixed = fixManifests();
    return RegisterAddons(host, mask, false) && fixed ? 0 : 61;
}

// With an installation for all users an add-on may be on for the machine and not for the user, so
// either root is enough. Asking for the machine root itself needs no second look.
TAddinState GetAddinState(IAddonHost& host, TAddonRoot root) {
    TAddinState s = AddinStateUnder(host, root);
    if (host.InstalledForAllUsers() && root != arLocalMachine) {
        const TAddinState m = AddinStateUnder(host, arLocalMachine);
        s.ssms = s.ssms || m.ssms;
        s.vs = s.vs || m.vs;
    }
    return s;
}

bool IsAddinEnabled(IAddonHost& host, bool vs) {
    const TAddinState s = GetAddinState(host, arCurrentUser);
    return vs ? s.vs : s.ssms;
}

// Each plugin lies in a folder of its own name: "C:\Npp" with x64 gives
// "C:\Npp\plugins\QuorvaneNPP64\QuorvaneNPP64.dll". An empty folder would give a relative path, so
// GetIntegrationMask tests for that first.
std::wstring NppPluginPath(const std::wstring& nppDir, bool x64) {
    std::wstring dir = nppDir;
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    const std::wstring name = x64 ? L"QuorvaneNPP64" : L"QuorvaneNPP";
    return dir + L"plugins\\" + name + L"\\" + name + L".dll";
}

// The 64-bit program is looked up in a separate view of the machine registry. Empty when there is
// no entry.
std::wstring NppFolder(IAddonHost& host, bool x64) {
    std::wstring dir;
    if (!host.ReadString(x64 ? arMachine64 : arLocalMachine, L"SOFTWARE\\Notepad++", L"", dir)) return {};
    return dir;
}

// Collects what is switched on now, one flag per host. It carries no on/off bits, so handing it to
// RegisterAddons unchanged would remove these hosts.
uint32_t GetIntegrationMask(IAddonHost& host) {
    const TAddinState s = GetAddinState(host, arCurrentUser);
    uint32_t mask = (s.ssms ? kAddonSsms : 0) | (s.vs ? kAddonVs : 0);
    // Access counts as on only when the class is registered and the load value says so; a leftover
    // key is not enough.
    if (host.ComClassRegistered(host.DataDir() + L"Quorvane.Mso.dll", L"Quorvane.Mso.Addin") &&
        LoadBehaviorOn(host, arCurrentUser, L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin"))
        mask |= kAddonAccess;
    // One package of ours in one IDE version is enough for the flag.
    for (const TIdePackageRow& row : IdePackageRows()) {
        std::vector<std::wstring> names;
        if (!host.ValueNames(arCurrentUser, row.key, names)) continue;
        for (const std::wstring& n : names)
            if (OurPackage(n, row)) mask |= kAddonDelphi;
    }
    std::error_code ec;
    // Judged by the plugin file on disk, not by a registry value. Either the 32-bit or the 64-bit
    // one suffices, so the search ends at the first found.
    for (bool x64 : {false, true}) {
        const std::wstring dir = NppFolder(host, x64);
        if (!dir.empty() && fs::exists(FsPath(NppPluginPath(dir, x64)), ec)) {
            mask |= kAddonNpp;
            break;
        }
    }
    return mask;
}

} // namespace qv
