// The export dialog's code pages from the system's multi-language service (COM class
// CMultiLanguage, interface IMultiLanguage, in-process).
#pragma once

namespace qv {

// Sets CodePageSource to the service; a failure to create it leaves "Default" only.
void InstallSystemCodePages();

} // namespace qv
