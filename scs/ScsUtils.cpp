/*
 * Holds the path, text and file primitives that the rest of source control builds on. Text and
 * path functions work on the strings alone, while the file functions use the error_code forms of
 * std::filesystem and report failure through their result. Removal and replacement first clear the
 * read-only mark, since Windows refuses both on such files. Workspace text goes from
 * WriteWorkspaceText through WriteFileAside, which completes a temporary file before it takes the
 * target's place.
 */
#include "scs/ScsUtils.h"

#include "foundation/FsPath.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "scs/ScsPlatform.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

std::vector<std::wstring> SplitStr(const std::wstring& s, const std::wstring& sep) {
    std::vector<std::wstring> r;
    // An empty separator matches at every position without advancing start, so the loop below
    // would never end.
    if (sep.empty()) {
        r.push_back(s);
        return r;
    }
    // The added separator closes the last piece, so the loop needs no special case after it: "a;b"
    // becomes "a;b;", matches at 1 and 3, and gives "a" and "b".
    const std::wstring t = s + sep;
    size_t start = 0;
    for (size_t p = t.find(sep); p != std::wstring::npos; p = t.find(sep, start)) {
        r.push_back(t.substr(start, p - start));
        start = p + sep.size();
    }
    return r;
}

std::wstring JoinStr(const std::vector<std::wstring>& values, const std::wstring& sep) {
    std::wstring r;
    for (const auto& v : values) {
        // Tests the result, not the index, so leading empty values leave no trace: "", "a", "",
        // "b" joined with ";" gives "a;;b". Splitting that again does not bring back the first
        // empty value.
        if (!r.empty()) r += sep;
        r += v;
    }
    return r;
}

std::wstring GetToolName(const std::wstring& cmdLine) {
    const std::wstring low = LowerStr(cmdLine);
    // Looking for ".exe" before the first blank keeps program paths with blanks whole: "C:\My
    // Tools\svn.exe log" is cut after ".exe", not after "C:\My".
    size_t p = low.find(L".exe");
    if (p != std::wstring::npos) return UpperStr(cmdLine.substr(0, p + 4));
    p = cmdLine.find(L' ');
    if (p != std::wstring::npos) return UpperStr(cmdLine.substr(0, p));
    return L"";
}

std::wstring IncludeTrailingChar(const std::wstring& s, wchar_t ch) { return s.empty() || s.back() == ch ? s : s + ch; }

std::wstring ExcludeTrailingSlash(const std::wstring& s) {
    return !s.empty() && (s.back() == L'/' || s.back() == L'\\') ? s.substr(0, s.size() - 1) : s;
}

// Unlike IncludeTrailingChar, which leaves an empty text empty, this turns it into a lone
// separator.
std::wstring IncludeTrailingDelim(const std::wstring& s) {
    return !s.empty() && (s.back() == L'/' || s.back() == L'\\') ? s : s + kPathDelim;
}

