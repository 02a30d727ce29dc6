// Portable system utilities: paths, values, date-times, durations, hot-key and GUID texts.
#include "foundation/MySysUtilsEx.h"

#include "foundation/FsPath.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"

namespace qv {

namespace {

long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

std::wstring Two(int v) {
    wchar_t buf[8];
    std::swprintf(buf, 8, L"%02d", v);
    return buf;
}

struct TStopwatch {
    int state = 0; // 0 idle, 1 running, 2 stopped
    std::chrono::steady_clock::time_point start{}, stop{};
};
thread_local TStopwatch tStopwatch;

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

void CutAfterBackslash(std::wstring& s) {
    size_t p = s.rfind(L'\\');
    if (p != std::wstring::npos) s.resize(p + 1);
}

std::wstring UpDir(const std::wstring& path, int n) {
    int seen = 0;
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == L'\\' && seen++ == n) return path.substr(0, i + 1);
    }
    return {};
}

std::wstring GetFileName(const std::wstring& path, bool noExt) {
    size_t p = path.rfind(L'\\');
    std::wstring name = p == std::wstring::npos ? path : path.substr(p + 1);
    if (noExt) {
        size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.resize(dot);
    }
    return name;
}

std::wstring GetFileExt(const std::wstring& path, bool noExt) {
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return noExt ? path : std::wstring();
    return noExt ? path.substr(0, dot) : path.substr(dot + 1);
}

bool IsFile(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(FsPath(path), ec);
}

bool IsDir(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(FsPath(path), ec);
}

#ifndef _WIN32
// On Windows the runtime's copy_file takes every two files for the same one (it compares
// inode numbers the system does not have); MySysUtilsWin.cpp copies through the system there.
bool CopyFileTo(const std::wstring& src, const std::wstring& dst, bool overwrite) {
    std::error_code ec;
    auto opt = overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
    return std::filesystem::copy_file(std::filesystem::path(src), std::filesystem::path(dst), opt, ec) && !ec;
}
#endif

void DevicePathToDosWith(std::wstring& path, const std::vector<std::pair<std::wstring, std::wstring>>& drives) {
    static const std::wstring redirector = L"\\Device\\LanmanRedirector\\";
    if (StartsText(redirector, path)) {
        path = L"\\\\" + path.substr(redirector.size());
        return;
    }
    for (const auto& [drive, device] : drives) {
        if (device.empty() || !StartsText(device, path)) continue;
        // "\Device\HarddiskVolume10\x" must not be taken for volume 1.
        if (path.size() > device.size() && path[device.size()] != L'\\') continue;
        path = drive + path.substr(device.size());
        return;
    }
}

std::int32_t PowInt(std::int32_t base, std::int32_t exp) {
    std::uint32_t r = 1;
    for (std::int32_t i = 0; i < exp; ++i) r *= static_cast<std::uint32_t>(base);
    return static_cast<std::int32_t>(r);
}

