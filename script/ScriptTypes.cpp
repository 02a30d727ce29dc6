/*
 * Turns values into the form a typed variable holds and supplies the table of built-in types.
 * ConvertValue and DefaultValue both switch on the one-byte TConv: the first is applied on a
 * store, the second when a variable starts without an initializer. Builtins makes one map of
 * shared TType objects on first use, and BuiltinType and the small accessor functions hand out
 * pointers from it; the void and nil types are made apart from it. Because these objects are
 * shared, a change to one would show wherever the type is used.
 */
#include "script/ScriptTypes.h"

#include <cmath>
#include <unordered_map>

#include "script/ScriptObjects.h"

namespace qv::fs {

// A reference is looked through first, so the result is a value and not a reference to the source
// variable.
TValue ConvertValue(uint8_t conv, const TValue& v0) {
    const TValue& v = v0.Deref();
    switch (conv) {
        case cvVariant:
            // Only arrays of kind akVariant are copied on a Variant store; other arrays come back
            // as the same shared representation.
            return v.kind == vkArr && v.u.a->akind == TArrRep::akVariant ? CopyArray(v) : v;
        case cvInt32:
            // The integer cases cut to the width through unsigned types, so a value out of range
            // wraps and does not raise: 4294967295 becomes -1 here, 300 as cvByte gives 44 and 200
            // as cvShortInt gives -56.
            return TValue::Int(int64_t(int32_t(uint32_t(uint64_t(v.AsInt())))));
        case cvInt64:
            return TValue::Int(v.AsInt(), isInt64);
        case cvUInt64:
            return TValue::Int(v.AsInt(), isInt64);
        case cvUInt32:
            // An unsigned 32-bit value may exceed INT32_MAX, so it carries the 64-bit subkind: -1
            // becomes 4294967295.
            return TValue::Int(int64_t(uint32_t(uint64_t(v.AsInt()))), isInt64);
        case cvByte:
            return TValue::Int(int64_t(uint8_t(uint64_t(v.AsInt()))));
        case cvWord:
            return TValue::Int(int64_t(uint16_t(uint64_t(v.AsInt()))));
        case cvShortInt:
            return TValue::Int(int64_t(int8_t(uint8_t(uint64_t(v.AsInt())))));
        case cvSmallInt:
            return TValue::Int(int64_t(int16_t(uint16_t(uint64_t(v.AsInt())))));
        case cvEnum:
            if (v.kind == vkInt) return v;
            return TValue::Int(v.AsInt());
        case cvBool:
            return TValue::Bool(v.AsBool());
        case cvChar:
            if (v.kind == vkChar) return v;
            return TValue::Char(v.AsChar());
        case cvDouble:
            if (v.kind == vkFloat && v.sub == fsDouble) return v;
            return TValue::Float(v.AsFloat());
        case cvSingle:
            return TValue::Float(double(float(v.AsFloat())));
        case cvCurrency:
            // Currency keeps four decimals: 1.23456 is scaled to 12345.6, rounded to 12346 and
            // stored as 1.2346.
            return TValue::Float(std::nearbyint(v.AsFloat() * 10000.0) / 10000.0, fsCurrency);
        case cvDate:
            return TValue::Float(v.AsFloat(), fsDate);
        case cvString:
            if (v.kind == vkStr) return v;
            return TValue::Str(v.AsUStr());
        case cvObject:
            if (v.kind == vkObject) return v;
            if (v.kind == vkEmpty || v.kind == vkNull) return TValue::Object(0);
            // A nonzero integer is read as an object handle and accepted only if it names a live
            // object; zero is nil.
            if (v.kind == vkInt) {
                if (v.u.i == 0) return TValue::Object(0);
                TValue o = TValue::Object(uint64_t(v.u.i));
                if (!fsIsLiveObject(o)) throw EScriptError(L"Invalid object reference", L"EInvalidPointer");
                return o;
            }
            throw EScriptError(std::wstring(L"Incompatible types: 'Object' and '") + VarTypeName(v) + L"'",
                               L"EVariantTypeCastError");
        case cvSet:
            if (v.kind == vkSet) return v;
            if (v.kind == vkInt) {
                // An integer is taken as the bit mask of the elements 0 to 63: 5 gives the set [0,
                // 2].
                uint64_t b[4] = {uint64_t(v.u.i), 0, 0, 0};
                return SetValue(b);
            }
            if (v.kind == vkEmpty) return EmptySet();
            throw EScriptError(L"Incompatible types: 'Set'", L"EVariantTypeCastError");
        case cvArray:
            if (v.kind == vkArr) return v;
            if (v.kind == vkEmpty) return v;
            throw EScriptError(L"Incompatible types: 'Array'", L"EVariantTypeCastError");
        case cvProc:
            if (v.kind == vkProc || v.kind == vkEmpty) return v;
            // Zero stands for a nil routine and is stored as the empty value, the same form
            // DefaultValue gives a routine variable.
            if (v.kind == vkInt && v.u.i == 0) return TValue();
            throw EScriptError(L"Incompatible types: 'Procedure'", L"EVariantTypeCastError");
        default:
            return v;
    }
}

TValue DefaultValue(uint8_t conv) {
    switch (conv) {
        case cvInt32:
        case cvByte:
        case cvWord:
        case cvShortInt:
        case cvSmallInt:
        case cvEnum:
            return TValue::Int(0);
        case cvInt64:
        case cvUInt32:
        case cvUInt64:
            return TValue::Int(0, isInt64);
        case cvBool:
            return TValue::Bool(false);
        case cvChar:
            return TValue::Char(0);
        case cvDouble:
        case cvSingle:
            return TValue::Float(0);
        case cvCurrency:
            return TValue::Float(0, fsCurrency);
        case cvDate:
            return TValue::Float(0, fsDate);
        case cvString:
            return TValue::Str(TUView());
        case cvObject:
            return TValue::Object(0);
        case cvSet:
            return EmptySet();
        default:
            return TValue();
    }
}

// These tests rely on the order of TConv: cvInt32 to cvChar and cvDouble to cvDate are unbroken
// runs. cvEnum and cvUInt64 stand outside the first run and are named one by one; an ordinal
// conversion appended to TConv has to be added here the same way.
bool IsOrdinalConv(uint8_t c) { return (c >= cvInt32 && c <= cvChar) || c == cvEnum || c == cvUInt64; }
bool IsIntegerConv(uint8_t c) { return (c >= cvInt32 && c <= cvSmallInt) || c == cvUInt64; }
bool IsFloatConv(uint8_t c) { return c >= cvDouble && c <= cvDate; }

namespace {

PTypeRef MakeOrd(const wchar_t* name, uint8_t conv, int64_t lo, int64_t hi) {
    auto t = std::make_shared<TType>();
    t->kind = TType::kOrdinal;
    t->conv = conv;
    t->name = name;
    t->lo = lo;
    t->hi = hi;
    return t;
}
PTypeRef MakeKind(const wchar_t* name, TType::TKind k, uint8_t conv) {
    auto t = std::make_shared<TType>();
    t->kind = k;
    t->conv = conv;
    t->name = name;
    return t;
}

const std::unordered_map<TUStr, PTypeRef>& Builtins() {
    static const std::unordered_map<TUStr, PTypeRef> m = [] {
        std::unordered_map<TUStr, PTypeRef> r;
        // Keys are upper-cased here and in BuiltinType, which is what makes the lookup ignore
        // case.
        auto add = [&](const char16_t* n, PTypeRef t) { r[AsciiUpper(n)] = t; };
        PTypeRef i32 = MakeOrd(L"Integer", cvInt32, INT32_MIN, INT32_MAX);
        add(u"Integer", i32);
        add(u"LongInt", MakeOrd(L"LongInt", cvInt32, INT32_MIN, INT32_MAX));
        add(u"NativeInt", MakeOrd(L"NativeInt", cvInt64, INT64_MIN, INT64_MAX));
        add(u"Int64", MakeOrd(L"Int64", cvInt64, INT64_MIN, INT64_MAX));
        // hi is a signed 64-bit field, so the unsigned 64-bit types state INT64_MAX as their upper
        // bound.
        add(u"UInt64", MakeOrd(L"UInt64", cvUInt64, 0, INT64_MAX));
        add(u"NativeUInt", MakeOrd(L"NativeUInt", cvUInt64, 0, INT64_MAX));
        add(u"Cardinal", MakeOrd(L"Cardinal", cvUInt32, 0, UINT32_MAX));
        add(u"LongWord", MakeOrd(L"LongWord", cvUInt32, 0, UINT32_MAX));
        add(u"DWord", MakeOrd(L"DWord", cvUInt32, 0, UINT32_MAX));
        add(u"Byte", MakeOrd(L"Byte", cvByte, 0, 255));
        add(u"Word", MakeOrd(L"Word", cvWord, 0, 65535));
        add(u"ShortInt", MakeOrd(L"ShortInt", cvShortInt, -128, 127));
        add(u"SmallInt", MakeOrd(L"SmallInt", cvSmallInt, -32768, 32767));
        add(u"TColor", MakeOrd(L"TColor", cvInt32, INT32_MIN, INT32_MAX));
        PTypeRef b = MakeOrd(L"Boolean", cvBool, 0, 1);
        b->isEnum = false;
        add(u"Boolean", b);
        // The aliases share one TType object, so comparing pointers finds them equal. Integer and
        // LongInt, in contrast, are separate objects with the same range.
        add(u"ByteBool", b);
        add(u"WordBool", b);
        add(u"LongBool", b);
        PTypeRef c = MakeOrd(L"Char", cvChar, 0, 65535);
        add(u"Char", c);
        add(u"WideChar", c);
        add(u"AnsiChar", c);
        PTypeRef d = MakeKind(L"Double", TType::kFloat, cvDouble);
        add(u"Double", d);
        add(u"Extended", MakeKind(L"Extended", TType::kFloat, cvDouble));
        add(u"Real", MakeKind(L"Real", TType::kFloat, cvDouble));
        add(u"Real48", MakeKind(L"Real48", TType::kFloat, cvDouble));
        add(u"Comp", MakeKind(L"Comp", TType::kFloat, cvDouble));
        add(u"Single", MakeKind(L"Single", TType::kFloat, cvSingle));
        add(u"Currency", MakeKind(L"Currency", TType::kFloat, cvCurrency));
        add(u"TDateTime", MakeKind(L"TDateTime", TType::kFloat, cvDate));
        add(u"TDate", MakeKind(L"TDate", TType::kFloat, cvDate));
        add(u"TTime", MakeKind(L"TTime", TType::kFloat, cvDate));
        PTypeRef s = MakeKind(L"String", TType::kString, cvString);
        add(u"String", s);
        add(u"UnicodeString", s);
        add(u"WideString", s);
        add(u"AnsiString", s);
        add(u"ShortString", s);
        add(u"Variant", MakeKind(L"Variant", TType::kVariant, cvVariant));
        add(u"OleVariant", MakeKind(L"OleVariant", TType::kVariant, cvVariant));
        add(u"Pointer", MakeKind(L"Pointer", TType::kVariant, cvVariant));
        return r;
    }();
    return m;
}

} // namespace

PTypeRef BuiltinType(TUView name) {
    auto it = Builtins().find(AsciiUpper(name));
    return it == Builtins().end() ? nullptr : it->second;
}
PTypeRef VariantType() {
    static PTypeRef t = BuiltinType(u"Variant");
    return t;
}
PTypeRef IntegerType() {
    static PTypeRef t = BuiltinType(u"Integer");
    return t;
}
PTypeRef Int64Type() {
    static PTypeRef t = BuiltinType(u"Int64");
    return t;
}
PTypeRef FloatType() {
    static PTypeRef t = BuiltinType(u"Double");
    return t;
}
PTypeRef StringType() {
    static PTypeRef t = BuiltinType(u"String");
    return t;
}
PTypeRef BooleanType() {
    static PTypeRef t = BuiltinType(u"Boolean");
    return t;
}
PTypeRef CharType() {
    static PTypeRef t = BuiltinType(u"Char");
    return t;
}
PTypeRef VoidType() {
    // Kept out of Builtins, so no type name can resolve to it through BuiltinType.
    static PTypeRef t = MakeKind(L"", TType::kVoid, cvVariant);
    return t;
}
PTypeRef NilType() {
    // With cvObject as its conversion, nil follows the object rules when it is stored.
    static PTypeRef t = MakeKind(L"nil", TType::kNil, cvObject);
    return t;
}

} // namespace qv::fs
