// The installation self-check that the resident server runs at its start (mode 0: asks once
// before repairing) and for "/install" (mode 1: repairs without asking). False stops the
// program; the check has told the user why.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

bool CheckInstallation(int mode);

// Registers a .NET class as a COM server under HKEY_CLASSES_ROOT (kind 2: the 64-bit view):
// the class id with its ProgID, the in-process server "mscoree.dll" naming the assembly, the
// class and the runtime (kind 0 .NET 2.0, else 4), and the ProgID's key. Without force, a class
// already registered for the assembly is left as it is. True when every write succeeded.
bool RegisterNetComServer(const std::wstring& assembly, const std::wstring& progId, REFCLSID clsid, int kind,
                          bool force);

} // namespace qv
