/*
 * Keeps state in an SQLite database and supplies the helpers around it for command lines, paths,
 * files and dates. One and Exec go through Query, which prepares each statement, lets Bind fill
 * its parameters and collects the rows as plain bytes. On Windows P reads strings as UTF-8 to make
 * wide paths and S turns them back, so names outside the code page survive. The store reports
 * trouble by throwing std::runtime_error, whereas the file helpers return a bool, an empty result
 * or nothing.
 */
#include "tools/vcsstore/VcsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::vcs {

namespace fs = std::filesystem;

namespace {

fs::path P(const std::string& s) {
#ifdef _WIN32
    // This call only asks for the length in wide characters. The byte count is passed in, so no
    // terminator is counted, and an empty string gives an empty path.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return fs::path(w);
#else
    return fs::path(s);
#endif
}

std::string S(const fs::path& p) {
#ifdef _WIN32
    const std::wstring w = p.wstring();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
#else
    return p.string();
#endif
}

// SQLite counts parameters from 1, hence i + 1. Text is bound as a blob, so its bytes are stored
// untouched, zeros included, but it never equals a text literal in the SQL, as SQLite keeps the
// two types apart.
void Bind(sqlite3_stmt* st, const std::vector<TStore::TValue>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a.kind == TStore::TValue::Int)
            sqlite3_bind_int64(st, int(i + 1), a.i);
        else if (a.kind == TStore::TValue::Text)
            sqlite3_bind_blob(st, int(i + 1), a.s.data(), int(a.s.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, int(i + 1));
    }
}

} // namespace

TStore::TStore(const std::string& file) {
    if (sqlite3_open(file.c_str(), &FDb) != SQLITE_OK) throw std::runtime_error("cannot open the state " + file);
    sqlite3_busy_timeout(FDb, 10000);
}

TStore::~TStore() { sqlite3_close(FDb); }

void TStore::Exec(const std::string& sql, const std::vector<TValue>& args) { Query(sql, args); }

// Runs the statements in sql one after another, moving tail past each, and puts their rows into
// one result. The same args are bound afresh to each statement, from its first parameter. When one
// fails, those before it have already run.
std::vector<TStore::TRow> TStore::Query(const std::string& sql, const std::vector<TValue>& args) {
    std::vector<TRow> rows;
    const char* tail = sql.c_str();
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(FDb, tail, -1, &st, &tail) != SQLITE_OK)
            throw std::runtime_error(std::string("state: ") + sqlite3_errmsg(FDb));
        // A rest of only spaces or a comment yields no statement.
        if (!st) break;
        Bind(st, args);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            TRow r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // The blob is fetched before its size, the order SQLite asks for. NULL and an
                // empty value both come out as an empty string.
                const void* b = sqlite3_column_blob(st, c);
                r.emplace_back(b ? static_cast<const char*>(b) : "", size_t(sqlite3_column_bytes(st, c)));
            }
            rows.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string("state: ") + sqlite3_errmsg(FDb));
    }
    return rows;
}

// No row, NULL and an empty value look the same to the caller: an empty string.
std::string TStore::One(const std::string& sql, const std::vector<TValue>& args) {
    auto r = Query(sql, args);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

std::vector<std::string> Args(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

#ifdef _WIN32
std::vector<std::string> ArgsW(int argc, wchar_t** argv) {
    std::vector<std::string> r;
    for (int i = 1; i < argc; ++i) r.push_back(S(fs::path(argv[i])));
    return r;
}
#endif

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void RecordCommandLine(const std::vector<std::string>& all) {
    std::string dir = Env("QV_RECORD_DIR");
    if (dir.empty()) return;
#ifdef _WIN32
    if (dir[0] == '/') dir = "Z:" + dir;
#endif
    std::string line;
    for (const auto& a : all) line += (line.empty() ? "" : " ") + a;
    std::ofstream out(P(dir + "/cmdlines.txt"), std::ios::app | std::ios::binary);
    out << line << "\n";
}

// A secret counts even inside a longer argument, as abc does in key=abc. Empty secrets are
// skipped, since an empty string is found in every argument.
bool SecretInArgs(const std::vector<std::string>& args, const std::vector<std::string>& secrets) {
    for (const auto& a : args)
        for (const auto& s : secrets)
            if (!s.empty() && a.find(s) != std::string::npos) return true;
    return false;
}

char Sep() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

// The dots are resolved in the text alone, so /a/b/../c gives /a/c without the file having to
// exist, and links are not followed.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(P(path), ec);
    return S(p.lexically_normal());
}

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}

