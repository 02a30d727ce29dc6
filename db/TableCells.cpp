// The cells of the result-set store: reading them as text, variants or buffers, storing edited
// values in their storage form with validation, comparing two cells and writing a cell as an
// SQL literal (db/SqlLiterals). Cell layout: db/TableData.h.
#include <charconv>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <string_view>

#include "db/CellParse.h"
#include "db/ExportWriter.h"
#include "db/SqlLiterals.h"
#include "db/TableData.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// ---- Raw bytes -----------------------------------------------------------------------------

template <class T>
T Load(const uint8_t* p) {
    // The bytes are copied out because a value in a row buffer may start at any address, and
    // reading it through a cast pointer would need an aligned one.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A fixed-size value from cell data of len bytes: a cell shorter than its kind (a client that
// stored less) reads as zeros beyond its end, never past it.
template <class T>
T LoadCell(const uint8_t* data, int32_t len) {
    // The zeroed array supplies the bytes a short cell lacks: two bytes 05 00 read as a 32-bit
    // integer give 5 on a little-endian host. The fill is with zeros, not with the sign, so FF FF
    // read that way gives 65535.
    unsigned char b[sizeof(T)] = {};
    // A NULL cell's length of -1 counts as 0 here; cast straight to size_t it would become a huge
    // count, and the copy would take the full width of the type.
    std::memcpy(b, data, std::min<std::size_t>(sizeof(T), std::size_t(std::max<int32_t>(len, 0))));
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

// The byte offset of column k's length prefix in a row buffer.
std::size_t CellOffset(const TRawData& row, int k) {
    // An offset stays right when the row's vector is moved to new memory, which a pointer would
    // not; ResizeCell takes its cell in this form.
    return std::size_t(TBaseTableData::FindCell(row.data(), k) - row.data());
}

// Copies the units out, so the source may lie on an odd address. The length is in bytes, and an
// odd last byte is dropped: 5 bytes give 2 units.
std::u16string Utf16Of(const uint8_t* data, int32_t len) {
    std::u16string s(std::size_t(len) / 2, u'\0');
    if (!s.empty()) std::memcpy(s.data(), data, s.size() * 2);
    return s;
}

std::wstring WideOf(const uint8_t* data, int32_t len) {
    const std::u16string s = Utf16Of(data, len);
    return Utf16ToWide(s.data(), s.size());
}

// Two upper-case digits per byte, the high half first, without a prefix: the bytes 01 AB give
// "01AB". Callers that need the "0x" mark put it in front themselves.
std::string HexText(const uint8_t* data, std::size_t len) {
    static const char digits[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(len * 2);
    for (std::size_t i = 0; i < len; ++i) {
        r += digits[data[i] >> 4];
        r += digits[data[i] & 15];
    }
    return r;
}

// These tests compare positions in TRawStorage, so they rest on the order of its members. A kind
// inserted between two of the bounds joins the group without any change here.
bool IsIntKind(TRawStorage k) { return k >= rsINT8 && k <= rsUINT64; }
// Bits, Booleans and decimal texts are not covered by this test; CompareCells adds them on its own
// where it compares by value.
bool IsNumericKind(TRawStorage k) { return (k >= rsINT8 && k <= rsDOUBLE) || k == rsBITSTR; }
bool IsDateKind(TRawStorage k) { return k >= rsDATE && k <= rsDATETIMETZ; }
bool IsIntervalKind(TRawStorage k) { return k >= rsINTERVAL && k <= rsINTERVALDS; }
bool IsByteTextKind(TRawStorage k) { return k == rsCHAR || k == rsBINARY || k == rsTEXTBINARY; }

// Marked noreturn so that functions returning a value may end in a call to it without a return
// statement. The message is turned into UTF-8 because the exception takes narrow text.
[[noreturn]] void Fail(const std::wstring& msg) { throw ETableDataError(EncodeUtf8(msg)); }

[[noreturn]] void Unsupported(int kind) { Fail(L"Unsupported storage format: " + std::to_wstring(kind)); }

// An interval is stored in one of three forms: as text, as a signed count of months, or as a
// TOdbcInterval structure. All come out as one TSQLInterval, so callers can format or compare them
// alike. The cell must not be NULL, as the length is used as a size.
TSQLInterval IntervalOfCell(TRawStorage kind, const uint8_t* data, int32_t len) {
    TSQLInterval iv;
    if (kind == rsINTERVALSTR) {
        StrToInterval(iv, AnsiDecode(std::string(reinterpret_cast<const char*>(data), std::size_t(len))));
    } else if (kind == rsINTERVALYM) {
        MonthsToInterval(iv, LoadCell<int32_t>(data, len));
    } else {
        TOdbcInterval cell;
        std::memcpy(&cell, data, std::min<std::size_t>(sizeof cell, std::size_t(len)));
        OdbcToInterval(iv, cell);
    }
    return iv;
}

// The storage kind is not passed on: the value's parts have to come from the bytes and their
// length alone.
TSQLDateTime DateOfCell(const uint8_t* data, int32_t len) {
    TSQLDateTime dt;
    dt.ReadFromBuffer(data, std::size_t(len));
    return dt;
}

// The 8-bit text of a variant: an 8-bit string as it is (its bytes may be no valid text of
// any code page: binary cells), anything else in the system code page.
std::string Text8(const TVariant& v) {
    // Taking the stored string directly avoids a trip through wide text, which could change bytes
    // that the code page does not define.
    if (const std::string* s = v.AsString()) return *s;
    return v.ToAnsi();
}

// A number as one comparable value: long double holds every 64-bit integer exactly.
long double NumberOfCell(TRawStorage kind, const uint8_t* data, int32_t len) {
    // Gives CompareCells a common type for cells of different kinds, such as an INT32 against a
    // DOUBLE. A text that is not wholly a number comes back as NaN, which tells the caller to
    // compare in another way.
    switch (kind) {
        case rsINT8:
            return LoadCell<int8_t>(data, len);
        case rsUINT8:
            return LoadCell<uint8_t>(data, len);
        case rsINT16:
            return LoadCell<int16_t>(data, len);
        case rsUINT16:
            return LoadCell<uint16_t>(data, len);
        case rsINT32:
            return LoadCell<int32_t>(data, len);
        case rsUINT32:
            return LoadCell<uint32_t>(data, len);
        case rsINT64:
            return LoadCell<int64_t>(data, len);
        case rsUINT64:
            return LoadCell<uint64_t>(data, len);
        case rsFLOAT:
            return LoadCell<float>(data, len);
        case rsDOUBLE:
            return LoadCell<double>(data, len);
        case rsBIT:
        case rsBOOL:
            return LoadCell<uint8_t>(data, len);
        // Bit strings are stored with the highest byte first, so the low 64 bits are the last 8
        // bytes: a cell of 10 bytes is read from data + 2. The cast to unsigned keeps a set top
        // bit from making the number negative.
        case rsBITSTR: {
            const int n = std::min<int32_t>(len, 8);
            return static_cast<long double>(static_cast<uint64_t>(BytesToInt64(data + (len - n), n)));
        }
        case rsINTERVALYM:
            return LoadCell<int32_t>(data, len);
        case rsDECIMALSTR: {
            // The copy supplies the terminating zero that strtold needs; cell data is followed
            // directly by whatever comes next in the row.
            const std::string s(reinterpret_cast<const char*>(data), std::size_t(len));
            char* end = nullptr;
            const long double d = std::strtold(s.c_str(), &end);
            // The number counts only if the parse reached the end of the text: "12x" stops at the
            // x and gives NaN. An empty text is at its end at once and gives 0.
            return end && *end == 0 ? d : std::numeric_limits<long double>::quiet_NaN();
        }
        default:
            return 0;
    }
}

// The result codes of CompareCells: 0 for equal, 1 when the first value is smaller, 2 when it is
// greater. A NaN on either side would come out as 0, so callers must rule it out first.
int Order3(long double a, long double b) { return a < b ? 1 : a > b ? 2 : 0; }
// Turns a result of the less, equal or greater than zero sort into the same codes, whatever its
// size: -7 gives 1 and 7 gives 2.
int OrderOf(int c) { return c < 0 ? 1 : c > 0 ? 2 : 0; }

// Two UTF-16 texts (n units each) in code point order, read in place: the units from the
// surrogates up are moved so that a pair, a code point past U+FFFF, sorts after the basic plane.
int CompareUtf16CodePoints(const uint8_t* a, std::size_t na, const uint8_t* b, std::size_t nb) {
    const std::size_t n = std::min(na, nb);
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x, y;
        std::memcpy(&x, a + 2 * i, 2);
        std::memcpy(&y, b + 2 * i, 2);
        if (x == y) continue;
        // Units E000 to FFFF move down to D800 to F7FF, and surrogates move up to F800 to FFFF. So
        // U+FF5E becomes F75E, and the pair for U+1F600, which starts with D83D, becomes F83D and
        // sorts after it. By raw units the order would be the reverse.
        auto fix = [](char16_t u) { return u >= 0xE000 ? int(u) - 0x800 : u >= 0xD800 ? int(u) + 0x2000 : int(u); };
        return fix(x) < fix(y) ? -1 : 1;
    }
    // With all shared units equal, the shorter text sorts first.
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// Decimal texts in SQL syntax compared exactly, sign first: "-10" < "-9" < "3", "10.50" = "10.5".
// nullopt when either has an exponent or is no number; the caller then compares their values.
std::optional<int> CompareDecimalText(std::string_view a, std::string_view b) {
    // The parts are views into the caller's text with the sign and the padding zeros cut off, so
    // nothing is copied and no digit is rounded.
    struct TParts {
        bool neg = false;
        std::string_view ip, fp;
    };
    auto split = [](std::string_view s, TParts& p) {
        // An exponent moves the decimal point, so counting integer digits would no longer tell
        // which number is larger; such texts are left to the comparison by value.
        if (!IsSqlNumberText(s) || s.find_first_of("eE") != std::string_view::npos) return false;
        if (!s.empty() && s[0] == '-') p.neg = true, s.remove_prefix(1);
        // Without a point, find gives npos, and substr then takes the whole text as the integer
        // part.
        const std::size_t dot = s.find('.');
        p.ip = s.substr(0, dot);
        p.fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
        while (!p.ip.empty() && p.ip.front() == '0') p.ip.remove_prefix(1);
        while (!p.fp.empty() && p.fp.back() == '0') p.fp.remove_suffix(1);
        // "-0.00" has no digits left after the zeros are cut. Without this step it would count as
        // negative and sort before "0".
        if (p.ip.empty() && p.fp.empty()) p.neg = false; // -0 is 0
        return true;
    };
    TParts x, y;
    if (!split(a, x) || !split(b, y)) return std::nullopt;
    // A negative number is below any other, so differing signs settle the order before any digit
    // is looked at.
    if (x.neg != y.neg) return x.neg ? 1 : 2;
    // Leading zeros are gone, so the longer integer part is larger: "100" beats "99". Parts of
    // equal length order as text. Fractions are aligned at the point, so text order fits them at
    // any length: for .5 and .25 the "5" sorts after "25".
    int mag; // of the magnitudes: < 0, 0, > 0
    if (x.ip.size() != y.ip.size())
        mag = x.ip.size() < y.ip.size() ? -1 : 1;
    else if (const int c = x.ip.compare(y.ip))
        mag = c;
    else
        mag = x.fp.compare(y.fp);
    // For two negative numbers the larger magnitude is the smaller number: "-10" against "-9"
    // gives a positive mag, which is negated and returns 1.
    return OrderOf(x.neg ? -mag : mag);
}

// With below33 every control character goes along with the blanks, otherwise only tab, line feed,
// carriage return and space. CompareCells uses the narrow set for two wide texts and the broad one
// for texts it has made from other kinds.
void DropTrailing(std::wstring& s, bool below33) {
    while (!s.empty() && (below33 ? unsigned(s.back()) < 33
                                  : (s.back() == L'\t' || s.back() == L'\n' || s.back() == L'\r' || s.back() == L' ')))
        s.pop_back();
}

} // namespace

// ---- Reading -------------------------------------------------------------------------------

wchar_t TBaseTableData::StorageKindChar(TRawStorage k) {
    // Both range tests below depend on the order of TRawStorage, just as the kind tests at the top
    // do. A kind that no test names gives a blank.
    if (k == rsCHAR || k == rsWCHAR) return L'#';
    if ((k >= rsINT8 && k <= rsBOOL) || k == rsDECIMALSTR) return L'$';
    if (k >= rsDATE && k <= rsINTERVALDS) return L'%';
    if (k == rsBINARY || k == rsTEXTBINARY || k == rsGUID) return L'&';
    return L' ';
}

// A stored length of -1 marks NULL. An empty text has length 0 and is a value.
bool TBaseTableData::CellIsNull(int nCol, int nRow) { return CellLen(CellAt(nCol, nRow)) == -1; }

// NULL and an empty text both come back as an empty string here; a caller that must tell them
// apart uses CellIsNull or the result of AppendCell.
std::wstring TBaseTableData::GetCell(int nCol, int nRow) {
    const TVariant v = GetCellValue(nCol, nRow, true);
    return v.IsEmpty() ? std::wstring() : v.ToText();
}

bool TBaseTableData::AppendCell(int nCol, int nRow, std::wstring& out) {
    return AppendCellAt(nCol, CellAt(nCol, nRow), out);
}

// Adds the text to the end of out, so a caller can build a whole line in one buffer. For NULL it
// returns false and leaves out untouched. The kinds handled directly avoid making a variant per
// cell, and their text has to stay the same as the one GetCell gives.
bool TBaseTableData::AppendCellAt(int nCol, const uint8_t* cell, std::wstring& out) {
    const int32_t len = CellLen(cell);
    if (len == -1) return false;
    const uint8_t* data = CellData(cell);
    const TDescRec& col = cols[std::size_t(nCol)];
    const TRawStorage kind = col.rawStorage;
    // The text GetCell gives, from the cell at hand (the row is not looked up again).
    auto asText = [&] {
        // The way for kinds without a shortcut. Asking for the string form keeps dates and
        // intervals as text rather than as numbers.
        const TVariant v = CellValue(col, data, len, true);
        if (!v.IsEmpty()) out += v.ToText();
        return true;
    };
    // An integer as std::to_wstring writes it.
    auto integer = [&](auto v) {
        // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars
        // cannot run out of room and its error code needs no test.
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        out.append(b, r.ptr);
        return true;
    };
    switch (kind) {
        case rsWCHAR: {
            // UTF-16 units as wide text: a surrogate pair becomes one character where wchar_t
            // holds 32 bits, as Utf16ToWide makes it.
            const std::size_t n = std::size_t(len) / 2, at = out.size();
            // The room is made once for the most characters the cell can need, and the loop fills
            // it by index.
            out.resize(at + n);
            std::size_t w = at;
            for (std::size_t i = 0; i < n; ++i) {
                char16_t u;
                std::memcpy(&u, data + 2 * i, 2);
                // Only where wchar_t has 32 bits must a pair be joined into one character. The
                // text then gets shorter than the room made for it, so the part written so far is
                // cut off and the whole cell is converted again. With 16-bit wchar_t the units go
                // over unchanged.
                if constexpr (sizeof(wchar_t) == 4) {
                    if (u >= 0xD800 && u <= 0xDFFF) {
                        out.resize(at);
                        out += WideOf(data, len);
                        return true;
                    }
                }
                out[w++] = wchar_t(u);
            }
            return true;
        }
        case rsDECIMALSTR:
        case rsCHAR: {
            // Plain ASCII reads the same in every code page.
            for (int32_t i = 0; i < len; ++i)
                if (data[i] >= 0x80) return asText();
            // Each byte is widened to one wide character. That is right only for ASCII, which is
            // why the loop above sends a cell with any higher byte through the code page
            // conversion.
            out.append(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + len);
            return true;
        }
        case rsINT8:
            return integer(int(LoadCell<int8_t>(data, len)));
        case rsUINT8:
            return integer(unsigned(LoadCell<uint8_t>(data, len)));
        case rsINT16:
            return integer(LoadCell<int16_t>(data, len));
        case rsUINT16:
            return integer(LoadCell<uint16_t>(data, len));
        case rsINT32:
            return integer(LoadCell<int32_t>(data, len));
        case rsUINT32:
            return integer(LoadCell<uint32_t>(data, len));
        case rsINT64:
            return integer(LoadCell<int64_t>(data, len));
        case rsUINT64:
            return integer(LoadCell<uint64_t>(data, len));
        case rsBOOL:
            // GetCellData spells the same value "TRUE" or "FALSE", so texts from the two methods
            // cannot be compared directly.
            out += LoadCell<uint8_t>(data, len) ? L"True" : L"False";
            return true;
        case rsFLOAT:
            out += SqlFloatText(LoadCell<float>(data, len));
            return true;
        case rsDOUBLE:
            out += SqlFloatText(LoadCell<double>(data, len));
            return true;
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
            out += DateOfCell(data, len).ToString();
            return true;
        default:
            return asText();
    }
}

// Gives an empty variant for NULL. The check has to come before CellValue, which uses the length
// as a size.
TVariant TBaseTableData::GetCellValue(int nCol, int nRow, bool preferString) {
    const uint8_t* cell = CellAt(nCol, nRow);
    const int32_t len = CellLen(cell);
    if (len == -1) return TVariant();
    return CellValue(cols[std::size_t(nCol)], CellData(cell), len, preferString);
}

// Works on a cell already found, so loops over a row need no second lookup. The length must be 0
// or more. By default the variant is typed; with preferString, floats, bits, dates, intervals and
// decimals come as the text a user reads.
TVariant TBaseTableData::CellValue(const TDescRec& col, const uint8_t* data, int32_t len, bool preferString) {
    const auto* chars = reinterpret_cast<const char*>(data);
    switch (col.rawStorage) {
        case rsCHAR:
        case rsTEXTBINARY:
        case rsINTERVALSTR:
            return TVariant(std::string(chars, std::size_t(len)));
        case rsWCHAR:
            return TVariant(WideOf(data, len));
        case rsBINARY:
            // No bytes give an empty text, not a bare "0x". The prefix is also the mark by which
            // SetCell knows that digits follow and not raw characters.
            return TVariant(len == 0 ? std::string() : "0x" + HexText(data, std::size_t(len)));
        case rsINT8:
            return TVariant(LoadCell<int8_t>(data, len));
        case rsUINT8:
            return TVariant(LoadCell<uint8_t>(data, len));
        case rsINT16:
            return TVariant(LoadCell<int16_t>(data, len));
        case rsUINT16:
            return TVariant(LoadCell<uint16_t>(data, len));
        case rsINT32:
            return TVariant(LoadCell<int32_t>(data, len));
        case rsUINT32:
            return TVariant(LoadCell<uint32_t>(data, len));
        case rsINT64:
            return TVariant(LoadCell<int64_t>(data, len));
        case rsUINT64:
            return TVariant(LoadCell<uint64_t>(data, len));
        case rsFLOAT: // as text, in the float's own digits
            // Widened to a double first, the single 1.1 would show as 1.10000002384186.
            if (preferString) return TVariant(SqlFloatText(LoadCell<float>(data, len)));
            return TVariant(double(LoadCell<float>(data, len)));
        case rsDOUBLE:
            return TVariant(LoadCell<double>(data, len));
        case rsBIT:
            if (preferString) return TVariant(std::string(LoadCell<uint8_t>(data, len) ? "1" : "0"));
            return TVariant(int8_t(LoadCell<uint8_t>(data, len) ? 1 : 0));
        case rsBITSTR: {
            // Only the last 8 bytes fit the integer; they hold the low bits of the string.
            const int n = std::min<int32_t>(len, 8);
            return TVariant(BytesToInt64(data + (len - n), n));
        }
        case rsBOOL:
            return TVariant(LoadCell<uint8_t>(data, len) != 0);
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ: {
            const TSQLDateTime dt = DateOfCell(data, len);
            // A value that reports itself as text is handed over as text even when a typed one was
            // asked for.
            if (preferString || dt.IsText()) return TVariant(dt.ToString());
            return TVariant::DateTime(dt.ToDateTime());
        }
        case rsINTERVAL:
        case rsINTERVALDS:
        case rsINTERVALYM: {
            TSQLInterval iv = IntervalOfCell(col.rawStorage, data, len);
            if (preferString) return TVariant(IntervalToText(iv));
            // An hour interval of 30 hours is no time of day: carry into days, so the value
            // reads as the number it is instead of raising.
            iv.minute += iv.second / 60, iv.second %= 60;
            // Seconds were carried into minutes first, so each step passes its surplus upwards.
            // With 30 hours, 90 minutes and 75 seconds, the minutes become 91, leaving 15 seconds;
            // the hours become 31, leaving 31 minutes; the result is 1 day, 7:31:15.
            iv.hour += iv.minute / 60, iv.minute %= 60;
            iv.day += iv.hour / 24, iv.hour %= 24;
            return TVariant::DateTime(IntervalToFloat(iv));
        }
        case rsGUID: {
            // A GUID needs all 16 bytes; from a shorter cell GuidFromBytes would read into the
            // next one.
            if (len < 16) return TVariant(std::wstring());
            return TVariant(GuidToText(GuidFromBytes(data)));
        }
        case rsDECIMALSTR: {
            if (preferString) return TVariant(std::string(chars, std::size_t(len)));
            const std::wstring text = AnsiDecode(std::string(chars, std::size_t(len)));
            // A text that ParseDecimal does not take gives an empty variant, which looks like NULL
            // to the caller. Whoever needs the stored text has to ask for the string form.
            if (const auto d = ParseDecimal(text)) return TVariant(*d);
            return TVariant();
        }
        default:
            Unsupported(col.rawStorage);
    }
}

// Hands out the cell as a buffer, in place where the stored form is already text or bytes. dataLen
// counts 16-bit units for fdWChar and bytes for the other types. NULL gives nullptr, length 0 and
// leaves dataType as it was. The pointer leads into the row or into cellBuf, so it must be used
// before the row is edited or this method is called again.
const void* TBaseTableData::GetCellData(int nCol, int nRow, TFetchDataType& dataType, int& dataLen) {
    const uint8_t* cell = CellAt(nCol, nRow);
    const int32_t len = CellLen(cell);
    dataLen = 0;
    if (len == -1) return nullptr;
    const uint8_t* data = CellData(cell);
    const TDescRec& col = cols[std::size_t(nCol)];
    switch (col.rawStorage) {
        case rsWCHAR:
            dataType = fdWChar;
            dataLen = len / 2;
            // Callers read the units as char16_t: data behind a one-byte length prefix may lie on
            // an odd address, and is then handed over from an aligned copy.
            if (reinterpret_cast<std::uintptr_t>(data) % alignof(char16_t) == 0) return data;
            // cellBuf is a member, so the copy outlives the call; the next cell that needs it
            // overwrites it.
            cellBuf.resize(std::size_t(dataLen));
            if (dataLen) std::memcpy(cellBuf.data(), data, std::size_t(dataLen) * 2);
            return cellBuf.data();
        case rsBINARY:
            dataType = fdBinary;
            dataLen = len;
            return data;
        case rsCHAR:
        case rsTEXTBINARY:
        case rsINTERVALSTR:
        case rsDECIMALSTR:
            dataType = fdChar;
            dataLen = len;
            return data;
        default:
            break;
    }
    // The kinds below have no text in storage. They are turned into wide text and leave through
    // cellBuf, whatever type they had.
    std::wstring text;
    switch (col.rawStorage) {
        case rsFLOAT:
        case rsDOUBLE:
        case rsGUID:
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
            text = CellValue(col, data, len, true).ToText();
            break;
        case rsBIT:
            text = LoadCell<uint8_t>(data, len) ? L"1" : L"0";
            break;
        case rsBOOL:
            text = LoadCell<uint8_t>(data, len) ? L"TRUE" : L"FALSE";
            break;
        case rsBITSTR:
            // The declared length limits the bits shown, so padding in the bytes stays hidden: 10
            // bits in 2 bytes show 10 digits, not 16. Without a declared length all stored bits
            // are shown.
            text = BitsToStr(data, len, col.colLen > 0 ? std::min(col.colLen, len * 8) : len * 8);
            break;
        case rsINTERVAL:
        case rsINTERVALYM:
        case rsINTERVALDS:
            text = IntervalToStr(IntervalOfCell(col.rawStorage, data, len), col.rawStorage == rsINTERVAL     ? 0
                                                                            : col.rawStorage == rsINTERVALYM ? 1
                                                                                                             : 2);
            break;
        default:
            if (IsIntKind(col.rawStorage)) {
                text = CellValue(col, data, len, true).ToText();
                break;
            }
            Unsupported(col.rawStorage);
    }
    // Even an empty text gives a pointer that is not null, so nullptr from this method means NULL
    // and nothing else.
    cellBuf = WideToUtf16(text);
    dataType = fdWChar;
    dataLen = int(cellBuf.size());
    return cellBuf.data();
}

// ---- Storing -------------------------------------------------------------------------------

TVariant TBaseTableData::NormalizeValue(const TVariant& v, TRawStorage kind) {
    // Brings a typed or pasted value to the form the column's kind stores. A value that its parser
    // does not take is returned as it came; refusing it is the task of SetCell and CheckCell,
    // which both start here.
    if (v.IsEmpty()) return v;
    const std::wstring s = v.ToText();
    // An empty input means NULL for every kind but the two text kinds, where it is a value of its
    // own.
    if (s.empty() && kind != rsCHAR && kind != rsWCHAR) return TVariant();
    switch (kind) {
        case rsBINARY:
            // Hex digits are kept as they are when at least one character follows the prefix. The
            // two characters "0x" alone count as ordinary content and become "0x3078".
            if (s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X')) {
                return v;
            } else {
                // Other content is spelled out in hex, so "AB" becomes "0x4142", and SetCell
                // decodes it back to the same two bytes.
                const std::string bytes = Text8(v);
                return TVariant("0x" + HexText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            }
        case rsINT8:
        case rsUINT8:
        case rsINT16:
        case rsUINT16:
        case rsINT32:
        case rsUINT32:
        case rsINT64:
        case rsUINT64:
            if (v.IsOrdinal()) return v;
            if (v.IsNumeric()) {
                // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
                const double r = std::nearbyint(v.ToDouble()); // halves to the even neighbour
                // The upper bound is excluded because 2 to the power 63 is exact as a double but
                // one more than int64_t can hold; casting it would be undefined. A NaN fails both
                // comparisons and is returned unchanged.
                if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return TVariant(int64_t(r));
                if (kind == rsUINT64 && r >= 0 && r < 18446744073709551616.0) return TVariant(uint64_t(r));
                return v;
            }
            if (kind == rsUINT64) {
                // beyond the signed range a decimal text still names an unsigned value
                const std::wstring t = TrimStr(s);
                // The largest unsigned value, 18446744073709551615, has 20 digits, so longer texts
                // are not tried. A sign or a point also leads to ParseInteger below.
                if (!t.empty() && t.find_first_not_of(L"0123456789") == std::wstring::npos && t.size() <= 20) {
                    // wcstoull sets errno on overflow but does not clear it on success, so an old
                    // error would make a good number look too large.
                    errno = 0;
                    const unsigned long long u = std::wcstoull(t.c_str(), nullptr, 10);
                    if (errno == 0) return TVariant(uint64_t(u));
                }
            }
            if (const auto n = ParseInteger(s)) return TVariant(*n);
            return v;
        case rsFLOAT:
        case rsDOUBLE:
            if (v.IsNumeric()) return v;
            if (const auto d = ParseDecimal(s)) return TVariant(*d);
            return v;
        case rsDECIMALSTR:
            // Kept as exact text: a double would lose the digits of a NUMERIC(38).
            if (v.IsNumeric()) return v;
            if (auto t = ParseDecimalText(s)) return TVariant(std::move(*t));
            return v;
        case rsBIT:
        case rsBOOL:
            // Numbers take this way too, by their text, since the value was turned into s at the
            // start.
            if (const auto b = ParseBoolean(s)) return TVariant(*b);
            return v;
        case rsBITSTR:
            // A text of "0"s and "1"s is the bit string as GetCellData shows it ("0101" is 5,
            // not 101); any other text is a number ("5", "0x1F", "b101").
            if (v.IsOrdinal() || (s.size() > 1 && s.find_first_not_of(L"01") == std::wstring::npos)) return v;
            if (const auto n = ParseInteger(s)) return TVariant(*n);
            return v;
        case rsGUID:
            // Rewrites whatever spelling ParseGuid accepts into the single form GuidToText gives.
            if (const auto g = ParseGuid(s)) return TVariant(GuidToText(*g));
            return v;
        default:
            return v;
    }
}

uint8_t* TBaseTableData::ResizeCell(TRawData& row, std::size_t cell, int32_t n, const void* source) {
    // The old prefix and data make way for the new ones, whose prefix may differ in size.
    const std::size_t oldSize =
        RawCellHead(row.data() + cell) + std::size_t(std::max<int32_t>(CellLen(row.data() + cell), 0));
    // The size of the length prefix depends on the length itself, so a longer text can move the
    // start of the data as well as the end of the cell.
    const std::size_t newLen = std::size_t(std::max<int32_t>(n, 0)), dataPos = cell + RawCellHeadSize(n);
    // Bytes are added or removed at the old end of the cell, so the cells behind it move as one
    // block and keep their content. The old size had to be read before this, while the old prefix
    // was still in place.
    const std::size_t newSize = dataPos - cell + newLen;
    if (newSize > oldSize)
        row.insert(row.begin() + std::ptrdiff_t(cell + oldSize), newSize - oldSize, 0);
    else if (newSize < oldSize)
        row.erase(row.begin() + std::ptrdiff_t(cell + newSize), row.begin() + std::ptrdiff_t(cell + oldSize));
    // For NULL this prefix, holding -1, is the whole cell. The source must not point into the same
    // row, because the insert above may have moved the buffer.
    RawPutCellHead(row.data() + cell, n);
    if (newLen) {
        if (source)
            std::memcpy(row.data() + dataPos, source, newLen);
        else
            std::memset(row.data() + dataPos, 0, newLen);
    }
    // The pointer is good only until the row is resized again.
    return row.data() + dataPos;
}

namespace {

// The value of a normalised variant as an integer of the column; a text that is no integer
// is refused here rather than stored as 0.
int64_t IntValue(const TVariant& v) {
    // Ordinals go first so that a 64-bit integer does not pass through a double, which is exact
    // only up to 2 to the power 53.
    if (v.IsOrdinal()) return v.ToInt64();
    if (v.IsNumeric()) return static_cast<int64_t>(std::nearbyint(v.ToDouble()));
    Fail(L"Value " + v.ToText() + L" is not an integer.");
}

double DoubleValue(const TVariant& v) {
    if (v.IsNumeric()) return v.ToDouble();
    if (const auto d = ParseDecimal(v.ToText())) return *d;
    Fail(L"Value " + v.ToText() + L" is not a number.");
}

bool IsDateVariant(const TVariant& v) { return v.Kind() == vkDateTime; }

// A typed date-time text into dt (set to the column's kind); the reader takes any two digits
// as a month or an hour, so the parts are checked here: 2020-13-01 is no date.
void DateFromText(TSQLDateTime& dt, const std::wstring& text) {
    // The type of dt must be set before the call: Has then tells which parts to check. Errors that
    // FromString raises itself pass on unchanged, as it stands outside the try block.
    dt.FromString(text);
    try {
        // The encoded result is dropped; the call is made for the exception it throws on a day or
        // month that does not exist. Its error type is turned into the store's own, with the
        // offending text in the message.
        if (dt.Has(dtpDate)) EncodeDate(dt.year, dt.month, dt.day);
        if (dt.Has(dtpTime)) EncodeTime(dt.hour, dt.minute, dt.second, 0);
    } catch (const EDateConvertError&) {
        Fail(L"Value " + text + L" is not a valid date or time.");
    }
}

} // namespace

// Stores a value in one of two places: in the row buffer pRaw when one is given, where nRow is not
// used, else in the edited copy of row nRow. It converts and refuses what cannot be converted, but
// leaves width and NULL rules to CheckCell.
void TBaseTableData::SetCell(int nCol, int nRow, const TVariant& value, TRawData* pRaw) {
    if (!pRaw)
        CheckIndex(nCol, nRow);
    else if (nCol < 0 || nCol >= ColsCnt())
        Fail(L"Column index " + std::to_wstring(nCol) + L" is out of bounds.");
    // A deleted row stays as it was.
    const TRawData* current = pRaw ? pRaw : PendingRaw(rows[std::size_t(nRow)]);
    // A negative number in the first four bytes marks a deleted row, and fewer than four bytes
    // hold no row at all. The call then ends without an error. No pending copy is the normal case
    // for a row not edited yet.
    if (current && (current->size() < 4 || Load<int32_t>(current->data()) < 0)) return;
    const TDescRec& col = cols[std::size_t(nCol)];
    const TRawStorage kind = col.rawStorage;
    const TVariant v = NormalizeValue(value, kind);
    // The cell's new bytes are made first: a value that is refused leaves no edited copy behind.
    std::vector<uint8_t> bytes;
    // Called only once the value has been converted. EditRaw has to come before CellOffset, since
    // the offset must belong to the buffer that is about to change.
    auto put = [&](int32_t len) {
        TRawData& row = pRaw ? *pRaw : EditRaw(nRow);
        ResizeCell(row, CellOffset(row, nCol), len, bytes.data());
    };
    // NULL is written even to a column that does not allow it; that rule is checked in CheckCell.
    if (v.IsEmpty()) return put(-1);
    auto store = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.assign(b, b + n);
    };
    // Keeps the low n bytes and tests no range: 300 in a one-byte column would be stored as 44.
    // The range test is in CheckCell.
    auto storeInt = [&](int64_t x, std::size_t n) {
        const uint64_t u = static_cast<uint64_t>(x); // the low n bytes, little-endian
        uint8_t b[8];
        for (std::size_t k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(u >> (8 * k));
        store(b, n);
    };
    switch (kind) {
        case rsCHAR:
        case rsINTERVALSTR: {
            const std::string t = Text8(v);
            store(t.data(), t.size());
            break;
        }
        case rsWCHAR: {
            const std::u16string t = WideToUtf16(v.ToText());
            store(t.data(), t.size() * 2);
            break;
        }
        case rsBINARY:
        case rsTEXTBINARY: {
            const std::string t = Text8(v);
            if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') {
                // This local string hides the outer vector of the same name. The store lambda was
                // bound to the outer one, so the call below still fills the bytes that put writes.
                std::string bytes((t.size() - 2) / 2, '\0');
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    uint8_t hi, lo;
                    // Digit pair i stands behind the two prefix characters: for "0x01AB" the first
                    // round reads 0 and 1, the second A and B.
                    if (!TryHexDigit(t[2 + 2 * i], hi) || !TryHexDigit(t[3 + 2 * i], lo))
                        Fail(L"Value " + AnsiDecode(t) + L" is not a hexadecimal value.");
                    bytes[i] = char(hi * 16 + lo);
                }
                store(bytes.data(), bytes.size());
            } else {
                store(t.data(), t.size());
            }
            break;
        }
        case rsINT8:
        case rsUINT8:
            storeInt(IntValue(v), 1);
            break;
        case rsINT16:
        case rsUINT16:
            storeInt(IntValue(v), 2);
            break;
        case rsINT32:
        case rsUINT32:
            storeInt(IntValue(v), 4);
            break;
        case rsINT64:
            storeInt(IntValue(v), 8);
            break;
        case rsUINT64: {
            // An unsigned value passes through int64_t and back, which keeps its bit pattern;
            // IntValue serves the signed and the text forms.
            const uint64_t u =
                v.Kind() == vkUInt64 ? static_cast<uint64_t>(v.ToInt64()) : static_cast<uint64_t>(IntValue(v));
            store(&u, 8);
            break;
        }
        case rsFLOAT: {
            // A single takes an 8-byte cell, with its four bytes first and zeros behind.
            // LoadCell<float> reads just the first four.
            uint8_t b[8] = {};
            const float f = static_cast<float>(DoubleValue(v));
            std::memcpy(b, &f, 4);
            store(b, 8);
            break;
        }
        case rsDOUBLE: {
            const double d = DoubleValue(v);
            store(&d, 8);
            break;
        }
        case rsBIT:
        case rsBOOL: {
            // NormalizeValue has already turned the texts it knows into Booleans. For one it could
            // not parse, the first letter decides: 1, T or Y in either case gives 1, and
            // everything else is stored as 0.
            uint8_t b;
            if (v.Kind() == vkBool)
                b = v.ToInt64() != 0;
            else if (v.IsOrdinal())
                b = v.ToInt64() != 0;
            else {
                const std::wstring t = v.ToText();
                b = !t.empty() && (t[0] == L'1' || t[0] == L'T' || t[0] == L'Y' || t[0] == L't' || t[0] == L'y');
            }
            store(&b, 1);
            break;
        }
        case rsBITSTR: {
            // The buffer below has 8 bytes, so the declared length must lie between 1 and 64 bits.
            if (col.colLen < 1 || col.colLen > 64) Fail(L"Invalid bit-string length: " + std::to_wstring(col.colLen));
            const int bytes = (col.colLen + 7) / 8;
            uint8_t b[8] = {};
            if (v.IsOrdinal()) {
                const uint64_t u = static_cast<uint64_t>(v.ToInt64());
                // The lowest byte goes last: 5 in a column of 10 bits takes 2 bytes and is stored
                // as 00 05. The readers above rely on this order.
                for (int k = 0; k < bytes; ++k) b[bytes - 1 - k] = static_cast<uint8_t>(u >> (8 * k));
            } else {
                StrToBits(Text8(v), b, bytes, col.colLen);
            }
            store(b, std::size_t(bytes));
            break;
        }
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ: {
            TSQLDateTime dt;
            // The type decides which parts the text must have and how the value is laid out, so it
            // is set before anything is read into dt.
            dt.SetType(kind, col.decimals);
            if (IsDateVariant(v) || v.IsNumeric())
                dt.FromDateTime(v.ToDouble());
            else
                DateFromText(dt, v.ToText());
            // The size is asked only after the value is in place, and the buffer must exist before
            // SaveToBuffer writes to it.
            std::vector<uint8_t> b(std::size_t(dt.GetStoreSize()));
            dt.SaveToBuffer(b.data());
            store(b.data(), b.size());
            break;
        }
        case rsINTERVAL:
        case rsINTERVALDS: {
            TSQLInterval iv;
            if (IsDateVariant(v))
                FloatToInterval(iv, v.ToDouble());
            else
                StrToInterval(iv, v.ToText());
            TOdbcInterval c;
            IntervalToOdbc(iv, c);
            store(&c, sizeof c);
            break;
        }
        case rsINTERVALYM: {
            // A whole number means months. Any other text is read as an interval: 1 year and 2
            // months give 1 * 12 + 2 = 14. The test for a point, a comma or an exponent keeps such
            // texts from being taken as a month count.
            int64_t months;
            if (v.IsOrdinal()) {
                months = v.ToInt64();
            } else if (const auto n = ParseInteger(v.ToText());
                       n && v.ToText().find_first_of(L".,eE") == std::wstring::npos) {
                months = *n;
            } else {
                TSQLInterval iv;
                StrToInterval(iv, v.ToText());
                months = int64_t(iv.year) * 12 + iv.month;
                // The sign is held apart from the parts, so it is applied to the finished sum:
                // minus 1 year 2 months is -14, not -10.
                if (iv.negative) months = -months;
            }
            // The cell holds four bytes; without this test the cast below would change a larger
            // count silently.
            if (months < INT32_MIN || months > INT32_MAX) Fail(L"Value " + v.ToText() + L" is out of range.");
            const int32_t m = int32_t(months);
            store(&m, 4);
            break;
        }
        case rsGUID: {
            const auto g = ParseGuid(v.ToText());
            if (!g) Fail(L"Value " + v.ToText() + L" is not a GUID.");
            uint8_t b[16];
            GuidToBytes(*g, b);
            store(b, 16);
            break;
        }
        case rsDECIMALSTR: {
            std::string t;
            // A typed number is printed with the column's decimals, so 3.14159 with 2 decimals
            // gives "3.14". With 0 decimals the fraction is cut off, not rounded: 12.7 gives "12".
            // Text input takes the other branch and keeps all its digits.
            if (v.IsNumeric() && !v.IsString()) {
                const int digits = col.precision ? col.precision : 20;
                char buf[400];
                if (col.decimals != 0)
                    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(col.decimals, 0, 100), v.ToDouble());
                else
                    std::snprintf(buf, sizeof buf, "%.*g", std::clamp(digits, 1, 100), std::trunc(v.ToDouble()));
                t = buf;
                // printf uses the decimal sign of the C locale, which may be a comma, while the
                // cell holds SQL syntax with a point.
                std::replace(t.begin(), t.end(), ',', '.');
            } else {
                t = Text8(v);
            }
            // Only a number reaches the cell: its bytes go unquoted into every literal.
            if (!IsSqlNumberText(t)) Fail(L"Value " + v.ToText() + L" is not a number.");
            store(t.data(), t.size());
            break;
        }
        default:
            Unsupported(kind);
    }
    put(int32_t(bytes.size()));
}

