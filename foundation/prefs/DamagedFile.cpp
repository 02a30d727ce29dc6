#include "foundation/prefs/DamagedFile.h"

#include "foundation/FsPath.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace qv {

std::wstring KeepDamagedCopy(const std::wstring& file) {
    std::string bytes;
    {
        std::ifstream in(FsPath(file), std::ios::binary);
        if (!in) return {};
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (int k = 1; k <= 20; ++k) {
        const std::wstring bad = k == 1 ? file + L".bad" : file + L"." + std::to_wstring(k) + L".bad";
        if (PrefsFileExists(bad)) {
            std::ifstream in(FsPath(bad), std::ios::binary);
            const std::string had((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (had == bytes) return bad; // this damage was kept before
            continue;
        }
        return WriteUserFile(bad, bytes).empty() ? bad : std::wstring();
    }
    return {};
}

std::wstring ReportDamagedFile(const std::wstring& what, const std::wstring& file, const std::wstring& why,
                               const std::wstring& after) {
    const std::wstring copy = KeepDamagedCopy(file);
    std::wstring logged = what + L" " + file + L" is damaged (" + why + L"); kept as " +
                          (copy.empty() ? std::wstring(L"it is") : copy) + L".";
    if (!logged.empty()) logged[0] = AsciiUpper(logged[0]);
    PrefsReport(pmLogWarning, logged);
    static std::mutex toldLock;
    static std::set<std::wstring> told;
    {
        std::lock_guard<std::mutex> hold(toldLock);
        if (!told.insert(file).second) return copy;
    }
    PrefsReport(pmShowWarning,
                L"The " + what + L" " + file + L" is damaged (" + why + L"). " +
                    (copy.empty() ? std::wstring(L"It could not be copied aside, and it is left as it is. ")
                                  : L"It is kept as it is, and a copy was kept as " + copy + L". ") +
                    after);
    return copy;
}

} // namespace qv
