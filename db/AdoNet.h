// The ADO.NET hand-over's rules that need no COM: what the manager passes across the add-in's
// interface (parameter names, kinds, provider parts), the add-in each host gets, the warnings,
// the provider list of the connection dialog, and the scan behind the SetConnCallback export.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "db/DbTarget.h"

namespace qv {

struct TAdoAddin {
    const wchar_t* dll;
    const wchar_t* cls;
    int clsIndex; // 0 the default manager, 1 Visual Studio and Management Studio, 2 Actipro, 3 its WinForms variant
};
TAdoAddin AdoAddinFor(TAdoHost host, int aseEditorKind);

// ":b0" for Oracle, "@b0" for the others, for parameter parNumber (1-based).
std::wstring AdoBindName(TDbType dbType, int parNumber);
// The storage kind of an ODBC C type, plus 256 for a null value.
int AdoBindKind(int16_t valueType, bool isNull);
// The connection's library setting "class, assembly": the assembly after the first ", ", the
// class before it (the whole text when there is none).
void AdoProviderParts(const std::wstring& dll, std::wstring& assembly, std::wstring& cls);
// The dialog's provider entries from the add-in's list (class names one a line), each followed
// by ", " and the assembly when one was given.
std::vector<std::wstring> AdoProviderEntries(const std::wstring& list, const std::wstring& assembly);

std::wstring AdoPrivilegeWarning(const std::wstring& hostExe);
// The refused join in Management Studio; flags as JoinHost answered them.
std::wstring AdoJoinWarning(const std::wstring& targetCaption, uint8_t flags);
// Whether a Management Studio caption names a query window (".sql", ignoring case).
bool AdoSsmsQueryCaption(const std::wstring& caption);

// The scan of SetConnCallback over a table of pointer-sized entries: entries first ..
// first + count - 1 whose object's first pointer lies less than 16 MiB above moduleBase. read
// answers false for memory it cannot read, which skips that entry. Returns the index found
// (found := the entry) or 0; with first <= 0, found := table and 0.
int AdoScanConnTable(uintptr_t table, uintptr_t& found, int first, int count, uintptr_t moduleBase,
                     const std::function<bool(uintptr_t addr, uintptr_t& value)>& read);

} // namespace qv

namespace qv {
// "major.minor..." as major << 16 + minor (0 for a text without digits).
uint32_t VersionTextToVsn(const std::wstring& v);
} // namespace qv
