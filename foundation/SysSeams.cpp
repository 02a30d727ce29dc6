// Portable defaults of the system seams: enough for native builds and tests. Windows
// replaces them all through InstallWin32Seams.
#include "foundation/SysSeams.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/MySysUtils.h"

namespace qv {

namespace {

std::filesystem::path NativePath(std::wstring path) {
#ifndef _WIN32
    for (wchar_t& ch : path)
        if (ch == L'\\') ch = L'/';
#endif
    return std::filesystem::path(path);
}

bool AppendToFile(const std::wstring& path, const std::string& bytes) {
    if (path.empty()) return false;
#ifdef _WIN32
    std::FILE* f = ::_wfopen(NativePath(path).c_str(), L"ab");
#else
    std::FILE* f = std::fopen(NativePath(path).c_str(), "ab");
#endif
    if (!f) return false;
    // Unbuffered: the whole line goes out in one write to an O_APPEND descriptor.
    std::setvbuf(f, nullptr, _IONBF, 0);
    size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return n == bytes.size();
}

bool ForceDirs(const std::wstring& path) {
    std::error_code ec;
    std::filesystem::path p = NativePath(path);
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
}

TDateTime FromTm(const std::tm& tm, double fracSeconds) {
    // days_from_civil (proleptic Gregorian), then shifted to 30 December 1899.
    int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days1970 = era * 146097 + doe - 719468;
    double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fracSeconds;
    return static_cast<double>(days1970 + 25569) + secs / 86400.0;
}

bool LocalTm(std::time_t t, std::tm& out) {
#ifdef _WIN32
    return ::localtime_s(&out, &t) == 0;
#else
    return ::localtime_r(&t, &out) != nullptr;
#endif
}

TDateTime NowLocal() {
    auto now = std::chrono::system_clock::now();
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    if (!LocalTm(t, tm)) return 25569.0 + static_cast<double>(us) / 86400e6;
    return FromTm(tm, static_cast<double>(us % 1000000) / 1e6);
}

TDateTime UtcToLocal(TDateTime utc) {
    double secs = (utc - 25569.0) * 86400.0;
    double whole = std::floor(secs);
    std::tm tm{};
    if (!LocalTm(static_cast<std::time_t>(whole), tm)) return utc;
    return FromTm(tm, secs - whole);
}

std::wstring DateTimeText(TDateTime dt) {
    double secs = std::floor((dt - 25569.0) * 86400.0 + 0.0005);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
#ifdef _WIN32
    ::gmtime_s(&tm, &t);
#else
    ::gmtime_r(&t, &tm);
#endif
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return DecodeUtf8(buf);
}

std::wstring CommandLine() {
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    while (!all.empty() && all.back() == '\0') all.pop_back();
    for (char& ch : all)
        if (ch == '\0') ch = ' ';
    return DecodeUtf8(all);
}

std::wstring ExePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::wstring() : p.wstring();
}

std::wstring EnvDir(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? DecodeUtf8(v) : std::wstring();
}

std::wstring AppDataDir() { return EnvDir("XDG_CONFIG_HOME"); }

std::wstring UserHomeDir() {
    std::wstring home = EnvDir("HOME");
    if (!home.empty()) return home;
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec).wstring();
}

int MsgBoxNone(const std::wstring&, const std::wstring&, unsigned flags) {
    // No box to show: the cautious answer.
    return (flags & 0xF) == 0x4 ? 7 : 1;
}

std::wstring VKeyName(unsigned vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::wstring(1, wchar_t(vk));
    if (vk >= 0x70 && vk <= 0x87) return L"F" + std::to_wstring(vk - 0x6F);
    switch (vk) {
        case 0x08:
            return L"Backspace";
        case 0x09:
            return L"Tab";
        case 0x0D:
            return L"Enter";
        case 0x10:
            return L"Shift";
        case 0x11:
            return L"Ctrl";
        case 0x12:
            return L"Alt";
        case 0x1B:
            return L"Esc";
        case 0x20:
            return L"Space";
        case 0x2D:
            return L"Insert";
        case 0x2E:
            return L"Delete";
        default:
            return {};
    }
}

const TSysSeams kPortable = {
    // UTF-8 stands in for the ANSI code page where there is none.
    [](const std::wstring& s) { return EncodeUtf8(s); },
    [](const std::string& s) { return DecodeUtf8(s); },
    AppendToFile,
    ForceDirs,
    NowLocal,
    UtcToLocal,
    DateTimeText,
    [] { return std::wstring(L":"); },
    CommandLine,
    ExePath,
    ExePath,
    [] { return false; },
    [] { return std::wstring(QV_PRODUCT_VERSION); },
    AppDataDir,
    UserHomeDir,
    MsgBoxNone,
    []() -> std::uint32_t { return 0; },
    [](std::uint32_t) { return std::wstring(); },
    [](const std::wstring&, const std::wstring&) -> HWND { return nullptr; },
    [](HWND, const std::wstring&) -> std::intptr_t { return 0; },
    [](HWND, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 0; },
    [](HWND, unsigned, std::uintptr_t, std::intptr_t) { return false; },
    [](const std::wstring&) -> TLogErrorProc { return nullptr; },
    VKeyName,
    []() -> std::uint32_t {
        using namespace std::chrono;
        return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    },
    [] { return std::wstring(); },
    UserHomeDir,
    []() -> std::uint16_t { return 1033; },
};

} // namespace

TSysSeams& SysSeams() {
    static TSysSeams seams = kPortable;
    return seams;
}

const TSysSeams& PortableSysSeams() { return kPortable; }

} // namespace qv
