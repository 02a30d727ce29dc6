#include "extensions/StdLib.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "extensions/ScriptReg.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "script/ScriptObjects.h"
#include "script/ScriptStreams.h"
#include "script/ScriptTypes.h"
#include "script/ScriptXml.h"
#include "ui/rtti/Classes.h"

namespace qv {

using namespace fs;

bool ScriptMessageShown = false;

// The module's own value classes (TRect and TPoint for scripts).
class TScriptRect : public TPersistent {
    QV_CLASS(TScriptRect, TPersistent)
public:
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    ~TScriptRect() override { fsForgetObject(this); }
};
class TScriptPoint : public TPersistent {
    QV_CLASS(TScriptPoint, TPersistent)
public:
    int X = 0, Y = 0;
    ~TScriptPoint() override { fsForgetObject(this); }
};
QV_IMPLEMENT_CLASS(TScriptRect);
void TScriptRect::DefineProps(TClassBuilder<TScriptRect>& b) {
    b.Prop(L"Left", &TScriptRect::Left);
    b.Prop(L"Top", &TScriptRect::Top);
    b.Prop(L"Right", &TScriptRect::Right);
    b.Prop(L"Bottom", &TScriptRect::Bottom);
}
QV_IMPLEMENT_CLASS(TScriptPoint);
void TScriptPoint::DefineProps(TClassBuilder<TScriptPoint>& b) {
    b.Prop(L"X", &TScriptPoint::X);
    b.Prop(L"Y", &TScriptPoint::Y);
}

namespace {

std::unique_ptr<TStandardRTTI>& Instance() {
    static std::unique_ptr<TStandardRTTI> i;
    return i;
}
std::function<void(TfsScript&)>& WinPart() {
    static std::function<void(TfsScript&)> p;
    return p;
}
TfsClassVariable*& RectClass() {
    static TfsClassVariable* c = nullptr;
    return c;
}
TfsClassVariable*& PointClass() {
    static TfsClassVariable* c = nullptr;
    return c;
}

// ---- paths, with both separators and drive letters, as the run-time library reads them
bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }
std::size_t DriveLen(const std::wstring& f) {
    if (f.size() >= 2 && f[1] == L':') return 2;
    if (f.size() >= 2 && IsSep(f[0]) && IsSep(f[1])) {
        // \\server\share
        std::size_t p = 2, seps = 0;
        while (p < f.size()) {
            if (IsSep(f[p]) && ++seps == 2) break;
            ++p;
        }
        return p;
    }
    return 0;
}
std::size_t LastDelim(const std::wstring& f, bool withDot) {
    for (std::size_t i = f.size(); i-- > 0;)
        if (IsSep(f[i]) || f[i] == L':' || (withDot && f[i] == L'.')) return i;
    return std::wstring::npos;
}
std::wstring ExtractFilePathW(const std::wstring& f) {
    std::size_t p = LastDelim(f, false);
    return p == std::wstring::npos ? std::wstring() : f.substr(0, p + 1);
}
std::wstring ExtractFileDirW(const std::wstring& f) {
    std::size_t p = LastDelim(f, false);
    if (p == std::wstring::npos) return L"";
    if (p > 0 && IsSep(f[p]) && f[p - 1] != L':' && p + 1 > DriveLen(f) + 1) return f.substr(0, p);
    return f.substr(0, p + 1);
}
std::wstring ExtractFileNameW(const std::wstring& f) {
    std::size_t p = LastDelim(f, false);
    return p == std::wstring::npos ? f : f.substr(p + 1);
}
std::wstring ExtractFileExtW(const std::wstring& f) {
    std::size_t p = LastDelim(f, true);
    return p != std::wstring::npos && f[p] == L'.' ? f.substr(p) : std::wstring();
}
std::wstring ChangeFileExtW(const std::wstring& f, const std::wstring& ext) {
    std::size_t p = LastDelim(f, true);
    if (p == std::wstring::npos || f[p] != L'.') return f + ext;
    return f.substr(0, p) + ext;
}
namespace fsys = std::filesystem;
fsys::path P(const std::wstring& w) { return fsys::path(w); }

TValue Bool(bool b) { return TValue::Bool(b); }

int64_t ArgInt(TfsCall& c, int i) { return c.Arg(i).Deref().AsInt(); }

// ---- Variant arrays
const TArrRep* ArrOf(const TValue& v) {
    const TValue& a = v.Deref();
    if (a.kind != vkArr) throw EScriptError(L"Variant is not an array", L"EVariantError");
    return a.u.a;
}
std::vector<int64_t> IndicesOf(const TValue& v) {
    const TValue& a = v.Deref();
    std::vector<int64_t> r;
    if (a.kind != vkArr) throw EScriptError(L"Invalid Variant array index", L"EVariantError");
    for (const TValue& e : a.u.a->items) r.push_back(e.AsInt());
    return r;
}

// ---- stream values
TStream* StreamOf(TfsCall& c) {
    auto* s = dynamic_cast<TStream*>(c.instance);
    if (!s) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return s;
}
template <class T>
T ReadLE(TStream& s) {
    uint8_t b[sizeof(T)] = {0}; // bytes the stream does not hold read as zero
    s.Read(b, sizeof(T));
    uint64_t v = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) v |= uint64_t(b[k]) << (8 * k);
    T out;
    std::memcpy(&out, &v, sizeof(T));
    return out;
}
template <class T>
void WriteLE(TStream& s, T value) {
    uint64_t v = 0;
    std::memcpy(&v, &value, sizeof(T));
    uint8_t b[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) b[k] = uint8_t(v >> (8 * k));
    s.Write(b, sizeof(T));
}

