// System utilities that need no Win32: paths, small value routines, date-times, the ISO 8601
// reader, duration texts, hot-key texts, GUID texts and the per-thread stopwatch. The
// Win32 half (modules, windows, keys, versions) is foundation/win/MySysUtilsWin.h.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "foundation/SysSeams.h"

#include "foundation/Geometry.h" // TPoint, TRect

namespace qv {

// Layout-compatible with the Windows GUID.
struct TGuid {
    std::uint32_t d1;
    std::uint16_t d2, d3;
    std::uint8_t d4[8];
};

// A date or time that does not exist (month 13, day 0, hour 25).
class EDateConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paths (backslash-separated).
void CutAfterBackslash(std::wstring& s);             // keeps up to the last '\'
std::wstring UpDir(const std::wstring& path, int n); // up to the (n+1)-th '\' from the end; "" when fewer
std::wstring GetFileName(const std::wstring& path, bool noExt = false);
std::wstring GetFileExt(const std::wstring& path, bool noExt = false);
bool IsFile(const std::wstring& path);
bool IsDir(const std::wstring& path);
bool CopyFileTo(const std::wstring& src, const std::wstring& dst, bool overwrite);
// Replaces a leading "\Device\LanmanRedirector\" by "\\", else the first device name of
// drives (pairs of drive "C:" and device "\Device\HarddiskVolume1") that the path starts
// with, ignoring ASCII case and only when a '\' or the end follows it.
void DevicePathToDosWith(std::wstring& path, const std::vector<std::pair<std::wstring, std::wstring>>& drives);

// Values.
inline std::int32_t IntMin(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
inline std::int32_t IntMax(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
inline bool IsBitSet(std::uint32_t value, int n) { return (value >> n) & 1u; }
inline void SetBitVar(std::uint32_t& value, int n, bool on) { value = on ? value | (1u << n) : value & ~(1u << n); }
std::int32_t PowInt(std::int32_t base, std::int32_t exp); // wraps; 1 when exp <= 0
int DecDigits(std::int64_t n);                            // 1 for 0..9
std::int32_t CeilInt(double x);
inline TPoint MakePoint(std::int32_t x, std::int32_t y) { return {x, y}; }
inline bool SamePoint(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
inline void MakeRect(TRect& r, std::int32_t l, std::int32_t t, std::int32_t rt, std::int32_t b) { r = {l, t, rt, b}; }
inline bool SameRect(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void NormRect(TRect& r);
bool PtInRectXY(std::int32_t x, std::int32_t y, const TRect& r); // normalised, edges included
inline bool PtInRectIncl(const TPoint& pt, const TRect& r) { return PtInRectXY(pt.x, pt.y, r); }
int ComparePos(const TPoint& a, const TPoint& b); // editor points (column x, line y): by line, then column
template <class T>
void Swap8(T& a, T& b) {
    static_assert(sizeof(T) == 8);
    std::swap(a, b);
}
void SwapMem(void* a, void* b, std::size_t size);
// Clears the variable before the object goes, so nothing reaches a half-destroyed object.
template <class T>
void FreeObj(T*& obj) {
    T* o = obj;
    obj = nullptr;
    delete o;
}
template <class T>
void FreeObjQuiet(T*& obj) noexcept {
    T* o = obj;
    obj = nullptr;
    try {
        delete o;
    } catch (...) {
        // seam-check: allow empty-catch — quiet by contract: the object is gone either way and its destructor's failure
        // has no one to go to.
    }
}

// Dates and times.
bool IsLeapYear(int y);
// Raises EDateConvertError for a date or time that does not exist.
TDateTime EncodeDate(int y, int m, int d);
TDateTime EncodeTime(int h, int n, int s, int ms);
void DecodeDateTime(TDateTime dt, int& y, int& m, int& d, int& h, int& n, int& s, int& ms);
TDateTime TodayDate();
// dt written by a pattern of the export settings, the same on every platform: yyyy, yy, MMMM,
// MMM, MM, M (English month names), dddd, ddd, dd, d, HH, H, hh, h (12-hour), mm, m, ss, s,
// fff (milliseconds), tt (AM/PM) and 'quoted text'; any other character stands for itself.
std::wstring FormatDateTimeText(TDateTime dt, const std::wstring& pattern);
// The text's first line without the characters a file name cannot hold (double quotes become
// single ones), a blank, the local date and time as "yyyy-MM-dd HH-mm-ss." and the extension,
// the text part cut so that the whole stays below 256 characters.
std::wstring MakeStampedFileName(const std::wstring& extension, const std::wstring& text);
TDateTime UtcToLocal(TDateTime dt);
// ISO 8601 date-time; Z and offsets are converted to local time. A text that ends right
// after the date gives that date at 0:00.
TDateTime IsoToDateTime(const std::wstring& text);
// "999.99 ms", "1.50 s", "01:01", "1 day 01:01:01".
std::wstring MsToDurStr(double ms);
// The calling thread's stopwatch, in milliseconds.
void TimerStart();
double TimerStop();    // a second call returns the same value
double TimerElapsed(); // the state does not change

// Hot-key word: low byte the virtual key, 0x100 Shift, 0x200 Ctrl, 0x400 Alt.
std::wstring ShiftFlagsToText(unsigned flags); // "Ctrl+" "Alt+" "Shift+" for 2, 4, 1
std::wstring HotKeyToText(std::uint16_t word);
// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::wstring GuidToText(const TGuid& guid);

} // namespace qv
