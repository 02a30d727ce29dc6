// Writing a user's file through a temporary file of its own, over the C runtime's descriptors
// so the same code serves Windows and the native build: an exclusive create (no second writer
// ever shares the temporary file), a flush to the disk before the rename, and the rename that
// replaces the target in one step (MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows).
#include "foundation/UserFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "foundation/FsPath.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {

namespace fs = std::filesystem;

namespace {

std::wstring Quoted(const std::wstring& name) { return L"\"" + name + L"\""; }

// The runtime's text for an errno value (ASCII in the C locale on both platforms).
std::wstring ErrnoText(int e) {
    const std::string m = std::generic_category().message(e);
    return std::wstring(m.begin(), m.end());
}

std::wstring ErrorText(const std::error_code& ec) {
    const std::string m = ec.message();
#ifdef _WIN32
    return AnsiDecode(m);
#else
    return DecodeUtf8(m);
#endif
}

// A tag no other write uses at the same time: this process's random number, the thread and a
// running count. The exclusive create catches what is left (another process drawing the same).
std::wstring TempTag() {
    static const unsigned long long processTag = [] {
        std::random_device rd;
        return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    }();
    static std::atomic<unsigned> counter{0};
    std::wostringstream os;
    os << std::hex << (processTag & 0xFFFFFFFFFFull) << L'-'
       << (std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xFFFF) << L'-' << ++counter;
    return os.str();
}

// Opens name for reading and writing only when it does not exist yet; nullptr (errno set) else.
std::FILE* CreateNew(const std::wstring& name) {
#ifdef _WIN32
    const int fd = ::_wsopen(name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                             _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = ::_wfdopen(fd, L"w+b");
    if (!f) ::_close(fd);
#else
    const int fd = ::open(FsPath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) ::close(fd);
#endif
    return f;
}

// Flushes the stream and the system's cache of the file to the disk.
bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return ::_commit(::_fileno(f)) == 0;
#else
    return ::fsync(::fileno(f)) == 0;
#endif
}

// Why the target cannot be replaced at all (a folder, read-only); empty when it can.
std::wstring RefusedTarget(const std::wstring& fileName) {
    if (fileName.empty()) return L"No file name was given.";
    std::error_code ec;
    const fs::file_status st = fs::status(FsPath(fileName), ec);
    if (ec || !fs::exists(st)) return {};
    if (fs::is_directory(st)) return Quoted(fileName) + L" is a folder, not a file.";
    // Windows' read-only attribute reads as a mode without write permission.
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none)
        return L"The file " + Quoted(fileName) + L" is read-only, so it was not replaced.";
    return {};
}

// A new temporary file beside fileName, its name in temp; error says why when none.
std::FILE* CreateBeside(const std::wstring& fileName, std::wstring& temp, std::wstring& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = fileName + L'.' + TempTag() + L".qvtmp";
        if (std::FILE* f = CreateNew(temp)) return f;
        if (errno != EEXIST) break;
    }
    const int e = errno;
    std::error_code ec;
    const fs::path folder = FsPath(fileName).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        error = L"The folder of " + Quoted(fileName) + L" does not exist.";
    else
        error = L"Cannot write " + Quoted(fileName) + L": " + ErrnoText(e) + L".";
    temp.clear();
    return nullptr;
}

void RemoveQuietly(const std::wstring& name) {
    std::error_code ec;
    if (!name.empty()) fs::remove(FsPath(name), ec);
}

// Moves temp over fileName. A reader that holds the target open without delete sharing (Windows)
// blocks the rename for the moment of its read: wait for it a while rather than fail.
std::wstring ReplaceWith(const std::wstring& temp, const std::wstring& fileName) {
    const fs::path from = FsPath(temp), to = FsPath(fileName);
    std::error_code ec;
#ifndef _WIN32
    // The new file keeps the old one's permissions (its group or others' read access).
    const fs::file_status old = fs::status(to, ec);
    if (!ec && fs::exists(old)) fs::permissions(from, old.permissions(), fs::perm_options::replace, ec);
#endif
    for (int attempt = 0; attempt < 50; ++attempt) {
        ec.clear();
        fs::rename(from, to, ec);
        if (!ec) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    RemoveQuietly(temp);
    return L"Cannot replace " + Quoted(fileName) + L": " + ErrorText(ec) +
           L" (another program may hold it open); the file was left as it was.";
}

std::string Utf16Bytes(const std::wstring& text, bool bigEndian, bool mark) {
    const std::u16string u = WideToUtf16(text);
    std::string b;
    b.reserve(u.size() * 2 + 2);
    if (mark) b = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : u) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        b += bigEndian ? hi : lo;
        b += bigEndian ? lo : hi;
    }
    return b;
}

} // namespace

