// The few file-system questions of the task list, by wide path on every platform (the paths
// are the system's UTF-16 names on Windows and UTF-8 elsewhere).
#pragma once
#include <filesystem>
#include <string>

#include "foundation/TextCodec.h"

namespace qv {

inline std::filesystem::path TaskFsPath(const std::wstring& p) {
#ifdef _WIN32
    return std::filesystem::path(p);
#else
    return std::filesystem::path(EncodeUtf8(p));
#endif
}
inline std::wstring TaskFsText(const std::filesystem::path& p) {
#ifdef _WIN32
    return p.wstring();
#else
    return DecodeUtf8(p.string());
#endif
}
inline bool TaskFileExists(const std::wstring& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(TaskFsPath(p), ec);
}
inline bool TaskDirExists(const std::wstring& p) {
    std::error_code ec;
    return std::filesystem::is_directory(TaskFsPath(p), ec);
}

} // namespace qv
