#include "explorer/FileAssoc.h"

#include "foundation/FsPath.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/DamagedFile.h"

#include <algorithm>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Gone for good: its folder is there and it is not. Anything that cannot be told (a share or
// drive offline, no right to look) keeps the link.
bool FileGone(const std::wstring& name) {
    std::error_code ec;
    const fs::path p = FsPath(name); // the library's own wide conversion throws on other letters
    const fs::file_status st = fs::status(p, ec);
    if (!ec && fs::exists(st)) return !fs::is_regular_file(st);
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    const fs::file_status dir = fs::status(p.parent_path(), ec);
    return !ec && fs::is_directory(dir);
}

} // namespace

TFileAssocManager::TFileAssocManager(fs::path listFile) : FFile(std::move(listFile)) {}

TFileAssocManager& TFileAssocManager::Instance() {
    static TFileAssocManager m(FsPath(GetUserVerDir()) / L"qvDBEFiles.lst");
    return m;
}

void TFileAssocManager::BuildIndex() {
    FIndex.clear();
    for (std::size_t i = 0; i < FLines.size(); ++i) FIndex.emplace(AsciiUpperStr(FLines[i].key), i);
}

bool TFileAssocManager::Load() {
    std::error_code ec;
    const bool exists = fs::exists(FFile, ec);
    const fs::file_time_type t = exists ? fs::last_write_time(FFile, ec) : fs::file_time_type{};
    std::error_code sizeEc;
    const std::uintmax_t size = exists ? fs::file_size(FFile, sizeEc) : 0;
    // The size too: a file system whose times are coarse gives two quick saves one time.
    if (FLoaded && !ec && t == FTime && size == FSize) return true;
    FLoaded = false;
    FLines.clear();
    FEncoding = encAnsi;
    if (exists) {
        std::string bytes;
        // Unreadable: stays unloaded, tried again at the next access.
        if (!fs::is_regular_file(FFile, ec) || !LoadFileBytes(FFile.wstring(), bytes)) return false;
        std::wstring text;
        LoadFileText(FFile.wstring(), text);
        if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            FEncoding = encUtf8;
        else if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
            FEncoding = encUtf16;
        std::size_t start = 0;
        std::wstring damage;
        while (start < text.size()) {
            std::size_t end = text.find_first_of(L"\r\n", start);
            if (end == std::wstring::npos) end = text.size();
            const std::wstring line = text.substr(start, end - start);
            const std::size_t eq = line.find(L'=');
            if (eq != std::wstring::npos && eq > 0 && line.find(L'\0') == std::wstring::npos)
                FLines.push_back({UnescapeAssocKey(line.substr(0, eq)), line.substr(eq + 1)});
            else if (damage.empty() && line.find_first_not_of(L" \t") != std::wstring::npos)
                damage = L"line " +
                         std::to_wstring(1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(start), L'\n')) +
                         L" is no link";
            start = end + 1;
        }
        // A line that is no link is kept in the copy; the list goes on with the links read, and
        // nothing but a change of the user's writes over the file (no pruning of gone files).
        FDamaged = !damage.empty();
        if (FDamaged)
            ReportDamagedFile(L"linked files list", FFile.wstring(), damage,
                              L"The links read from it are used; it is written only when you change the links.");
    }
    FTime = t;
    FSize = size;
    FLoaded = true;
    bool removed = false;
    for (std::size_t i = FLines.size(); i-- > 0;)
        if (FileGone(FLines[i].file)) {
            FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    BuildIndex();
    if (removed && !FDamaged) Save();
    return true;
}

bool TFileAssocManager::Save() {
    if (!FLoaded) return false;
    std::wstring text;
    for (const TLine& l : FLines) text += EscapeAssocKey(l.key) + L"=" + l.file + L"\r\n";
    std::string bytes;
    // An ANSI list that is to hold a name its code page cannot becomes UTF-8, never a '?'.
    if (FEncoding == encAnsi && !EncodeFileText(text, {0, false}, bytes).empty()) FEncoding = encUtf8;
    if (FEncoding == encUtf8) {
        bytes = "\xEF\xBB\xBF" + EncodeUtf8(text);
    } else if (FEncoding == encUtf16) {
        bytes = "\xFF\xFE";
        for (wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
    }
    std::error_code ec;
    fs::create_directories(FFile.parent_path(), ec);
    if (!WriteUserFile(FFile.wstring(), bytes).empty()) return false;
    FDamaged = false; // a change of the user's, the damaged list kept aside when it was read
    FTime = fs::last_write_time(FFile, ec);
    FSize = fs::file_size(FFile, ec);
    return true;
}

std::vector<std::wstring> TFileAssocManager::Files(const std::wstring& key) {
    std::vector<std::wstring> out;
    if (!Load()) return out;
    auto range = FIndex.equal_range(AsciiUpperStr(key));
    std::vector<std::size_t> lines;
    for (auto it = range.first; it != range.second; ++it) lines.push_back(it->second);
    std::sort(lines.begin(), lines.end());
    for (std::size_t i : lines) out.push_back(FLines[i].file);
    return out;
}

bool TFileAssocManager::Add(const std::wstring& key, const std::wstring& fileName) {
    if (fileName.empty() || !Load()) return false;
    for (const std::wstring& f : Files(key))
        if (EqualIdentText(f, fileName)) return false;
    FLines.push_back({key, fileName});
    FIndex.emplace(AsciiUpperStr(key), FLines.size() - 1);
    return true;
}

bool TFileAssocManager::RemoveFiles(const std::wstring& key, const std::wstring& fileName) {
    if (!Load()) return false;
    const std::wstring k = AsciiUpperStr(key);
    bool removed = false;
    for (std::size_t i = FLines.size(); i-- > 0;)
        if (AsciiUpperStr(FLines[i].key) == k && (fileName.empty() || EqualIdentText(FLines[i].file, fileName))) {
            FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    if (!removed) return false;
    BuildIndex();
    Save();
    return true;
}

std::wstring EscapeAssocKey(const std::wstring& key) {
    std::wstring out;
    for (wchar_t c : key)
        if (c == L'=')
            out += L"%3D";
        else if (c == L'%')
            out += L"%25";
        else
            out += c;
    return out;
}

std::wstring UnescapeAssocKey(const std::wstring& stored) {
    std::wstring out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::wstring_view rest = std::wstring_view(stored).substr(i, 3);
        if (EqualAsciiText(rest, L"%3D")) {
            out += L'=';
            i += 2;
        } else if (rest == L"%25") {
            out += L'%';
            i += 2;
        } else {
            out += stored[i]; // a '%' of a list written before keys were escaped stays
        }
    }
    return out;
}

std::wstring FileAssocKey(int dbType, const std::wstring& connName, const std::wstring& nodePath) {
    std::wstring key = std::to_wstring(dbType) + L"|" + connName;
    if (!nodePath.empty()) key += L"|" + nodePath;
    return key;
}

} // namespace qv
