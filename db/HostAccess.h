// Which open file of an MS Access host is its database: the rule on the object names of the
// process's file handles (portable; the handle walk is db/win/DbIntercept), and how it is
// connected to.
#pragma once
#include <string>

namespace qv {

// Longer than 12 bytes (six characters) and ending in ".mdb", ".mde", ".accdb" or ".accde",
// ignoring case.
bool IsAccessDbObjectName(const std::wstring& name);

// A name in the object manager's DOS-device form ("\??\C:\x", "\??\UNC\srv\share\x") becomes
// the drive or network path; true when it was in that form (other names are left as they are).
bool StripDosDevicePrefix(std::wstring& name);

// The ODBC connection string of an Access file: the driver that also opens ".accdb" files when
// the machine has it, else the older one.
std::wstring AccessConnStr(const std::wstring& path, bool accdbDriver);

} // namespace qv
