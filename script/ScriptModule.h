// The compiled form of one script: routines of 32-bit instruction words over a value stack,
// constants, the names the code reaches outside itself (relinked by name when loaded), array
// types and source positions. The IL writer and reader (ScriptIL.cpp) store exactly this;
// the verifier proves every jump, index and stack depth before anything runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptValue.h"

namespace qv {
class TfsScript;
class TfsClassVariable;
struct TfsItem;
struct TfsMember;
} // namespace qv

namespace qv::fs {

// Instruction words: the opcode in the low 8 bits, operand A in the high 24 (unsigned;
// PUSHI's is signed), followed by the listed number of extra words.
//   X(name, extra words)
// clang-format off
#define QV_FS_OPCODES(X) \
    X(NOP, 0) X(PUSHK, 0) X(PUSHI, 0) X(PUSHNIL, 0) X(PUSHEMPTY, 0) X(PUSHBOOL, 0) \
    X(POP, 0) X(DUP, 0) X(LOADL, 0) X(STOREL, 0) X(REFL, 0) X(LOADP, 0) \
    X(STOREP, 0) X(LOADG, 0) X(STOREG, 0) X(REFG, 0) X(LOADO, 1) X(STOREO, 1) \
    X(REFO, 1) X(LOADOP, 1) X(STOREOP, 1) X(LOADX, 0) X(STOREX, 0) X(REFX, 0) \
    X(CONV, 0) X(ORD, 0) X(ADDI, 0) X(SUBI, 0) X(MULI, 0) X(IDIVI, 0) \
    X(MODI, 0) X(NEGI, 0) X(ADDF, 0) X(SUBF, 0) X(MULF, 0) X(DIVF, 0) \
    X(NEGF, 0) X(ADDS, 0) X(ADD, 0) X(SUB, 0) X(MUL, 0) X(DIV, 0) \
    X(IDIV, 0) X(MOD, 0) X(AND, 0) X(OR, 0) X(XOR, 0) X(SHL, 0) \
    X(SHR, 0) X(NEG, 0) X(NOT, 0) X(EQ, 0) X(NE, 0) X(LT, 0) \
    X(GT, 0) X(LE, 0) X(GE, 0) X(EQI, 0) X(NEI, 0) X(LTI, 0) \
    X(GTI, 0) X(LEI, 0) X(GEI, 0) X(IN, 0) X(SETUNION, 0) X(SETDIFF, 0) \
    X(SETINTER, 0) X(SETLE, 0) X(SETGE, 0) X(SETNEW, 0) X(SETINCL, 0) X(SETRANGE, 0) \
    X(IS, 0) X(AS, 0) X(CAST, 0) X(JMP, 0) X(JF, 0) X(JT, 0) \
    X(JFK, 0) X(JTK, 0) X(CALL, 0) X(CALLX, 0) X(CALLM, 3) X(GETP, 2) \
    X(SETP, 2) X(GETIX, 3) X(SETIX, 3) X(CALLC, 3) X(RET, 0) X(LINE, 0) \
    X(NEWARR, 0) X(AGET, 0) X(ASET, 0) X(INTR, 0) X(FMT, 0) X(TRYE, 0) \
    X(TRYF, 0) X(POPTRY, 0) X(ENTERFIN, 0) X(CALLFIN, 1) X(ENDFIN, 0) X(GETEXC, 0) \
    X(ENDEXC, 0) X(RAISE, 0) X(RERAISE, 0) X(CHKEXC, 1) X(PUSHPROC, 0) X(PUSHPROCX, 0) \
    X(STRAPPL, 0) X(STRAPPG, 0) X(INCL, 1) X(INCG, 1) X(COPYARR, 0)
// clang-format on

enum TOp : uint8_t {
#define QV_FS_ENUM(n, e) op##n,
    QV_FS_OPCODES(QV_FS_ENUM)
#undef QV_FS_ENUM
        opCount
};
extern const uint8_t kOpExtra[opCount];
extern const char* const kOpNames[opCount];

// Intrinsics of INTR (A = id | argc << 12).
enum TIntrinsic : uint16_t {
    inLength,
    inHigh,
    inLow,
    inSetLength,
    inInc,
    inDec,
    inOrd,
    inChr,
    inSucc,
    inPred,
    inAssigned,
    inWrite,
    inWriteLn,
    inCopy,
    inInclude,
    inExclude,
    inDelete,
    inInsert,
    inOdd,
    inVarArrayOf,
    inMakeArray,
    inCount
};

// True for the intrinsics that leave a value.
bool IntrinsicResult(uint32_t id);

constexpr uint32_t kNoIndex = 0xFFFFFF;

struct TParamInfo {
    TUStr name;
    TUStr typeName;
    uint8_t conv = 0;
    bool byRef = false;
    bool isConst = false;
    int32_t defConst = -1; // constant index of the default value
};

class TModule;

class TRoutine {
public:
    TUStr name;
    bool isFunction = false;
    bool isMain = false;
    uint8_t resultConv = 0;
    TUStr resultType;
    std::vector<TParamInfo> params;
    uint32_t nlocals = 0; // params first, then Result (functions), then the rest
    std::vector<uint8_t> localConv;
    std::vector<int32_t> localInit; // constant index (arrays: array type index | 0x40000000) or -1
    int32_t parent = -1;            // lexically enclosing routine, -1 for a top-level one
    std::vector<uint32_t> code;
    // derived when the module is verified
    uint32_t maxStack = 0;
    uint32_t level = 0; // nesting depth: 0 for top-level routines and the main block
    TModule* module = nullptr;
    int ResultSlot() const { return isFunction ? int(params.size()) : -1; }
};

enum TExternKind : uint8_t { xkVariable, xkFunction, xkClass, xkRoutine };

struct TExtern {
    TExternKind kind = xkVariable;
    TUStr name;
    int32_t argc = 0;        // calls: the number of arguments every call site passes
    bool isFunction = false; // calls: leaves a result
    // resolved by Link (not stored)
    TValue* var = nullptr;
    uint8_t conv = 0; // variables: the store conversion
    TfsItem* func = nullptr;
    const TRoutine* routine = nullptr;
    TfsClassVariable* cls = nullptr;
    std::vector<bool> byRefParams;
};

struct TArrType {
    uint8_t akind = 0; // TArrRep::TArrKind
    std::vector<int32_t> low, high;
    uint8_t elemConv = 0;
    int32_t elemInit = -1; // constant index of the element default, or an array type | 0x40000000
};

struct TPosInfo {
    uint32_t unit = 0, line = 0, col = 0;
};

struct TGlobalInfo {
    TUStr name;
    TUStr typeName;
    uint8_t conv = 0;
    int32_t init = -1; // as TRoutine::localInit
    bool isConst = false;
};

// The inline cache of one member site: the class it last saw and the member it found.
struct TMemberCache {
    const TfsClassVariable* cls = nullptr;
    TfsMember* member = nullptr;
};

class TModule {
public:
    std::vector<TValue> consts;
    std::vector<TUStr> names;
    std::vector<TExtern> externs;
    std::vector<TGlobalInfo> globals;
    std::vector<TArrType> arrTypes;
    std::vector<TUStr> units; // [0] is the script's own text ("")
    std::vector<TPosInfo> positions;
    std::vector<std::unique_ptr<TRoutine>> routines; // [0] the main block
    uint32_t ncaches = 0;
    // run time
    std::vector<TMemberCache> caches;
    TfsScript* owner = nullptr;

    // Checks every routine (indices, jumps, stack depths) and fills maxStack and level;
    // false with a message naming the routine when the code is unsound.
    bool Verify(std::wstring& error);
    std::wstring PositionText(uint32_t pos) const; // "line:col"
};

// IL: the module as bytes, and back. Read fails with a message for a changed version, a
// damaged file (checksum) or any structural fault; it never reads past size.
constexpr uint16_t kILVersion = 1;
std::vector<uint8_t> WriteIL(const TModule& m);
std::unique_ptr<TModule> ReadIL(const uint8_t* data, std::size_t size, std::wstring& error);

} // namespace qv::fs