std::wstring ExtractItemName(const std::wstring& path) {
    const size_t p = path.find_last_of(L"/\\");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring ExtractFileDir(const std::wstring& path) {
    const size_t p = path.find_last_of(L"/\\");
    return p == std::wstring::npos ? std::wstring() : path.substr(0, p);
}

bool StartsWithText(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && EqualIdentText(std::wstring_view(s).substr(0, prefix.size()), prefix);
}

bool ContainsText(const std::wstring& s, const std::wstring& sub) { return PosText(s, sub, 1) > 0; }

std::wstring FoldedKey(std::wstring s) {
    for (wchar_t& c : s) c = IdentUpper(c);
    return s;
}

bool IsSubPath(const std::wstring& parent, const std::wstring& path) {
    const std::wstring p = !parent.empty() && parent.back() == L'/' ? parent.substr(0, parent.size() - 1) : parent;
    if (p.empty()) return true;
    if (!StartsWithText(path, p)) return false;
    // Equal beginnings are not enough: with parent "/trunk", "/trunk2" has "2" at index 6 and is
    // refused, while "/trunk/a" has "/" there and passes. The index is in range because
    // StartsWithText has ensured that path is at least as long as p.
    return path.size() == p.size() || path[p.size()] == L'/';
}

bool IsLocalSubPath(const std::wstring& parent, const std::wstring& path) {
    const std::wstring p = ExcludeTrailingSlash(parent);
    if (p.empty()) return true;
    if (!StartsWithText(path, p)) return false;
    return path.size() == p.size() || path[p.size()] == L'/' || path[p.size()] == L'\\';
}

std::wstring QuoteMessage(const std::wstring& msg) {
    // Cut before quoting, so the closing quote is never lost; the result has at most 1026
    // characters.
    std::wstring m = msg.substr(0, 1024);
    for (wchar_t& c : m) {
        if (c < 32) c = L' ';
        if (c == L'"') c = L'\'';
    }
    return L"\"" + m + L"\"";
}

std::wstring ShortErrorText(const std::wstring& text) {
    if (text.size() <= 300) return text;
    return text.substr(0, 150) + L"..." + text.substr(text.size() - 150);
}

std::wstring ToLocalSeps(std::wstring s) {
    for (wchar_t& c : s)
        if (c == L'/') c = kPathDelim;
    return s;
}

std::wstring ToRepSeps(std::wstring s) {
    for (wchar_t& c : s)
        if (c == L'\\') c = L'/';
    return s;
}

bool PathExists(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(FsPath(path), ec);
}

bool ForceDirs(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(FsPath(ExcludeTrailingSlash(path)), ec);
    // The folder itself is checked because create_directories also returns false for one that
    // already existed.
    return IsDir(ExcludeTrailingSlash(path));
}

namespace {

// Milliseconds since 1970 (UTC) as a local date.
TDateTime LocalDateOfMs(int64_t ms) { return SysSeams().utcToLocal(25569.0 + double(ms) / 86400000.0); }

// Ends in LocalDateOfMs, as the dates in ListDir do. That function counts in days from 25569, so
// 43200000 ms is 25569.5 before the shift to local time. Keep both on the same conversion, or a
// file's listed date and its FileDateLocal may differ.
TDateTime ToLocalDate(fs::file_time_type t) {
    using namespace std::chrono;
    // The file clock's own conversion: carrying the time over by the two clocks' "now" read one
    // after the other moves it by the time between the reads, and two reads of one file differ.
    return LocalDateOfMs(time_point_cast<milliseconds>(file_clock::to_sys(t)).time_since_epoch().count());
}

} // namespace

TDateTime FileDateLocal(const std::wstring& path) {
    std::error_code ec;
    auto t = fs::last_write_time(FsPath(path), ec);
    return ec ? 0 : ToLocalDate(t);
}

bool IsReadOnlyFile(const std::wstring& path) {
    std::error_code ec;
    auto st = fs::status(FsPath(path), ec);
    // A missing or unreadable entry counts as not read-only, so callers may ask before the file
    // exists.
    return !ec && fs::exists(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool SetReadOnlyFile(const std::wstring& path, bool readOnly) {
    std::error_code ec;
    fs::permissions(FsPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
    return !ec;
}

void SetReadOnly(const std::wstring& file) {
    if (IsFile(file)) SetReadOnlyFile(file, true);
}

bool IsHiddenEntry(const std::wstring& path) {
    const std::wstring name = ExtractItemName(ExcludeTrailingSlash(path));
    if (!name.empty() && name[0] == L'.') return true;
    return ScsPlatform().isHidden(path);
}

void SetHiddenEntry(const std::wstring& path) { ScsPlatform().setHidden(path); }

bool DeleteFileForce(const std::wstring& path) {
    if (IsReadOnlyFile(path)) SetReadOnlyFile(path, false);
    std::error_code ec;
    fs::remove(FsPath(path), ec);
    // A file that was not there counts as deleted: remove reports no error for it and PathExists
    // is false.
    return !ec && !PathExists(path);
}

bool DeleteTree(const std::wstring& path) {
    std::error_code ec;
    const fs::path p = FsPath(ExcludeTrailingSlash(path));
    // Read-only files inside (svn's own copies) would stop the removal on Windows.
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A separate error code, because the loop stops when ec is set; one file that refuses the
        // change must not end the walk.
        std::error_code e2;
        if (it->is_regular_file(e2)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, e2);
    }
    // An error in the walk does not prevent the removal. Only the folder's absence afterwards
    // decides the result, so a missing folder gives true.
    ec.clear();
    fs::remove_all(p, ec);
    return !PathExists(path);
}

namespace {

// -1 a file was found; otherwise the folders are removed.
bool RemoveEmpty(const fs::path& dir) {
    std::error_code ec;
    // Sub-folders are collected first, so a file directly in this folder is found before anything
    // below it is removed, and no removal happens while the folder is being iterated.
    std::vector<fs::path> subs;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec)) return false;
        subs.push_back(it->path());
    }
    for (const auto& s : subs)
        if (!RemoveEmpty(s)) return false;
    // remove takes only an empty folder, so the recursion above has to come first.
    fs::remove(dir, ec);
    return true;
}

} // namespace