// Tests a value against the column without changing the row, and throws when it does not fit. It
// normalises in the same way as SetCell, so both look at the same form of the value.
void TBaseTableData::CheckCell(int nCol, int nRow, const TVariant& value) {
    CheckIndex(nCol, nRow);
    const TDescRec& col = cols[std::size_t(nCol)];
    const TRawStorage kind = col.rawStorage;
    TVariant v = NormalizeValue(value, kind);
    if (!v.IsEmpty()) {
        const std::wstring t = v.ToText();
        // The word NULL in capitals counts as a NULL in this check, whatever the column's kind.
        if (t == L"NULL" || (t.empty() && kind != rsCHAR && kind != rsWCHAR)) v = TVariant();
    }
    if (v.IsEmpty()) {
        if (!col.isNull) Fail(L"NULL value is not allowed for column \"" + col.colName + L"\"");
        return;
    }
    // Messages quote the value as it was entered, not its normalised form.
    const std::wstring text = value.IsEmpty() ? std::wstring() : value.ToText();
    auto outOfRange = [&] { Fail(L"Value " + text + L" is out of range."); };
    switch (kind) {
        case rsUINT8:
        case rsUINT16:
        case rsUINT32: {
            const int bits = kind == rsUINT8 ? 8 : kind == rsUINT16 ? 16 : 32;
            const int64_t x = IntValue(v);
            // One shift catches both ends of the range. For 8 bits, 256 leaves 1 and is refused,
            // 255 leaves 0 and passes, and -1 becomes a huge unsigned number and is refused too.
            if (static_cast<uint64_t>(x) >> bits) outOfRange();
            break;
        }
        case rsUINT64:
            // A variant that is already unsigned needs no test; any other goes through IntValue,
            // where a negative result is possible.
            if (v.Kind() != vkUInt64 && IntValue(v) < 0) Fail(L"Negative value is not allowed.");
            break;
        case rsINT8:
        case rsINT16:
        case rsINT32: {
            // The signed range of the width: -128..127, -32768..32767, -2^31..2^31-1.
            const int bits = kind == rsINT8 ? 8 : kind == rsINT16 ? 16 : 32;
            const int64_t x = IntValue(v), lim = int64_t(1) << (bits - 1);
            if (x < -lim || x >= lim) outOfRange();
            break;
        }
        case rsINT64:
            // The result is not used: IntValue is called because it throws on a text that is no
            // integer.
            IntValue(v);
            break;
        case rsFLOAT:
        case rsDOUBLE:
            DoubleValue(v);
            break;
        case rsDECIMALSTR:
            if (!v.IsNumeric() || v.IsString()) {
                if (!IsSqlNumberText(Text8(v))) Fail(L"Value " + text + L" is not a number.");
            }
            break;
        case rsBITSTR:
            // Integers pass without a look at their size. A text must consist of 0 and 1 and be no
            // longer than the column.
            if (!v.IsOrdinal()) {
                const std::wstring b = v.ToText();
                if (int(b.size()) > col.colLen) Fail(L"Bit string length is greater " + std::to_wstring(col.colLen));
                if (b.find_first_not_of(L"01") != std::wstring::npos)
                    Fail(L"Bit string may contain only '0' or '1' characters.");
            }
            break;
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
            // Date variants and numbers are taken as they are. Only text is parsed, with the
            // column's type, so a date column checks a date and a time column a time.
            if (!IsDateVariant(v) && !v.IsNumeric()) {
                TSQLDateTime dt;
                dt.SetType(kind, col.decimals);
                DateFromText(dt, v.ToText());
            }
            break;
        case rsINTERVAL:
        case rsINTERVALSTR:
        case rsINTERVALDS:
            if (!IsDateVariant(v)) {
                TSQLInterval iv;
                StrToInterval(iv, v.ToText());
            }
            break;
        case rsINTERVALYM:
            if (!v.IsOrdinal() && !ParseInteger(v.ToText())) {
                TSQLInterval iv;
                StrToInterval(iv, v.ToText());
            }
            break;
        case rsGUID:
            if (!ParseGuid(v.ToText())) Fail(L"Value " + text + L" is not a GUID.");
            break;
        default:
            // A kind up to rsDECIMALSTR that has no case of its own takes any value, and one
            // behind it is unknown to the store. This too depends on the order of the enum.
            if (kind > rsDECIMALSTR) Unsupported(kind);
            break;
    }
}

