/*
 * Converts a form tree to and from the compact byte stream, and handles the resource header and
 * the raw text bytes around it. TBin walks a TFtObject recursively and appends bytes to one
 * vector; TRead walks the bytes with a single position and rebuilds the tree, so the two must
 * agree on each type code, length and end mark. The text conversions go through the same tree,
 * using the parser and writer of form text. TRead also refuses names that form text could not
 * hold, since a decoded tree may be written out as text. A header is written in two steps: its
 * size field is reserved first and filled in once the data has been appended.
 */
#include "ui/dfm/FormBinary.h"

#include <cmath>
#include <cstring>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "ui/dfm/FormText.h"

namespace qv {

namespace {

// ---- writing

class TBin {
public:
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    // Numbers are written low byte first whatever the machine's own order; TRead puts them
    // together the same way.
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        for (int k = 0; k < 4; ++k) U8(uint8_t(v >> (8 * k)));
    }
    void U64(uint64_t v) {
        for (int k = 0; k < 8; ++k) U8(uint8_t(v >> (8 * k)));
    }
    // Names (classes, components, properties, identifiers) are ASCII short strings.
    void Short(const std::wstring& s) {
        std::string a;
        // A character outside ASCII becomes "?", so the length stays one byte per character. The
        // length itself must fit one byte, hence the refusal above 255.
        for (wchar_t c : s) a += c < 128 ? char(c) : '?';
        if (a.size() > 255) throw EFormTextError(0, L"Name too long for a compact form: " + s);
        U8(uint8_t(a.size()));
        b.insert(b.end(), a.begin(), a.end());
    }
    // Picks the smallest signed type that holds the value. 200 does not fit a signed byte, so it
    // goes out as vaInt16 with the bytes C8 00; as vaInt8 it would read back as -56.
    void Int(int64_t v) {
        if (v >= -128 && v <= 127) {
            U8(vaInt8);
            U8(uint8_t(int8_t(v)));
        } else if (v >= -32768 && v <= 32767) {
            U8(vaInt16);
            U16(uint16_t(int16_t(v)));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            U8(vaInt32);
            U32(uint32_t(int32_t(v)));
        } else {
            U8(vaInt64);
            U64(uint64_t(v));
        }
    }
    // A double as the 80-bit extended of the platform's streams.
    void Extended(double d) {
        U8(vaExtended);
        uint8_t out[10] = {0};
        // The extended layout is a 64-bit mantissa with its leading 1 stored, then 15 exponent
        // bits biased by 16383 and the sign. For -2.5 the mantissa is A000000000000000, e2 is 1,
        // and the last two bytes hold 4000 with the sign bit added, C000.
        if (d != 0 && std::isfinite(d)) {
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            bool neg = bits >> 63;
            int exp = int((bits >> 52) & 0x7FF);
            uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
            uint64_t mant;
            int e2;
            if (exp == 0) { // subnormal: normalise
                int shift = 0;
                // A subnormal has no implied leading 1, so its highest set bit is moved up to bit
                // 52 and the exponent lowered by as much. The loop ends because d is not zero and
                // frac therefore has a bit set. For the smallest double, frac is 1, shift becomes
                // 52 and e2 is -1074.
                while (!(frac & (uint64_t(1) << 52))) {
                    frac <<= 1;
                    ++shift;
                }
                mant = frac << 11;
                e2 = 1 - 1023 - shift;
            } else {
                // Puts back the leading 1 that a double leaves out, then shifts 52 + 11 places so
                // that it lands on bit 63. The low 11 bits stay zero, so no precision is lost.
                mant = (frac | (uint64_t(1) << 52)) << 11;
                e2 = exp - 1023;
            }
            uint16_t se = uint16_t((e2 + 16383) | (neg ? 0x8000 : 0));
            for (int k = 0; k < 8; ++k) out[k] = uint8_t(mant >> (8 * k));
            out[8] = uint8_t(se);
            out[9] = uint8_t(se >> 8);
        } else if (d != 0) {
            // Infinities and NaN are refused on writing, matching the reader, which accepts no
            // such number.
            throw EFormTextError(0, L"A compact form holds finite numbers only");
        } else if (std::signbit(d)) {
            // Negative zero compares equal to 0, so its sign needs a branch of its own; the other
            // nine bytes stay zero.
            out[9] = 0x80;
        }
        b.insert(b.end(), out, out + 10);
    }
    // Chooses the narrowest string type: a one-byte length for ASCII up to 255 characters, a
    // four-byte length for longer ASCII, and UTF-16 units as soon as one character is not ASCII.
    void Str(const std::wstring& s) {
        bool ascii = true;
        for (wchar_t c : s)
            if (c >= 128) ascii = false;
        if (ascii && s.size() <= 255) {
            U8(vaString);
            Short(s);
        } else if (ascii) {
            U8(vaLString);
            U32(uint32_t(s.size()));
            for (wchar_t c : s) U8(uint8_t(c));
        } else {
            U8(vaWString);
            std::vector<uint16_t> units;
            for (wchar_t c : s) {
                uint32_t cp = uint32_t(c);
                // Splits a character above FFFF into a surrogate pair: 1F600 less 10000 is F600,
                // giving D83D and DE00. Where wchar_t has 16 bits this branch is not reached and
                // existing pairs pass through unchanged.
                if (cp >= 0x10000 && cp <= 0x10FFFF) {
                    cp -= 0x10000;
                    units.push_back(uint16_t(0xD800 + (cp >> 10)));
                    units.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
                } else {
                    units.push_back(uint16_t(cp > 0x10FFFF ? 0xFFFD : cp));
                }
            }
            // The length counts 16-bit units, not characters or bytes, so it can only be written
            // after the split.
            U32(uint32_t(units.size()));
            for (uint16_t u : units) U16(u);
        }
    }
    void Value(const TFtValue& v) {
        switch (v.kind) {
            case TFtValue::vInteger:
                Int(v.integer);
                break;
            case TFtValue::vFloat:
                Extended(v.number);
                break;
            case TFtValue::vString:
                Str(v.text);
                break;
            case TFtValue::vIdent: {
                // These three words have type codes of their own and are matched without regard to
                // case, so "TRUE" reads back as "True". Other identifiers keep their spelling.
                std::wstring up;
                for (wchar_t c : v.text) up += AsciiUpper(c);
                if (up == L"TRUE")
                    U8(vaTrue);
                else if (up == L"FALSE")
                    U8(vaFalse);
                else if (up == L"NIL")
                    U8(vaNil);
                else {
                    U8(vaIdent);
                    Short(v.text);
                }
                break;
            }
            case TFtValue::vSet:
                U8(vaSet);
                for (const std::wstring& m : v.members) Short(m);
                // An empty name ends the set, which is why the reader stops at the first member of
                // length zero.
                U8(0);
                break;
            case TFtValue::vList:
                U8(vaList);
                for (const TFtValue& e : v.list) Value(e);
                U8(vaNull);
                break;
            case TFtValue::vCollection:
                U8(vaCollection);
                // Each item is a vaList of name and value pairs closed by vaNull, and a further
                // vaNull closes the collection. As vaNull is 0, the mark inside an item stands
                // where the length of the next property name would be.
                for (const TFtItem& it : v.items) {
                    U8(vaList);
                    for (const TFtProp& p : it.props) {
                        Short(p.name);
                        Value(p.value);
                    }
                    U8(vaNull);
                }
                U8(vaNull);
                break;
            case TFtValue::vBinary:
                U8(vaBinary);
                U32(uint32_t(v.bytes.size()));
                b.insert(b.end(), v.bytes.begin(), v.bytes.end());
                break;
        }
    }
    void Object(const TFtObject& o) {
        // Only inherited and inline objects get a prefix byte, F1 or F4. A plain object starts
        // directly with the length of its class name.
        if (o.kind != TFtObject::okObject) U8(uint8_t(0xF0 | (o.kind == TFtObject::okInherited ? 1 : 4)));
        Short(o.className);
        Short(o.name);
        for (const TFtProp& p : o.props) {
            Short(p.name);
            Value(p.value);
        }
        // Zero in place of a name length ends the properties, and the zero after the children ends
        // those. Both are written even for empty lists, because the reader expects both.
        U8(0);
        for (const TFtObject& c : o.children) Object(c);
        U8(0);
    }
};

// ---- reading

class TRead {
public:
    // Keeps a pointer to the caller's bytes without copying them, so they must outlive the reader.
    // FPos stays at or below FN throughout; the length checks build on that.
    TRead(const uint8_t* p, std::size_t n) : FP(p), FN(n) {}
    [[noreturn]] void Bad(const wchar_t* why) {
        throw EFormTextError(0, std::wstring(L"Invalid stream format: ") + why);
    }
    uint8_t U8() {
        if (FPos >= FN) Bad(L"the stream ends early");
        return FP[FPos++];
    }
    uint8_t Peek() {
        if (FPos >= FN) Bad(L"the stream ends early");
        return FP[FPos];
    }
    uint16_t U16() {
        uint16_t a = U8();
        return uint16_t(a | (uint16_t(U8()) << 8));
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(U8()) << (8 * k);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= uint64_t(U8()) << (8 * k);
        return v;
    }
    void Need(std::size_t n) {
        // Compares with what is left instead of adding n to FPos, a sum that could wrap around for
        // a huge length.
        if (n > FN - FPos) Bad(L"a length runs past the end");
    }
    std::wstring Short() {
        uint8_t n = U8();
        Need(n);
        std::wstring s;
        for (uint8_t i = 0; i < n; ++i) s += wchar_t(FP[FPos++]);
        return s;
    }
    // A name as form text holds it: letters, digits and "_", not a digit first, parts joined
    // by "." where dotted; anything else would write text that no longer reads.
    std::wstring Name(const wchar_t* what, bool dotted, bool mayBeEmpty = false) {
        std::wstring s = Short();
        // The empty name passes only where the caller allows it: as the end of a set or as the
        // name of an unnamed component.
        if (s.empty() && mayBeEmpty) return s;
        bool ok = !s.empty() && s.back() != L'.';
        for (std::size_t i = 0; ok && i < s.size(); ++i) {
            const wchar_t c = s[i];
            const bool alpha = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
            ok = alpha || (i > 0 && ((c >= L'0' && c <= L'9') || (dotted && c == L'.')));
        }
        if (!ok) Bad(what);
        return s;
    }
    // A property's name; "end" would end the component or item, "object", "inherited" and
    // "inline" would open a child.
    std::wstring PropName(bool inItem) {
        // Inside a collection item only "end" is refused, as items have no child objects; a
        // component's property may not be called "object", "inherited" or "inline" either.
        std::wstring s = Name(L"a property name is no identifier", true);
        if (EqualText(s, L"end") ||
            (!inItem && (EqualText(s, L"object") || EqualText(s, L"inherited") || EqualText(s, L"inline"))))
            Bad(L"a property is named as a keyword");
        return s;
    }
    double ExtendedValue() {
        Need(10);
        uint64_t mant = 0;
        for (int k = 0; k < 8; ++k) mant |= uint64_t(FP[FPos + std::size_t(k)]) << (8 * k);
        uint16_t se = uint16_t(FP[FPos + 8] | (FP[FPos + 9] << 8));
        FPos += 10;
        bool neg = se & 0x8000;
        int e = int(se & 0x7FFF);
        // Zero is handled first to keep its sign, which the calculation below takes from a
        // separate flag.
        if (e == 0 && mant == 0) return neg ? -0.0 : 0.0;
        if (e == 0x7FFF) Bad(L"a number is not finite");
        // The mantissa is an integer whose top bit weighs 2^63, so 63 is taken off along with the
        // bias. For 1.0 the mantissa is 2^63 and e is 16383, giving 2^63 * 2^-63.
        double d = std::ldexp(double(mant), e - 16383 - 63);
        if (!std::isfinite(d)) Bad(L"a number is too large"); // beyond a double's range
        return neg ? -d : d;
    }
    TFtValue Value(int depth) {
        // Bounds the recursion, since a short stream can nest lists very deeply. Object passes its
        // own depth on, so levels of components and of values add up against the same limit.
        if (depth > 64) Bad(L"values are nested too deeply");
        TFtValue v;
        uint8_t t = U8();
        switch (t) {
            case vaInt8:
                v.kind = TFtValue::vInteger;
                // The cast to the signed type extends the sign: byte FF becomes -1, not 255.
                v.integer = int8_t(U8());
                break;
            case vaInt16:
                v.kind = TFtValue::vInteger;
                v.integer = int16_t(U16());
                break;
            case vaInt32:
                v.kind = TFtValue::vInteger;
                v.integer = int32_t(U32());
                break;
            case vaInt64:
                v.kind = TFtValue::vInteger;
                v.integer = int64_t(U64());
                break;
            case vaExtended:
                v.kind = TFtValue::vFloat;
                v.number = ExtendedValue();
                break;
            case vaDouble:
            case vaDate: {
                uint64_t bits = U64();
                v.kind = TFtValue::vFloat;
                std::memcpy(&v.number, &bits, 8);
                if (!std::isfinite(v.number)) Bad(L"a number is not finite");
                break;
            }
            case vaSingle: {
                uint32_t bits = U32();
                float f;
                std::memcpy(&f, &bits, 4);
                v.kind = TFtValue::vFloat;
                v.number = f;
                if (!std::isfinite(v.number)) Bad(L"a number is not finite");
                break;
            }
            case vaCurrency:
                v.kind = TFtValue::vFloat;
                // Currency is stored as an integer of ten-thousandths, so 12345 becomes 1.2345.
                v.number = double(int64_t(U64())) / 10000.0;
                break;
            case vaString:
                v.kind = TFtValue::vString;
                v.text = Short();
                break;
            case vaLString: {
                uint32_t n = U32();
                Need(n);
                v.kind = TFtValue::vString;
                for (uint32_t i = 0; i < n; ++i) v.text += wchar_t(FP[FPos++]);
                break;
            }
            case vaUTF8String: {
                uint32_t n = U32();
                Need(n);
                v.kind = TFtValue::vString;
                // Shares the decoder of whole text streams, so bytes that are not well-formed
                // UTF-8 are taken as Latin-1 instead of being refused.
                v.text = FormStreamText(FP + FPos, n);
                FPos += n;
                break;
            }
            case vaWString: {
                uint32_t n = U32();
                // n counts two-byte units; halving what is left avoids the overflow that doubling
                // n could cause.
                if (n > (FN - FPos) / 2) Bad(L"a length runs past the end");
                v.kind = TFtValue::vString;
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t u = U16();
                    // With a 32-bit wchar_t a surrogate pair is joined into one character: D83D
                    // and DE00 give 1F600. The low half is consumed only if it still belongs to
                    // this string (i + 1 < n); an unpaired half is kept as it is. With 16 bits the
                    // units are copied one by one.
                    if constexpr (sizeof(wchar_t) == 4) {
                        if (u >= 0xD800 && u < 0xDC00 && FPos + 1 < FN) {
                            uint32_t lo = uint32_t(FP[FPos] | (FP[FPos + 1] << 8));
                            if (lo >= 0xDC00 && lo < 0xE000 && i + 1 < n) {
                                FPos += 2;
                                ++i;
                                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                            }
                        }
                    }
                    v.text += wchar_t(u);
                }
                break;
            }
            case vaIdent:
                v.kind = TFtValue::vIdent;
                v.text = Name(L"an identifier value is no identifier", true);
                break;
            case vaFalse:
            case vaTrue:
                v.kind = TFtValue::vIdent;
                v.text = t == vaTrue ? L"True" : L"False";
                break;
            case vaNil:
                v.kind = TFtValue::vIdent;
                v.text = L"nil";
                break;
            case vaSet:
                v.kind = TFtValue::vSet;
                for (;;) {
                    std::wstring m = Name(L"a set member is no identifier", true, true);
                    if (m.empty()) break;
                    v.members.push_back(m);
                }
                break;
            case vaList:
                v.kind = TFtValue::vList;
                while (Peek() != vaNull) v.list.push_back(Value(depth + 1));
                // Peek left the end mark in place; it has to be consumed here, or the caller would
                // take it for its own next byte.
                U8();
                break;
            case vaCollection:
                v.kind = TFtValue::vCollection;
                while (Peek() != vaNull) {
                    // An item may be preceded by an integer giving its order. It is read to move
                    // past it and then dropped; items keep the order of the stream.
                    if (Peek() == vaInt8 || Peek() == vaInt16 || Peek() == vaInt32) Value(depth + 1); // an order
                    if (U8() != vaList) Bad(L"a collection item is not a list");
                    TFtItem item;
                    while (Peek() != vaNull) {
                        TFtProp p;
                        p.name = PropName(true);
                        p.value = Value(depth + 1);
                        item.props.push_back(std::move(p));
                    }
                    U8();
                    v.items.push_back(std::move(item));
                }
                U8();
                break;
            case vaBinary: {
                uint32_t n = U32();
                Need(n);
                v.kind = TFtValue::vBinary;
                v.bytes.assign(FP + FPos, FP + FPos + n);
                FPos += n;
                break;
            }
            default:
                Bad(L"an unknown value type");
        }
        return v;
    }
    TFtObject Object(int depth) {
        if (depth > 64) Bad(L"components are nested too deeply");
        TFtObject o;
        uint8_t flags = Peek();
        // A high nibble of F marks a prefix byte instead of a class name's length. Bit 2 says that
        // a child position follows, bit 4 means inline and wins over bit 1, inherited. F3, for
        // example, is an inherited object with a position; F2 is a plain object with one.
        if ((flags & 0xF0) == 0xF0) {
            U8();
            if (flags & 2) {
                TFtValue pos = Value(depth + 1); // the child position is not kept
                if (pos.kind != TFtValue::vInteger) Bad(L"a child position is not an integer");
            }
            o.kind = (flags & 4) ? TFtObject::okInline : (flags & 1) ? TFtObject::okInherited : TFtObject::okObject;
        }
        o.className = Name(L"a class name is no identifier", false);
        o.name = Name(L"a component name is no identifier", false, true);
        while (Peek() != 0) {
            TFtProp p;
            p.name = PropName(false);
            p.value = Value(depth + 1);
            o.props.push_back(std::move(p));
        }
        // Steps over the end mark of the properties; the next byte starts the first child or, if
        // zero, ends this object.
        U8();
        while (Peek() != 0) o.children.push_back(Object(depth + 1));
        U8();
        return o;
    }
    std::size_t Pos() const { return FPos; }

private:
    const uint8_t* FP;
    std::size_t FN;
    std::size_t FPos = 0;
};

} // namespace