bool IsUnicodeCodePage(int codePage) noexcept { return codePage == 1200 || codePage == 1201 || codePage == 65001; }

std::wstring EncodeFileText(const std::wstring& text, TFileCoding coding, std::string& bytes) {
    bytes.clear();
    switch (coding.codePage) {
        case 1200:
        case 1201:
            bytes = Utf16Bytes(text, coding.codePage == 1201, coding.mark);
            return {};
        case 65001:
            bytes = (coding.mark ? std::string("\xEF\xBB\xBF") : std::string()) + EncodeUtf8(text);
            return {};
        default: {
            bool lossy = false;
            std::string b = WideToCodePage(text, static_cast<unsigned>(coding.codePage), lossy);
            if (lossy) {
                const std::wstring page =
                    coding.codePage ? L"code page " + std::to_wstring(coding.codePage) : L"ANSI code page";
                return L"The text holds characters that the " + page + L" cannot store.";
            }
            bytes = std::move(b);
            return {};
        }
    }
}

std::wstring WriteUserFile(const std::wstring& fileName, std::string_view bytes) {
    TUserFileWriter w;
    std::wstring error = w.Open(fileName);
    if (!error.empty()) return error;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), w.File()) != bytes.size()) {
        const int e = errno;
        w.Abandon();
        return L"Cannot write " + Quoted(fileName) + L": " + ErrnoText(e) + L"; the file was left as it was.";
    }
    return w.Commit();
}

std::wstring WriteUserText(const std::wstring& fileName, const std::wstring& text, TFileCoding coding) {
    std::string bytes;
    const std::wstring error = EncodeFileText(text, coding, bytes);
    if (!error.empty())
        return error + L" " + Quoted(fileName) + L" was not saved: choose UTF-8 or Unicode to keep every character.";
    return WriteUserFile(fileName, bytes);
}

std::wstring TUserFileWriter::Open(const std::wstring& fileName) {
    Abandon();
    std::wstring error = RefusedTarget(fileName);
    if (!error.empty()) return error;
    file_ = CreateBeside(fileName, temp_, error);
    if (file_) target_ = fileName;
    return error;
}

std::wstring TUserFileWriter::Commit() {
    if (!file_) return L"Nothing was written to " + Quoted(target_) + L".";
    std::FILE* f = file_;
    file_ = nullptr;
    bool ok = FlushToDisk(f);
    int e = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        RemoveQuietly(temp_);
        temp_.clear();
        return L"Cannot write " + Quoted(target_) + L": " + ErrnoText(e) + L"; the file was left as it was.";
    }
    std::wstring error = ReplaceWith(temp_, target_);
    temp_.clear();
    return error;
}

void TUserFileWriter::Abandon() noexcept {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    try {
        RemoveQuietly(temp_);
    } catch (...) {
        // seam-check: allow empty-catch — out of memory making the path: the temporary file stays, the target is untouched
    }
    temp_.clear();
}

std::wstring NewTempFile(const std::wstring& prefix, const std::wstring& ext, std::wstring& error) {
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec);
    if (ec) {
        error = L"The temporary folder cannot be found: " + ErrorText(ec) + L".";
        return {};
    }
#ifdef _WIN32
    const std::wstring base = (dir / prefix).wstring();
#else
    const std::wstring base = DecodeUtf8((dir / EncodeUtf8(prefix)).string());
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = base + TempTag() + ext;
        if (std::FILE* f = CreateNew(name)) {
            std::fclose(f);
            return name;
        }
        if (errno != EEXIST) break;
    }
    error = L"Cannot create a file in the temporary folder: " + ErrnoText(errno) + L".";
    return {};
}

} // namespace qv