bool RemoveEmptyDirTree(const std::wstring& folder) {
    // Without this test a missing folder would look empty to RemoveEmpty, whose loop would not
    // run, and the result would be true.
    if (!IsDir(folder)) return false;
    return RemoveEmpty(FsPath(ExcludeTrailingSlash(folder)));
}

std::vector<TDirEntry> ListDir(const std::wstring& folder) {
    std::vector<TScsDirItem> items;
    const TScsPlatform& p = ScsPlatform();
    (p.listDir ? p.listDir : PortableScsPlatform().listDir)(folder, items); // what it listed, also when cut short
    std::vector<TDirEntry> r;
    r.reserve(items.size());
    const std::wstring base = IncludeTrailingDelim(folder);
    for (TScsDirItem& it : items) {
        TDirEntry e;
        e.name = std::move(it.name);
        // Built from e.name, since it.name has just been moved from.
        e.path = base + e.name;
        e.isDir = it.isDir;
        // Without a known time the date keeps its default of 0, the same value FileDateLocal gives
        // for a missing file.
        if (it.hasTime) e.date = LocalDateOfMs(it.writeMs);
        e.size = it.isDir ? 0 : it.size;
        // What the listing marks hidden, a dotted name, or what the platform's own check says
        // (the portable listing knows no marks).
        e.hidden = it.hidden || (!e.name.empty() && e.name[0] == L'.') ||
                   (p.listDir == PortableScsPlatform().listDir && p.isHidden(e.path));
        r.push_back(std::move(e));
    }
    return r;
}

bool WriteFileAside(const std::wstring& file, const std::string& bytes) {
    // The temporary file is a hidden one beside the file (a dotted name, which no tree lists and
    // no client adds), of this write's own, so a killed writer leaves the old file whole.
    static std::atomic<unsigned> counter{0};
    const std::wstring dir = ExtractFileDir(file);
    // For "t.sql" in folder "db" the first write of the process uses ".t.sql.qvtmp1" in "db".
    // Staying in the same folder lets the replacement be a rename within one volume, and the
    // counter keeps simultaneous writes in this process apart.
    const std::wstring tmp = (dir.empty() ? std::wstring() : dir + kPathDelim) + L"." + ExtractItemName(file) +
                             L".qvtmp" + std::to_wstring(++counter);
    {
        // The enclosing block closes the stream before the replacement below, as Windows does not
        // normally rename a file that is still open.
        std::ofstream out(FsPath(tmp), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed before the test, so that a full disk shows up here and not unnoticed in the
        // destructor.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(FsPath(tmp), ec);
            return false;
        }
    }
    if (IsReadOnlyFile(file)) SetReadOnlyFile(file, false);
    // Until this succeeds the old content stays in place; on failure only the temporary file is
    // removed.
    if (!PrefsReplaceFile(tmp, file)) {
        std::error_code ec;
        fs::remove(FsPath(tmp), ec);
        return false;
    }
    return true;
}

bool WriteWorkspaceText(const std::wstring& file, const std::wstring& text, TDateTime time) {
    if (!WriteFileAside(file, "\xEF\xBB\xBF" + EncodeUtf8(text))) return false;
    // Set after the replacement, because the file now at this path is the new one with its own
    // times. The result does not depend on whether the times could be set.
    if (time != 0) SetFileTimesLocal(file, time);
    return true;
}

} // namespace qv