std::vector<uint8_t> EncodeFormBinary(const TFtObject& top) {
    TBin w;
    w.b = {'T', 'P', 'F', '0'};
    w.Object(top);
    return w.b;
}

TFtObject DecodeFormBinary(const uint8_t* data, std::size_t size) {
    // The size test comes before the comparison so that four bytes are there to compare. Reading
    // starts behind the signature, and bytes after the top object's end are not looked at.
    if (!data || size < 4 || std::memcmp(data, "TPF0", 4) != 0) throw EFormTextError(0, L"Invalid stream format");
    TRead r(data + 4, size - 4);
    return r.Object(0);
}

std::vector<uint8_t> FormTextToBinary(const std::wstring& text) { return EncodeFormBinary(ParseFormText(text)); }

std::wstring FormBinaryToText(const uint8_t* data, std::size_t size) {
    return WriteFormTree(DecodeFormBinary(data, size));
}

// Appends to whatever out already holds, and the offset returned counts from the start of out.
// With an empty out and the name "Main" the header takes 14 bytes and the size field is at 10.
std::size_t WriteFormResourceHeader(std::vector<uint8_t>& out, const std::wstring& resName) {
    out.push_back(0xFF);
    out.push_back(10);
    out.push_back(0);
    std::size_t n = 0;
    for (wchar_t c : resName) {
        // The name is cut after 63 characters; a zero byte then ends it.
        if (n++ >= 63) break;
        wchar_t u = AsciiUpper(c);
        out.push_back(uint8_t(u < 128 ? u : '?'));
    }
    out.push_back(0);
    out.push_back(0x30);
    out.push_back(0x10);
    std::size_t at = out.size();
    for (int k = 0; k < 4; ++k) out.push_back(0);
    return at;
}

