// The values a script computes with: one 16-byte tagged value (empty, null, Boolean, integer,
// float, character, object handle, string, array, set, routine, reference), its conversions
// by the dialect's Variant rules and the text of numbers. Strings are UTF-16 and counted,
// shared until written; arrays and sets are shared blocks too. Values belong to the thread
// that runs the script: reference counts are not atomic.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fs {

using TChar = char16_t;
using TUStr = std::u16string;
using TUView = std::u16string_view;

class TRoutine;
class TValue;

// A script error raised by the engine or a handler: the message the script's
// `on E: Exception` sees, and the script class it is of ("EConvertError", ...).
class EScriptError : public std::runtime_error {
public:
    EScriptError(std::wstring message, std::wstring className = L"Exception");
    const std::wstring& Message() const noexcept { return FMessage; }
    const std::wstring& ClassName() const noexcept { return FClassName; }

private:
    std::wstring FMessage, FClassName;
};
[[noreturn]] void ThrowConvert(const std::wstring& msg);

// Kinds in the order of their cost: those from vkStr on hold a counted block.
enum TValKind : uint8_t {
    vkEmpty,  // Unassigned
    vkNull,   // Null
    vkBool,   // u.i 0 or 1
    vkInt,    // u.i, 64-bit
    vkFloat,  // u.d; sub: fsDouble, fsDate, fsCurrency
    vkChar,   // u.i: one UTF-16 code unit
    vkObject, // u.h: an object handle (ScriptObjects.h), 0 = nil
    vkProc,   // u.proc: a routine of a loaded script (@Routine)
    vkRef,    // u.ref: the variable a var parameter stands for
    vkStr,    // u.s, nullptr for the empty string
    vkArr,    // u.a
    vkSet     // u.set
};
enum : uint8_t { fsDouble = 0, fsDate = 1, fsCurrency = 2 };
enum : uint8_t { isInt32 = 0, isInt64 = 1 }; // sub of vkInt: how VarType names it

struct TStrRep {
    int32_t rc;
    int32_t len;
    int32_t cap;
    TChar data[1];
};
// A set of ordinals 0..255.
struct TSetRep {
    int32_t rc;
    uint64_t bits[4];
};

class TValue {
public:
    union {
        int64_t i;
        double d;
        uint64_t h;
        TStrRep* s;
        struct TArrRep* a;
        TSetRep* set;
        TValue* ref;
        const TRoutine* proc;
    } u;
    TValKind kind = vkEmpty;
    uint8_t sub = 0;

    TValue() noexcept { u.i = 0; }
    TValue(const TValue& o) noexcept : u(o.u), kind(o.kind), sub(o.sub) {
        if (kind >= vkStr) AddRef();
    }
    TValue(TValue&& o) noexcept : u(o.u), kind(o.kind), sub(o.sub) {
        o.kind = vkEmpty;
        o.u.i = 0;
    }
    ~TValue() {
        if (kind >= vkStr) Release();
    }
    TValue& operator=(const TValue& o) noexcept {
        if (o.kind >= vkStr) o.AddRef();
        if (kind >= vkStr) Release();
        u = o.u;
        kind = o.kind;
        sub = o.sub;
        return *this;
    }
    TValue& operator=(TValue&& o) noexcept {
        if (this != &o) {
            if (kind >= vkStr) Release();
            u = o.u;
            kind = o.kind;
            sub = o.sub;
            o.kind = vkEmpty;
            o.u.i = 0;
        }
        return *this;
    }

    static TValue Null() {
        TValue v;
        v.kind = vkNull;
        return v;
    }
    static TValue Bool(bool b) {
        TValue v;
        v.kind = vkBool;
        v.u.i = b;
        return v;
    }
    static TValue Int(int64_t i, uint8_t sub = isInt32) {
        TValue v;
        v.kind = vkInt;
        v.sub = sub;
        v.u.i = i;
        return v;
    }
    static TValue Float(double d, uint8_t sub = fsDouble) {
        TValue v;
        v.kind = vkFloat;
        v.sub = sub;
        v.u.d = d;
        return v;
    }
    static TValue Char(TChar c) {
        TValue v;
        v.kind = vkChar;
        v.u.i = c;
        return v;
    }
    static TValue Str(TUView s);
    static TValue Str(const std::wstring& s);
    static TValue Object(uint64_t handle) {
        TValue v;
        v.kind = vkObject;
        v.u.h = handle;
        return v;
    }
    static TValue Proc(const TRoutine* r) {
        TValue v;
        v.kind = vkProc;
        v.u.proc = r;
        return v;
    }
    static TValue Ref(TValue* target) {
        TValue v;
        v.kind = vkRef;
        v.u.ref = target;
        return v;
    }

