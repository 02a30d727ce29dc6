// File access over the C runtime, so the same code serves Windows and the native test
// build. Only file times need more than the runtime offers on Windows (the creation time);
// that comes through a replaceable setter.
#include "foundation/MyFileIO.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/MySysUtils.h"
#include "foundation/UserFile.h"

#ifdef _WIN32
#include <share.h>
#include <sys/utime.h>
#else
#include <utime.h>
#endif

namespace qv {

namespace fs = std::filesystem;

namespace {

fs::path ToFsPath(const std::wstring& name) {
#ifdef _WIN32
    return fs::path(name);
#else
    return fs::path(EncodeUtf8(name));
#endif
}

// Files registered by SaveFileText, deleted when the module's statics go (process end or
// library unload).
struct TDeleteAtExit {
    std::mutex lock;
    std::vector<std::wstring> names;
    void DeleteAll() {
        std::vector<std::wstring> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(names);
        }
        for (const std::wstring& n : taken) {
            std::error_code ec;
            fs::remove(ToFsPath(n), ec);
        }
    }
    ~TDeleteAtExit() { DeleteAll(); }
};
TDeleteAtExit& DeleteList() {
    static TDeleteAtExit list;
    return list;
}

// Local date-time (days since 30 December 1899) to the C time, by the local zone rules.
bool LocalToTimeT(TDateTime local, std::time_t& out) {
    if (!std::isfinite(local)) return false;
    double days = std::floor(local);
    double secsOfDay = std::round((local - days) * 86400.0);
    // Days since 1899-12-30 to a civil date (proleptic Gregorian).
    // 25569 is 1 January 1970; the rest is the usual days-to-civil conversion.
    long long z = static_cast<long long>(days) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(m - 1);
    tm.tm_mday = static_cast<int>(d);
    tm.tm_sec = static_cast<int>(secsOfDay); // mktime normalises seconds into h:m:s
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    return out != static_cast<std::time_t>(-1);
}

bool PortableSetFileTimes(const std::wstring& name, TDateTime localTime) {
    std::time_t t;
    if (!LocalToTimeT(localTime, t)) return false;
#ifdef _WIN32
    __utimbuf64 times{t, t};
    return _wutime64(name.c_str(), &times) == 0;
#else
    utimbuf times{t, t};
    return utime(EncodeUtf8(name).c_str(), &times) == 0;
#endif
}

TSetFileTimesProc gSetFileTimes = nullptr;

} // namespace

std::FILE* OpenFileW(const std::wstring& name, const char* cmode, unsigned shareMode) {
    if (name.empty() || !cmode) return nullptr;
#ifdef _WIN32
    std::wstring wmode(cmode, cmode + std::char_traits<char>::length(cmode));
    int share = _SH_DENYNO;
    switch ((shareMode & 0xF0) >> 4) {
        case 1:
            share = _SH_DENYRW;
            break;
        case 2:
            share = _SH_DENYWR;
            break;
        case 3:
            share = _SH_DENYRD;
            break;
        default:
            share = _SH_DENYNO;
    }
    return _wfsopen(name.c_str(), wmode.c_str(), share);
#else
    (void)shareMode;
    return std::fopen(EncodeUtf8(name).c_str(), cmode);
#endif
}

// ---- TTextFile -----------------------------------------------------------------------------

TTextFile::~TTextFile() {
    if (FFile) std::fclose(FFile);
}

bool TTextFile::ReadLine(std::string& line) {
    line.clear();
    if (!FFile) throw EInOutError("File not open");
    int c = std::getc(FFile);
    if (c == EOF) {
        if (std::ferror(FFile)) throw EInOutError("Read error");
        return false;
    }
    while (c != EOF && c != '\r' && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = std::getc(FFile);
    }
    if (c == '\r') {
        int n = std::getc(FFile);
        if (n != '\n' && n != EOF) std::ungetc(n, FFile);
    }
    if (std::ferror(FFile)) throw EInOutError("Read error");
    return true;
}

bool TTextFile::Eof() {
    if (!FFile) return true;
    int c = std::getc(FFile);
    if (c == EOF) return true;
    std::ungetc(c, FFile);
    return false;
}

void TTextFile::Write(const std::string& bytes) {
    if (!FFile) throw EInOutError("File not open");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size())
        throw EInOutError("Write error");
}

void TTextFile::WriteLine(const std::string& bytes) {
    Write(bytes);
    Write("\r\n");
}

void TTextFile::Close() {
    if (!FFile) return;
    std::FILE* f = FFile;
    FFile = nullptr;
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw EInOutError("Write error");
}

bool OpenTextFile(TTextFile& f, const std::wstring& name, unsigned mode, int how) {
    if (f.FFile) {
        std::fclose(f.FFile);
        f.FFile = nullptr;
    }
    if (name.empty()) return false;
    switch (how) {
        case tohRead:
            f.FFile = OpenFileW(name, "rb", mode);
            break;
        case tohCreate:
            f.FFile = OpenFileW(name, "wb", mode);
            break;
        case tohAppend: {
            // Appending needs an existing file (the callers fall back to creating it); "ab"
            // keeps every write at the end even when other processes append too.
            std::error_code ec;
            if (fs::is_regular_file(ToFsPath(name), ec)) f.FFile = OpenFileW(name, "ab", mode);
            break;
        }
        default:
            return false;
    }
    f.FName = name;
    return f.FFile != nullptr;
}