void FixFormResourceSize(std::vector<uint8_t>& out, std::size_t sizeAt) {
    // Does nothing if the four bytes of the size field are not all there. Otherwise everything
    // behind the field counts as data, so this must run before anything else is appended: with the
    // field at 10 and 114 bytes in all, the size is 100.
    if (sizeAt + 4 > out.size()) return;
    uint32_t n = uint32_t(out.size() - sizeAt - 4);
    for (int k = 0; k < 4; ++k) out[sizeAt + std::size_t(k)] = uint8_t(n >> (8 * k));
}

std::size_t SkipFormResourceHeader(const uint8_t* data, std::size_t size) {
    auto bad = [] { throw EFormTextError(0, L"Invalid stream format"); };
    if (size >= 3 && data[0] == 0xFF) {
        // The type must be the numeric one that WriteFormResourceHeader writes; a resource with
        // another type is refused.
        if (data[1] != 10 || data[2] != 0) bad();
        std::size_t p = 3;
        while (p < size && data[p] != 0) ++p;
        p += 1 + 2 + 4; // the name's end, the flags, the size
        // Also catches a name without an end mark, where the scan stops at size and the seven
        // bytes push p beyond it. Equality passes: the header is complete and no data follows.
        if (p > size) bad();
        return p;
    }
    if (size >= 32 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0) {
        // a resource file: the empty entry of 32 bytes, then this resource's entry
        std::size_t p = 32;
        if (p + 8 > size) bad();
        // The top byte is widened to unsigned before the shift, as a value of 80 or more shifted
        // by 24 would not fit a signed int.
        uint32_t dataSize =
            uint32_t(data[p] | (data[p + 1] << 8) | (data[p + 2] << 16) | (uint32_t(data[p + 3]) << 24));
        uint32_t headSize =
            uint32_t(data[p + 4] | (data[p + 5] << 8) | (data[p + 6] << 16) | (uint32_t(data[p + 7]) << 24));
        // The order of these tests matters: only when headSize is known to fit can size - p -
        // headSize not wrap. A header shorter than 8 could not even hold the two sizes just read.
        if (headSize < 8 || headSize > size - p || dataSize > size - p - headSize) bad();
        return p + headSize;
    }
    bad();
    // Not reached, because bad() throws; the lambda's type does not tell the compiler so.
    return 0;
}

