// One value of any of the kinds a result cell can be read as or edited to: empty (unassigned,
// the NULL of a cell), a Boolean, an integer of one width and signedness, a double, a date-time
// (kept apart from double although both are floating days), 8-bit or wide text. Cell reading,
// editing and literals pass values this way; the kind says what the value was made from.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "foundation/SysSeams.h" // TDateTime

namespace qv {

enum TVariantKind : uint8_t {
    vkEmpty,
    vkBool,
    vkInt8,
    vkUInt8,
    vkInt16,
    vkUInt16,
    vkInt32,
    vkUInt32,
    vkInt64,
    vkUInt64,
    vkDouble,
    vkDateTime,
    vkString,    // 8-bit text (std::string), code page the producer's
    vkWideString // UTF-16 text (std::wstring)
};

class TVariant {
public:
    TVariant() = default; // empty
    TVariant(bool v) : v_(v) {}
    // Any integer type: the kind of its width and signedness (long, long long, size_t alike).
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) TVariant(T v) {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1)
                v_ = int8_t(v);
            else if constexpr (sizeof(T) == 2)
                v_ = int16_t(v);
            else if constexpr (sizeof(T) == 4)
                v_ = int32_t(v);
            else
                v_ = int64_t(v);
        } else {
            if constexpr (sizeof(T) == 1)
                v_ = uint8_t(v);
            else if constexpr (sizeof(T) == 2)
                v_ = uint16_t(v);
            else if constexpr (sizeof(T) == 4)
                v_ = uint32_t(v);
            else
                v_ = uint64_t(v);
        }
    }
    TVariant(double v) : v_(v) {}
    TVariant(std::string v) : v_(std::move(v)) {}
    TVariant(std::wstring v) : v_(std::move(v)) {}
    TVariant(const char* v) : v_(std::string(v)) {}
    TVariant(const wchar_t* v) : v_(std::wstring(v)) {}
    // Factories: a date-time (TDateTime is a double) and integers of a named width.
    static TVariant DateTime(TDateTime dt);
    static TVariant Int64(int64_t v) { return TVariant(v); }
    static TVariant UInt64(uint64_t v) { return TVariant(v); }

    TVariantKind Kind() const noexcept { return TVariantKind(v_.index()); }
    bool IsEmpty() const noexcept { return v_.index() == 0; }
    // Booleans and integers (bool counts as ordinal, 0 or 1).
    bool IsOrdinal() const noexcept { return Kind() >= vkBool && Kind() <= vkUInt64; }
    // Ordinals, doubles and date-times.
    bool IsNumeric() const noexcept { return Kind() >= vkBool && Kind() <= vkDateTime; }
    bool IsString() const noexcept { return Kind() == vkString || Kind() == vkWideString; }

    // Text in the SQL format: "." as decimal separator, no grouping, doubles in the general
    // format of up to 15 significant digits; Booleans "True"/"False"; date-times as
    // "yyyy-mm-dd hh:nn:ss[.zzz]" (the date alone at midnight); 8-bit text through the system
    // code page (SysSeams().ansiToWide); empty for an empty value.
    std::wstring ToText() const;
    // 8-bit form: strings as they are, the rest the system-code-page bytes of ToText.
    std::string ToAnsi() const;
    // Numbers: ordinals exactly (uint64 above INT64_MAX wraps), doubles and date-times rounded
    // half to even; text parsed as an integer in the SQL format; throws std::invalid_argument
    // for an empty value or text that is no integer, std::out_of_range for a double outside int64.
    int64_t ToInt64() const;
    // Numbers as double; text parsed in the SQL format; throws std::invalid_argument for an
    // empty value or text that is no number.
    double ToDouble() const;
    bool ToBool() const; // numbers: non-zero; text: "true"/"1" ignoring case; else throws

    // The stored alternatives (no conversion); nullptr when the kind differs.
    const std::string* AsString() const noexcept { return std::get_if<std::string>(&v_); }
    const std::wstring* AsWideString() const noexcept { return std::get_if<std::wstring>(&v_); }
    std::wstring* AsWideString() noexcept { return std::get_if<std::wstring>(&v_); } // to move the text out

    // Same kind and same value (text compared exactly; two empties are equal).
    bool operator==(const TVariant& o) const noexcept { return v_ == o.v_; }
    bool operator!=(const TVariant& o) const noexcept { return !(v_ == o.v_); }

private:
    struct TDt {
        TDateTime value;
        bool operator==(const TDt& o) const noexcept { return value == o.value; }
    };
    std::variant<std::monostate, bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, double,
                 TDt, std::string, std::wstring>
        v_;
};

// Doubles in the general format with "." and no grouping (exponent form "1.5E20" outside
// 1E-5 .. 1E15, as the SQL format settings write it), in the fewest significant digits that
// read back as the same value ("0.30000000000000004" for 0.1 + 0.2); a float in the fewest
// that read back as the same float, not those of its widened double. "-0" stays "-0".
std::wstring SqlFloatText(double v);
std::wstring SqlFloatText(float v);

} // namespace qv
