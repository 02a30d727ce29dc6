#include "db/AdoNet.h"

#include "db/OdbcDBM.h"
#include "foundation/MySysUtils.h"

#include <cwctype>

namespace qv {

TAdoAddin AdoAddinFor(TAdoHost host, int aseEditorKind) {
    switch (host) {
        case TAdoHost::VisualStudio:
            return {L"Quorvane.Sms.dll", L"Quorvane.CSqlClient", 1};
        case TAdoHost::Actipro:
            return {L"Quorvane.Ase.dll", L"Quorvane.Ase.DbManager", aseEditorKind == 4 ? 3 : 2};
        default:
            return {L"Quorvane.Dbm.dll", L"Quorvane.Dbm.DbManager", 0};
    }
}

std::wstring AdoBindName(TDbType dbType, int parNumber) {
    return (dbType == dbOracle ? L":b" : L"@b") + std::to_wstring(parNumber - 1);
}

int AdoBindKind(int16_t valueType, bool isNull) {
    return static_cast<int>(TOdbcDBM::RawIdToStorageId(valueType)) + (isNull ? 256 : 0);
}

void AdoProviderParts(const std::wstring& dll, std::wstring& assembly, std::wstring& cls) {
    const size_t p = dll.find(L", ");
    if (p == std::wstring::npos) {
        cls = dll;
        assembly.clear();
        return;
    }
    cls = dll.substr(0, p);
    assembly = dll.substr(p + 2);
}

std::vector<std::wstring> AdoProviderEntries(const std::wstring& list, const std::wstring& assembly) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = list.size();
        std::wstring name = TrimStr(list.substr(start, end - start));
        if (!name.empty()) out.push_back(assembly.empty() ? name : name + L", " + assembly);
        start = end + 1;
    }
    return out;
}

std::wstring AdoPrivilegeWarning(const std::wstring& hostExe) {
    return L"Unable to register ADO.NET database manager because of insufficient privileges available to the "
           L"current process.\r\n\r\nTo correct this issue, please modify properties of the shortcut\r\nstarting " +
           hostExe + L" and tick \"Run as Administrator\" check-box.";
}

std::wstring AdoJoinWarning(const std::wstring& targetCaption, uint8_t flags) {
    std::wstring s = L"Quorvane is unable to join database connection in " + targetCaption;
    if (flags & 0x0A)
        s += L" because of insufficient privileges or other connection-related errors.\r\n\r\nAs a workaround, you "
             L"can try to modify the SSMS shortcut to start SSMS with admin permissions and then restart SSMS to "
             L"avoid being prompted for connections.";
    else
        s += L". Make sure the connection has been established and working.";
    return s + L"\r\n\r\n(Result code = " + std::to_wstring(flags) + L")";
}

bool AdoSsmsQueryCaption(const std::wstring& caption) { return PosText(caption, L".sql") > 0; }

int AdoScanConnTable(uintptr_t table, uintptr_t& found, int first, int count, uintptr_t moduleBase,
                     const std::function<bool(uintptr_t addr, uintptr_t& value)>& read) {
    if (first <= 0) {
        found = table;
        return 0;
    }
    for (int i = first; i < first + count && i > 0; ++i) {
        uintptr_t q = 0, type = 0;
        if (!read(table + static_cast<uintptr_t>(i) * sizeof(uintptr_t), q)) continue;
        if (q <= 0x10000 || !read(q, type)) continue;
        if (type >= moduleBase && type - moduleBase < 0x1000000) {
            found = q;
            return i;
        }
    }
    return 0;
}

} // namespace qv

namespace qv {
uint32_t VersionTextToVsn(const std::wstring& v) {
    uint32_t major = 0, minor = 0;
    size_t i = 0;
    while (i < v.size() && !std::iswdigit(v[i])) ++i;
    while (i < v.size() && std::iswdigit(v[i])) major = major * 10 + uint32_t(v[i++] - L'0');
    if (i < v.size() && v[i] == L'.') {
        ++i;
        while (i < v.size() && std::iswdigit(v[i])) minor = minor * 10 + uint32_t(v[i++] - L'0');
    }
    return (major << 16) + minor;
}
} // namespace qv