// ---- Comparing -----------------------------------------------------------------------------

int TBaseTableData::CompareCells(int nCol, int nRow, TBaseTableData& other, int nCol2, int nRow2, int flags) {
    // Returns 0 for equal, 1 when this cell is smaller, 2 when it is greater and 3 when the
    // lengths differ and flag 1 asks for that. Flag 2 treats empty cells as NULL, 4 ignores
    // trailing blanks and 8 ignores case. Flag 1 works only between two wide or two byte texts.
    const uint8_t* ca = CellAt(nCol, nRow);
    const uint8_t* cb = other.CellAt(nCol2, nRow2);
    const int32_t la = CellLen(ca), lb = CellLen(cb);
    const bool emptyIsNull = flags & 2;
    const bool nullA = la == -1 || (emptyIsNull && la == 0), nullB = lb == -1 || (emptyIsNull && lb == 0);
    // Two NULLs are equal, and a NULL comes before every value.
    if (nullA || nullB) return nullA && nullB ? 0 : nullA ? 1 : 2;
    const uint8_t *a = CellData(ca), *b = CellData(cb);
    const TRawStorage ka = cols[std::size_t(nCol)].rawStorage, kb = other.cols[std::size_t(nCol2)].rawStorage;
    const bool noTrail = flags & 4, lenDiffers = flags & 1, noCase = flags & 8;

    if (ka == rsWCHAR && kb == rsWCHAR) {
        if (!noTrail && !noCase) {
            // The common case compared in place, without a copy of either text.
            if (lenDiffers && la != lb) return 3;
            return OrderOf(CompareUtf16CodePoints(a, std::size_t(la) / 2, b, std::size_t(lb) / 2));
        }
        std::wstring x = WideOf(a, la), y = WideOf(b, lb);
        if (noTrail) DropTrailing(x, false), DropTrailing(y, false);
        // The lengths are compared after trimming, so with flags 4 and 1 together "ab  " and "ab"
        // are equal.
        if (lenDiffers && x.size() != y.size()) return 3;
        // By code unit, or with flag 8 by identifier case: the host's locale is never consulted.
        return OrderOf(noCase ? CompareIdentText(x, y) : x.compare(y));
    }
    if (IsByteTextKind(ka) && IsByteTextKind(kb)) {
        std::string_view x(reinterpret_cast<const char*>(a), std::size_t(la)),
            y(reinterpret_cast<const char*>(b), std::size_t(lb));
        // In a binary cell a trailing 20 or 0A is data, so nothing is trimmed when either side is
        // binary.
        if (noTrail && ka != rsBINARY && kb != rsBINARY) {
            while (!x.empty() && (x.back() == ' ' || x.back() == '\t' || x.back() == '\n' || x.back() == '\r'))
                x.remove_suffix(1);
            while (!y.empty() && (y.back() == ' ' || y.back() == '\t' || y.back() == '\n' || y.back() == '\r'))
                y.remove_suffix(1);
        }
        if (lenDiffers && x.size() != y.size()) return 3;
        if (!noCase) {
            const int c = x.compare(y);
            return OrderOf(c);
        }
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            // Only ASCII letters are folded; bytes from 80 up compare by their value. The unsigned
            // casts below place them after ASCII where char is signed.
            const char p = AsciiUpper(x[i]), q = AsciiUpper(y[i]);
            if (p != q) return (unsigned char)p < (unsigned char)q ? 1 : 2;
        }
        return x.size() == y.size() ? 0 : x.size() < y.size() ? 1 : 2;
    }
    // Numbers, Booleans and decimal texts compare by value (a Boolean as 0 or 1, months of a
    // year-month interval against a number); two decimal texts exactly, sign first.
    auto byValue = [](TRawStorage k) { return IsNumericKind(k) || k == rsBIT || k == rsBOOL || k == rsDECIMALSTR; };
    if (byValue(ka) && (byValue(kb) || (kb == rsINTERVALYM && IsNumericKind(ka)))) {
        // Tried first because it loses no digit, however long the numbers are. An exponent or a
        // text that is no number gives no result here and goes on to the comparison by value.
        if (ka == rsDECIMALSTR && kb == rsDECIMALSTR) {
            if (const auto c = CompareDecimalText(std::string_view(reinterpret_cast<const char*>(a), std::size_t(la)),
                                                  std::string_view(reinterpret_cast<const char*>(b), std::size_t(lb))))
                return *c;
        }
        const long double x = NumberOfCell(ka, a, la), y = NumberOfCell(kb, b, lb);
        // If either side is no number, control falls through to the comparison of the display
        // texts at the end.
        if (!std::isnan(x) && !std::isnan(y)) return Order3(x, y);
    }
    if (IsDateKind(ka) && IsDateKind(kb)) return OrderOf(DateOfCell(a, la).Compare(DateOfCell(b, lb)));
    if (IsIntervalKind(ka) && IsIntervalKind(kb))
        return OrderOf(CompareIntervals(IntervalOfCell(ka, a, la), IntervalOfCell(kb, b, lb)));
    // Reached by pairs with no common value form, such as a GUID and a text. Each side is
    // formatted by its own store with its own column description, and the texts decide.
    std::wstring x = CellValue(cols[std::size_t(nCol)], a, la, true).ToText();
    std::wstring y = other.CellValue(other.cols[std::size_t(nCol2)], b, lb, true).ToText();
    if (noTrail) DropTrailing(x, true), DropTrailing(y, true);
    return OrderOf(noCase ? CompareIdentText(x, y) : x.compare(y));
}

