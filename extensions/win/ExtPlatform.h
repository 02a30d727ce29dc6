// What the Windows layer gives the extension manager, installed once before its first use: the
// run forms (TRunForm), the form palettes and the event bridges of the forms layer's event
// types, the members of window controls in the standard library, the message dialogs, the data
// file as a shared read-only mapping (other readers welcome, writers and deleters refused while
// it is mapped, which is how a build sees the file in use), the object dialog wrapper, and the
// script fields of a crash report.
#pragma once
#include <memory>
#include <string>

#include "extensions/ExtData.h"

namespace qv {

void InstallExtensionsWin();
// The data file's view over a file mapping (its file stays open to readers only).
std::unique_ptr<IFileView> MapExtDataFile(const std::wstring& path);
// Another process holds the file (it cannot be written or deleted now).
bool ExtDataFileInUse(const std::wstring& path);

} // namespace qv
