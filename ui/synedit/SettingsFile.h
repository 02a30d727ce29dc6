// Reading and replacing the memo's small settings files (styles, key map) whole.
#pragma once
#include <filesystem>
#include <string>

namespace qv {

namespace synedit {
// The file's bytes without a UTF-8 byte-order mark; false when it cannot be read.
bool ReadSettingsFile(const std::filesystem::path& file, std::string& text);
// Replaces the file whole under its save lock (SaveFileWhole): a reader sees the old file or
// the new one, never half of one, and two processes saving at once never share a temporary
// file; on failure the old file stays and nothing is left behind. Returns an empty text on
// success, else what failed.
std::string ReplaceSettingsFile(const std::filesystem::path& file, const std::string& bytes);
} // namespace synedit

} // namespace qv
