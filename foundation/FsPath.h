// A file-system path of a wide name, in one place: as it stands on Windows, as UTF-8 bytes
// elsewhere (the library's own wide conversion follows the locale and fails on other letters).
#pragma once
#include <filesystem>
#include <string>

namespace qv {

std::filesystem::path FsPath(const std::wstring& name);

} // namespace qv
