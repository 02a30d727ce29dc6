#include "server/InstallRules.h"

#include <pugixml.hpp>

#include <filesystem>

#include "foundation/LogUnit.h"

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
        case TDataFileAction::Keep: return true;
        case TDataFileAction::Copy:
        case TDataFileAction::BackupAndCopy: return ReplaceWithFactory(factory, user);
        case TDataFileAction::Ask:
            switch (ask(description + L" file " + name +
                        L" is outdated, but it was modified by you.\r\nDo you want to replace that file with "
                        L"factory-default version?")) {
                case 'c': return false;
                case 'y': return ReplaceWithFactory(factory, user);
                default: StampXmlVersion(user, serverVersion); return true;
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

} // namespace qv
