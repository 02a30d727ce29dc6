#include "ui/synedit/SettingsFile.h"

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
    return !f.bad();
}

std::string ReplaceSettingsFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    std::error_code ec;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(bytes.data(), std::streamsize(bytes.size())) || !f.flush()) {
            f.close();
            std::filesystem::remove(tmp, ec);
            return "'" + tmp.string() + "' cannot be written";
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "'" + file.string() + "' cannot be replaced";
    }
    return {};
}

} // namespace synedit

} // namespace qv