// ---- Literals ------------------------------------------------------------------------------

std::wstring TBaseTableData::GetCellScriptValue(int nCol, int nRow, TDbType dstDB) {
    CellAt(nCol, nRow); // the indexes, and a row that holds data
    const auto exp = MakeExportWriter(L"", 1200);
    // The row was checked above because the other overload works on a bare row pointer and tests
    // neither index nor row.
    GetCellScriptValue(nCol, RowData(nRow), dstDB, *exp);
    return exp->GetText();
}

// Writes the cell straight into exp, so an export of many rows builds no string per row. The
// caller vouches for the column index and for a row that holds data.
void TBaseTableData::GetCellScriptValue(int nCol, const uint8_t* pRow, TDbType dstDB, IExportWriter& exp) {
    const uint8_t* cell = FindCell(pRow, nCol);
    const int32_t len = CellLen(cell);
    if (len == -1) {
        exp.WriteWideStr(L"NULL");
        return;
    }
    const uint8_t* data = CellData(cell);
    const TDescRec& col = cols[std::size_t(nCol)];
    switch (col.rawStorage) {
        case rsCHAR:
        case rsINTERVALSTR:
            WriteStringLiteral(exp, dstDB, data, std::size_t(len), 1, L"");
            return;
        case rsWCHAR:
            if (dstDB == dbMySql && !exp.IsUnicode()) {
                // _utf8mb4, not _utf8: the three-byte set of MySQL cannot hold non-BMP text.
                const std::string u8 = EncodeUtf8(Utf16Of(data, len));
                WriteStringLiteral(exp, dstDB, u8.data(), u8.size(), 1, L"_utf8mb4");
            } else {
                // The count is in units, not bytes, hence the halving.
                WriteStringLiteral(exp, dstDB, data, std::size_t(len) / 2, 2, WideLiteralPrefix(dstDB));
            }
            return;
        case rsBINARY:
        case rsTEXTBINARY:
            exp.WriteWideStr(BinaryLiteral(dstDB, data, std::size_t(len)));
            return;
        case rsFLOAT:
            // Written from the single itself, 1.1 stays 1.1; as a double it would carry digits the
            // column never had.
            exp.WriteWideStr(SingleLiteral(LoadCell<float>(data, len)));
            return;
        case rsDOUBLE:
            exp.WriteWideStr(FloatLiteral(LoadCell<double>(data, len)));
            return;
        case rsBIT:
            // PostgreSQL takes an integer neither into bit(1) nor into boolean; a quoted '1' it
            // reads as either (and as an integer).
            if (dstDB == dbPostgre || dstDB == dbRedshift || dstDB == dbGreenplum)
                exp.WriteWideStr(LoadCell<uint8_t>(data, len) ? L"'1'" : L"'0'");
            else
                exp.WriteWideStr(LoadCell<uint8_t>(data, len) ? L"1" : L"0");
            return;
        case rsBITSTR:
            // These targets take the b'...' form. The others get the number the bits stand for, so
            // 101 is written as 5.
            if (dstDB == dbMySql || dstDB == dbPostgre || dstDB == dbRedshift || dstDB == dbGreenplum) {
                // Never more bits than the cell holds: a varying bit string of 5 bits in a column of
                // 20 must not come back as 20 bits.
                const int bits = col.colLen > 0 ? std::min(col.colLen, len * 8) : len * 8;
                exp.WriteWideStr(L"b'" + BitsToStr(data, len, bits) + L"'");
            } else {
                exp.WriteWideStr(std::to_wstring(static_cast<uint64_t>(BytesToInt64(data, len))));
            }
            return;
        case rsBOOL:
            exp.WriteWideStr(BoolLiteral(dstDB, LoadCell<uint8_t>(data, len) != 0));
            return;
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
            exp.WriteWideStr(DateTimeLiteral(dstDB, DateOfCell(data, len)));
            return;
        case rsINTERVAL:
        case rsINTERVALDS:
            exp.WriteWideStr(
                L"'" +
                IntervalToStr(IntervalOfCell(col.rawStorage, data, len), col.rawStorage == rsINTERVALDS ? 2 : 0) +
                L"'");
            return;
        case rsINTERVALYM:
            exp.WriteWideStr(L"'" + IntervalToStr(IntervalOfCell(rsINTERVALYM, data, len), 1) + L"'");
            return;
        case rsGUID: {
            std::wstring g = len >= 16 ? GuidToText(GuidFromBytes(data)) : L"{}";
            g.front() = L'\'';
            g.back() = L'\'';
            exp.WriteWideStr(g);
            return;
        }
        case rsDECIMALSTR:
            // Fetched decimals are numbers; anything else (PostgreSQL's NaN) goes quoted, so no
            // stored text is ever written into a statement as code.
            if (IsSqlNumberText(std::string_view(reinterpret_cast<const char*>(data), std::size_t(len))))
                exp.WriteBuf(data, std::size_t(len));
            else
                WriteStringLiteral(exp, dstDB, data, std::size_t(len), 1, L"");
            return;
        default:
            // Integers are written bare. A kind that reaches the line after this block is written
            // as a quoted string of its stored bytes.
            if (IsIntKind(col.rawStorage)) {
                exp.WriteWideStr(CellValue(col, data, len, true).ToText());
                return;
            }
            WriteStringLiteral(exp, dstDB, data, std::size_t(len), 1, L"");
            return;
    }
}

} // namespace qv
