#include "server/InstallRules.h"

#include <pugixml.hpp>

#include <filesystem>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "server/DiagReport.h"

namespace qv {

int VersionToInt(const std::wstring& text) {
    int part[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3 && i < text.size(); ++k) {
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') part[k] = part[k] * 10 + (text[i++] - L'0');
        ++i; // the separator, whatever it is
    }
    return static_cast<int>((static_cast<unsigned>(part[0]) << 24) |
                            ((static_cast<unsigned>(part[1]) << 16) & 0xFFFFFFu)) +
           part[2];
}

TDataFileAction DataFileAction(int factoryVer, bool userExists, int userVer, bool userModified) {
    if (factoryVer == 0) return TDataFileAction::Keep;
    if (!userExists) return TDataFileAction::Copy;
    if (userVer == 0) return TDataFileAction::BackupAndCopy;
    if (userVer < factoryVer) return userModified ? TDataFileAction::Ask : TDataFileAction::BackupAndCopy;
    return TDataFileAction::Keep;
}

int GetXmlVersion(const std::wstring& file, bool& modified) {
    modified = false;
    try {
        pugi::xml_document doc;
        if (!doc.load_file(std::filesystem::path(file).c_str())) return 0;
        pugi::xml_node root = doc.document_element();
        modified = std::string(root.attribute("modified").value()) == "1";
        const std::string v = root.attribute("version").value();
        return VersionToInt(std::wstring(v.begin(), v.end()));
    } catch (...) {
        return 0;
    }
}

bool StampXmlVersion(const std::wstring& file, const std::wstring& version) {
    try {
        pugi::xml_document doc;
        const std::filesystem::path p(file);
        if (!doc.load_file(p.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments))
            return false;
        pugi::xml_node root = doc.document_element();
        pugi::xml_attribute a = root.attribute("version");
        if (!a) a = root.append_attribute("version");
        a.set_value(std::string(version.begin(), version.end()).c_str());
        const std::filesystem::path tmp = p.wstring() + L".tmp";
        if (!doc.save_file(tmp.c_str())) return false;
        std::filesystem::rename(tmp, p);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {
// Replaces user by factory: the old copy becomes user + ".bak", the new one arrives by rename.
bool ReplaceWithFactory(const std::filesystem::path& factory, const std::filesystem::path& user) {
    std::error_code ec;
    const std::filesystem::path tmp = user.wstring() + L".tmp";
    std::filesystem::create_directories(user.parent_path(), ec);
    if (!std::filesystem::copy_file(factory, tmp, std::filesystem::copy_options::overwrite_existing, ec)) {
        TraceTitled(L"Check Installation", L"cannot copy " + factory.wstring() + L": " +
                                               std::wstring(ec.message().begin(), ec.message().end()));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (std::filesystem::exists(user, ec)) {
        const std::filesystem::path bak = user.wstring() + L".bak";
        std::filesystem::copy_file(user, bak, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            TraceTitled(L"Check Installation", L"cannot back up " + user.wstring() + L"; it is kept");
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, user, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
} // namespace

bool CheckDataFile(const std::wstring& factory, const std::wstring& user, const std::wstring& serverVersion,
                   const std::wstring& description, const std::wstring& name,
                   const std::function<char(const std::wstring& question)>& ask) {
    bool fm = false, um = false;
    const int fv = GetXmlVersion(factory, fm);
    std::error_code ec;
    const bool userExists = std::filesystem::exists(user, ec);
    const int uv = userExists ? GetXmlVersion(user, um) : 0;
    switch (DataFileAction(fv, userExists, uv, um)) {
        case TDataFileAction::Keep:
            return true;
        case TDataFileAction::Copy:
        case TDataFileAction::BackupAndCopy:
            return ReplaceWithFactory(factory, user);
        case TDataFileAction::Ask:
            switch (ask(description + L" file " + name +
                        L" is outdated, but it was modified by you.\r\nDo you want to replace that file with "
                        L"factory-default version?")) {
                case 'c':
                    return false;
                case 'y':
                    return ReplaceWithFactory(factory, user);
                default:
                    StampXmlVersion(user, serverVersion);
                    return true;
            }
    }
    return true;
}

const std::vector<TCheckedModule>& CheckedModules() {
    static const std::vector<TCheckedModule> m = {
        {L"Quorvane.dll", false, true},         {L"QuorvanePrefs.dll", false, true},
        {L"Quorvane.Dbm.dll", false, false},    {L"Quorvane.Ase.dll", false, false},
        {L"Quorvane.Dex.dll", false, false},    {L"Quorvane.Mso.dll", false, false},
        {L"Quorvane.Ase4.dll", false, false},   {L"Quorvane.Dex4.dll", false, false},
        {L"Quorvane.DocMng.dll", false, false}, {L"Quorvane.mwb.dll", false, false},
        {L"Quorvane.mwb4.dll", false, false},   {L"Quorvane.mwb64.dll", true, false},
        {L"Quorvane.Sms.dll", false, false},    {L"Quorvane.vs.dll", false, false},
        {L"Quorvane.vs.14.dll", false, false},
    };
    return m;
}

const std::vector<TComClassRow>& CheckedComClasses() {
    static const std::vector<TComClassRow> c = {
        {L"Quorvane.Sms.dll", L"Quorvane.CSmsAddin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A102}", 0},
        {L"Quorvane.Sms.dll", L"Quorvane.CSqlClient", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A101}", 0},
        {L"Quorvane.DocMng.dll", L"Quorvane.CSmsAddin10", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A110}", 1},
        {L"Quorvane.DocMng.dll", L"Quorvane.DTEInit", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A111}", 1},
        {L"Quorvane.Mso.dll", L"Quorvane.Mso.Addin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A105}", 0},
        {L"Quorvane.mwb.dll", L"Quorvane.MySQLWBAddin", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A112}", 0},
        {L"Quorvane.mwb4.dll", L"Quorvane.MySQLWBAddin4", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A113}", 1},
        {L"Quorvane.mwb64.dll", L"Quorvane.MySQLWBAddin64", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A114}", 2},
        {L"Quorvane.Ase.dll", L"Quorvane.Ase.Editor", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A115}", 0},
        {L"Quorvane.Ase.dll", L"Quorvane.Ase.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A103}", 0},
        {L"Quorvane.Dex.dll", L"Quorvane.Dex.XtraBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A116}", 0},
        {L"Quorvane.Dex.dll", L"Quorvane.Dex.DotNetBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A117}", 0},
        {L"Quorvane.Dbm.dll", L"Quorvane.Dbm.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A104}", 0},
        {L"Quorvane.re.dll", L"Quorvane.qvRegExpr", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A118}", 0},
        {L"Quorvane.Ase4.dll", L"Quorvane.Ase.Editor", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A115}", 1},
        {L"Quorvane.Ase4.dll", L"Quorvane.Ase.DbManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A103}", 1},
        {L"Quorvane.Dex4.dll", L"Quorvane.Dex.XtraBars", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A116}", 1},
        {L"Quorvane.Ase.dll", L"Quorvane.Ase.ToadDocumentManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A119}", 0},
        {L"Quorvane.Ase4.dll", L"Quorvane.Ase.ToadDocumentManager", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A119}", 1},
        {L"Quorvane.DDL.dll", L"Quorvane.DDLLoader", L"{6F1C2A40-3B7E-4C55-9A1D-0E52B7C3A120}", 0},
    };
    return c;
}

const std::vector<TIdePackageRow>& IdePackageRows() {
    static const std::vector<TIdePackageRow> r = {
        {L"Software\\Borland\\BDS\\3.0\\Known Packages", L"QV_VizUvoz9.bpl"},
        {L"Software\\Borland\\BDS\\4.0\\Known Packages", L"QV_RurOruv10.bpl"},
        {L"Software\\Borland\\BDS\\5.0\\Known Packages", L"QV_RorOzar11.bpl"},
        {L"Software\\CodeGear\\BDS\\6.0\\Known Packages", L"QV_DarUvud12.bpl"},
        {L"Software\\CodeGear\\BDS\\7.0\\Known Packages", L"QV_ZozOdod14.bpl"},
        {L"Software\\Embarcadero\\BDS\\8.0\\Known Packages", L"QV_VozOrar15.bpl"},
        {L"Software\\Embarcadero\\BDS\\9.0\\Known Packages", L"QV_VarAvir16.bpl"},
        {L"Software\\Embarcadero\\BDS\\10.0\\Known Packages", L"QV_RarIzez17.bpl"},
        {L"Software\\Embarcadero\\BDS\\11.0\\Known Packages", L"QV_DodIvur18.bpl"},
        {L"Software\\Embarcadero\\BDS\\12.0\\Known Packages", L"QV_ZirErev19.bpl"},
        {L"Software\\Embarcadero\\BDS\\14.0\\Known Packages", L"QV_ZuvOzor20.bpl"},
        {L"Software\\Embarcadero\\BDS\\15.0\\Known Packages", L"QV_VavOdiz21.bpl"},
        {L"Software\\Embarcadero\\BDS\\16.0\\Known Packages", L"QV_VuvUrod22.bpl"},
        {L"Software\\Embarcadero\\BDS\\17.0\\Known Packages", L"QV_VavOroz23.bpl"},
    };
    return r;
}

namespace {

const wchar_t* const kMefSub = L"Extensions\\Fenwarden Technologies\\Quorvane.vs\\1.0\\extension.vsixmanifest";
const wchar_t* const kChangedFile = L"Extensions\\extensions.configurationchanged";

// The text in the encoding named by the byte-order mark the file had (none: ANSI).
std::string EncodeLike(const std::string& original, const std::wstring& text) {
    auto starts = [&](const char* bom, size_t n) {
        return original.size() >= n && original.compare(0, n, bom, n) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) return "\xEF\xBB\xBF" + EncodeUtf8(text);
    const bool le = starts("\xFF\xFE", 2), be = starts("\xFE\xFF", 2);
    if (!le && !be) return AnsiEncode(text);
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : WideToUtf16(text)) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
    }
    return out;
}

} // namespace

TManifestPath FixManifestPath(const TAddinManifest& m, const std::wstring& dataDir, bool fix) {
    std::string bytes;
    std::wstring text;
    if (!LoadFileBytes(m.file, bytes) || !LoadFileText(m.file, text)) return TManifestPath::Fine;
    // The first opening tag of the element, with or without attributes.
    size_t from = std::wstring::npos;
    for (int at = PosText(text, L"<" + m.tag); at > 0; at = PosText(text, L"<" + m.tag, at + 1)) {
        const size_t after = size_t(at - 1) + m.tag.size() + 1;
        if (after < text.size() && (text[after] == L'>' || text[after] <= L' ')) {
            const size_t end = text.find(L'>', after);
            if (end != std::wstring::npos && text[end - 1] != L'/') from = end + 1;
            break;
        }
    }
    if (from == std::wstring::npos) return TManifestPath::Fine;
    const int close = PosText(text, L"</" + m.tag + L">", int(from) + 1);
    if (close == 0) return TManifestPath::Fine;
    const std::wstring path = text.substr(from, size_t(close - 1) - from);
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    if (EqualText(folder, dataDir)) return TManifestPath::Fine;
    if (!fix) return TManifestPath::Elsewhere;
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    text.replace(from, path.size(), dataDir + name);
    const std::string failed = SaveFileWhole(m.file, EncodeLike(bytes, text));
    if (!failed.empty()) {
        TraceTitled(L"Check Installation", L"Cannot rewrite " + m.file + L": " + DecodeUtf8(failed));
        return TManifestPath::RewriteFailed;
    }
    if (!m.changedFile.empty()) SaveFileBytes(m.changedFile, std::string()); // errors ignored
    return TManifestPath::Rewritten;
}

std::vector<TAddinManifest> AddinManifestFiles(IDiagSource& src, bool allUsers) {
    std::vector<TAddinManifest> files;
    auto hostDir = [&](const std::wstring& key, const wchar_t* value) {
        std::wstring dir;
        if (!src.RegString(drLocalMachine, key, value, dir) || dir.empty()) return std::wstring();
        if (dir.back() != L'\\') dir += L'\\';
        return dir;
    };
    if (allUsers) {
        for (const wchar_t* n : {L"11", L"12", L"13"}) {
            const std::wstring root =
                hostDir(std::wstring(L"Software\\Microsoft\\Microsoft SQL Server\\") + n + L"0", L"VerSpecificRootDir");
            if (root.empty()) continue;
            const std::wstring studio = root + L"Tools\\Binn\\ManagementStudio\\";
            files.push_back({studio + kMefSub, L"MefComponent", studio + kChangedFile});
        }
        files.push_back(
            {src.CommonAppData() + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn", L"Assembly", L""});
        for (const wchar_t* n : {L"10", L"11", L"12", L"14"}) {
            const std::wstring dir =
                hostDir(std::wstring(L"Software\\Microsoft\\VisualStudio\\") + n + L".0", L"InstallDir");
            if (!dir.empty()) files.push_back({dir + kMefSub, L"MefComponent", dir + kChangedFile});
        }
        files.push_back({src.CommonAppData() + L"Microsoft\\MSEnvShared\\Addins\\Quorvane.AddIn", L"Assembly", L""});
        return files;
    }
    const std::wstring local = src.LocalAppData();
    for (const wchar_t* v : {L"11.0", L"12.0", L"13.0"})
        files.push_back(
            {local + L"Microsoft\\SQL Server Management Studio\\" + v + L"\\" + kMefSub, L"MefComponent", L""});
    for (const wchar_t* v : {L"10.0", L"11.0", L"12.0", L"14.0"})
        files.push_back({local + L"Microsoft\\VisualStudio\\" + v + L"\\" + kMefSub, L"MefComponent", L""});
    for (const wchar_t* f : {L"QuorvaneSSMS.AddIn", L"Quorvane.AddIn"})
        files.push_back({src.AppData() + L"Microsoft\\MSEnvShared\\Addins\\" + f, L"Assembly", L""});
    return files;
}

bool CheckAddinManifests(IDiagSource& src, const std::wstring& dataDir, bool fix) {
    bool ok = true;
    for (const TAddinManifest& m : AddinManifestFiles(src, IsInstalledForAllUsers(src))) {
        const TManifestPath r = FixManifestPath(m, dataDir, fix);
        if (r == TManifestPath::Elsewhere || r == TManifestPath::RewriteFailed) ok = false;
    }
    return ok;
}

bool IsInstalledForAllUsers(IDiagSource& src) {
    std::wstring v;
    return src.RegString(drLocalMachine, ProductRegKey, RegAllUsers, v) && v == L"1";
}

} // namespace qv