int DecDigits(std::int64_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

std::int32_t CeilInt(double x) { return static_cast<std::int32_t>(std::ceil(x)); }

void NormRect(TRect& r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

bool PtInRectXY(std::int32_t x, std::int32_t y, const TRect& r) {
    TRect n = r;
    NormRect(n);
    return x >= n.left && x <= n.right && y >= n.top && y <= n.bottom;
}

int ComparePos(const TPoint& a, const TPoint& b) {
    if (a.y != b.y) return a.y < b.y ? -1 : 1;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    return 0;
}

void SwapMem(void* a, void* b, std::size_t size) {
    std::vector<unsigned char> tmp(size);
    std::memcpy(tmp.data(), a, size);
    std::memmove(a, b, size);
    std::memcpy(b, tmp.data(), size);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

TDateTime EncodeDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        throw EDateConvertError("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(y, m, d) + 25569);
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw EDateConvertError("Invalid argument to time encode");
    return (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

void DecodeDateTime(TDateTime dt, int& y, int& m, int& d, int& h, int& n, int& s, int& ms) {
    double day = std::floor(dt);
    long long msOfDay = std::llround((dt - day) * 86400000.0);
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        day += 1;
    }
    CivilFromDays(static_cast<long>(day) - 25569, y, m, d);
    h = static_cast<int>(msOfDay / 3600000);
    n = static_cast<int>(msOfDay / 60000 % 60);
    s = static_cast<int>(msOfDay / 1000 % 60);
    ms = static_cast<int>(msOfDay % 1000);
}

std::wstring FormatDateTimeText(TDateTime dt, const std::wstring& pattern) {
    static const wchar_t* const months[12] = {L"January",   L"February", L"March",    L"April",
                                              L"May",       L"June",     L"July",     L"August",
                                              L"September", L"October",  L"November", L"December"};
    static const wchar_t* const days[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                           L"Thursday", L"Friday", L"Saturday"};
    int y, mo, d, h, n, sec, ms;
    DecodeDateTime(dt, y, mo, d, h, n, sec, ms);
    // 30 December 1899 (day 0) was a Saturday.
    const long long dayNo = static_cast<long long>(std::floor(dt));
    const int weekDay = static_cast<int>(((dayNo + 6) % 7 + 7) % 7);
    // Numbers through to_chars: std::to_wstring formats through swprintf, and a refresh of the
    // code repository formats the time of every object it reads.
    auto num = [](int v) {
        char buf[12];
        return std::wstring(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    auto two = [&](int v) { return (v < 10 ? L"0" : L"") + num(v); };
    std::wstring r;
    for (std::size_t i = 0; i < pattern.size();) {
        const wchar_t c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (c == L'\'') {
            const std::size_t close = pattern.find(L'\'', i + 1);
            r += pattern.substr(i + 1, (close == std::wstring::npos ? pattern.size() : close) - i - 1);
            i = close == std::wstring::npos ? pattern.size() : close + 1;
            continue;
        }
        switch (c) {
            case L'y':
                r += run >= 3 ? num(y) : two(y % 100);
                break;
            case L'M':
                r += run >= 4   ? months[mo - 1]
                     : run == 3 ? std::wstring(months[mo - 1]).substr(0, 3)
                     : run == 2 ? two(mo)
                                : num(mo);
                break;
            case L'd':
                r += run >= 4   ? days[weekDay]
                     : run == 3 ? std::wstring(days[weekDay]).substr(0, 3)
                     : run == 2 ? two(d)
                                : num(d);
                break;
            case L'H':
                r += run >= 2 ? two(h) : num(h);
                break;
            case L'h': {
                const int h12 = h % 12 == 0 ? 12 : h % 12;
                r += run >= 2 ? two(h12) : num(h12);
                break;
            }
            case L'm':
                r += run >= 2 ? two(n) : num(n);
                break;
            case L's':
                r += run >= 2 ? two(sec) : num(sec);
                break;
            case L'f': {
                std::wstring f = num(1000 + ms).substr(1);
                r += run <= 3 ? f.substr(0, run) : f + std::wstring(run - 3, L'0');
                break;
            }
            case L't':
                r += run >= 2 ? (h < 12 ? L"AM" : L"PM") : (h < 12 ? L"A" : L"P");
                break;
            default:
                r.append(run, c);
        }
        i += run;
    }
    return r;
}

TDateTime TodayDate() { return std::floor(SysSeams().nowLocal()); }

TDateTime UtcToLocal(TDateTime dt) { return SysSeams().utcToLocal(dt); }

TDateTime IsoToDateTime(const std::wstring& text) {
    size_t i = 0;
    const size_t len = text.size();
    auto num = [&](int maxDigits) {
        int v = 0;
        for (int k = 0; k < maxDigits && i < len && text[i] >= L'0' && text[i] <= L'9'; ++k)
            v = v * 10 + (text[i++] - L'0');
        return v;
    };
    auto skip = [&](wchar_t ch) {
        if (i < len && text[i] == ch) ++i;
    };
    int y = num(4);
    skip(L'-');
    int m = num(2);
    skip(L'-');
    int d = num(2);
    TDateTime date = EncodeDate(y, m, d);
    if (i >= len) return date;
    ++i; // the "T" or blank between date and time, whatever it is
    int h = num(2);
    skip(L':');
    int n = num(2);
    skip(L':');
    int s = num(2);
    TDateTime value = date;
    if (h == 24)
        value += 1 + EncodeTime(0, n, s, 0);
    else
        value += EncodeTime(h, n, s, 0);
    if (i + 1 < len && text[i] == L'.' && text[i + 1] >= L'0' && text[i + 1] <= L'9') {
        ++i;
        double frac = 0, scale = 0.1;
        while (i < len && text[i] >= L'0' && text[i] <= L'9') {
            frac += (text[i++] - L'0') * scale;
            scale /= 10;
        }
        value += frac / 86400.0;
    }
    skip(L' ');
    if (i < len && text[i] == L'Z') return UtcToLocal(value);
    if (i < len && (text[i] == L'+' || text[i] == L'-')) {
        int sign = text[i] == L'+' ? 1 : -1;
        ++i;
        int oh = num(2);
        skip(L':');
        int om = num(2);
        return UtcToLocal(value - sign * (oh * 60 + om) / 1440.0);
    }
    return value;
}

std::wstring MsToDurStr(double ms) {
    if (std::isnan(ms) || ms < 1000) return FloatToFixed(ms, 2) + L" ms";
    double seconds = ms / 1000;
    if (seconds < 60) return FloatToFixed(seconds, 2) + L" s";
    double days = seconds / 86400;
    double whole = std::floor(days);
    long long msOfDay = std::llround((days - whole) * 86400000.0) % 86400000;
    int h = static_cast<int>(msOfDay / 3600000), n = static_cast<int>(msOfDay / 60000 % 60),
        s = static_cast<int>(msOfDay / 1000 % 60);
    const std::wstring sep = SysSeams().timeSeparator();
    if (seconds < 3600) return Two(n) + sep + Two(s);
    std::wstring out;
    if (days >= 1) out = CountNoun(static_cast<int>(whole), L"day") + L" ";
    return out + Two(h) + sep + Two(n) + sep + Two(s);
}

void TimerStart() {
    tStopwatch.state = 1;
    tStopwatch.start = tStopwatch.stop = std::chrono::steady_clock::now();
}

double TimerStop() {
    if (tStopwatch.state == 1) {
        tStopwatch.stop = std::chrono::steady_clock::now();
        tStopwatch.state = 2;
    }
    return Millis(tStopwatch.stop - tStopwatch.start);
}

double TimerElapsed() { return Millis(std::chrono::steady_clock::now() - tStopwatch.start); }

std::wstring ShiftFlagsToText(unsigned flags) {
    std::wstring s;
    if (flags & 2) s += L"Ctrl+";
    if (flags & 4) s += L"Alt+";
    if (flags & 1) s += L"Shift+";
    return s;
}

std::wstring HotKeyToText(std::uint16_t word) {
    std::wstring s = ShiftFlagsToText(word >> 8);
    const unsigned vk = word & 0xFF;
    const bool modifierItself =
        (vk == 0x10 && (word & 0x100)) || (vk == 0x11 && (word & 0x200)) || (vk == 0x12 && (word & 0x400));
    if (!modifierItself) s += SysSeams().vKeyName(vk);
    return s;
}

std::wstring GuidToText(const TGuid& g) {
    wchar_t buf[40];
    std::swprintf(buf, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.d1, g.d2, g.d3, g.d4[0], g.d4[1],
                  g.d4[2], g.d4[3], g.d4[4], g.d4[5], g.d4[6], g.d4[7]);
    return buf;
}

std::wstring MakeStampedFileName(const std::wstring& extension, const std::wstring& text) {
    std::wstring name;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') break;
        if (c == L'"') c = L'\'';
        if (c < L' ' || std::wcschr(L"\\/:*?<>|", c)) continue;
        name += c;
    }
    int y, m, d, h, n, s, ms;
    DecodeDateTime(SysSeams().nowLocal(), y, m, d, h, n, s, ms);
    wchar_t stamp[40];
    std::swprintf(stamp, 40, L"%04d-%02d-%02d %02d-%02d-%02d.", y, m, d, h, n, s);
    const std::wstring tail = std::wstring(stamp) + extension;
    const size_t room = 255 - tail.size() - 1; // the blank
    if (name.size() > room) name.resize(room);
    return name.empty() ? tail : name + L" " + tail;
}

} // namespace qv
