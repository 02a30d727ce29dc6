/*
 * Stores two dates and a hash per name in a small text file, and reads and writes a second kind of
 * file with one date per name. OpenMetaData shares one TSCSMetaData among the callers that hold
 * the same file; its constructor loads the lines, SaveInfo and DeleteInfo change them in memory,
 * and Flush, also run by the destructor, writes them back. FFile holds the lines in order and
 * FIndex maps the case-folded name to its position there, so both must change together under
 * FLock.
 */
#include "scs/ScsMeta.h"

#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "scs/ScsTypes.h"
#include "scs/ScsUtils.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>

namespace qv {

namespace {

std::mutex& LiveLock() {
    static std::mutex m;
    return m;
}
// Weak pointers, so the map keeps no object alive. Use it only with LiveLock held.
std::map<std::wstring, std::weak_ptr<TSCSMetaData>, std::less<>>& Live() {
    static std::map<std::wstring, std::weak_ptr<TSCSMetaData>, std::less<>> m;
    return m;
}

std::wstring Folded(const std::wstring& s) {
    std::wstring r = s;
    for (wchar_t& c : r) c = IdentUpper(c);
    return r;
}

bool IsOldMetaName(const std::wstring& name) {
    if (name.size() != 35 || !EndsText(name, L".md")) return false;
    for (size_t i = 0; i < 32; ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

} // namespace

std::wstring MetaDateText(TDateTime d) {
    char buf[64];
    // 17 significant digits bring a double back unchanged, and to_chars ignores the locale, so the
    // decimal mark is a point.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
    std::string s(buf, res.ptr);
    return DecodeUtf8(s);
}

// Takes a comma or a point as decimal mark: 45000,5 reads as 45000.5. Text that is empty or not
// wholly a number, such as 12x, gives 0.
TDateTime MetaDateValue(const std::wstring& text) {
    std::string s = EncodeUtf8(TrimStr(text));
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return 0;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0;
    return v;
}

TSCSMetaData::TSCSMetaData(std::wstring fileName, std::function<void()> onWritten)
    : FFileName(std::move(fileName)), FOnWritten(std::move(onWritten)) {
    std::wstring text;
    if (!IsFile(FFileName) || !LoadFileText(FFileName, text)) return;
    const wchar_t* cur = text.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        // Split at the first "=", so a value may hold more of them. Lines without a name are
        // dropped, and of names equal but for case the first wins.
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos || eq == 0) continue;
        const std::wstring name = line.substr(0, eq);
        if (Find(name) >= 0) continue;
        Add(name, line.substr(eq + 1));
    }
}

TSCSMetaData::~TSCSMetaData() {
    try {
        Flush();
    } catch (...) {
        ReportCaught(L"TSCSMetaData: " + FFileName + L" written"); // a destructor lets nothing out
    }
}

bool TSCSMetaData::Flush() {
    std::string bytes;
    {
        std::lock_guard<std::mutex> g(FLock);
        if (!FModified) return true;
        std::u16string text;
        for (const auto& [n, v] : FFile) text += WideToUtf16(n + L"=" + v + L"\r\n");
        // UTF-16 little-endian behind its byte order mark: "A" becomes the bytes 41 00.
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
        // Cleared under the lock, so a SaveInfo that arrives during the write sets it again for
        // the next Flush.
        FModified = false;
    }
    if (!WriteFileAside(FFileName, bytes)) return false;
    SetHiddenEntry(FFileName);
    // Called with FLock released, so the callback may use this object; one thread cannot lock a
    // std::mutex twice.
    if (FOnWritten) FOnWritten();
    return true;
}

int TSCSMetaData::Find(const std::wstring& name) const {
    const auto it = FIndex.find(Folded(name));
    return it == FIndex.end() ? -1 : int(it->second);
}

// The name must be absent, since emplace would keep the old position. FModified is left alone, so
// merely loading a file does not cause a write.
void TSCSMetaData::Add(const std::wstring& name, const std::wstring& value) {
    FIndex.emplace(Folded(name), FFile.size());
    FFile.emplace_back(name, value);
}

void TSCSMetaData::SaveInfo(const std::wstring& name, TDateTime lm_date, TDateTime f_date, const std::wstring& hash) {
    const std::wstring v = MetaDateText(lm_date) + L";" + MetaDateText(f_date) + L";" + hash;
    std::lock_guard<std::mutex> g(FLock);
    const int i = Find(name);
    if (i >= 0)
        FFile[size_t(i)].second = v;
    else
        Add(name, v);
    FModified = true;
}

bool TSCSMetaData::GetInfo(const std::wstring& name, TDateTime& lm_date, TDateTime& f_date, std::wstring& hash) const {
    std::lock_guard<std::mutex> g(FLock);
    const int i = Find(name);
    if (i < 0) return false;
    const std::wstring& v = FFile[size_t(i)].second;
    const size_t a = v.find(L';');
    const size_t b = a == std::wstring::npos ? a : v.find(L';', a + 1);
    // A value with fewer than two semicolons is taken whole as the hash, with both dates 0.
    // Otherwise 45000.5;45001;ABC has a = 7 and b = 13, and the hash is all that follows b.
    if (a == std::wstring::npos || b == std::wstring::npos) {
        lm_date = f_date = 0;
        hash = v;
        return true;
    }
    lm_date = MetaDateValue(v.substr(0, a));
    f_date = MetaDateValue(v.substr(a + 1, b - a - 1));
    hash = v.substr(b + 1);
    return true;
}

bool TSCSMetaData::HasInfo(const std::wstring& name) const {
    std::lock_guard<std::mutex> g(FLock);
    return Find(name) >= 0;
}

void TSCSMetaData::DeleteInfo(const std::wstring& name) {
    std::lock_guard<std::mutex> g(FLock);
    const int i = Find(name);
    if (i < 0) return;
    FFile.erase(FFile.begin() + i);
    FIndex.erase(Folded(name));
    for (auto& [key, at] : FIndex)
        if (at > size_t(i)) --at;
    FModified = true;
}

bool TSCSMetaData::Empty() const {
    std::lock_guard<std::mutex> g(FLock);
    return FFile.empty();
}

// Trimming, dropping one trailing delimiter and lowering the case let "Src\" and "src" share one
// file.
std::wstring MetaFileName(const std::wstring& workspaceDir, const std::wstring& folder) {
    std::wstring key = TrimStr(folder);
    if (!key.empty() && (key.back() == L'\\' || key.back() == L'/')) key.pop_back();
    key = LowerStr(key);
    return IncludeTrailingDelim(workspaceDir) + L".qvmd" + kPathDelim + MD5Hex(key) + L".md";
}

bool EnsureMetaFolder(const std::wstring& workspaceDir) {
    const std::wstring w = IncludeTrailingDelim(workspaceDir);
    const std::wstring meta = w + L".qvmd";
    // An existing folder ends the work here, so old files are moved only by the call that creates
    // the folder.
    if (IsDir(meta)) return true;
    if (!ForceDirs(meta)) return false;
    SetHiddenEntry(meta);
    for (const TDirEntry& e : ListDir(w))
        if (!e.isDir && IsOldMetaName(e.name)) {
            std::error_code ec;
            std::filesystem::rename(FsPath(e.path), FsPath(meta + kPathDelim + e.name), ec);
        }
    return true;
}

ISCSMetaData OpenMetaData(const std::wstring& fileName, bool allowCreate, std::function<void()> onWritten) {
    const std::wstring key = Folded(fileName);
    // Held until the new object is in the map, so two threads opening the same new file get one
    // object.
    std::lock_guard<std::mutex> g(LiveLock());
    auto& live = Live();
    auto it = live.find(key);
    if (it != live.end()) {
        // A live object is returned even if its file does not exist yet; the onWritten passed with
        // this call is then not used.
        if (auto p = it->second.lock()) return p;
        live.erase(it);
    }
    if (!IsFile(fileName) && !allowCreate) return nullptr;
    auto p = std::make_shared<TSCSMetaData>(fileName, std::move(onWritten));
    live[key] = p;
    // Entries of gone objects are swept now and then.
    if (live.size() > 256)
        for (auto i = live.begin(); i != live.end();) i = i->second.expired() ? live.erase(i) : std::next(i);
    return p;
}

std::vector<TConnRecordLine> LoadConnRecord(const std::wstring& file) {
    std::vector<TConnRecordLine> r;
    std::vector<std::wstring> lines;
    if (!IsFile(file) || !LoadLines(file, lines)) return r;
    for (const auto& l : lines) {
        // Split at the last "=", because a name may contain one but the date does not: a=b=45000.5
        // gives the name a=b. An unreadable date becomes 0 and the line is kept.
        const size_t eq = l.rfind(L'=');
        if (eq == std::wstring::npos) continue;
        r.push_back({l.substr(0, eq), MetaDateValue(l.substr(eq + 1))});
    }
    return r;
}

bool SaveConnRecord(const std::wstring& file, const std::vector<TConnRecordLine>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += AnsiEncode(l.name + L"=" + MetaDateText(l.date)) + "\r\n";
    if (!WriteFileAside(file, bytes)) return false;
    SetHiddenEntry(file);
    return true;
}

} // namespace qv
