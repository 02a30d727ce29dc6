// Database dates, times, time stamps with zone, intervals and bit strings, held independently
// of the client library. The client managers convert their native values to and from these;
// result cells store a TSQLDateTime in the variable-length layout of SaveToBuffer and an
// interval as a TOdbcInterval.
//
// Buffer layout (little-endian, no padding): 1 byte dtType; with dtpDate year(2) month(1)
// day(1); with dtpTime hour, minute, second (1 each); with dtpFraction dtDecimals(1)
// fraction(4); with dtpTimeZone timezone_hour, timezone_minute (signed, 1 each); with
// dtpTimeZoneName a length byte (at most 255) and the name's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

// A text that is no valid date-time or interval; the message says where.
class EDbValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TSQLDateTimePart : uint8_t { dtpDate, dtpTime, dtpFraction, dtpTimeZone, dtpTimeZoneName };
// Bit n = part n.
using TSQLDateTimeParts = uint8_t;
constexpr TSQLDateTimeParts DtpBit(TSQLDateTimePart p) { return static_cast<TSQLDateTimeParts>(1u << p); }

struct TSQLDateTime {
    int16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint32_t fraction = 0;                         // nanoseconds
    int8_t timezone_hour = 0, timezone_minute = 0; // east of UTC; both negative west of it
    TSQLDateTimeParts dtType = 0;                  // which parts are present
    uint8_t dtDecimals = 0;                        // fraction digits to show; 0 = as many as needed
    std::string timezone_name;                     // 8-bit

    bool Has(TSQLDateTimePart p) const { return (dtType & DtpBit(p)) != 0; }
    // A value of the zone-name part alone is a server's own text (ServerDateTime below).
    bool IsText() const { return dtType == DtpBit(dtpTimeZoneName); }
    void Init();
    void SetType(TRawStorage rawStorage, int decimals);
    int GetStoreSize() const;
    void SaveToBuffer(uint8_t* p) const;
    // Reads at most avail bytes; returns the bytes read. A buffer too short for what its type
    // byte announces raises EDbValueError and leaves the value at Init.
    std::size_t ReadFromBuffer(const uint8_t* p, std::size_t avail = SIZE_MAX);
    // Negative, 0 or positive. Values with a zone compare as UTC instants; against a value
    // without a zone, that one is taken as local time with the bias in force at its own date.
    int Compare(const TSQLDateTime& other) const;

    // Local floating-point date-time; never raises: stops at the first invalid part.
    TDateTime ToDateTime() const;
    // Fills the parts in dtType; a zone becomes the local bias in force at d's own date.
    void FromDateTime(TDateTime d);
    std::wstring ToString() const;
    // Display or ISO text into the parts in dtType; falls back to IsoToSQLDateTime, whose
    // EDbValueError reaches the caller.
    void FromString(const std::wstring& s);
};

// A server's date/time text (timeOnly: a time of day without a date) as a cell value: its parts
// when they hold it exactly, else the text itself as a value of the zone-name part alone, shown,
// compared and written back as it stands: PostgreSQL's "infinity", BC dates, years past 9999
// and "24:00:00"; MySQL's negative times and times of 24 hours or more. Never raises.
TSQLDateTime ServerDateTime(const std::wstring& text, bool timeOnly);

// ISO 8601 text for binding: 2020-01-02T03:04:05.5-05:30.
std::wstring SQLDateTimeToIso(const TSQLDateTime& dt);
// Raises EDbValueError "Error reading ISO 8601 datetime at N character.".
TSQLDateTime IsoToSQLDateTime(const std::wstring& s);

// Field values are magnitudes; negative is the sign of the whole interval (fields become
// negative only after "ago").
struct TSQLInterval {
    bool negative = false;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint32_t fraction = 0; // nanoseconds
};

#pragma pack(push, 1)
// The ODBC-style interval cell: type 1..13 (0 none), sign 1 negative; f0..f4 as the ODBC
// interval union: year, month, or day, hour, minute, second, fraction.
struct TOdbcInterval {
    uint8_t interval_type = 0;
    uint16_t interval_sign = 0;
    uint32_t f0 = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0;
};
#pragma pack(pop)
static_assert(sizeof(TOdbcInterval) == 23);

void ClearInterval(TSQLInterval& iv);
// A year counts 372 days, a month 32. Raises EDateConvertError when the time part is no
// valid time of day.
double IntervalToFloat(const TSQLInterval& iv);
void FloatToInterval(TSQLInterval& iv, double d);
std::wstring IntervalTimeText(const TSQLInterval& iv); // 01:02:03.5
std::wstring IntervalToText(const TSQLInterval& iv);   // 1 year 2 days 03:00:00
// Style 1 "-1-2" (years-months), style 2 "-32 01:02:03" (360-day years, 30-day months),
// any other the words of IntervalToText.
std::wstring IntervalToStr(const TSQLInterval& iv, int style);
// Interval words, "1-2", "02:03:04.5", ISO "P1Y2M3DT4H5M6S", PostgreSQL output; raises
// EDbValueError "Interval parsing error at \"rest\"".
void StrToInterval(TSQLInterval& iv, const std::wstring& s);
void MonthsToInterval(TSQLInterval& iv, int32_t months);
// Negative, 0 or positive.
int CompareIntervals(const TSQLInterval& a, const TSQLInterval& b);
void OdbcToInterval(TSQLInterval& iv, const TOdbcInterval& cell);
// Fills cell from iv; a cell type of 0 is chosen from the fields that iv uses.
void IntervalToOdbc(const TSQLInterval& iv, TOdbcInterval& cell);

// bitCount characters "0"/"1"; the last is bit 0 of the last byte (big-endian).
std::wstring BitsToStr(const uint8_t* data, int byteLen, int bitCount);
// Clears byteCount bytes and sets the bits of the "1"s among the last maxBits characters.
// A "1" that does not fit into byteCount bytes raises EDbValueError.
void StrToBits(const std::string& s, uint8_t* dest, int byteCount, int maxBits);
// The first min(n, 8) bytes as a big-endian unsigned number.
int64_t BytesToInt64(const uint8_t* data, int n);

} // namespace qv
