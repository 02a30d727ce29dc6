// The IL file: "QVIL", the format version, the length of the body, the body (every table of
// the module, numbers little-endian, strings as UTF-16 code units with a count) and a CRC-32
// of all that came before. Nothing in it depends on the machine that wrote it: no pointers,
// no sizes of its types; names outside the module are linked when it is loaded.
#include <zlib.h>

#include <cstring>

#include "script/ScriptModule.h"
#include "script/ScriptTypes.h"

namespace qv::fs {

// Turns a compiled module into a block of bytes and back, and checks that a module is well formed
// before it is handed out. WriteIL and ReadIL walk the same tables in the same order through
// TWriter and TReader, so a change to one side needs the same change on the other and a new
// kILVersion. ReadIL checks the header, length and checksum first, then parses, then calls Verify.
// Verify also fills in what the bytes do not carry: the module pointer, nesting level and stack
// size of the routines. It steps through code by the opcode table here, which counts the extra
// words after an instruction.
const uint8_t kOpExtra[opCount] = {
#define QV_FS_EXTRA(n, e) e,
    QV_FS_OPCODES(QV_FS_EXTRA)
#undef QV_FS_EXTRA
};
// Built from the same list as kOpExtra, so one opcode number indexes both. Verify uses the names
// in its "bad operand" message.
const char* const kOpNames[opCount] = {
#define QV_FS_NAME(n, e) #n,
    QV_FS_OPCODES(QV_FS_NAME)
#undef QV_FS_NAME
};

// Tells Verify whether an opINTR leaves a value on the stack. An intrinsic that returns something
// must be listed here, or the depth is counted one short and sound code is refused. An id not
// listed counts as leaving nothing.
bool IntrinsicResult(uint32_t id) {
    switch (id) {
        case inLength:
        case inHigh:
        case inLow:
        case inOrd:
        case inChr:
        case inSucc:
        case inPred:
        case inAssigned:
        case inCopy:
        case inOdd:
        case inVarArrayOf:
        case inMakeArray:
            return true;
        default:
            return false;
    }
}

std::wstring TModule::PositionText(uint32_t pos) const {
    if (pos >= positions.size()) return L"";
    return std::to_wstring(positions[pos].line) + L":" + std::to_wstring(positions[pos].col);
}

namespace {

// The CRC-32 of zlib (its polynomial, start and end values: the IL's checksum is the standard one).
uint32_t Crc32(const uint8_t* p, std::size_t n) {
    uLong c = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        // zlib takes its length as a uInt, which can be narrower than size_t, so a large block
        // goes in pieces of at most 1 GiB. The running value c carries over, and the result is the
        // same as for one call.
        const uInt chunk = n > (1u << 30) ? (1u << 30) : uInt(n);
        c = crc32(c, p, chunk);
        p += chunk;
        n -= chunk;
    }
    return uint32_t(c);
}

// Appends values to the byte vector b, low byte first. Shifts, not memory copies of whole
// integers, set the byte order, so the output is the same on a big-endian machine. Each method has
// a partner in TReader that must take exactly the same number of bytes.
class TWriter {
public:
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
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
    // The cast keeps the two's complement bits: -1 becomes four bytes of FF, and TReader::I32
    // turns them back into -1. Indexes that use -1 for "none" rely on this.
    void I32(int32_t v) { U32(uint32_t(v)); }
    void Str(TUView s) {
        // The count is of UTF-16 units, not bytes: "ab" takes 4 + 2 * 2 = 8 bytes. TReader::Str
        // therefore asks for at least two bytes per counted unit.
        U32(uint32_t(s.size()));
        for (TChar c : s) U16(uint16_t(c));
    }
    // Writes a constant as a kind byte, a sub byte and a payload that depends on the kind. Kinds
    // without a payload end after the two bytes, which is the smallest constant the reader can
    // meet. Arrays call this method again for their default and their items.
    void Value(const TValue& v) {
        U8(v.kind);
        U8(v.sub);
        switch (v.kind) {
            case vkBool:
            case vkInt:
            case vkChar:
                U64(uint64_t(v.u.i));
                break;
            case vkFloat: {
                uint64_t bits;
                // The bit pattern is stored, not a text or a rounded number, so the value comes
                // back exactly, negative zero and NaN included.
                std::memcpy(&bits, &v.u.d, 8);
                U64(bits);
                break;
            }
            case vkObject:
                U64(0);
                break; // only nil is a constant
            case vkStr:
                Str(v.StrView());
                break;
            case vkSet:
                // A set is 4 * 64 = 256 bits, always written whole, whatever the number of
                // members.
                for (int k = 0; k < 4; ++k) U64(v.u.set->bits[k]);
                break;
            case vkArr: {
                const TArrRep& a = *v.u.a;
                U8(a.akind);
                U8(a.elemConv);
                U32(uint32_t(a.Dims()));
                for (int k = 0; k < a.Dims(); ++k) {
                    I32(a.low[std::size_t(k)]);
                    I32(a.high[std::size_t(k)]);
                }
                // The order matters: the bounds come first because the reader works out the
                // expected number of items from them, then the default value, then the item count
                // and the items.
                Value(a.elemDefault);
                U32(uint32_t(a.items.size()));
                for (const TValue& e : a.items) Value(e);
                break;
            }
            default:
                break;
        }
    }
};

// Reads what TWriter wrote, from memory it does not own, so the bytes must outlive the reader.
// Errors do not throw: they set ok to false, and reading goes on with harmless values until a loop
// or caller looks at ok. A result counts only if ok is still true at the end.
class TReader {
public:
    TReader(const uint8_t* p, std::size_t n) : FP(p), FN(n) {}
    bool ok = true;
    std::wstring why;
    std::size_t Left() const { return FN - FPos; }
    void Fail(const wchar_t* w) {
        // Only the first failure keeps its text. Later ones tend to follow from it and would hide
        // the cause.
        if (ok) why = w;
        ok = false;
    }
    uint8_t U8() {
        if (FPos >= FN) {
            Fail(L"the IL ends early");
            return 0;
        }
        return FP[FPos++];
    }
    uint16_t U16() {
        // The low byte is read in a statement of its own. With both calls in one expression, C++
        // would leave their order open and the bytes could be swapped.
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
    int32_t I32() { return int32_t(U32()); }
    // A count of items of at least minBytes each: refused when the rest cannot hold them.
    uint32_t Count(std::size_t minBytes) {
        uint32_t n = U32();
        // Dividing what is left avoids the overflow that n * minBytes could have. With 100 bytes
        // left and items of at least 2 bytes, a count of 51 is refused and 50 passes. This keeps a
        // damaged count from causing a huge reserve or a long loop.
        if (ok && minBytes && std::size_t(n) > Left() / minBytes) {
            Fail(L"a count exceeds the IL");
            return 0;
        }
        // After any earlier failure the count is 0, so loops that depend on it do not run.
        return ok ? n : 0;
    }
    TUStr Str() {
        uint32_t n = Count(2);
        TUStr s;
        s.reserve(n);
        for (uint32_t i = 0; i < n && ok; ++i) s.push_back(TChar(U16()));
        return s;
    }
    // Reads one constant. The depth limits recursion through arrays within arrays: the outermost
    // value has depth 0, and a value at depth 9 is refused, so crafted nesting cannot use up the
    // native stack.
    TValue Value(int depth = 0) {
        if (depth > 8) {
            Fail(L"a constant is nested too deeply");
            return TValue();
        }
        // Declarators are evaluated from left to right, so kind is taken before sub, as
        // TWriter::Value writes them.
        uint8_t kind = U8(), sub = U8();
        switch (kind) {
            case vkEmpty:
                return TValue();
            case vkNull:
                return TValue::Null();
            case vkBool:
                return TValue::Bool(U64() != 0);
            case vkInt:
                // A sub byte other than isInt64 falls back to isInt32, so no unknown integer
                // subtype enters the module. Floats below do the same, with fsDouble as the
                // fallback.
                return TValue::Int(int64_t(U64()), sub == isInt64 ? isInt64 : isInt32);
            case vkChar:
                return TValue::Char(TChar(U64()));
            case vkFloat: {
                uint64_t bits = U64();
                double d;
                std::memcpy(&d, &bits, 8);
                return TValue::Float(d, sub <= fsCurrency ? sub : uint8_t(fsDouble));
            }
            case vkObject:
                // The eight bytes are read only to move past them. The result is nil whatever they
                // hold, so no address can come in from the file.
                U64();
                return TValue::Object(0);
            case vkStr:
                return TValue::Str(Str());
            case vkSet: {
                uint64_t bits[4];
                for (int k = 0; k < 4; ++k) bits[k] = U64();
                return SetValue(bits);
            }
            case vkArr: {
                uint8_t ak = U8(), ec = U8();
                uint32_t nd = U32();
                // These bytes are cast to an enum and passed to NewArray below, so their ranges
                // are checked first. The limit of eight dimensions also bounds the two vectors
                // made from nd.
                if (!ok || nd > 8 || ak > TArrRep::akVariant || ec >= cvCount) {
                    Fail(L"a constant array is malformed");
                    return TValue();
                }
                std::vector<int32_t> lo(nd), hi(nd);
                uint64_t total = 1;
                for (uint32_t k = 0; k < nd; ++k) {
                    lo[k] = I32();
                    hi[k] = I32();
                    int64_t w = int64_t(hi[k]) - lo[k] + 1;
                    // A dimension whose high bound lies below its low one holds no items. Bounds
                    // 0..-1 give a width of 0, which makes the total 0, and the item count must
                    // then be 0 as well.
                    if (w < 0) w = 0;
                    total *= uint64_t(w);
                    // Each item takes at least one byte, so a product larger than the rest of the
                    // data cannot be real. Testing in every round also keeps the product within 64
                    // bits: the total stays below the body's length before it is multiplied by a
                    // width of at most 2^32.
                    if (total > Left()) {
                        Fail(L"a constant array exceeds the IL");
                        return TValue();
                    }
                }
                TValue def = Value(depth + 1);
                uint32_t n = Count(2);
                // The stored count must match the bounds: 1..3 by 0..1 asks for 3 * 2 = 6 items.
                // The loop below indexes a->items by this count, so a mismatch could write outside
                // the array.
                if (!ok || n != total) {
                    Fail(L"a constant array is malformed");
                    return TValue();
                }
                TArrRep* a = NewArray(TArrRep::TArrKind(ak), lo, hi, def, ec);
                TValue av = ArrayValue(a);
                for (uint32_t i = 0; i < n && ok; ++i) a->items[i] = Value(depth + 1);
                return av;
            }
            default:
                Fail(L"a constant has an unknown kind");
                return TValue();
        }
    }

private:
    const uint8_t* FP;
    std::size_t FN;
    std::size_t FPos = 0;
};

} // namespace

// Serialises the body into one writer first, because its length must stand in the header before
// it. The module should be consistent already: localConv and localInit need at least nlocals
// entries, and high as many as low, as they are indexed without a check here.
std::vector<uint8_t> WriteIL(const TModule& m) {
    TWriter w;
    w.U32(uint32_t(m.consts.size()));
    for (const TValue& v : m.consts) w.Value(v);
    w.U32(uint32_t(m.names.size()));
    for (const TUStr& n : m.names) w.Str(n);
    w.U32(uint32_t(m.externs.size()));
    for (const TExtern& e : m.externs) {
        w.U8(e.kind);
        w.Str(e.name);
        w.I32(e.argc);
        w.U8(e.isFunction);
    }
    w.U32(uint32_t(m.globals.size()));
    for (const TGlobalInfo& g : m.globals) {
        w.Str(g.name);
        w.Str(g.typeName);
        w.U8(g.conv);
        w.I32(g.init);
        w.U8(g.isConst);
    }
    w.U32(uint32_t(m.arrTypes.size()));
    for (const TArrType& a : m.arrTypes) {
        w.U8(a.akind);
        w.U32(uint32_t(a.low.size()));
        for (std::size_t k = 0; k < a.low.size(); ++k) {
            w.I32(a.low[k]);
            w.I32(a.high[k]);
        }
        w.U8(a.elemConv);
        w.I32(a.elemInit);
    }
    w.U32(uint32_t(m.units.size()));
    for (const TUStr& u : m.units) w.Str(u);
    w.U32(uint32_t(m.positions.size()));
    for (const TPosInfo& p : m.positions) {
        w.U32(p.unit);
        w.U32(p.line);
        w.U32(p.col);
    }
    w.U32(uint32_t(m.routines.size()));
    for (const auto& rp : m.routines) {
        const TRoutine& r = *rp;
        w.Str(r.name);
        // Bit 0 marks a function and bit 1 the main block. The parameters below pack byRef and
        // isConst in the same way.
        w.U8(uint8_t((r.isFunction ? 1 : 0) | (r.isMain ? 2 : 0)));
        w.U8(r.resultConv);
        w.Str(r.resultType);
        w.U32(uint32_t(r.params.size()));
        for (const TParamInfo& p : r.params) {
            w.Str(p.name);
            w.Str(p.typeName);
            w.U8(p.conv);
            w.U8(uint8_t((p.byRef ? 1 : 0) | (p.isConst ? 2 : 0)));
            w.I32(p.defConst);
        }
        w.U32(r.nlocals);
        for (uint32_t i = 0; i < r.nlocals; ++i) {
            w.U8(r.localConv[i]);
            w.I32(r.localInit[i]);
        }
        w.I32(r.parent);
        w.U32(uint32_t(r.code.size()));
        for (uint32_t word : r.code) w.U32(word);
    }
    w.U32(m.ncaches);

    TWriter out;
    out.U8('Q');
    out.U8('V');
    out.U8('I');
    out.U8('L');
    out.U16(kILVersion);
    // Two zero bytes put the length at offset 8 and the body at offset 12. ReadIL does not look at
    // their value, though the checksum covers them.
    out.U16(0);
    out.U32(uint32_t(w.b.size()));
    out.b.insert(out.b.end(), w.b.begin(), w.b.end());
    out.U32(Crc32(out.b.data(), out.b.size()));
    return out.b;
}

// Returns a verified module, or nullptr with a message in error. The caller owns the result, and
// nothing in it refers to the input bytes. A module that fails half way is freed by its
// unique_ptr.
std::unique_ptr<TModule> ReadIL(const uint8_t* data, std::size_t size, std::wstring& error) {
    // Sixteen bytes is the smallest frame: 4 for the mark, 2 + 2 for version and zero, 4 for the
    // length and 4 for the checksum. The size test comes before memcmp, so a short input is not
    // read past its end.
    if (!data || size < 16 || std::memcmp(data, "QVIL", 4) != 0) {
        error = L"The compiled code is not IL of this engine";
        return nullptr;
    }
    uint16_t version = uint16_t(data[4] | (data[5] << 8));
    // Tested before length and checksum, so that code from another version gets the advice to
    // compile again instead of a report of damage.
    if (version != kILVersion) {
        error = L"The compiled code is of IL version " + std::to_wstring(version) + L"; this engine reads version " +
                std::to_wstring(kILVersion) + L": compile the unit again";
        return nullptr;
    }
    uint32_t len =
        uint32_t(data[8]) | (uint32_t(data[9]) << 8) | (uint32_t(data[10]) << 16) | (uint32_t(data[11]) << 24);
    // The length must match exactly, neither shorter nor longer. A body of 100 bytes needs a size
    // of 116. The later reads at size - 4 and the reader's range rest on this.
    if (std::size_t(len) + 16 != size) {
        error = L"The compiled code is damaged (its length is wrong)";
        return nullptr;
    }
    uint32_t crc = uint32_t(data[size - 4]) | (uint32_t(data[size - 3]) << 8) | (uint32_t(data[size - 2]) << 16) |
                   (uint32_t(data[size - 1]) << 24);
    if (Crc32(data, size - 4) != crc) {
        error = L"The compiled code is damaged (checksum mismatch)";
        return nullptr;
    }
    TReader rd(data + 12, len);
    auto m = std::make_unique<TModule>();
    // The argument of each Count is the smallest encoded size of one entry. For constants it is 2,
    // the kind and sub bytes; for names it is 4, the count of an empty string. If an entry's
    // layout changes, its number must change too, or valid code may be refused.
    uint32_t n = rd.Count(2);
    for (uint32_t i = 0; i < n && rd.ok; ++i) m->consts.push_back(rd.Value());
    n = rd.Count(4);
    for (uint32_t i = 0; i < n && rd.ok; ++i) m->names.push_back(rd.Str());
    n = rd.Count(10);
    for (uint32_t i = 0; i < n && rd.ok; ++i) {
        TExtern e;
        uint8_t k = rd.U8();
        // A failure does not leave the loop at once: the entry is still finished and added, and
        // the loop stops at its next test of ok. The module is dropped at the end.
        if (k > xkRoutine) rd.Fail(L"an external name has an unknown kind");
        e.kind = TExternKind(k);
        e.name = rd.Str();
        e.argc = rd.I32();
        e.isFunction = rd.U8() != 0;
        if (e.argc < 0 || e.argc > 256) rd.Fail(L"an external routine has a bad argument count");
        m->externs.push_back(std::move(e));
    }
    n = rd.Count(14);
    for (uint32_t i = 0; i < n && rd.ok; ++i) {
        TGlobalInfo g;
        g.name = rd.Str();
        g.typeName = rd.Str();
        g.conv = rd.U8();
        g.init = rd.I32();
        g.isConst = rd.U8() != 0;
        m->globals.push_back(std::move(g));
    }
    n = rd.Count(10);
    for (uint32_t i = 0; i < n && rd.ok; ++i) {
        TArrType a;
        a.akind = rd.U8();
        uint32_t nd = rd.Count(8);
        // The dimension loop tests ok, so too many dimensions end it before a bound is read.
        if (nd > 8) rd.Fail(L"an array type has too many dimensions");
        for (uint32_t k = 0; k < nd && rd.ok; ++k) {
            a.low.push_back(rd.I32());
            a.high.push_back(rd.I32());
        }
        a.elemConv = rd.U8();
        a.elemInit = rd.I32();
        m->arrTypes.push_back(std::move(a));
    }
    n = rd.Count(4);
    for (uint32_t i = 0; i < n && rd.ok; ++i) m->units.push_back(rd.Str());
    n = rd.Count(12);
    for (uint32_t i = 0; i < n && rd.ok; ++i) {
        TPosInfo p;
        p.unit = rd.U32();
        p.line = rd.U32();
        p.col = rd.U32();
        m->positions.push_back(p);
    }
    // The fixed fields of a routine take 26 bytes, with empty strings and tables. The other 4 are
    // one code word, since Verify refuses a routine without code.
    n = rd.Count(30);
    for (uint32_t i = 0; i < n && rd.ok; ++i) {
        auto r = std::make_unique<TRoutine>();
        r->name = rd.Str();
        uint8_t flags = rd.U8();
        r->isFunction = flags & 1;
        r->isMain = flags & 2;
        r->resultConv = rd.U8();
        r->resultType = rd.Str();
        uint32_t np = rd.Count(14);
        for (uint32_t k = 0; k < np && rd.ok; ++k) {
            TParamInfo p;
            p.name = rd.Str();
            p.typeName = rd.Str();
            p.conv = rd.U8();
            uint8_t pf = rd.U8();
            p.byRef = pf & 1;
            p.isConst = pf & 2;
            p.defConst = rd.I32();
            r->params.push_back(std::move(p));
        }
        // Each local is one conversion byte and a four-byte start value, read in turn into two
        // parallel vectors. Verify checks that both have nlocals entries.
        r->nlocals = rd.Count(5);
        for (uint32_t k = 0; k < r->nlocals && rd.ok; ++k) {
            r->localConv.push_back(rd.U8());
            r->localInit.push_back(rd.I32());
        }
        r->parent = rd.I32();
        uint32_t nc = rd.Count(4);
        r->code.reserve(nc);
        for (uint32_t k = 0; k < nc && rd.ok; ++k) r->code.push_back(rd.U32());
        // A plain back pointer: the module owns the routine, not the other way round. It stays
        // valid when the unique_ptr is returned, because the module itself does not move.
        r->module = m.get();
        m->routines.push_back(std::move(r));
    }
    // Read with U32 and not Count, since no entries follow it in the body. Its upper limit is set
    // in Verify.
    m->ncaches = rd.U32();
    // The tables must use up the body. Bytes left over mean that writer and reader disagree about
    // the layout, even though the checksum was right.
    if (rd.ok && rd.Left() != 0) rd.Fail(L"bytes follow the IL's tables");
    if (!rd.ok) {
        error = L"The compiled code is damaged: " + rd.why;
        return nullptr;
    }
    // The checksum only shows that the bytes are unchanged, not that they make sense. Indexes,
    // jumps and stack use are checked here, and no module is returned without it.
    if (!m->Verify(error)) {
        error = L"The compiled code is damaged: " + error;
        return nullptr;
    }
    return m;
}

// ------------------------------------------------------------------------------------------
// verification

namespace {

// Checks a start value: -1 means none, bit 30 set means an array type whose index is in the low 30
// bits, and anything else is an index of a constant. So 0x40000003 is array type 3, and 3 is
// constant 3.
bool ValidInit(const TModule& m, int32_t init) {
    if (init == -1) return true;
    if (init < -1) return false;
    if (init & 0x40000000) return (uint32_t(init) & 0x3FFFFFFF) < m.arrTypes.size() && !(init & int32_t(0x80000000));
    return std::size_t(init) < m.consts.size();
}

} // namespace

// Checks the tables first, then nesting, then the code of each routine, since each stage relies on
// the one before. It changes the module as it goes, setting module, level and maxStack, and after
// a failure these may be set for some routines only. The first problem found is put in error.
bool TModule::Verify(std::wstring& error) {
    constexpr uint32_t kMaxDepth = 1 << 16;
    // Routine 0 is the main block and has no parent. Later checks lean on this: 0 is refused as a
    // call target and as a parent.
    if (routines.empty() || !routines[0]->isMain || routines[0]->parent != -1) {
        error = L"the main block is missing";
        return false;
    }
    if (ncaches > (1u << 24)) {
        error = L"too many member sites";
        return false;
    }
    if (units.empty()) {
        error = L"no unit names";
        return false;
    }
    for (const TPosInfo& p : positions)
        if (p.unit >= units.size()) {
            error = L"a position names an unknown unit";
            return false;
        }
    for (std::size_t i = 0; i < arrTypes.size(); ++i) {
        const TArrType& a = arrTypes[i];
        if (a.akind > TArrRep::akVariant || a.elemConv >= cvCount || a.low.size() != a.high.size()) {
            error = L"an array type is malformed";
            return false;
        }
        if (a.akind == TArrRep::akDynamic && !a.low.empty()) {
            error = L"a dynamic array type has bounds";
            return false;
        }
        uint64_t total = 1;
        for (std::size_t k = 0; k < a.low.size(); ++k) {
            int64_t w = int64_t(a.high[k]) - a.low[k] + 1;
            if (w < 0) {
                error = L"an array type has bounds the wrong way round";
                return false;
            }
            // An empty dimension counts as 1 here, so that a zero does not hide the size of the
            // others. The limit is 64 * 1024 * 1024 = 67,108,864 items, tested in every round so
            // the product cannot overflow.
            total *= uint64_t(w ? w : 1);
            if (total > 64u * 1024 * 1024) {
                error = L"an array type is too large";
                return false;
            }
        }
        // an element's own array type comes before it, so that start values end
        if (a.elemInit != -1 && (a.elemInit & 0x40000000)) {
            if ((uint32_t(a.elemInit) & 0x3FFFFFFF) >= i) {
                error = L"an array type refers to itself";
                return false;
            }
        } else if (!ValidInit(*this, a.elemInit)) {
            error = L"an array type's element start value is unknown";
            return false;
        }
    }
    for (const TGlobalInfo& g : globals)
        if (g.conv >= cvCount || !ValidInit(*this, g.init)) {
            error = L"a global variable is malformed";
            return false;
        }
    for (const TExtern& e : externs)
        if (e.kind > xkRoutine) {
            error = L"an external name is malformed";
            return false;
        }
    // levels from the nesting of routines (no cycles)
    for (std::size_t i = 0; i < routines.size(); ++i) {
        TRoutine& r = *routines[i];
        r.module = this;
        if (i > 0 && r.isMain) {
            error = L"two main blocks";
            return false;
        }
        uint32_t level = 0;
        int32_t p = r.parent;
        while (p >= 0) {
            // A chain of parents longer than the number of routines must contain a cycle, so level
            // ends the walk. Index 0 is refused because routines at the top level use -1, not the
            // main block, as their parent.
            if (std::size_t(p) >= routines.size() || p == 0 || level > routines.size()) {
                error = L"routine nesting is malformed";
                return false;
            }
            ++level;
            p = routines[std::size_t(p)]->parent;
        }
        // The level is the number of enclosing routines: 0 at the top, 1 for a routine inside such
        // a one.
        r.level = level;
    }
    // A second loop, because the code checks follow the parents of other routines. All chains have
    // been shown to be in range and finite by now.
    for (std::size_t ri = 0; ri < routines.size(); ++ri) {
        TRoutine& r = *routines[ri];
        // the routine of an error, named only when there is one
        auto where = [ri] { return L" in routine " + std::to_wstring(ri); };
        // Parameters and a function's result take slots among the locals: a function with two
        // parameters needs nlocals of at least 3.
        if (r.localConv.size() != r.nlocals || r.localInit.size() != r.nlocals ||
            r.params.size() + (r.isFunction ? 1 : 0) > r.nlocals || r.resultConv >= cvCount) {
            error = L"the locals are malformed" + where();
            return false;
        }
        for (uint32_t k = 0; k < r.nlocals; ++k)
            if (r.localConv[k] >= cvCount || !ValidInit(*this, r.localInit[k])) {
                error = L"a local is malformed" + where();
                return false;
            }
        for (const TParamInfo& p : r.params)
            if (p.conv >= cvCount ||
                (p.defConst != -1 && (p.defConst < 0 || std::size_t(p.defConst) >= consts.size()))) {
                error = L"a parameter is malformed" + where();
                return false;
            }
        const std::vector<uint32_t>& code = r.code;
        std::size_t n = code.size();
        if (n == 0) {
            error = L"a routine has no code" + where();
            return false;
        }
        // Marks the words where an instruction begins. Jumps are tested against it, so none can
        // land on an extra word and run it as an opcode.
        std::vector<uint8_t> start(n, 0);
        for (std::size_t i = 0; i < n;) {
            uint32_t op = code[i] & 0xFF;
            if (op >= opCount) {
                error = L"unknown instruction" + where();
                return false;
            }
            start[i] = 1;
            // One word for the instruction plus its extra words. Ending exactly at n is fine;
            // going beyond it means the last instruction lacks some of its words.
            i += 1 + kOpExtra[op];
            if (i > n) {
                error = L"an instruction runs past the end" + where();
                return false;
            }
        }
        // The stack depth on entry to each instruction, with -1 for not reached yet. Depths are
        // found by following the paths from word 0, starting with an empty stack.
        std::vector<int32_t> depth(n, -1);
        std::vector<std::size_t> work;
        std::vector<std::pair<std::size_t, int32_t>> targets; // (target, depth after pops/pushes adjust)
        uint32_t maxDepth = 0;
        // Records the depth with which a path arrives. The first arrival queues the target, and
        // later ones must agree with it. An instruction is thus queued once at most, and the walk
        // ends even when the code loops.
        auto flow = [&](std::size_t target, int32_t d) -> bool {
            if (target >= n || !start[target]) {
                error = L"a jump lands outside an instruction" + where();
                return false;
            }
            if (depth[target] == -1) {
                depth[target] = d;
                work.push_back(target);
            } else if (depth[target] != d) {
                error = L"the stack depth differs where paths meet" + where();
                return false;
            }
            return true;
        };
        auto local = [&](uint32_t a) { return a < r.nlocals; };
        // Walks d steps outward: 1 is the parent, 2 the parent's parent. It gives nullptr when the
        // chain ends too soon.
        auto ancestorAt = [&](uint32_t d) -> const TRoutine* {
            const TRoutine* x = &r;
            for (uint32_t k = 0; k < d; ++k) {
                if (x->parent < 0) return nullptr;
                x = routines[std::size_t(x->parent)].get();
            }
            return x;
        };
        auto ext = [&](uint32_t a, TExternKind k) { return a < externs.size() && externs[a].kind == k; };
        // Some instructions may name a class or carry kNoIndex for none; any other index must be
        // an external of the class kind.
        auto clsOrNone = [&](uint32_t a) { return a == kNoIndex || ext(a, xkClass); };
        depth[0] = 0;
        work.push_back(0);
        while (!work.empty()) {
            std::size_t i = work.back();
            work.pop_back();
            int32_t d = depth[i];
            uint32_t w = code[i];
            TOp op = TOp(w & 0xFF);
            // The low byte is the opcode and the upper 24 bits are the operand A. The word 0x0203
            // is opcode 3 with A = 2.
            uint32_t A = w >> 8;
            const uint32_t* x = &code[i + 1];
            int pops = 0, pushes = 0;
            bool terminal = false, needZero = false;
            targets.clear();
            bool bad = false;
            switch (op) {
                case opNOP:
                    break;
                case opPUSHK:
                    bad = A >= consts.size();
                    pushes = 1;
                    break;
                case opPUSHI:
                case opPUSHNIL:
                case opPUSHEMPTY:
                    pushes = 1;
                    break;
                case opPUSHBOOL:
                    bad = A > 1;
                    pushes = 1;
                    break;
                case opPOP:
                    pops = 1;
                    break;
                case opDUP:
                    // Counted as one popped and two pushed, so that the test for an empty stack
                    // demands a value to copy.
                    pops = 1;
                    pushes = 2;
                    break;
                case opLOADL:
                case opREFL:
                case opLOADP:
                    bad = !local(A);
                    pushes = 1;
                    break;
                case opSTOREL:
                case opSTOREP:
                    bad = !local(A);
                    pops = 1;
                    break;
                case opLOADG:
                case opREFG:
                    bad = A >= globals.size();
                    pushes = 1;
                    break;
                case opSTOREG:
                    bad = A >= globals.size();
                    pops = 1;
                    break;
                case opLOADO:
                case opREFO:
                case opLOADOP:
                case opSTOREO:
                case opSTOREOP: {
                    // A is a slot of an enclosing routine and x[0] the number of levels outward.
                    // Zero is refused, as a routine's own slots have the instructions without the
                    // O. The slot is tested against the ancestor's nlocals, not against this
                    // routine's.
                    const TRoutine* o = x[0] == 0 ? nullptr : ancestorAt(x[0]);
                    bad = !o || A >= o->nlocals;
                    if (op == opSTOREO || op == opSTOREOP)
                        pops = 1;
                    else
                        pushes = 1;
                    break;
                }
                case opLOADX:
                case opREFX:
                    bad = !ext(A, xkVariable);
                    pushes = 1;
                    break;
                case opSTOREX:
                    bad = !ext(A, xkVariable);
                    pops = 1;
                    break;
                case opCONV:
                    bad = A >= cvCount;
                    pops = 1;
                    pushes = 1;
                    break;
                case opORD:
                case opNEGI:
                case opNEGF:
                case opNEG:
                case opNOT:
                case opCOPYARR:
                    pops = 1;
                    pushes = 1;
                    break;
                case opADDI:
                case opSUBI:
                case opMULI:
                case opIDIVI:
                case opMODI:
                case opADDF:
                case opSUBF:
                case opMULF:
                case opDIVF:
                case opADDS:
                case opADD:
                case opSUB:
                case opMUL:
                case opDIV:
                case opIDIV:
                case opMOD:
                case opAND:
                case opOR:
                case opXOR:
                case opSHL:
                case opSHR:
                case opEQ:
                case opNE:
                case opLT:
                case opGT:
                case opLE:
                case opGE:
                case opEQI:
                case opNEI:
                case opLTI:
                case opGTI:
                case opLEI:
                case opGEI:
                case opIN:
                case opSETUNION:
                case opSETDIFF:
                case opSETINTER:
                case opSETLE:
                case opSETGE:
                case opSETINCL:
                    pops = 2;
                    pushes = 1;
                    break;
                case opSETNEW:
                    pushes = 1;
                    break;
                case opSETRANGE:
                    pops = 3;
                    pushes = 1;
                    break;
                case opIS:
                case opAS:
                case opCAST:
                    bad = !ext(A, xkClass);
                    pops = 1;
                    pushes = 1;
                    break;
                case opJMP:
                    terminal = true;
                    targets.push_back({A, 0});
                    break;
                case opJF:
                case opJT:
                    pops = 1;
                    targets.push_back({A, -1});
                    // The condition is popped on both paths. The kept forms below pop it only when
                    // execution falls through, which the depth passed to flow takes into account.
                    break;
                case opJFK:
                case opJTK:
                    // the value stays on the taken path
                    pops = 1;
                    targets.push_back({A, 0});
                    break;
                case opCALL:
                    bad = A == 0 || A >= routines.size();
                    if (!bad) {
                        const TRoutine& t = *routines[A];
                        // The arguments are counted from the called routine's own parameter list,
                        // so the caller's stack must hold them all, and only a function leaves a
                        // value.
                        pops = int(t.params.size());
                        pushes = t.isFunction ? 1 : 0;
                        // a nested routine is called from inside its parent only
                        if (t.parent >= 0) {
                            // Starts at this routine and goes outward, looking for the target's
                            // parent. A routine may thus call its own nested routines, itself, and
                            // those nested directly in any of its ancestors.
                            bool reach = false;
                            for (const TRoutine* a = &r; a;
                                 a = a->parent >= 0 ? routines[std::size_t(a->parent)].get() : nullptr)
                                if (a == routines[std::size_t(t.parent)].get()) reach = true;
                            bad = !reach;
                        }
                    }
                    break;
                case opCALLX:
                    bad = !(ext(A, xkFunction) || ext(A, xkRoutine));
                    if (!bad) {
                        pops = externs[A].argc;
                        pushes = externs[A].isFunction ? 1 : 0;
                    }
                    break;
                case opPUSHPROC:
                    // Only routines without a parent can be taken as values, and not the main
                    // block. A nested one needs the locals of its enclosing call, which a plain
                    // value does not show to be there.
                    bad = A == 0 || A >= routines.size() || routines[A]->parent >= 0;
                    pushes = 1;
                    break;
                case opPUSHPROCX:
                    bad = !ext(A, xkRoutine);
                    pushes = 1;
                    break;
                case opCALLM:
                    bad = x[0] >= names.size() || x[1] >= ncaches || !clsOrNone(x[2]);
                    // The A arguments and one value more, the object. A result is always counted,
                    // so a call used as a statement must drop it with a pop.
                    pops = int(A) + 1;
                    pushes = 1;
                    break;
                case opGETP:
                    bad = A >= names.size() || x[0] >= ncaches || !clsOrNone(x[1]);
                    pops = 1;
                    pushes = 1;
                    break;
                case opSETP:
                    bad = A >= names.size() || x[0] >= ncaches || !clsOrNone(x[1]);
                    pops = 2;
                    break;
                case opGETIX:
                case opSETIX:
                    bad = (x[0] != kNoIndex && x[0] >= names.size()) || x[1] >= ncaches || !clsOrNone(x[2]) || A > 64;
                    // A index values and the object, plus the new value when storing. With A = 2,
                    // reading pops 3 and pushes 1, while storing pops 4 and pushes nothing.
                    pops = int(A) + (op == opSETIX ? 2 : 1);
                    pushes = op == opGETIX ? 1 : 0;
                    break;
                case opCALLC:
                    bad = !ext(x[0], xkClass) || x[1] >= names.size() || x[2] >= ncaches || A > 256;
                    pops = int(A);
                    pushes = 1;
                    break;
                case opRET:
                    terminal = true;
                    break;
                case opLINE:
                    bad = A >= positions.size();
                    needZero = true;
                    break;
                case opNEWARR:
                    bad = A >= arrTypes.size();
                    pushes = 1;
                    break;
                case opAGET:
                    bad = A == 0 || A > 8;
                    pops = int(A) + 1;
                    pushes = 1;
                    break;
                case opASET:
                    bad = A == 0 || A > 8;
                    pops = int(A) + 2;
                    break;
                case opINTR: {
                    // The operand holds two numbers: the low 12 bits are the intrinsic's id, the
                    // rest its argument count. An A of 0x2001 is id 1 with 2 arguments.
                    uint32_t id = A & 0xFFF, argc = A >> 12;
                    bad = id >= inCount || argc > 256;
                    pops = int(argc);
                    pushes = IntrinsicResult(id) ? 1 : 0;
                    break;
                }
                case opFMT:
                    bad = A > 1;
                    pops = 2 + int(A);
                    pushes = 1;
                    break;
                case opTRYE:
                case opTRYF:
                    needZero = true;
                    // The handler is a jump target too, entered with an empty stack. That is why
                    // the instruction itself demands depth 0: values beneath it would have no
                    // agreed place there.
                    targets.push_back({A, 0});
                    break;
                case opPOPTRY:
                case opENTERFIN:
                case opENDFIN:
                case opENDEXC:
                    needZero = true;
                    break;
                case opCALLFIN:
                    needZero = true;
                    // Execution does not fall through to the next word. Both the block at A and
                    // the place at x[0] are followed, each with an empty stack.
                    terminal = true;
                    targets.push_back({A, 0});
                    targets.push_back({x[0], 0});
                    break;
                case opGETEXC:
                    pushes = 1;
                    break;
                case opCHKEXC:
                    needZero = true;
                    bad = !ext(A, xkClass);
                    // Two paths leave this instruction, the next one and x[0], and both are
                    // checked with the same empty stack.
                    targets.push_back({x[0], 0});
                    break;
                case opRAISE:
                    pops = 1;
                    terminal = true;
                    break;
                case opRERAISE:
                    terminal = true;
                    break;
                case opSTRAPPL:
                    bad = !local(A);
                    pops = 1;
                    break;
                case opSTRAPPG:
                    bad = A >= globals.size();
                    pops = 1;
                    break;
                case opINCL:
                    bad = !local(A);
                    break;
                case opINCG:
                    bad = A >= globals.size();
                    break;
                default:
                    bad = true;
            }
            if (bad) {
                error = std::wstring(L"bad operand of ") +
                        std::wstring(kOpNames[op], kOpNames[op] + std::strlen(kOpNames[op])) + where();
                return false;
            }
            if (needZero && d != 0) {
                error = L"a statement starts with values on the stack" + where();
                return false;
            }
            // Comes before the subtraction below, so that after cannot be negative and the casts
            // to unsigned keep their meaning.
            if (d < pops) {
                error = L"the stack runs empty" + where();
                return false;
            }
            int32_t after = d - pops + pushes;
            if (uint32_t(after) > kMaxDepth || uint32_t(d) > kMaxDepth) {
                error = L"the stack grows too deep" + where();
                return false;
            }
            if (uint32_t(after) > maxDepth) maxDepth = uint32_t(after);
            if (uint32_t(d) > maxDepth) maxDepth = uint32_t(d);
            for (auto& t : targets) {
                // The kept jumps carry the full depth to their target: from depth 3, opJFK arrives
                // with 3 and falls through with 2, while opJF gives 2 on both paths. The other
                // jumps pop nothing, so d is right for them.
                int32_t td = op == opJFK || op == opJTK ? d : op == opJF || op == opJT ? after : d;
                if (!flow(t.first, td)) return false;
            }
            if (!terminal) {
                std::size_t next = i + 1 + kOpExtra[op];
                // An instruction that can fall through must have one after it, so the last one
                // reached has to be a return, a jump or a raise.
                if (next >= n) {
                    error = L"the code runs off its end" + where();
                    return false;
                }
                if (!flow(next, after)) return false;
            }
        }
        // One more than the greatest depth seen on any path, so it is at least 1 even for code
        // that pushes nothing. It is worked out here and not read from the IL.
        r.maxStack = maxDepth + 1;
    }
    return true;
}

} // namespace qv::fs
