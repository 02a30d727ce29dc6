// Types as the compiler sees them and the conversions the interpreter applies when a value is
// stored into a variable of a type (TConv, one byte in the IL).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptValue.h"

namespace qv {
class TfsClassVariable;
}

namespace qv::fs {

// Conversion on store. The order is part of the IL: append only.
enum TConv : uint8_t {
    cvVariant,
    cvInt32,
    cvInt64,
    cvUInt32,
    cvByte,
    cvWord,
    cvShortInt,
    cvSmallInt,
    cvBool,
    cvChar,
    cvDouble,
    cvSingle,
    cvCurrency,
    cvDate,
    cvString,
    cvObject,
    cvEnum,
    cvSet,
    cvArray,
    cvProc,
    cvUInt64,
    cvCount
};

// The value v stored as conv: integers wrap to their width, floats round to their kind,
// Booleans and strings by the Variant rules. EScriptError when v has no such reading.
TValue ConvertValue(uint8_t conv, const TValue& v);
inline void ConvertInPlace(uint8_t conv, TValue& v) {
    if (conv == cvVariant) {
        if (v.kind == vkArr && v.u.a->akind == TArrRep::akVariant && v.u.a->rc > 1) v = CopyArray(v);
        return;
    }
    if (conv == cvInt32 && v.kind == vkInt && v.u.i >= INT32_MIN && v.u.i <= INT32_MAX) {
        v.sub = isInt32;
        return;
    }
    if (conv == cvString && v.kind == vkStr) return;
    v = ConvertValue(conv, v);
}
// The initial value of a variable of that conversion (0, '', False, nil, Unassigned).
TValue DefaultValue(uint8_t conv);
bool IsOrdinalConv(uint8_t conv);
bool IsIntegerConv(uint8_t conv);
bool IsFloatConv(uint8_t conv);

struct TType {
    enum TKind : uint8_t { kVariant, kOrdinal, kFloat, kString, kSet, kArray, kClass, kProc, kNil, kVoid, kUntyped };
    TKind kind = kVariant;
    uint8_t conv = cvVariant;
    std::wstring name;
    int64_t lo = 0, hi = 0;              // ordinals: the range (enumerations 0..n-1)
    std::vector<std::wstring> enumNames; // enumerations
    bool isEnum = false;
    std::shared_ptr<TType> base;                   // sets: the element type; arrays: the element type
    std::vector<std::pair<int32_t, int32_t>> dims; // static arrays
    bool dynamic = false;                          // arrays: "array of T"
    TfsClassVariable* cls = nullptr;               // classes

    bool IsInteger() const { return kind == kOrdinal && !isEnum && conv != cvBool && conv != cvChar; }
    bool IsBoolean() const { return kind == kOrdinal && conv == cvBool; }
    bool IsChar() const { return kind == kOrdinal && conv == cvChar; }
    bool IsStringLike() const { return kind == kString || IsChar(); }
    bool IsNumeric() const { return IsInteger() || kind == kFloat; }
};
using PTypeRef = std::shared_ptr<TType>;

// The built-in types by name ("Integer", "string", "TDateTime" ...), ignoring case; null when
// the name is none of them.
PTypeRef BuiltinType(TUView name);
PTypeRef VariantType();
PTypeRef IntegerType();
PTypeRef Int64Type();
PTypeRef FloatType();
PTypeRef StringType();
PTypeRef BooleanType();
PTypeRef CharType();
PTypeRef VoidType();
PTypeRef NilType();

} // namespace qv::fs
