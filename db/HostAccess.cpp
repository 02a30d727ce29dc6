#include "db/HostAccess.h"

#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"

namespace qv {

bool IsAccessDbObjectName(const std::wstring& name) {
    if (name.size() * 2 <= 12) return false;
    return EndsText(name, L".mdb") || EndsText(name, L".mde") || EndsText(name, L".accdb") || EndsText(name, L".accde");
}

bool StripDosDevicePrefix(std::wstring& name) {
    if (name.rfind(L"\\??\\", 0) != 0) return false;
    if (name.size() >= 8 && EqualText(name.substr(4, 4), L"UNC\\"))
        name = L"\\\\" + name.substr(8);
    else
        name.erase(0, 4);
    return true;
}

std::wstring AccessConnStr(const std::wstring& path, bool accdbDriver) {
    // A file name may hold ";" or "{": quoted, it cannot add attributes of its own.
    return std::wstring(accdbDriver ? L"DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};"
                                    : L"DRIVER={Microsoft Access Driver (*.mdb)};") +
           L"DBQ=" + OdbcQuoteValue(path) + L";";
}

} // namespace qv
