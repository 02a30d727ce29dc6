// Where the Win32 tests find the programs and libraries built under tools/.
#pragma once
#include <string>

namespace qv {

// A path of the build tree as Wine sees it (the root of the file system is drive Z:).
inline std::wstring WinPath(const std::string& unixPath) {
    std::wstring w = L"Z:";
    for (char c : unixPath) w += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return w;
}

inline std::wstring TestHostExe() { return WinPath(QV_TESTHOST_EXE); }
inline std::wstring ConsoleChildExe() { return WinPath(QV_CONSOLECHILD_EXE); }
inline std::wstring TestDll(const std::string& name) { return WinPath(std::string(QV_TESTDLL_DIR) + "/" + name); }
inline std::wstring CrashChildExe() { return WinPath(QV_CRASHCHILD_EXE); }

} // namespace qv
