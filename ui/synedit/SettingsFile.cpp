/*
 * Loads a settings file in one go and leaves writing to SaveFileWhole.
 */
#include "ui/synedit/SettingsFile.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <fstream>
#include <sstream>

namespace qv {

namespace synedit {

bool ReadSettingsFile(const std::filesystem::path& file, std::string& text) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // For an empty file the copy sets the fail bit on ss, not on f, so it still counts as read.
    return !f.bad();
}

std::string ReplaceSettingsFile(const std::filesystem::path& file, const std::string& bytes) {
    return SaveFileWhole(file.wstring(), bytes);
}

} // namespace synedit

} // namespace qv