TFormStreamKind FormStreamKind(const uint8_t* data, std::size_t size) {
    if (size >= 4) {
        // Tested before the check for printable characters, as "TPF0" itself begins with a letter
        // and would pass for text.
        if (data[0] == 0xFF || std::memcmp(data, "TPF0", 4) == 0 ||
            (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0))
            return fskCompact;
        if (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return fskText;
    }
    // One printable ASCII character, tab or line break at the start is enough for text. An empty
    // stream is unknown, and its data pointer is not read.
    if (size >= 1 && ((data[0] >= 0x20 && data[0] < 0x7F) || data[0] == '\t' || data[0] == '\r' || data[0] == '\n'))
        return fskText;
    return fskUnknown;
}

std::wstring FormStreamText(const uint8_t* data, std::size_t size) {
    std::size_t p = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) p = 3;
    // UTF-8 when every sequence is well formed; else bytes as Latin-1
    std::wstring out;
    bool ok = true;
    for (std::size_t i = p; i < size && ok;) {
        uint8_t c = data[i];
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            ok = false;
            break;
        }
        // A sequence cut off by the end of the data counts as malformed; the test also keeps the
        // loop below within the bytes given.
        if (extra && i + std::size_t(extra) >= size) {
            ok = false;
            break;
        }
        for (int k = 1; k <= extra; ++k) {
            uint8_t cc = data[i + std::size_t(k)];
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes E9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) break;
        i += std::size_t(extra) + 1;
        if constexpr (sizeof(wchar_t) == 2) {
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out += wchar_t(0xD800 + (cp >> 10));
                out += wchar_t(0xDC00 + (cp & 0x3FF));
                continue;
            }
        }
        out += wchar_t(cp);
    }
    if (ok) return out;
    // One malformed sequence changes the reading of the whole text, so what was decoded so far is
    // dropped and the bytes are taken again from behind the byte-order mark, one character each.
    // This path does not fail.
    out.clear();
    for (std::size_t i = p; i < size; ++i) out += wchar_t(data[i]);
    return out;
}

} // namespace qv