bool OpenTextRead(TTextFile& f, const std::wstring& name, unsigned mode) {
    return OpenTextFile(f, name, mode, tohRead);
}
bool OpenTextWrite(TTextFile& f, const std::wstring& name, unsigned mode) {
    return OpenTextFile(f, name, mode, tohCreate);
}
bool OpenTextAppend(TTextFile& f, const std::wstring& name, unsigned mode) {
    return OpenTextFile(f, name, mode, tohAppend);
}

// ---- Whole files ----------------------------------------------------------------------------

bool LoadLines(const std::wstring& name, std::vector<std::wstring>& lines) {
    TTextFile f;
    if (!OpenTextRead(f, name)) return false;
    std::string line;
    while (f.ReadLine(line)) lines.push_back(AnsiDecode(line));
    f.Close();
    return true;
}

bool SaveLines(const std::wstring& name, const std::vector<std::wstring>& lines) {
    TTextFile f;
    if (!OpenTextWrite(f, name)) return false;
    for (const std::wstring& l : lines) f.WriteLine(AnsiEncode(l));
    f.Close();
    return true;
}

bool AppendFileLines(const std::wstring& source, const std::wstring& target) {
    TTextFile src, dst;
    if (!OpenTextRead(src, source)) return false;
    if (!OpenTextAppend(dst, target) && !OpenTextWrite(dst, target)) {
        src.Close();
        return false;
    }
    std::string line;
    while (src.ReadLine(line)) dst.WriteLine(line);
    dst.WriteLine("");
    src.Close();
    dst.Close();
    return true;
}

bool LoadFileBytes(const std::wstring& name, std::string& bytes) {
    std::FILE* f = OpenFileW(name, "rb", fmShareDenyNone);
    if (!f) return false;
    bytes.clear();
    // Read in one piece where the size is known (a large file is not copied as the string grows);
    // whatever the file holds beyond it (it grew meanwhile) is read on in pieces.
#ifdef _WIN32
    const long long size = _fseeki64(f, 0, SEEK_END) == 0 ? _ftelli64(f) : -1;
    _fseeki64(f, 0, SEEK_SET);
#else
    const long long size = fseeko(f, 0, SEEK_END) == 0 ? static_cast<long long>(ftello(f)) : -1;
    fseeko(f, 0, SEEK_SET);
#endif
    if (size > 0 && static_cast<unsigned long long>(size) < bytes.max_size()) {
        bytes.resize(std::size_t(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return true;
}

namespace {
// UTF-16 bytes to the wide text; where wchar_t is 32 bits, pairs become one character.
std::wstring Utf16BytesToWide(const std::string& bytes, std::size_t from, bool bigEndian) {
    std::wstring r;
    const std::size_t units = (bytes.size() - from) / 2;
    r.reserve(units);
    for (std::size_t k = 0; k < units; ++k) {
        auto b0 = static_cast<std::uint8_t>(bytes[from + 2 * k]);
        auto b1 = static_cast<std::uint8_t>(bytes[from + 2 * k + 1]);
        r.push_back(static_cast<wchar_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
    }
    if constexpr (sizeof(wchar_t) == 4) {
        std::wstring c;
        c.reserve(r.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            auto u = static_cast<std::uint32_t>(r[i]);
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < r.size()) {
                auto v = static_cast<std::uint32_t>(r[i + 1]);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    c.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)));
                    ++i;
                    continue;
                }
            }
            c.push_back(r[i]);
        }
        return c;
    }
    return r;
}
} // namespace

bool LoadFileText(const std::wstring& name, std::wstring& text) {
    std::string b;
    if (!LoadFileBytes(name, b)) {
        text.clear();
        return false;
    }
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
    if (b.size() < 2)
        text = AnsiDecode(b);
    else if (at(0) == 0xFF && at(1) == 0xFE)
        text = Utf16BytesToWide(b, 2, false);
    else if (at(0) == 0xFE && at(1) == 0xFF)
        text = Utf16BytesToWide(b, 2, true);
    else if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        text = DecodeUtf8(b.substr(3));
    else
        text = AnsiDecode(b);
    return true;
}

bool SaveFileText(const std::wstring& name, const std::wstring& text, bool deleteAtExit, TDateTime time) {
    std::error_code ec;
    const fs::path path = ToFsPath(name);
    if (!name.empty() && fs::exists(path, ec)) {
        auto perms = fs::status(path, ec).permissions();
        if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    // Replaced whole, so a reader polling the file sees it either as it was or complete.
    const bool ok = WriteUserFile(name, AnsiEncode(text)).empty();
    if (ok && time != 0) SetFileTimesLocal(name, time);
    if (deleteAtExit) DeleteFileAtExit(name);
    return ok;
}

void DeleteFileAtExit(const std::wstring& name) {
    TDeleteAtExit& list = DeleteList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.names.push_back(name);
}

bool SaveFileBytes(const std::wstring& name, const std::string& bytes) { return WriteUserFile(name, bytes).empty(); }

void DeleteFilesAtExit() { DeleteList().DeleteAll(); }

void SetFileTimesProc(TSetFileTimesProc proc) { gSetFileTimes = proc; }

bool SetFileTimesLocal(const std::wstring& name, TDateTime localTime) {
    return gSetFileTimes ? gSetFileTimes(name, localTime) : PortableSetFileTimes(name, localTime);
}

} // namespace qv
