// Reading and replacing the memo's small settings files (styles, key map) whole.
#pragma once
#include <filesystem>
#include <string>

namespace qv {

namespace synedit {
// The file's bytes without a UTF-8 byte-order mark; false when it cannot be read.
bool ReadSettingsFile(const std::filesystem::path& file, std::string& text);
// Writes the bytes beside the file and renames them over it, so a reader sees the old file or
// the new one, never half of one; on failure the old file stays and nothing is left behind.
// Returns an empty text on success, else what failed.
std::string ReplaceSettingsFile(const std::filesystem::path& file, const std::string& bytes);
} // namespace synedit

} // namespace qv