std::string ToSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Ignores ASCII case and the kind of slash, and matches whole path parts: /src/ab does not start
// with /src/a, because b follows the prefix and not a slash. An empty prefix matches every path,
// and a lone slash survives the trimming.
bool StartsWithPath(const std::string& path, const std::string& prefix) {
    std::string a = Lower(ToSlashes(path)), b = Lower(ToSlashes(prefix));
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    if (a.compare(0, b.size(), b) != 0) return false;
    return a.size() == b.size() || a[b.size()] == '/' || b.empty() || b.back() == '/';
}

std::string Join(const std::string& dir, const std::string& rel) {
    std::string r = rel;
    std::replace(r.begin(), r.end(), '/', Sep());
    if (dir.empty()) return r;
    if (r.empty()) return dir;
    return dir.back() == Sep() ? dir + r : dir + Sep() + r;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(P(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(P(path).parent_path(), ec);
    // An existing read-only file could not be opened for writing.
    SetReadOnly(path, false);
    std::ofstream out(P(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(P(path), ec);
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(P(path), ec);
}

void RemoveFile(const std::string& path) {
    SetReadOnly(path, false);
    std::error_code ec;
    fs::remove(P(path), ec);
}

// Only the owner's write permission changes. A missing file is left alone, which lets WriteFile
// call this before the file exists.
void SetReadOnly(const std::string& path, bool readOnly) {
    std::error_code ec;
    if (!fs::exists(P(path), ec)) return;
    fs::permissions(P(path), fs::perms::owner_write, readOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
}

std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> r;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(P(dir), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = S(it->path().filename());
        if (!name.empty() && name[0] == '.') {
            // Without this the walk would still go down into the dot folder.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) r.push_back(S(it->path()));
    }
    // The walk has no fixed order; sorting makes the result repeatable.
    std::sort(r.begin(), r.end());
    return r;
}

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LongDate(int64_t t) {
#ifdef _WIN32
    // The user's own long date and long time, as tf prints them.
    ULARGE_INTEGER u;
    // A FILETIME counts steps of 100 nanoseconds from 1601, so seconds are multiplied by ten
    // million and the distance to 1970 is added; t = 0 gives the start of 1970 in UTC.
    u.QuadPart = uint64_t(t) * 10000000ull + 116444736000000000ull;
    FILETIME ft{u.LowPart, u.HighPart}, lft;
    ::FileTimeToLocalFileTime(&ft, &lft);
    SYSTEMTIME st;
    ::FileTimeToSystemTime(&lft, &st);
    wchar_t d[128], tm[64];
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, d, 128);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, tm, 64);
    return S(fs::path(std::wstring(d) + L" " + tm));
#else
    std::time_t tt = std::time_t(t);
    std::tm lt{};
    localtime_r(&tt, &lt);
    char buf[64];
    std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &lt);
    return buf;
#endif
}

// Local time with the year first and zero-padded fields, so the strings sort by time.
std::string SlashDate(int64_t t) {
    std::time_t tt = std::time_t(t);
    std::tm lt{};
#ifdef _WIN32
    localtime_s(&lt, &tt);
#else
    localtime_r(&tt, &lt);
#endif
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &lt);
    return buf;
}

std::string StdinText() {
    std::string s((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // The Windows runner ends its input with byte 26.
    while (!s.empty() && (s.back() == '\x1a')) s.pop_back();
    return s;
}

} // namespace qv::vcs