    bool IsEmpty() const { return kind == vkEmpty; }
    bool IsNull() const { return kind == vkNull; }
    bool IsString() const { return kind == vkStr || kind == vkChar; }
    bool IsNumeric() const { return kind == vkInt || kind == vkFloat || kind == vkBool; }
    // The value itself, or what a reference stands for.
    const TValue& Deref() const { return kind == vkRef ? *u.ref : *this; }
    TValue& Deref() { return kind == vkRef ? *u.ref : *this; }

    // Conversions by the Variant rules; EScriptError ("EConvertError" or
    // "EVariantTypeCastError") when the value has no such reading.
    int64_t AsInt() const;
    double AsFloat() const;
    bool AsBool() const;
    TUStr AsUStr() const;
    std::wstring AsWStr() const;
    TChar AsChar() const;
    // The string's characters without a copy (only for vkStr; empty for others).
    TUView StrView() const { return kind == vkStr && u.s ? TUView(u.s->data, std::size_t(u.s->len)) : TUView(); }
    int StrLen() const { return kind == vkStr ? (u.s ? u.s->len : 0) : (kind == vkChar ? 1 : 0); }

    // Makes this string the only owner of its characters (for writing one of them).
    void UniqueStr();
    // Appends in place when this is the only owner of a string with room.
    void AppendStr(TUView tail);
    void AppendChar(TChar c);

private:
    void AddRef() const noexcept;
    void Release() noexcept;
};

// Arrays: static (bounds declared, copied on assignment), dynamic (from 0, shared) and Variant
// arrays (bounds given at creation, copied on assignment). Elements are stored in row order.
struct TArrRep {
    int32_t rc = 1;
    int32_t pins = 0; // var arguments that point into items: the array cannot be resized meanwhile
    enum TArrKind : uint8_t { akStatic, akDynamic, akVariant } akind = akDynamic;
    uint8_t elemConv = 0; // the element type's conversion code (ScriptTypes.h TConv)
    std::vector<int32_t> low, high;
    std::vector<TValue> items;
    TValue elemDefault;
    int Dims() const { return static_cast<int>(low.size()); }
    // The flat index of these indices; EScriptError "Index out of bounds" when outside.
    std::size_t FlatIndex(const int64_t* idx, int n) const;
};
TArrRep* NewArray(TArrRep::TArrKind k, std::vector<int32_t> low, std::vector<int32_t> high, const TValue& def,
                  uint8_t elemConv);
TValue ArrayValue(TArrRep* rep); // takes the reference
TValue CopyArray(const TValue& v);

TValue SetValue(const uint64_t bits[4]);
TValue EmptySet();
inline bool SetHas(const TValue& s, int64_t e) {
    return s.kind == vkSet && e >= 0 && e < 256 && ((s.u.set->bits[e >> 6] >> (e & 63)) & 1u);
}

// Text of numbers as the run-time library writes them: FloatToStr (15 significant digits,
// exponent form below 1E-5 and from 1E15), integers in decimal.
TUStr FloatToUStr(double d);
TUStr IntToUStr(int64_t i);
// Rounds half to even, as Round does.
int64_t RoundEven(double d);
// The whole text as an integer (decimal, or hex after "$" or "0x"); false when it is not one.
bool TryUStrToInt(TUView s, int64_t& out);
// The whole text as a float ("." as decimal separator, blanks around allowed).
bool TryUStrToFloat(TUView s, double& out);

// UTF-16 and the host's wide strings (UTF-32 on Linux, UTF-16 on Windows).
TUStr ToU(const std::wstring& w);
std::wstring FromU(TUView s);
std::string ToUtf8(TUView s);
TUStr Utf8ToU(std::string_view s);
// Upper case of the letters a..z only (identifiers).
TUStr AsciiUpper(TUView s);
bool SameIdent(TUView a, TUView b);

// Operators of the Variant rules (the dynamic path of the interpreter).
enum TBinOp : uint8_t { boAdd, boSub, boMul, boDiv, boIntDiv, boMod, boAnd, boOr, boXor, boShl, boShr };
TValue BinaryOp(TBinOp op, const TValue& a, const TValue& b);
TValue NegateValue(const TValue& a);
TValue NotValue(const TValue& a);
// -1, 0, 1; 2 when the values are not ordered (a Null on one side).
int CompareValues(const TValue& a, const TValue& b);
bool EqualValues(const TValue& a, const TValue& b);

// The name of the value's Variant type as error messages give it ("UnicodeString", "Integer").
const wchar_t* VarTypeName(const TValue& v);
// VarType's number (varEmpty 0, varNull 1, varInteger 3, varDouble 5, varDate 7, ...).
int VarTypeCode(const TValue& v);

} // namespace qv::fs