TValue Fn(TfsScript& g, const wchar_t* decl, const wchar_t* cat, TfsHandler h) {
    g.AddMethod(decl, std::move(h), cat);
    return TValue();
}

void RegisterStreamMethods(TfsClassVariable* st) {
    auto rd = [st](const wchar_t* decl, TfsHandler h) { st->AddMethod(decl, std::move(h)); };
    rd(L"function ReadString: String", [](TfsCall& c) -> TValue {
        TStream* s = StreamOf(c);
        int32_t n = ReadLE<int32_t>(*s);
        if (n < 0 || int64_t(n) * 2 > s->Size() - s->Position())
            n = int32_t(std::max<int64_t>(0, (s->Size() - s->Position()) / 2));
        TUStr r(std::size_t(n), 0);
        for (int32_t i = 0; i < n; ++i) r[std::size_t(i)] = TChar(ReadLE<uint16_t>(*s));
        return TValue::Str(r);
    });
    rd(L"function ReadInteger: Integer",
       [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<int32_t>(*StreamOf(c))); });
    rd(L"function ReadReal48: Real48", [](TfsCall& c) -> TValue {
        uint8_t b[6] = {0};
        StreamOf(c)->Read(b, 6);
        return TValue::Float(DecodeReal48(b));
    });
    rd(L"function ReadSingle: Single",
       [](TfsCall& c) -> TValue { return TValue::Float(double(ReadLE<float>(*StreamOf(c)))); });
    rd(L"function ReadDouble: Double",
       [](TfsCall& c) -> TValue { return TValue::Float(ReadLE<double>(*StreamOf(c))); });
    rd(L"function ReadExtended: Extended",
       [](TfsCall& c) -> TValue { return TValue::Float(ReadLE<double>(*StreamOf(c))); });
    rd(L"function ReadComp: Comp",
       [](TfsCall& c) -> TValue { return TValue::Float(double(ReadLE<int64_t>(*StreamOf(c)))); });
    rd(L"function ReadCurrency: Currency",
       [](TfsCall& c) -> TValue { return TValue::Float(double(ReadLE<int64_t>(*StreamOf(c))) / 10000.0, fsCurrency); });
    rd(L"function ReadShortint: Shortint",
       [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<int8_t>(*StreamOf(c))); });
    rd(L"function ReadSmallint: Smallint",
       [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<int16_t>(*StreamOf(c))); });
    rd(L"function ReadLongint: Longint",
       [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<int32_t>(*StreamOf(c))); });
    rd(L"function ReadInt64: Int64",
       [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<int64_t>(*StreamOf(c)), isInt64); });
    rd(L"function ReadByte: Byte", [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<uint8_t>(*StreamOf(c))); });
    rd(L"function ReadWord: Word", [](TfsCall& c) -> TValue { return TValue::Int(ReadLE<uint16_t>(*StreamOf(c))); });
    rd(L"function ReadLongword: Longword",
       [](TfsCall& c) -> TValue { return TValue::Int(int64_t(ReadLE<uint32_t>(*StreamOf(c))), isInt64); });
    // narrow integers store the low bits of the argument taken as a 32-bit integer
    auto low32 = [](TfsCall& c) { return uint32_t(uint64_t(c.Arg(0).Deref().AsInt())); };
    rd(L"procedure WriteString(v: String)", [](TfsCall& c) -> TValue {
        TStream* s = StreamOf(c);
        TUStr t = c.Arg(0).Deref().AsUStr();
        WriteLE<int32_t>(*s, int32_t(t.size()));
        for (TChar ch : t) WriteLE<uint16_t>(*s, uint16_t(ch));
        return TValue();
    });
    rd(L"procedure WriteInteger(v: Integer)", [low32](TfsCall& c) -> TValue {
        WriteLE<int32_t>(*StreamOf(c), int32_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteReal48( V: Real48)", [](TfsCall& c) -> TValue {
        uint8_t b[6];
        EncodeReal48(c.FloatArg(0), b);
        StreamOf(c)->Write(b, 6);
        return TValue();
    });
    rd(L"procedure WriteSingle( V: Single)", [](TfsCall& c) -> TValue {
        WriteLE<float>(*StreamOf(c), float(c.FloatArg(0)));
        return TValue();
    });
    rd(L"procedure WriteDouble( V: Double)", [](TfsCall& c) -> TValue {
        WriteLE<double>(*StreamOf(c), c.FloatArg(0));
        return TValue();
    });
    rd(L"procedure WriteExtended( V: Extended)", [](TfsCall& c) -> TValue {
        WriteLE<double>(*StreamOf(c), c.FloatArg(0));
        return TValue();
    });
    rd(L"procedure WriteComp( V: Comp)", [](TfsCall& c) -> TValue {
        WriteLE<int64_t>(*StreamOf(c), RoundEven(c.FloatArg(0)));
        return TValue();
    });
    rd(L"procedure WriteCurrency( V: Currency)", [](TfsCall& c) -> TValue {
        WriteLE<int64_t>(*StreamOf(c), RoundEven(c.FloatArg(0) * 10000.0));
        return TValue();
    });
    rd(L"procedure WriteShortint( V: Shortint)", [low32](TfsCall& c) -> TValue {
        WriteLE<int8_t>(*StreamOf(c), int8_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteSmallint( V: Smallint)", [low32](TfsCall& c) -> TValue {
        WriteLE<int16_t>(*StreamOf(c), int16_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteLongint( V: Longint)", [low32](TfsCall& c) -> TValue {
        WriteLE<int32_t>(*StreamOf(c), int32_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteInt64( V: Int64)", [](TfsCall& c) -> TValue {
        WriteLE<int64_t>(*StreamOf(c), c.Arg(0).Deref().AsInt());
        return TValue();
    });
    rd(L"procedure WriteByte( V: Byte)", [low32](TfsCall& c) -> TValue {
        WriteLE<uint8_t>(*StreamOf(c), uint8_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteWord( V: Word)", [low32](TfsCall& c) -> TValue {
        WriteLE<uint16_t>(*StreamOf(c), uint16_t(low32(c)));
        return TValue();
    });
    rd(L"procedure WriteLongword( V: Longword)", [](TfsCall& c) -> TValue {
        WriteLE<uint32_t>(*StreamOf(c), uint32_t(uint64_t(c.Arg(0).Deref().AsInt())));
        return TValue();
    });
}

} // namespace

TStandardRTTI* StandardRTTI() { return Instance().get(); }
void CreateStandardRTTI(TfsScript& g) {
    if (!Instance()) Instance() = std::make_unique<TStandardRTTI>(g);
}
void SetStandardRTTIWinPart(std::function<void(TfsScript&)> part) { WinPart() = std::move(part); }

TValue ParamOrDefault(const TfsCall& call, int index, const TValue& def) {
    if (index < 0 || index >= call.argc) return def;
    const TValue& a = call.args[index].Deref();
    return a.kind == vkEmpty ? def : a;
}

TValue MakeScriptPoint(TfsScript* script, int x, int y) {
    auto* p = new TScriptPoint;
    p->X = x;
    p->Y = y;
    if (script) script->AdoptObject(p);
    return fsObjectValue(p, PointClass());
}

std::unique_ptr<TObject> MakeEventRect(int l, int t, int r, int b, TValue& value) {
    auto rect = std::make_unique<TScriptRect>();
    rect->Left = l;
    rect->Top = t;
    rect->Right = r;
    rect->Bottom = b;
    value = fsObjectValue(rect.get(), RectClass());
    return rect;
}

std::unique_ptr<TObject> MakeEventPoint(int x, int y, TValue& value) {
    auto p = std::make_unique<TScriptPoint>();
    p->X = x;
    p->Y = y;
    value = fsObjectValue(p.get(), PointClass());
    return p;
}

bool ReadScriptPoint(const TValue& v, int& x, int& y) {
    auto* p = dynamic_cast<TScriptPoint*>(fsObject(v));
    if (!p) return false;
    x = p->X;
    y = p->Y;
    return true;
}

void EncodeReal48(double d, uint8_t out[6]) {
    std::memset(out, 0, 6);
    if (d == 0 || std::isnan(d)) return;
    if (std::isinf(d)) throw EScriptError(L"Floating point overflow", L"EOverflow");
    bool neg = d < 0;
    int e2;
    double m = std::frexp(std::fabs(d), &e2); // 0.5 <= m < 1
    m *= 2;
    --e2; // 1 <= m < 2
    int exp = e2 + 129;
    // the fraction's 39 bits, a dropped half rounding away from zero
    double scaled = (m - 1.0) * 549755813888.0; // 2^39
    uint64_t frac = uint64_t(std::floor(scaled + 0.5));
    if (frac >= (uint64_t(1) << 39)) {
        frac = 0;
        ++exp;
    }
    if (exp > 255) throw EScriptError(L"Floating point overflow", L"EOverflow");
    if (exp < 1) return; // too small for the format: 0
    uint64_t mant = frac | (neg ? uint64_t(1) << 39 : 0);
    out[0] = uint8_t(exp);
    for (int k = 0; k < 5; ++k) out[1 + k] = uint8_t(mant >> (8 * k));
}

double DecodeReal48(const uint8_t in[6]) {
    if (in[0] == 0) return 0;
    uint64_t mant = 0;
    for (int k = 0; k < 5; ++k) mant |= uint64_t(in[1 + k]) << (8 * k);
    bool neg = mant >> 39;
    uint64_t frac = mant & ((uint64_t(1) << 39) - 1);
    double m = 1.0 + double(frac) / 549755813888.0;
    double v = std::ldexp(m, int(in[0]) - 129);
    return neg ? -v : v;
}

TStandardRTTI::TStandardRTTI(TfsScript& g) {
    // the grid colours (red in the low byte)
    const std::pair<const wchar_t*, int64_t> colours[] = {
        {L"CLR_READONLY", 0x00E0E0E0},  {L"CLR_HEADER", 0x00D8DFD8},    {L"CLR_ODDROW", 0x00FFFFFF},
        {L"CLR_EVENROW", 0x00F4FFF4},   {L"CLR_HIGHLIGHT", 0x00FFE2E2}, {L"CLR_SELECTED", 0x00EDC0C0},
        {L"CLR_GRIDPEN", 0x00E0E0E0},   {L"CLR_FOUNDCELL", 0x00D5FFFB}, {L"CLR_USERMOD", 0x00CCFFFF},
        {L"CLR_ROWWARNING", 0x00FFEAF9}};
    for (auto& [n, v] : colours) g.AddConst(n, L"TColor", TValue::Int(v));

    Fn(g, L"function VarIsEmpty(const V: Variant): Boolean", L"Variants",
       [](TfsCall& c) -> TValue { return Bool(c.Arg(0).Deref().kind == vkEmpty); });
    Fn(g, L"function VarIsNull(const V: Variant): Boolean", L"Variants",
       [](TfsCall& c) -> TValue { return Bool(c.Arg(0).Deref().kind == vkNull); });
    Fn(g, L"function VarIsArray(const A: Variant): Boolean", L"Variants",
       [](TfsCall& c) -> TValue { return Bool(c.Arg(0).Deref().kind == vkArr); });
    Fn(g, L"function VarIsNumeric(const V: Variant): Boolean", L"Variants", [](TfsCall& c) -> TValue {
        TValKind k = c.Arg(0).Deref().kind;
        return Bool(k == vkInt || k == vkBool || (k == vkFloat && c.Arg(0).Deref().sub != fsDate));
    });
    Fn(g, L"function VarArrayDimCount(const A: Variant): Integer", L"Variants", [](TfsCall& c) -> TValue {
        const TValue& a = c.Arg(0).Deref();
        return TValue::Int(a.kind == vkArr ? a.u.a->Dims() : 0);
    });
    Fn(g, L"function VarArrayLowBound(const A: Variant; Dim: Integer): Integer", L"Variants", [](TfsCall& c) -> TValue {
        const TArrRep* a = ArrOf(c.Arg(0));
        int64_t d = ArgInt(c, 1);
        if (d < 1 || d > a->Dims()) throw EScriptError(L"Variant array dimension out of range", L"EVariantError");
        return TValue::Int(a->low[std::size_t(d - 1)]);
    });
    Fn(g, L"function VarArrayHighBound(const A: Variant; Dim: Integer): Integer", L"Variants",
       [](TfsCall& c) -> TValue {
           const TArrRep* a = ArrOf(c.Arg(0));
           int64_t d = ArgInt(c, 1);
           if (d < 1 || d > a->Dims()) throw EScriptError(L"Variant array dimension out of range", L"EVariantError");
           return TValue::Int(a->high[std::size_t(d - 1)]);
       });
    Fn(g, L"function VarArrayGet(const A: Variant; const Indices: array of Integer): Variant", L"Variants",
       [](TfsCall& c) -> TValue {
           const TArrRep* a = ArrOf(c.Arg(0));
           std::vector<int64_t> ix = IndicesOf(c.Arg(1));
           return a->items[a->FlatIndex(ix.data(), int(ix.size()))];
       });
    Fn(g, L"procedure VarArrayPut(var A: Variant; const Value: Variant; const Indices: array of Integer)", L"Variants",
       [](TfsCall& c) -> TValue {
           TValue copy = CopyArray(c.Arg(0).Deref());
           if (copy.kind != vkArr) throw EScriptError(L"Variant is not an array", L"EVariantError");
           std::vector<int64_t> ix = IndicesOf(c.Arg(2));
           copy.u.a->items[copy.u.a->FlatIndex(ix.data(), int(ix.size()))] = c.Arg(1).Deref();
           c.SetArg(0, copy);
           return TValue();
       });
    Fn(g, L"function RefToInt(const Ref: TObject): integer", L"Variants", [](TfsCall& c) -> TValue {
        const TValue& v = c.Arg(0).Deref();
        return TValue::Int(v.kind == vkObject ? int64_t(v.u.h) : 0, isInt64);
    });
    Fn(g, L"function StrToIntDef(const S: string; Def: integer = 0): integer", L"ctFormat", [](TfsCall& c) -> TValue {
        int64_t v;
        if (TryUStrToInt(c.Arg(0).Deref().AsUStr(), v) && v >= INT32_MIN && v <= INT32_MAX) return TValue::Int(v);
        return TValue::Int(ArgInt(c, 1));
    });
    Fn(g, L"function StrToFloatDef(const S: string; Def: double = 0): double", L"ctFormat", [](TfsCall& c) -> TValue {
        double d;
        if (TryUStrToFloat(c.Arg(0).Deref().AsUStr(), d)) return TValue::Float(d);
        return TValue::Float(c.FloatArg(1));
    });
    Fn(g, L"function VarToStrDef(const V: Variant; const Def: string = ''): string", L"ctFormat",
       [](TfsCall& c) -> TValue {
           const TValue& v = c.Arg(0).Deref();
           if (v.kind == vkEmpty || v.kind == vkNull) return TValue::Str(c.StrArg(1));
           return TValue::Str(v.AsUStr());
       });
    // signed milliseconds from t2 to t1, as a 64-bit integer: 32 bits wrap after some 24 days
    Fn(g, L"function MSecBetween(t1, t2: TDateTime): Int64", L"ctDate", [](TfsCall& c) -> TValue {
        return TValue::Int(RoundEven((c.FloatArg(0) - c.FloatArg(1)) * 86400000.0), isInt64);
    });
    g.AddConst(L"MSecsPerDay", L"integer", TValue::Int(86400000));
    Fn(g, L"procedure Sleep(mSec: integer)", L"ctDate", [](TfsCall& c) -> TValue {
        // a negative wait waits nothing
        int64_t ms = ArgInt(c, 0);
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(uint32_t(ms)));
        return TValue();
    });
    Fn(g, L"function DayOfWeek(const DateTime: TDateTime): Word;", L"ctDate", [](TfsCall& c) -> TValue {
        int64_t days = int64_t(std::floor(c.FloatArg(0)));
        // 30 December 1899 was a Saturday (7)
        int64_t dow = ((days % 7) + 7 + 6) % 7 + 1;
        return TValue::Int(dow);
    });
    Fn(g, L"function FileExists(const FileName: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return Bool(fsys::is_regular_file(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function DeleteFile(const FileName: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return Bool(fsys::is_regular_file(P(c.StrArg(0)), ec) && fsys::remove(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function RenameFile(const OldName, NewName: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        if (fsys::exists(P(c.StrArg(1)), ec)) return Bool(false);
        fsys::rename(P(c.StrArg(0)), P(c.StrArg(1)), ec);
        return Bool(!ec);
    });
    Fn(g, L"function ChangeFileExt(const FileName, Extension: string): string", L"File functions",
       [](TfsCall& c) -> TValue { return TValue::Str(ChangeFileExtW(c.StrArg(0), c.StrArg(1))); });
    Fn(g, L"function ExtractFilePath(const FileName: string): string", L"File functions",
       [](TfsCall& c) -> TValue { return TValue::Str(ExtractFilePathW(c.StrArg(0))); });
    Fn(g, L"function ExtractFileDir(const FileName: string): string", L"File functions",
       [](TfsCall& c) -> TValue { return TValue::Str(ExtractFileDirW(c.StrArg(0))); });
    Fn(g, L"function ExtractFileDrive(const FileName: string): string", L"File functions", [](TfsCall& c) -> TValue {
        std::wstring f = c.StrArg(0);
        return TValue::Str(f.substr(0, DriveLen(f)));
    });
    Fn(g, L"function ExtractFileName(const FileName: string): string", L"File functions",
       [](TfsCall& c) -> TValue { return TValue::Str(ExtractFileNameW(c.StrArg(0))); });
    Fn(g, L"function ExtractFileExt(const FileName: string): string", L"File functions",
       [](TfsCall& c) -> TValue { return TValue::Str(ExtractFileExtW(c.StrArg(0))); });
    Fn(g, L"function ExpandFileName(const FileName: string): string", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return TValue::Str(fsys::absolute(P(c.StrArg(0)), ec).lexically_normal().wstring());
    });
    Fn(g, L"function ExtractRelativePath(const BaseName, DestName: string): string", L"File functions",
       [](TfsCall& c) -> TValue {
           fsys::path base = P(ExtractFilePathW(c.StrArg(0))), dest = P(c.StrArg(1));
           fsys::path rel = dest.lexically_relative(base);
           return TValue::Str(rel.empty() ? c.StrArg(1) : rel.wstring());
       });
    Fn(g, L"function GetCurrentDir: string", L"File functions", [](TfsCall&) -> TValue {
        std::error_code ec;
        return TValue::Str(fsys::current_path(ec).wstring());
    });
    Fn(g, L"function SetCurrentDir(const Dir: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        fsys::current_path(P(c.StrArg(0)), ec);
        return Bool(!ec);
    });
    Fn(g, L"function CreateDir(const Dir: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return Bool(fsys::create_directory(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function RemoveDir(const Dir: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return Bool(fsys::is_directory(P(c.StrArg(0)), ec) && fsys::is_empty(P(c.StrArg(0)), ec) &&
                    fsys::remove(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function DirectoryExists(const Directory: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        return Bool(fsys::is_directory(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function ForceDirectories(Dir: string): Boolean", L"File functions", [](TfsCall& c) -> TValue {
        std::error_code ec;
        if (c.StrArg(0).empty()) return Bool(false);
        fsys::create_directories(P(c.StrArg(0)), ec);
        return Bool(fsys::is_directory(P(c.StrArg(0)), ec));
    });
    Fn(g, L"function StrEqv(s1, s2: string): Boolean", L"ctString",
       [](TfsCall& c) -> TValue { return Bool(SameIdent(c.Arg(0).Deref().AsUStr(), c.Arg(1).Deref().AsUStr())); });
    Fn(g, L"procedure Abort", L"ctSystem", [](TfsCall&) -> TValue { throw EAbort(); });
    Fn(g, L"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer",
       L"ctOther", [](TfsCall& c) -> TValue {
           ScriptMessageShown = true;
           const TValue& b = c.Arg(2).Deref();
           uint32_t btn = b.kind == vkSet ? uint32_t(b.u.set->bits[0]) : uint32_t(b.AsInt());
           auto& d = fsDialogs();
           return TValue::Int(d.messageDlg ? d.messageDlg(c.StrArg(0), int(ArgInt(c, 1)), btn, int(ArgInt(c, 3))) : 1);
       });
    Fn(g, L"procedure ShowMessage(Msg: Variant)", L"ctOther", [](TfsCall& c) -> TValue {
        ScriptMessageShown = true;
        auto& d = fsDialogs();
        if (d.showMessage) d.showMessage(c.Arg(0).Deref().AsWStr());
        return TValue();
    });

    // the types the component events pass
    auto en = [&g](const wchar_t* n, const wchar_t* names) {
        if (!g.Find(n)) g.AddEnum(n, names);
    };
    auto st = [&g](const wchar_t* n, const wchar_t* names) {
        if (!g.Find(n)) g.AddEnumSet(n, names);
    };
    en(L"TDragState", L"dsDragEnter, dsDragLeave, dsDragMove");
    en(L"TItemChange", L"ctText, ctImage, ctState");
    st(L"TGridDrawState", L"gdSelected, gdFocused, gdFixed, gdRowSelected, gdHotTrack, gdPressed");
    st(L"TCustomDrawState",
       L"cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, "
       L"cdsIndeterminate, cdsShowKeyboardCues, cdsNearHot, cdsOtherSideHot, cdsDropHilited");
    en(L"TrStringGridEdEditStyle",
       L"sgbNone, sgbEllipsis, sgbEllipsisOnly, sgbDropDown, sgbDropDownList, sgbDropDownColor, "
       L"sgbCheckbox, sgbDateTimePicker, sgbDropDownCheckList, sgbDropDownCheckListOnly, sgbButton");
    en(L"TrStringGridEdDataType", L"sgdText, sgdNumber, sgdInteger, sgdDate, sgdTime");

    // TRect and TPoint, made by scripts and freed with them
    RectClass() = g.AddClass(L"TRect", L"TPersistent", &TScriptRect::StaticClass());
    for (const TPropInfo* p : TScriptRect::StaticClass().AllProps()) RectClass()->AddRttiProperty(p);
    RectClass()->AddConstructor(L"constructor Create(Left, Top, Right, Bottom : Integer)", [](TfsCall& c) -> TValue {
        auto* r = new TScriptRect;
        r->Left = int(ArgInt(c, 0));
        r->Top = int(ArgInt(c, 1));
        r->Right = int(ArgInt(c, 2));
        r->Bottom = int(ArgInt(c, 3));
        return fsObjectValue(r, RectClass());
    });
    PointClass() = g.AddClass(L"TPoint", L"TPersistent", &TScriptPoint::StaticClass());
    for (const TPropInfo* p : TScriptPoint::StaticClass().AllProps()) PointClass()->AddRttiProperty(p);
    PointClass()->AddConstructor(L"constructor Create(X, Y : Integer)", [](TfsCall& c) -> TValue {
        auto* p = new TScriptPoint;
        p->X = int(ArgInt(c, 0));
        p->Y = int(ArgInt(c, 1));
        return fsObjectValue(p, PointClass());
    });
    if (TfsClassVariable* s = g.FindClass(L"TStream")) RegisterStreamMethods(s);
    if (TfsClassVariable* comp = g.FindClass(L"TComponent")) {
        comp->AddProperty(L"ComponentCount", L"integer", [](TfsCall& c) -> TValue {
            auto* k = dynamic_cast<TComponent*>(c.instance);
            return TValue::Int(k ? k->ComponentCount() : 0);
        });
        comp->AddIndexProperty(L"Components", L"integer", L"TComponent", [](TfsCall& c) -> TValue {
            auto* k = dynamic_cast<TComponent*>(c.instance);
            if (!k || c.name != L"COMPONENTS.GET") return TValue(); // a write does nothing
            int64_t i = ArgInt(c, 0);
            if (i < 0 || i >= k->ComponentCount())
                throw EScriptError(L"List index out of bounds (" + std::to_wstring(i) + L")", L"EListError");
            return fsObjectValue(k->Components(int(i)));
        });
        comp->AddMethod(L"function FindComponent(const AName: string): TComponent", [](TfsCall& c) -> TValue {
            auto* k = dynamic_cast<TComponent*>(c.instance);
            TComponent* f = k ? k->FindComponent(c.StrArg(0)) : nullptr;
            return f ? fsObjectValue(f) : TValue::Int(0);
        });
    }
    if (WinPart()) WinPart()(g);
    if (TfsClassVariable* x = g.FindClass(L"TfsXMLDocument"))
        x->AddProperty(
            L"AutoIndent", L"Boolean",
            [](TfsCall& c) -> TValue {
                auto* d = dynamic_cast<TfsXMLDocument*>(c.instance);
                return Bool(d && d->AutoIndent);
            },
            [](TfsCall& c) -> TValue {
                if (auto* d = dynamic_cast<TfsXMLDocument*>(c.instance)) d->AutoIndent = c.BoolArg(0);
                return TValue();
            });
    if (TfsClassVariable* x = g.FindClass(L"TfsXMLItem"))
        x->AddMethod(L"procedure SetProp(const Prop, Value: string)", [](TfsCall& c) -> TValue {
            if (auto* i = dynamic_cast<TfsXMLItem*>(c.instance)) i->SetProp(c.StrArg(0), c.StrArg(1));
            return TValue();
        });
}

} // namespace qv
