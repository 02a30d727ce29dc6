/*
 * Compiles the text of a script into a TModule. The parser builds a tree; the statement and
 * expression methods walk it and append code words to the current routine, and an expression
 * method returns the static type of the value it left on the operand stack. Run sets the order:
 * units are included, module-wide names are declared, routine bodies are compiled and the main
 * block comes last, so a routine can call one declared after it. The stack of TFuncCtx in FFuncs
 * holds the scopes, loops, try blocks and WITH objects that name lookup and jumps depend on.
 * Forward jumps go out with target 0 and are patched once the destination is known. An error
 * throws ECompileFailure, so a caller never receives a half-built module.
 */
#include "script/ScriptCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "script/ScriptParser.h"
#include "script/ScriptTypes.h"

namespace qv::fs {

// Tells the units that need no source text. IncludeUnits skips them before it asks the host, so
// OnGetUnit does not hear of these names.
bool IsBuiltinUnit(TUView name) {
    // Entries have to be in upper case: the name is upper-cased before an exact comparison, so an
    // entry in mixed case would not match anything.
    static const char16_t* const kUnits[] = {u"SYSTEM",   u"SYSUTILS",  u"CLASSES",  u"VARIANTS", u"MATH",
                                             u"STRUTILS", u"DATEUTILS", u"WINDOWS",  u"MESSAGES", u"FORMS",
                                             u"DIALOGS",  u"CONTROLS",  u"GRAPHICS", u"STDCTRLS", u"EXTCTRLS",
                                             u"COMCTRLS", u"TYPES",     u"CHARACTER"};
    TUStr up = AsciiUpper(name);
    for (const char16_t* u : kUnits)
        if (up == u) return true;
    return false;
}

namespace {

// The compiler's view of something callable, whether declared in this script, in a parent script
// or by the host. The vectors run in parallel with one entry per parameter, so whoever adds a
// parameter must push to every one of them.
struct TCallSig {
    std::wstring name;
    bool isFunction = false;
    PTypeRef result;
    std::vector<PTypeRef> types;
    std::vector<bool> byRef, isConst, openArray, hasDef;
    // Where hasDef is false this holds an empty TValue, which keeps the positions equal to those
    // of types.
    std::vector<TValue> defs;
    // Counts back over the trailing parameters that have defaults: for (a; b = 1; c = 2) the count
    // goes 3, 2, 1 and the result is 1. A parameter without a default stops it, so everything up
    // to that one has to be written in the call.
    std::size_t Required() const {
        std::size_t n = types.size();
        while (n > 0 && hasDef[n - 1]) --n;
        return n;
    }
};

// What a name stands for. The kind decides which of the other fields mean anything; the rest keep
// their defaults, so test kind before reading index, value, cls or item.
struct TSym {
    enum Kind { sLocal, sGlobal, sConst, sRoutine, sType, sExtVar, sExtFunc, sExtRoutine, sClass, sIntrinsic };
    Kind kind = sLocal;
    PTypeRef type;
    // For sLocal the slot in its routine's frame, for sGlobal the position in FM->globals, for
    // sRoutine the position in both FM->routines and FSigs.
    uint32_t index = 0;
    // The nesting level of the routine that owns the slot. Code generation mostly uses the level
    // Lookup reports; this one matters when ResultSym turns a function's name into its result
    // slot.
    uint32_t level = 0;
    bool byRef = false;
    bool readOnly = false;
    TValue value;
    TfsClassVariable* cls = nullptr;
    TfsItem* item = nullptr;
    const TRoutine* extRoutine = nullptr;
    // The position in kIntrinsics, or -1 for a symbol of another kind.
    int intrinsic = -1;
    int resultOf = -1; // sRoutine: a function whose name inside its body stands for its result
};

// What an expression method reports about the code it has just emitted: the static type and, when
// known at compile time, the value. Callers dereference type without a test, so a returned TX has
// to carry one; a call that leaves nothing on the stack reports VoidType.
struct TX {
    PTypeRef type;
    bool isConst = false;
    TValue cval;
    TX() = default;
    TX(PTypeRef t) : type(std::move(t)) {}
    TX(PTypeRef t, bool c, TValue v) : type(std::move(t)), isConst(c), cval(std::move(v)) {}
};

// The jumps out of a loop body that wait for their target. tryDepth is the number of try blocks
// open when the loop began, so that break and continue leave just the ones opened inside it.
struct TLoopCtx {
    std::vector<uint32_t> breaks, continues;
    std::size_t tryDepth;
};

// The part of a try statement being compiled. Jump needs it, because leaving a protected body, a
// handler and a finally part takes different instructions.
enum TTryKind { tkExceptBody, tkFinallyBody, tkInHandler, tkInFinally };
struct TTryCtx {
    TTryKind kind;
    std::vector<uint32_t> finFixups; // CALLFIN sites that need the finally label
    int32_t finLabel = -1;
};

// An open WITH object: the hidden slot that holds it, the level of the routine owning that slot,
// and its static type. With refuses anything but a class type, so type->cls can be used for member
// lookup.
struct TWithCtx {
    uint32_t local;
    uint32_t level;
    PTypeRef type;
};

// The state of one routine while its body is compiled. FFuncs stacks these from the outermost to
// the innermost, which is how a nested routine finds the variables and WITH objects of the
// routines around it.
struct TFuncCtx {
    TRoutine* r = nullptr;
    // The position of the routine in FM->routines, and by the same number in FSigs.
    uint32_t ridx = 0;
    uint32_t level = 0;
    // Innermost scope last, with upper-case keys. The first one holds parameters, result and
    // locals; an "on E: X do" handler adds its own for the time of its body.
    std::vector<std::unordered_map<TUStr, TSym>> scopes;
    std::vector<TLoopCtx> loops;
    std::vector<TTryCtx> tries;
    std::vector<TWithCtx> withs;
    // Jumps emitted by Exit; CompileRoutineBody points them at the closing LINE and RET once the
    // body is done.
    std::vector<uint32_t> exitFixups;
    uint32_t depth = 0; // operand stack depth while emitting (for checks only)
};

// The position of a name is its id, and Intrinsic switches on that id as a TIntrinsic value. The
// order here must therefore follow that enumeration: a name put in the middle of one list only
// would shift the meaning of those behind it.
const char16_t* const kIntrinsics[] = {u"LENGTH",  u"HIGH",    u"LOW",    u"SETLENGTH", u"INC",   u"DEC",     u"ORD",
                                       u"CHR",     u"SUCC",    u"PRED",   u"ASSIGNED",  u"WRITE", u"WRITELN", u"COPY",
                                       u"INCLUDE", u"EXCLUDE", u"DELETE", u"INSERT",    u"ODD"};

// Gives the position of the name in the table without regard to ASCII case, or -1. The table is in
// upper case for the same reason as the list of built-in units.
int IntrinsicOf(TUView name) {
    TUStr up = AsciiUpper(name);
    for (int i = 0; i < int(sizeof kIntrinsics / sizeof *kIntrinsics); ++i)
        if (up == kIntrinsics[i]) return i;
    return -1;
}

// Script text is kept as TUStr while messages and host names are std::wstring; this is the
// crossing between them.
std::wstring W(TUView s) { return FromU(s); }

// Holds the state of a single compilation. Run moves FM out at its end and leaves the other tables
// filled, so an object is good for one Run.
class TCompiler {
public:
    explicit TCompiler(TfsScript& s) : FScript(s) {}
    std::unique_ptr<TModule> Run();

private:
    TfsScript& FScript;
    std::unique_ptr<TModule> FM;
    // One scope for the module-wide names of the program and of its included units together. Two
    // units that declare the same variable, constant, type or routine therefore collide as
    // "Identifier redeclared".
    std::unordered_map<TUStr, TSym> FModuleScope;
    // Runs parallel to FM->routines. Entry 0 is an empty signature standing for $main, and
    // DeclareRoutine pushes to both lists together.
    std::vector<TCallSig> FSigs; // per routine
    std::vector<TFuncCtx*> FFuncs;
    // Upper-case name to its position in FM->names, so Foo and FOO share one entry.
    std::unordered_map<TUStr, uint32_t> FNameIdx;
    std::map<std::pair<int, TUStr>, uint32_t> FExternIdx;
    // Keeps a single TType for each host class, however often the class is mentioned.
    std::unordered_map<const TfsClassVariable*, PTypeRef> FClassTypes;
    // These trees have to outlive the compilation of bodies, since FPendingBodies points at
    // declarations inside them.
    std::vector<TProgram> FUnits; // included units, in inclusion order
    std::unordered_set<TUStr> FIncluded;
    // Routines already declared whose bodies wait to be compiled, each with the tree that has the
    // body and its routine index.
    std::vector<std::pair<const TRoutineDecl*, uint32_t>> FPendingBodies;
    // Indexes of routines announced with "forward" whose body has not turned up yet.
    // DeclareRoutine removes an entry when it meets the body.
    std::unordered_set<uint32_t> FForwards;
    uint32_t FCurUnit = 0;

    // A function's name inside its body, as an assignment target: its Result.
    void ResultSym(TSym& s, uint32_t& lvl) {
        // The new symbol keeps the false defaults of byRef and readOnly, so the result slot can be
        // stored to and referenced like a plain local. The level is that of the function itself: a
        // nested routine assigning to the name of the function around it reaches the outer frame.
        TSym r;
        r.kind = TSym::sLocal;
        r.index = uint32_t(s.resultOf);
        r.level = s.level;
        r.type = FSigs[s.index].result;
        lvl = s.level;
        s = r;
    }

    // Requires a context on the stack. Run empties FFuncs while module-wide declarations are
    // processed, so code reached from there has to work through the global flag or test
    // FFuncs.empty() first.
    TFuncCtx& F() { return *FFuncs.back(); }
    TRoutine& R() { return *F().r; }

    // ---- emitting
    uint32_t Here() { return uint32_t(R().code.size()); }
    // An instruction word has the opcode in its low 8 bits and the operand in the upper 24:
    // operand 3 appears as 0x300 plus the opcode. Operands must stay below 1 << 24, as higher bits
    // are shifted out.
    void Emit(TOp op, uint32_t a = 0) { R().code.push_back(uint32_t(op) | (a << 8)); }
    // Appends a full 32-bit word that belongs to the instruction before it. The number of these
    // words is fixed by the opcode, so the emitting places and the interpreter must agree on them.
    void Word(uint32_t w) { R().code.push_back(w); }
    // Returns the position of the jump so that its target can be filled in later with Patch or
    // PatchHere.
    uint32_t EmitJump(TOp op) {
        uint32_t at = Here();
        Emit(op, 0);
        return at;
    }
    // Replaces the 24-bit operand and keeps the opcode byte. Targets are absolute positions in the
    // same routine's code. Extra words such as the second one of CHKEXC have no opcode byte and
    // are written directly instead.
    void Patch(uint32_t at, uint32_t target) { R().code[at] = (R().code[at] & 0xFF) | (target << 8); }
    void PatchHere(uint32_t at) { Patch(at, Here()); }
    // Marks the source position of the code that follows. The position goes into a table of the
    // module and the instruction carries its index, since unit, line and column would not fit into
    // one operand.
    void EmitLine(const TPos& p) {
        uint32_t idx = uint32_t(FM->positions.size());
        FM->positions.push_back({uint32_t(p.unit), uint32_t(p.line), uint32_t(p.col)});
        Emit(opLINE, idx);
    }
    uint32_t Const(const TValue& v) {
        // small constant pools: a linear search keeps equal strings shared
        for (uint32_t i = 0; i < FM->consts.size(); ++i) {
            const TValue& c = FM->consts[i];
            // The subtype has to agree as well: the 32-bit 1 and the 64-bit 1 stay separate
            // constants, so a value keeps its width when loaded.
            if (c.kind == v.kind && c.sub == v.sub) {
                if ((v.kind == vkInt || v.kind == vkBool || v.kind == vkChar) && c.u.i == v.u.i) return i;
                // Compares the bits rather than the numbers. 0.0 and -0.0 are equal as numbers but
                // must not be merged, while a NaN, which is not equal to itself, still finds its
                // earlier entry.
                if (v.kind == vkFloat && std::memcmp(&c.u.d, &v.u.d, sizeof(double)) == 0) return i;
                if (v.kind == vkStr && c.StrView() == v.StrView()) return i;
            }
        }
        // Values of other kinds, such as sets and arrays, are not searched for and get a new entry
        // on each call.
        FM->consts.push_back(v);
        return uint32_t(FM->consts.size() - 1);
    }
    // Chooses an instruction that holds the value in its operand where there is one and falls back
    // to the constant pool otherwise.
    void PushConst(const TValue& v) {
        // The operand has 24 bits, so the immediate form covers -8388608 to 8388607; -1 goes out
        // as 0xFFFFFF. Larger numbers, and small ones marked as 64-bit, go through the pool.
        if (v.kind == vkInt && v.u.i >= -(1 << 23) && v.u.i < (1 << 23) && v.sub == isInt32)
            Emit(opPUSHI, uint32_t(v.u.i) & 0xFFFFFF);
        else if (v.kind == vkBool)
            Emit(opPUSHBOOL, v.u.i ? 1 : 0);
        else if (v.kind == vkObject && v.u.h == 0)
            Emit(opPUSHNIL);
        else if (v.kind == vkEmpty)
            Emit(opPUSHEMPTY);
        else
            Emit(opPUSHK, Const(v));
    }
    // Stores a member name once per module without regard to ASCII case; the spelling met first is
    // the one kept in FM->names.
    uint32_t Name(TUView n) {
        TUStr up = AsciiUpper(n);
        auto it = FNameIdx.find(up);
        if (it != FNameIdx.end()) return it->second;
        FM->names.emplace_back(n);
        FNameIdx[up] = uint32_t(FM->names.size() - 1);
        return uint32_t(FM->names.size() - 1);
    }
    // Hands out a fresh number at every call, so each member access in the code has a cache slot
    // of its own; ncaches ends up as the number of slots used.
    uint32_t Cache() { return FM->ncaches++; }
    // Records a reference to something outside the module once per kind and name, so a class and a
    // variable of the same name stay apart. argc and isFunc are taken from the first reference; a
    // later one with other values gets the entry as it stands.
    uint32_t Extern(TExternKind k, TUView name, int argc = 0, bool isFunc = false) {
        auto key = std::make_pair(int(k), AsciiUpper(name));
        auto it = FExternIdx.find(key);
        if (it != FExternIdx.end()) return it->second;
        TExtern e;
        e.kind = k;
        e.name.assign(name);
        e.argc = argc;
        e.isFunction = isFunc;
        FM->externs.push_back(std::move(e));
        uint32_t idx = uint32_t(FM->externs.size() - 1);
        FExternIdx[key] = idx;
        return idx;
    }
    // Adds a slot to the frame of the current routine and returns its number. Hidden slots for
    // loop limits, case selectors and WITH objects come from here too. Slots are not given back,
    // so neighbouring loops each have their own. An init of -1 means no start value.
    uint32_t AddLocal(uint8_t conv, int32_t init = -1) {
        TRoutine& r = R();
        r.localConv.push_back(conv);
        r.localInit.push_back(init);
        return r.nlocals++;
    }

    // The one way out on an error found by the compiler itself. The unit name is filled in for
    // included units alone; for unit 0, the script's own text, it stays empty.
    [[noreturn]] void Fail(const TPos& p, std::wstring msg) {
        ECompileFailure f;
        f.message = std::move(msg);
        f.line = p.line;
        f.col = p.col;
        if (p.unit > 0 && std::size_t(p.unit) < FM->units.size()) f.unitName = W(FM->units[std::size_t(p.unit)]);
        throw f;
    }

    // ---- types
    PTypeRef ClassType(TfsClassVariable* cls) {
        auto it = FClassTypes.find(cls);
        if (it != FClassTypes.end()) return it->second;
        auto t = std::make_shared<TType>();
        t->kind = TType::kClass;
        t->conv = cvObject;
        t->name = cls->Name();
        t->cls = cls;
        FClassTypes[cls] = t;
        return t;
    }
    PTypeRef TypeOfName(TUView name, const TPos* pos);
    // Resolves a type name that comes from the host or from another module. A name that cannot be
    // resolved becomes Variant, so the checks are left to run time instead of failing the
    // compilation.
    PTypeRef SoftType(const std::wstring& name) {
        if (name.empty()) return VariantType();
        PTypeRef t = TypeOfName(ToU(name), nullptr);
        return t ? t : VariantType();
    }
    PTypeRef Type(const TTypeExpr& te);
    int32_t InitFor(const PTypeRef& t); // constant / array type index for a variable's start value
    uint32_t ArrType(const PTypeRef& t);
    bool Assignable(const PTypeRef& to, const TX& from) const;
    void CheckAssign(const PTypeRef& to, const TX& from, const TPos& pos);
    void EmitConvFor(const PTypeRef& to, const TX& from);

    // ---- symbols
    bool Lookup(TUView name, TSym& out, uint32_t& foundLevel);
    bool LookupExternal(TUView name, TSym& out);
    bool FindWithMember(TUView name, const TWithCtx*& with, TfsMember*& m);
    // Null means "not known at compile time", which covers Variants as well as a class without
    // that member. Callers use IsDynamicReceiver to tell whether a null result is an error.
    TfsMember* StaticMember(const PTypeRef& t, TUView name) {
        if (!t || t->kind != TType::kClass || !t->cls) return nullptr;
        return t->cls->Find(name);
    }
    // Receivers whose members are looked up when the statement runs: Variants, and objects known
    // just as TObject, which may really be of a class with more members.
    bool IsDynamicReceiver(const PTypeRef& t) const {
        return !t || t->kind == TType::kVariant || (t->kind == TType::kClass && t->cls && t->cls->Name() == L"TObject");
    }

    // ---- declarations
    void IncludeUnits(const std::vector<TUsesItem>& uses);
    void Declarations(const TDeclBlock& d, bool global);
    TValue ConstValue(const TExpr& e, PTypeRef& type);
    std::optional<TX> TryConst(const TExpr& e);
    void DeclareRoutine(const TRoutineDecl& d, bool global);
    void CompileRoutineBody(const TRoutineDecl& d, uint32_t ridx);
    TCallSig SigFromDecl(const TRoutineDecl& d);
    TCallSig SigFromHost(const TfsSignature& s);
    TCallSig SigFromRoutine(const TRoutine& r);

    // ---- statements
    void Statement(const TStmt& s);
    void Block(const std::vector<PStmt>& list);
    void Assign(const TExpr& target, const TExpr& value, const TPos& pos);
    void StoreTo(const TExpr& target, const std::function<TX()>& value, const TPos& pos);
    void If(const TStmt& s);
    void Case(const TStmt& s);
    void For(const TStmt& s);
    void While(const TStmt& s);
    void Repeat(const TStmt& s);
    void Try(const TStmt& s);
    void With(const TStmt& s);
    void Raise(const TStmt& s);
    void Jump(std::size_t targetTryDepth);
    void Exit(const TStmt& s);

    // ---- expressions
    TX Expr(const TExpr& e);
    TX Condition(const TExpr& e);
    TX Name(const TExpr& e, bool asCall, const std::vector<PExpr>* args, const TPos& pos);
    TX Member(const TExpr& e, const std::vector<PExpr>* args, bool call);
    TX Index(const TExpr& e);
    TX Call(const TExpr& e);
    TX Binary(const TExpr& e);
    TX Unary(const TExpr& e);
    TX SetLiteral(const TExpr& e, const PTypeRef& want);
    TX CallSig(const TCallSig& sig, const std::vector<PExpr>& args, const TPos& pos,
               const std::function<void()>& emitCall);
    void Args(const TCallSig& sig, const std::vector<PExpr>& args, const TPos& pos);
    void DynamicArgs(const std::vector<PExpr>& args);
    bool EmitRef(const TExpr& e, PTypeRef* type);
    TX Intrinsic(int id, const std::vector<PExpr>& args, const TPos& pos);
    TX Cast(const PTypeRef& to, const std::vector<PExpr>& args, const TPos& pos);
    void EmitLoadSym(const TSym& s, uint32_t level);
    bool IsSimpleVar(const TExpr& e);
};

// ------------------------------------------------------------------------------------------
// types

PTypeRef TCompiler::TypeOfName(TUView name, const TPos* pos) {
    // Searches the routine scopes from the inside out, then the module, the built-in types, and
    // the items of this script and its parents. With pos null an unknown name returns null instead
    // of throwing, which SoftType relies on.
    TUStr up = AsciiUpper(name);
    for (auto f = FFuncs.rbegin(); f != FFuncs.rend(); ++f)
        for (auto sc = (*f)->scopes.rbegin(); sc != (*f)->scopes.rend(); ++sc) {
            auto it = sc->find(up);
            if (it != sc->end()) {
                if (it->second.kind == TSym::sType) return it->second.type;
                // A variable or constant in a routine scope hides a type of the same name further
                // out, so the search ends here. At module level a name that is not a type lets the
                // search go on.
                if (pos) Fail(*pos, L"Type identifier expected");
                return nullptr;
            }
        }
    auto it = FModuleScope.find(up);
    if (it != FModuleScope.end() && it->second.kind == TSym::sType) return it->second.type;
    if (PTypeRef b = BuiltinType(name)) return b;
    // The nearest script is asked first, so its own class or type hides one of the same name in a
    // parent.
    for (TfsScript* s = &FScript; s; s = s->Parent()) {
        if (TfsItem* item = s->FindOwnItem(W(name))) {
            if (item->kind == TfsItem::ikClass) return ClassType(item->cls.get());
            if (item->kind == TfsItem::ikType && item->type) return item->type;
        }
    }
    if (pos) Fail(*pos, L"Undeclared identifier: '" + W(name) + L"'");
    return nullptr;
}

// Builds a new TType for each expression except a plain name, which gives the type it stands for.
// Evaluating an enumeration also declares its members. In "a, b: (x, y)" the expression is
// evaluated once per variable, which is why Assignable compares enumerations by member names and
// not by pointer.
PTypeRef TCompiler::Type(const TTypeExpr& te) {
    switch (te.kind) {
        case tyeName:
            return TypeOfName(te.name, &te.pos);
        case tyeEnum: {
            auto t = std::make_shared<TType>();
            t->kind = TType::kOrdinal;
            t->conv = cvEnum;
            t->isEnum = true;
            t->lo = 0;
            // (Red, Green, Blue) gets the bounds 0 and 2.
            t->hi = int64_t(te.enumNames.size()) - 1;
            for (const TUStr& n : te.enumNames) t->enumNames.push_back(W(n));
            // the names are constants of the scope the type is declared in
            auto& scope = FFuncs.empty() ? FModuleScope : F().scopes.back();
            for (std::size_t i = 0; i < te.enumNames.size(); ++i) {
                TSym s;
                s.kind = TSym::sConst;
                s.type = t;
                s.value = TValue::Int(int64_t(i));
                scope[AsciiUpper(te.enumNames[i])] = s;
            }
            return t;
        }
        case tyeRange: {
            PTypeRef lt, ht;
            // Both bounds must fold to constants; ConstValue reports an error at the bound that
            // does not.
            TValue lo = ConstValue(*te.lo, lt), hi = ConstValue(*te.hi, ht);
            auto t = std::make_shared<TType>();
            t->kind = TType::kOrdinal;
            // The lower bound settles the base type. 'a'..'z' is a Char range, a range of
            // enumeration members starts as a copy of that enumeration with its names, and the
            // remaining cases are 32-bit integers. The bounds are set afterwards, so the copy is
            // narrowed too.
            if (lt && lt->IsChar()) {
                t->conv = cvChar;
                t->name = L"Char";
            } else if (lt && lt->isEnum) {
                *t = *lt;
            } else {
                t->conv = cvInt32;
                t->name = L"Integer";
            }
            // Characters give their code straight from the stored integer, so 'a'..'z' becomes 97
            // to 122.
            t->lo = lo.kind == vkChar ? lo.u.i : lo.AsInt();
            t->hi = hi.kind == vkChar ? hi.u.i : hi.AsInt();
            if (t->lo > t->hi) Fail(te.pos, L"Lower bound greater than upper bound");
            return t;
        }
        case tyeSet: {
            PTypeRef base = Type(*te.elem);
            if (base->kind != TType::kOrdinal) Fail(te.pos, L"Ordinal type expected");
            int64_t lo = base->lo, hi = base->hi;
            // A set has room for 256 members, so the full Char range is cut down to the first 256
            // codes here instead of being refused below.
            if (base->IsChar() && base->hi == 65535) hi = 255;
            if (base->conv == cvByte) {
                lo = 0;
                hi = 255;
            }
            // Tests the adjusted bounds: 0..255 passes, 250..260 is refused. lo and hi serve this
            // check alone, and the set type keeps base unchanged.
            if (lo < 0 || hi > 255) Fail(te.pos, L"A set can hold the values 0 to 255 only");
            auto t = std::make_shared<TType>();
            t->kind = TType::kSet;
            t->conv = cvSet;
            t->name = L"set of " + base->name;
            t->base = base;
            return t;
        }
        case tyeArray: {
            auto t = std::make_shared<TType>();
            t->kind = TType::kArray;
            t->conv = cvArray;
            // "array of const" has no element type in the source; its elements are taken as
            // Variants so that values of mixed types can be passed.
            if (te.arrayOfConst) {
                t->dynamic = true;
                t->base = VariantType();
                t->name = L"array of const";
                return t;
            }
            t->base = Type(*te.elem);
            // No index ranges means a dynamic array, whose length is set at run time.
            if (te.dims.empty()) {
                t->dynamic = true;
                t->name = L"array of " + t->base->name;
                return t;
            }
            for (const PType& d : te.dims) {
                PTypeRef it = Type(*d);
                if (it->kind != TType::kOrdinal) Fail(d->pos, L"Ordinal type expected");
                // Bounds the span of one dimension at 64 * 1024 * 1024, so that a slip in a bound
                // is reported here and not as a huge allocation when the variable is created.
                if (it->hi - it->lo > 64 * 1024 * 1024) Fail(d->pos, L"Array is too large");
                // array[1..3, 0..1] gives the pairs (1, 3) and (0, 1), in source order.
                t->dims.emplace_back(int32_t(it->lo), int32_t(it->hi));
            }
            t->name = L"array of " + t->base->name;
            return t;
        }
    }
    Fail(te.pos, L"Type expected");
}

// Appends a description of the array type to the module and returns its position. There is no
// search for an equal one, so each variable of an array type adds its own.
uint32_t TCompiler::ArrType(const PTypeRef& t) {
    TArrType a;
    a.akind = t->dynamic ? TArrRep::akDynamic : TArrRep::akStatic;
    for (auto& d : t->dims) {
        a.low.push_back(d.first);
        a.high.push_back(d.second);
    }
    a.elemConv = t->base ? t->base->conv : uint8_t(cvVariant);
    // For an array of arrays this recurses and appends the inner description first. The position
    // returned below is taken after the outer one has been pushed, so it is still the right one.
    a.elemInit = t->base ? InitFor(t->base) : -1;
    FM->arrTypes.push_back(std::move(a));
    return uint32_t(FM->arrTypes.size() - 1);
}

int32_t TCompiler::InitFor(const PTypeRef& t) {
    // Bit 30 tells an index into arrTypes from an index into the constants: array type 2 comes
    // back as 0x40000002.
    if (t->kind == TType::kArray) return int32_t(ArrType(t)) | 0x40000000;
    TValue d = DefaultValue(t->conv);
    // A type whose default is the empty value needs no constant; -1 leaves the slot without a
    // start value.
    if (d.kind == vkEmpty) return -1;
    return int32_t(Const(d));
}

// Compares kinds only and lets through whatever can be settled at run time. It says nothing about
// how two classes are related; CheckAssign adds that.
bool TCompiler::Assignable(const PTypeRef& to, const TX& from) const {
    const TType& a = *to;
    const TType& b = *from.type;
    // With a Variant or an untyped parameter on either side the decision is left to the value
    // found at run time.
    if (a.kind == TType::kVariant || b.kind == TType::kVariant || b.kind == TType::kUntyped ||
        a.kind == TType::kUntyped)
        return true;
    if (b.kind == TType::kVoid) return false;
    bool aScalar = a.kind == TType::kOrdinal || a.kind == TType::kFloat || a.kind == TType::kString;
    bool bScalar = b.kind == TType::kOrdinal || b.kind == TType::kFloat || b.kind == TType::kString;
    // Any two scalars pass, with one test: two enumerations must have the same list of member
    // names.
    if (aScalar && bScalar) {
        // the dialect converts between numbers, strings and Booleans as Variants do; an
        // enumeration takes only its own values (or a plain integer)
        if (a.isEnum && b.isEnum) return a.enumNames == b.enumNames;
        return true;
    }
    if (a.kind == TType::kClass) return b.kind == TType::kClass || b.kind == TType::kNil;
    if (a.kind == TType::kSet) return b.kind == TType::kSet;
    if (a.kind == TType::kArray) return b.kind == TType::kArray;
    if (a.kind == TType::kProc) return b.kind == TType::kProc || b.kind == TType::kNil;
    return false;
}

// The throwing form of Assignable, with the test of class ancestry that needs both types. pos is
// where the message will point.
void TCompiler::CheckAssign(const PTypeRef& to, const TX& from, const TPos& pos) {
    if (!Assignable(to, from))
        Fail(pos, L"Incompatible types: '" + (to->name.empty() ? std::wstring(L"?") : to->name) + L"' and '" +
                      (from.type->name.empty() ? std::wstring(L"?") : from.type->name) + L"'");
    // It is enough that either class inherits from the other, so a value typed as a base class can
    // go into a variable of a derived class without a cast. A TObject target takes any class.
    if (to->kind == TType::kClass && from.type->kind == TType::kClass && to->cls && from.type->cls &&
        !from.type->cls->InheritsFrom(to->cls) && !to->cls->InheritsFrom(from.type->cls) &&
        to->cls->Name() != L"TObject")
        Fail(pos, L"Incompatible types: '" + to->name + L"' and '" + from.type->name + L"'");
}

// A value about to be passed where its static type is relied on: converted when its own type
// does not guarantee the representation.
void TCompiler::EmitConvFor(const PTypeRef& to, const TX& from) {
    const TType& a = *to;
    const TType& b = *from.type;
    // A Variant or untyped parameter accepts the value in whatever form it has.
    if (a.kind == TType::kVariant || a.kind == TType::kUntyped) return;
    // Takes the ordinal of a Boolean first, so that a number arrives and not a value still marked
    // as Boolean; a floating-point target then needs a second conversion.
    if (b.IsBoolean() && (a.IsInteger() || a.kind == TType::kFloat)) {
        Emit(opORD);
        if (a.kind == TType::kFloat) Emit(opCONV, a.conv);
        return;
    }
    if (a.conv == b.conv && a.kind == b.kind) return;
    // The narrower integer types fit into 32 bits and need nothing. A UInt32 argument for an
    // Integer parameter is left out here because 3000000000 would not fit, and so reaches the CONV
    // at the end.
    if (a.IsInteger() && b.IsInteger() && (a.conv == cvInt32 || a.conv == cvInt64) && b.conv != cvInt64 &&
        b.conv != cvUInt64 && b.conv != cvUInt32)
        return;
    if (a.conv == cvInt64 && b.IsInteger()) return;
    if (a.kind == TType::kClass && (b.kind == TType::kClass || b.kind == TType::kNil)) return;
    if (a.kind == TType::kArray && b.kind == TType::kArray) return;
    if (a.kind == TType::kSet && b.kind == TType::kSet) return;
    Emit(opCONV, a.conv);
}

// ------------------------------------------------------------------------------------------
// symbols

bool TCompiler::Lookup(TUView name, TSym& out, uint32_t& foundLevel) {
    // Resolves a name: routine scopes from the inside out, module scope, intrinsics, built-in
    // types, then the host and the parent scripts. foundLevel is written only when a scope has the
    // name, so read it for locals and not for intrinsics, types or external symbols.
    TUStr up = AsciiUpper(name);
    for (auto f = FFuncs.rbegin(); f != FFuncs.rend(); ++f)
        for (auto sc = (*f)->scopes.rbegin(); sc != (*f)->scopes.rend(); ++sc) {
            auto it = sc->find(up);
            if (it != sc->end()) {
                out = it->second;
                foundLevel = (*f)->level;
                return true;
            }
        }
    auto it = FModuleScope.find(up);
    if (it != FModuleScope.end()) {
        out = it->second;
        foundLevel = 0;
        return true;
    }
    // Intrinsics come after the scopes, so a script may declare its own Copy or Insert, and before
    // the host, so a host function with an intrinsic's name is hidden by it.
    int in = IntrinsicOf(name);
    if (in >= 0) {
        out = TSym();
        out.kind = TSym::sIntrinsic;
        out.intrinsic = in;
        return true;
    }
    if (PTypeRef b = BuiltinType(name)) {
        out = TSym();
        out.kind = TSym::sType;
        out.type = b;
        return true;
    }
    if (LookupExternal(name, out)) return true;
    return false;
}

// Looks through this script and then its parents. For a parent, the variables and routines of its
// compiled module come before the items registered with it.
bool TCompiler::LookupExternal(TUView name, TSym& out) {
    std::wstring wname = W(name);
    for (TfsScript* s = &FScript; s; s = s->Parent()) {
        // The script being compiled is skipped: its declarations are in FModuleScope, which Lookup
        // has already searched.
        if (s != &FScript && s->Module()) {
            TModule* pm = s->Module();
            // Runs from the end, so that a later declaration is preferred over an earlier one of
            // the same name.
            for (std::size_t i = pm->globals.size(); i-- > 0;)
                if (SameIdent(pm->globals[i].name, name)) {
                    out = TSym();
                    out.kind = TSym::sExtVar;
                    // Only the name of the type is carried over from the other module. One that
                    // means nothing in this script turns into Variant.
                    out.type = SoftType(W(pm->globals[i].typeName));
                    out.readOnly = pm->globals[i].isConst;
                    return true;
                }
            // Stops before index 0, which is $main. The test of parent keeps nested routines out,
            // since they cannot run without the frame of the routine around them.
            for (std::size_t i = pm->routines.size(); i-- > 1;)
                if (pm->routines[i]->parent < 0 && SameIdent(pm->routines[i]->name, name)) {
                    out = TSym();
                    out.kind = TSym::sExtRoutine;
                    out.extRoutine = pm->routines[i].get();
                    return true;
                }
        }
        if (TfsItem* item = s->FindOwnItem(wname)) {
            out = TSym();
            out.item = item;
            switch (item->kind) {
                case TfsItem::ikVariable:
                    out.kind = TSym::sExtVar;
                    out.type = SoftType(item->typeName);
                    return true;
                case TfsItem::ikConst:
                case TfsItem::ikEnumConst:
                    out.kind = TSym::sConst;
                    out.value = item->value;
                    out.type = item->type ? item->type : SoftType(item->typeName);
                    // When the host gave no usable type, the kind of the value supplies one. A
                    // constant with an integer value then takes part in typed integer code instead
                    // of the slower Variant operations.
                    if (out.type->kind == TType::kVariant) {
                        if (item->value.kind == vkInt)
                            out.type = item->value.sub == isInt64 ? Int64Type() : IntegerType();
                        else if (item->value.kind == vkFloat)
                            out.type = FloatType();
                        else if (item->value.kind == vkStr)
                            out.type = StringType();
                        else if (item->value.kind == vkBool)
                            out.type = BooleanType();
                    }
                    return true;
                case TfsItem::ikFunction:
                    out.kind = TSym::sExtFunc;
                    // The signature is not copied; Name reads it from out.item when the call is
                    // compiled.
                    return true;
                case TfsItem::ikClass:
                    out.kind = TSym::sClass;
                    out.cls = item->cls.get();
                    out.type = ClassType(out.cls);
                    return true;
                case TfsItem::ikType:
                    out.kind = TSym::sType;
                    out.type = item->type;
                    return true;
            }
        }
    }
    return false;
}

// Finds the innermost WITH object whose class has the member, going out through enclosing routines
// as well. The returned pointer leads into the withs vector, so it must be used before another
// WITH object is pushed or popped.
bool TCompiler::FindWithMember(TUView name, const TWithCtx*& with, TfsMember*& m) {
    for (auto f = FFuncs.rbegin(); f != FFuncs.rend(); ++f)
        for (auto w = (*f)->withs.rbegin(); w != (*f)->withs.rend(); ++w) {
            if (TfsMember* mm = StaticMember(w->type, name)) {
                with = &*w;
                m = mm;
                return true;
            }
        }
    return false;
}

// ------------------------------------------------------------------------------------------
// declarations

std::optional<TX> TCompiler::TryConst(const TExpr& e) {
    // Evaluates without emitting code. An empty result means "not a constant" and is no error, so
    // callers may try this first and compile normally afterwards. A set member outside 0 to 255 is
    // the case that fails outright.
    TX r;
    r.isConst = true;
    switch (e.kind) {
        case exInt:
            // A literal has the narrowest type that holds it: 2147483647 is an Integer, 2147483648
            // an Int64.
            r.type = (e.ival >= INT32_MIN && e.ival <= INT32_MAX) ? IntegerType() : Int64Type();
            r.cval = TValue::Int(e.ival, r.type == IntegerType() ? isInt32 : isInt64);
            return r;
        case exFloat:
            r.type = FloatType();
            r.cval = TValue::Float(e.fval);
            return r;
        case exString:
            // A literal of length 1 counts as a Char; the empty string and longer ones are
            // Strings.
            if (e.text.size() == 1) {
                r.type = CharType();
                r.cval = TValue::Char(e.text[0]);
            } else {
                r.type = StringType();
                r.cval = TValue::Str(e.text);
            }
            return r;
        case exNil:
            r.type = NilType();
            r.cval = TValue::Object(0);
            return r;
        case exName: {
            TSym s;
            uint32_t lvl;
            const TWithCtx* w;
            TfsMember* m;
            // A member of a WITH object hides a constant of the same name, and its value is not
            // known until run time.
            if (FindWithMember(e.text, w, m)) return std::nullopt;
            bool found = Lookup(e.text, s, lvl);
            if (found && s.kind == TSym::sConst) {
                r.type = s.type;
                r.cval = s.value;
                return r;
            }
            // True and False are not reserved: they get their usual meaning when no declaration
            // was found, so a script's own symbol of that name comes first.
            if ((!found || s.kind == TSym::sIntrinsic) && (SameIdent(e.text, u"True") || SameIdent(e.text, u"False"))) {
                r.type = BooleanType();
                r.cval = TValue::Bool(SameIdent(e.text, u"True"));
                return r;
            }
            return std::nullopt;
        }
        case exUnary: {
            auto a = TryConst(*e.left);
            if (!a) return std::nullopt;
            // If the evaluation throws, the expression counts as not constant; the caller then
            // either compiles the operator for run time or reports that a constant is expected.
            try {
                if (e.op == tMinus) {
                    r.type = a->type;
                    r.cval = NegateValue(a->cval);
                } else if (e.op == kwNot) {
                    r.type = a->type;
                    r.cval = NotValue(a->cval);
                } else
                    return std::nullopt;
            } catch (const EScriptError&) {
                return std::nullopt;
            }
            return r;
        }
        case exBinary: {
            // Ranges and Write formats are no values, and the class and set membership tests are
            // left to their instructions.
            if (e.op == tDotDot || e.op == tColon || e.op == kwIs || e.op == kwAs || e.op == kwIn) return std::nullopt;
            auto a = TryConst(*e.left);
            if (!a) return std::nullopt;
            auto b = TryConst(*e.right);
            if (!b) return std::nullopt;
            // Operators on sets are not folded, not even for two constant sets; the set
            // instructions do the work at run time.
            if (a->type->kind == TType::kSet || b->type->kind == TType::kSet) return std::nullopt;
            try {
                TBinOp op;
                switch (e.op) {
                    case tPlus:
                        op = boAdd;
                        break;
                    case tMinus:
                        op = boSub;
                        break;
                    case tStar:
                        op = boMul;
                        break;
                    case tSlash:
                        op = boDiv;
                        break;
                    case kwDiv:
                        op = boIntDiv;
                        break;
                    case kwMod:
                        op = boMod;
                        break;
                    case kwAnd:
                        op = boAnd;
                        break;
                    case kwOr:
                        op = boOr;
                        break;
                    case kwXor:
                        op = boXor;
                        break;
                    case kwShl:
                        op = boShl;
                        break;
                    case kwShr:
                        op = boShr;
                        break;
                    default: {
                        // The tests below name the results -1, 0 and 1 exactly. Any other result
                        // makes <> true and the other five comparisons false.
                        int c = CompareValues(a->cval, b->cval);
                        bool v = false;
                        switch (e.op) {
                            case tEq:
                                v = c == 0;
                                break;
                            case tNe:
                                v = c != 0;
                                break;
                            case tLt:
                                v = c == -1;
                                break;
                            case tGt:
                                v = c == 1;
                                break;
                            case tLe:
                                v = c == -1 || c == 0;
                                break;
                            case tGe:
                                v = c == 1 || c == 0;
                                break;
                            default:
                                return std::nullopt;
                        }
                        r.type = BooleanType();
                        r.cval = TValue::Bool(v);
                        return r;
                    }
                }
                r.cval = BinaryOp(op, a->cval, b->cval);
            } catch (const EScriptError&) {
                return std::nullopt;
            }
            // The type comes from the value computed, not from the operands: adding two integers
            // whose sum needs 64 bits is an Int64 when the result is marked so.
            if (r.cval.kind == vkStr) {
                r.type = StringType();
            } else if (r.cval.kind == vkFloat) {
                r.type = FloatType();
            } else if (r.cval.kind == vkBool) {
                r.type = BooleanType();
            } else {
                // Arithmetic on an enumeration member leaves the enumeration and gives a plain
                // Integer.
                r.type = (a->type->isEnum || b->type->isEnum) ? IntegerType()
                         : r.cval.sub == isInt64              ? Int64Type()
                                                              : IntegerType();
            }
            return r;
        }
        case exCall: {
            // a few functions of constants: Ord, Chr, High, Low, SizeOf-free forms
            if (e.left->kind != exName || e.args.size() != 1) return std::nullopt;
            TSym s;
            uint32_t lvl;
            if (!Lookup(e.left->text, s, lvl)) return std::nullopt;
            if (s.kind == TSym::sIntrinsic) {
                auto a = TryConst(*e.args[0]);
                if (!a) return std::nullopt;
                // Ord('A') folds to 65 and Chr(65) to 'A'. Calls of other intrinsics are left to
                // Intrinsic.
                TUStr n = AsciiUpper(e.left->text);
                if (n == u"ORD") {
                    r.type = IntegerType();
                    // Characters, Booleans and integers keep their ordinal in the same field, so
                    // it can be read without a conversion.
                    r.cval = TValue::Int(a->cval.kind == vkChar || a->cval.kind == vkBool || a->cval.kind == vkInt
                                             ? a->cval.u.i
                                             : a->cval.AsInt());
                    return r;
                }
                if (n == u"CHR") {
                    r.type = CharType();
                    r.cval = TValue::Char(TChar(a->cval.AsInt()));
                    return r;
                }
                return std::nullopt;
            }
            return std::nullopt;
        }
        case exSet: {
            // One bit for each possible member, 256 in four words.
            uint64_t bits[4] = {0, 0, 0, 0};
            PTypeRef base;
            // One element that is not constant makes the whole literal not constant; the bits
            // gathered so far are dropped with it.
            for (const PExpr& el : e.args) {
                int64_t lo, hi;
                if (el->kind == exBinary && el->op == tDotDot) {
                    auto a = TryConst(*el->left), b = TryConst(*el->right);
                    if (!a || !b) return std::nullopt;
                    lo = a->cval.kind == vkChar ? a->cval.u.i : a->cval.AsInt();
                    hi = b->cval.kind == vkChar ? b->cval.u.i : b->cval.AsInt();
                    base = a->type;
                } else {
                    auto a = TryConst(*el);
                    if (!a) return std::nullopt;
                    if (a->type->kind != TType::kOrdinal) return std::nullopt;
                    lo = hi = a->cval.kind == vkChar || a->cval.kind == vkBool ? a->cval.u.i : a->cval.AsInt();
                    base = a->type;
                }
                // Must come before the loop, whose shift turns the value into an index of bits. A
                // reversed range such as 5..3 passes and adds nothing.
                if (lo < 0 || hi > 255) Fail(el->pos, L"A set can hold the values 0 to 255 only");
                // Member 70 sets bit 6 of bits[1]: 70 >> 6 is 1 and 70 & 63 is 6.
                for (int64_t v = lo; v <= hi; ++v) bits[v >> 6] |= uint64_t(1) << (v & 63);
            }
            auto t = std::make_shared<TType>();
            t->kind = TType::kSet;
            t->conv = cvSet;
            t->name = L"set";
            // The element type is that of the last element; an empty set takes Integer.
            t->base = base ? base : IntegerType();
            r.type = t;
            r.cval = SetValue(bits);
            return r;
        }
        default:
            return std::nullopt;
    }
}

// For places where the language demands a constant: bounds, case labels, defaults, initial values.
// type receives the static type of the result.
TValue TCompiler::ConstValue(const TExpr& e, PTypeRef& type) {
    auto c = TryConst(e);
    if (!c) Fail(e.pos, L"Constant expression expected");
    type = c->type;
    return c->cval;
}

// Evaluates the types of a heading in the scopes open at this moment, so it has to run where the
// routine is declared and not when its body is compiled.
TCallSig TCompiler::SigFromDecl(const TRoutineDecl& d) {
    TCallSig s;
    s.name = W(d.name);
    s.isFunction = d.isFunction;
    s.result = d.isFunction ? Type(*d.result) : VoidType();
    for (std::size_t i = 0; i < d.params.size(); ++i) {
        // In "a, b: Integer" the type and the default are kept with b. The walk goes from a to the
        // first entry not marked sharesNext, here from 0 to 1.
        std::size_t j = i;
        while (j < d.params.size() && d.params[j].sharesNext) ++j;
        // Keeps the index in range if the last entry is marked as sharing too.
        if (j >= d.params.size()) j = d.params.size() - 1;
        const TParamDecl& holder = d.params[j];
        // Type and default are read from holder, but var, const and the name from the parameter's
        // own entry.
        const TParamDecl& p = d.params[i];
        PTypeRef t;
        if (holder.type) {
            t = Type(*holder.type);
        } else {
            t = std::make_shared<TType>();
            t->kind = TType::kUntyped;
            t->name = L"untyped";
        }
        s.types.push_back(t);
        s.byRef.push_back(p.byRef);
        s.isConst.push_back(p.isConst);
        // A parameter type without index ranges is an open array, and so is "array of const". Args
        // uses this to accept [a, b, c] as an array.
        s.openArray.push_back(holder.type && holder.type->kind == tyeArray && holder.type->dims.empty());
        if (holder.def) {
            PTypeRef dt;
            TValue v = ConstValue(*holder.def, dt);
            if (p.byRef) Fail(holder.def->pos, L"Default values are for value parameters only");
            s.hasDef.push_back(true);
            // Converted here once, because Args pushes a default as it is, without a conversion at
            // the call.
            s.defs.push_back(t->kind == TType::kVariant ? v : ConvertValue(t->conv, v));
        } else {
            // After one default the following parameters need one as well; otherwise leaving out
            // trailing arguments would be ambiguous.
            if (!s.hasDef.empty() && s.hasDef.back()) Fail(p.pos, L"Default value required for '" + W(p.name) + L"'");
            s.hasDef.push_back(false);
            s.defs.emplace_back();
        }
    }
    return s;
}

// Translates a signature registered by the host. Type names the compiler does not know become
// Variant, and a parameter without a type name is untyped.
TCallSig TCompiler::SigFromHost(const TfsSignature& h) {
    TCallSig s;
    s.name = h.name;
    s.isFunction = h.isFunction;
    s.result = h.isFunction ? SoftType(h.resultType) : VoidType();
    for (const TfsParam& p : h.params) {
        PTypeRef t;
        if (p.openArray) {
            t = std::make_shared<TType>();
            t->kind = TType::kArray;
            t->conv = cvArray;
            t->dynamic = true;
            t->base = SoftType(p.typeName);
            t->name = L"array of " + p.typeName;
        } else if (p.typeName.empty()) {
            t = std::make_shared<TType>();
            t->kind = TType::kUntyped;
        } else {
            t = SoftType(p.typeName);
        }
        s.types.push_back(t);
        s.byRef.push_back(p.byRef);
        s.isConst.push_back(p.isConst);
        s.openArray.push_back(p.openArray);
        s.hasDef.push_back(p.hasDefault);
        // Taken as the host gave it, with no conversion to the parameter type.
        s.defs.push_back(p.def);
    }
    return s;
}

// Rebuilds the signature of a routine in a parent script's module from the type names stored there
// by DeclareRoutine.
TCallSig TCompiler::SigFromRoutine(const TRoutine& r) {
    TCallSig s;
    s.name = W(r.name);
    s.isFunction = r.isFunction;
    s.result = r.isFunction ? SoftType(W(r.resultType)) : VoidType();
    for (const TParamInfo& p : r.params) {
        PTypeRef t = SoftType(W(p.typeName));
        s.types.push_back(t);
        s.byRef.push_back(p.byRef);
        s.isConst.push_back(p.isConst);
        s.openArray.push_back(false);
        s.hasDef.push_back(p.defConst >= 0);
        // A default is stored as an index into the constants of its own module. The value is
        // fetched from there, and PushConst puts it among the constants of the module being
        // compiled.
        s.defs.push_back(p.defConst >= 0 && r.module && std::size_t(p.defConst) < r.module->consts.size()
                             ? r.module->consts[std::size_t(p.defConst)]
                             : TValue());
    }
    return s;
}

// Registers the heading, giving the routine an index and a signature, and queues the body for
// later. Calls can then refer to the index before any code for the routine exists.
void TCompiler::DeclareRoutine(const TRoutineDecl& d, bool global) {
    auto& scope = global ? FModuleScope : F().scopes.back();
    TUStr up = AsciiUpper(d.name);
    auto it = scope.find(up);
    if (it != scope.end()) {
        if (it->second.kind == TSym::sRoutine && FForwards.count(it->second.index) && !d.isForward) {
            // the body of a forward declaration
            FForwards.erase(it->second.index);
            // The body takes over the index given to the forward declaration, so code that already
            // calls it stays valid. The signature from the forward heading remains in force.
            FPendingBodies.emplace_back(&d, it->second.index);
            return;
        }
        Fail(d.pos, L"Identifier redeclared: '" + W(d.name) + L"'");
    }
    auto r = std::make_unique<TRoutine>();
    r->name = d.name;
    r->isFunction = d.isFunction;
    r->module = FM.get();
    // -1 marks a module-level routine; otherwise this is the index of the enclosing one. The '@'
    // operator and lookups from child scripts test it to keep nested routines out.
    r->parent = global ? -1 : int32_t(F().ridx);
    // Module-level routines are at level 0 and each nesting adds 1. The difference between two
    // levels tells how many frames lie between a routine and a variable it uses.
    r->level = global ? 0 : F().level + 1;
    uint32_t idx = uint32_t(FM->routines.size());
    TCallSig sig = SigFromDecl(d);
    for (std::size_t i = 0; i < d.params.size(); ++i) {
        TParamInfo pi;
        pi.name = d.params[i].name;
        // The name of the type is kept as text so that a child script can rebuild the signature
        // with SigFromRoutine.
        pi.typeName = ToU(sig.types[i]->name);
        pi.conv = sig.types[i]->conv;
        pi.byRef = sig.byRef[i];
        pi.isConst = sig.isConst[i];
        if (sig.hasDef[i]) pi.defConst = int32_t(Const(sig.defs[i]));
        r->params.push_back(std::move(pi));
    }
    if (d.isFunction) {
        r->resultConv = sig.result->conv;
        r->resultType = ToU(sig.result->name);
    }
    // The two lists are extended together: idx, taken from the size before this line, must be the
    // position in both.
    FM->routines.push_back(std::move(r));
    FSigs.push_back(std::move(sig));
    TSym s;
    s.kind = TSym::sRoutine;
    s.index = idx;
    scope[up] = s;
    if (d.isForward)
        FForwards.insert(idx);
    else
        FPendingBodies.emplace_back(&d, idx);
}

// Enters the declarations of a program, unit or routine in source order, so a constant or type can
// use those before it but not those after it. With global set, variables go to the module,
// otherwise into the frame of the current routine.
void TCompiler::Declarations(const TDeclBlock& d, bool global) {
    auto scope = [&]() -> std::unordered_map<TUStr, TSym>& { return global ? FModuleScope : F().scopes.back(); };
    // bodies are compiled after all declarations: a routine may call one declared after it
    for (const TDeclBlock::TItem& it : d.order) {
        switch (it.kind) {
            case TDeclBlock::TItem::iConst: {
                const TConstDecl& c = d.consts[it.index];
                TUStr up = AsciiUpper(c.name);
                if (scope().count(up)) Fail(c.pos, L"Identifier redeclared: '" + W(c.name) + L"'");
                if (c.type) {
                    // a typed constant: a read-only variable with its value
                    PTypeRef t = Type(*c.type);
                    // The constant occupies a variable's slot with its value as start value;
                    // readOnly makes StoreTo and EmitRef refuse to change it.
                    TSym s;
                    s.type = t;
                    s.readOnly = true;
                    int32_t init = -1;
                    TValue v;
                    if (t->kind == TType::kArray) {
                        if (c.value->kind != exList) Fail(c.value->pos, L"'(' expected");
                        // Builds the value level by level. Within the dimensions of at, each
                        // parenthesised list becomes a row; below them the element is either a
                        // nested static array, which starts again at dimension 0, or a constant
                        // converted to the element type. ((1, 2), (3, 4)) for array[1..2, 0..1]
                        // gives two rows of two.
                        std::function<TValue(const TExpr&, const PTypeRef&, std::size_t)> build =
                            [&](const TExpr& e, const PTypeRef& at, std::size_t dim) -> TValue {
                            if (dim < at->dims.size()) {
                                const int32_t lo = at->dims[dim].first, hi = at->dims[dim].second;
                                // The list must have exactly as many elements as the range: three
                                // for 1..3.
                                if (e.kind != exList || e.args.size() != std::size_t(hi - lo + 1))
                                    Fail(e.pos, L"Number of elements differs from declaration");
                                std::vector<TValue> rows;
                                for (const PExpr& x : e.args) rows.push_back(build(*x, at, dim + 1));
                                return ArrayValue([&] {
                                    auto* a = NewArray(TArrRep::akStatic, {lo}, {hi}, TValue(), cvVariant);
                                    for (std::size_t k = 0; k < rows.size(); ++k) a->items[k] = rows[k];
                                    return a;
                                }());
                            }
                            PTypeRef et = at->base;
                            if (et->kind == TType::kArray && !et->dynamic) return build(e, et, 0);
                            PTypeRef ct;
                            TValue cv = ConstValue(e, ct);
                            return ConvertValue(et->conv, cv);
                        };
                        TValue arr = build(*c.value, t, 0);
                        // flatten nested rows into the array's own dimensions
                        if (t->dims.size() > 1) {
                            std::vector<int32_t> lo, hi;
                            for (auto& dd : t->dims) {
                                lo.push_back(dd.first);
                                hi.push_back(dd.second);
                            }
                            auto* flat =
                                NewArray(TArrRep::akStatic, lo, hi, DefaultValue(t->base->conv), t->base->conv);
                            std::size_t k = 0;
                            // Copies the rows depth first, so the last index varies fastest: ((1,
                            // 2), (3, 4)) is laid out as 1, 2, 3, 4. k counts across all rows and
                            // must not restart with a new one.
                            std::function<void(const TValue&, std::size_t)> walk = [&](const TValue& row,
                                                                                       std::size_t dim) {
                                for (const TValue& x : row.u.a->items) {
                                    if (dim + 1 < t->dims.size())
                                        walk(x, dim + 1);
                                    else
                                        flat->items[k++] = x;
                                }
                            };
                            walk(arr, 0);
                            arr = ArrayValue(flat);
                        } else {
                            // A single row needs no copying, but build made it with Variant
                            // elements, so the conversion and default of the declared element type
                            // are set here.
                            arr.u.a->elemConv = t->base->conv;
                            arr.u.a->elemDefault = DefaultValue(t->base->conv);
                        }
                        v = arr;
                    } else {
                        PTypeRef ct;
                        // Converted at compile time, so the stored value already has the declared
                        // representation.
                        v = ConvertValue(t->conv, ConstValue(*c.value, ct));
                    }
                    // This is the index of a finished value, for arrays too. InitFor instead
                    // returns an array type marked with bit 30, from which an array of default
                    // elements is made.
                    init = int32_t(Const(v));
                    if (global) {
                        TGlobalInfo g;
                        g.name = c.name;
                        g.typeName = ToU(t->name);
                        g.conv = t->conv;
                        g.init = init;
                        g.isConst = true;
                        FM->globals.push_back(std::move(g));
                        s.kind = TSym::sGlobal;
                        s.index = uint32_t(FM->globals.size() - 1);
                    } else {
                        s.kind = TSym::sLocal;
                        s.index = AddLocal(t->conv, init);
                        s.level = F().level;
                    }
                    scope()[up] = s;
                } else {
                    TSym s;
                    // An untyped constant has no storage. Its value is pushed wherever the name is
                    // used, and its type is that of the expression.
                    s.kind = TSym::sConst;
                    s.value = ConstValue(*c.value, s.type);
                    scope()[up] = s;
                }
                break;
            }
            case TDeclBlock::TItem::iType: {
                const TTypeDecl& t = d.types[it.index];
                TUStr up = AsciiUpper(t.name);
                if (scope().count(up)) Fail(t.pos, L"Identifier redeclared: '" + W(t.name) + L"'");
                TSym s;
                s.kind = TSym::sType;
                PTypeRef ty = Type(*t.type);
                // Naming a new type works on a copy, so the object that enumeration members
                // already point to keeps its own name. "T = Integer" is a plain alias and goes on
                // sharing the type.
                if (t.type->kind != tyeName) {
                    auto named = std::make_shared<TType>(*ty);
                    named->name = W(t.name);
                    ty = named;
                }
                s.type = ty;
                scope()[up] = s;
                break;
            }
            case TDeclBlock::TItem::iVar: {
                const TVarDecl& v = d.vars[it.index];
                // As with parameters, "a, b: T" keeps the type with the last name, and earlier
                // ones look ahead for it.
                std::size_t j = it.index;
                while (j < d.vars.size() && d.vars[j].sharesNext) ++j;
                const TVarDecl& holder = d.vars[std::min(j, d.vars.size() - 1)];
                TUStr up = AsciiUpper(v.name);
                if (scope().count(up)) Fail(v.pos, L"Identifier redeclared: '" + W(v.name) + L"'");
                PTypeRef t = Type(*holder.type);
                // The default of the type applies unless an initial value replaces it below; for
                // an array it is the marked array type index.
                int32_t init = InitFor(t);
                if (v.init) {
                    if (t->kind == TType::kArray) Fail(v.init->pos, L"Array variables cannot be initialized");
                    PTypeRef ct;
                    TValue cv = ConstValue(*v.init, ct);
                    init = int32_t(Const(ConvertValue(t->conv, cv)));
                }
                TSym s;
                s.type = t;
                if (global) {
                    TGlobalInfo g;
                    g.name = v.name;
                    g.typeName = ToU(t->name);
                    g.conv = t->conv;
                    g.init = init;
                    FM->globals.push_back(std::move(g));
                    s.kind = TSym::sGlobal;
                    s.index = uint32_t(FM->globals.size() - 1);
                } else {
                    s.kind = TSym::sLocal;
                    s.index = AddLocal(t->conv, init);
                    s.level = F().level;
                }
                scope()[up] = s;
                break;
            }
            case TDeclBlock::TItem::iRoutine:
                DeclareRoutine(*d.routines[it.index], global);
                break;
        }
    }
}

// Asks the host for each named unit, parses the text and goes on with the units that one uses. The
// result is FUnits, ordered so that a unit comes after those it depends on.
void TCompiler::IncludeUnits(const std::vector<TUsesItem>& uses) {
    for (const TUsesItem& u : uses) {
        if (IsBuiltinUnit(u.name)) continue;
        TUStr up = AsciiUpper(u.name);
        // the host hears of every naming (it may refuse a unit named twice); a unit's text is
        // compiled in once
        bool again = !FIncluded.insert(up).second;
        std::wstring text;
        if (FScript.OnGetUnit) {
            // A compile failure passes through with its own position. Any other exception from the
            // host is turned into a compile failure at the name in the uses clause, so the
            // script's author sees where it arose.
            try {
                FScript.OnGetUnit(FScript, W(u.name), text);
            } catch (const ECompileFailure&) {
                throw;
            } catch (const std::exception& e) {
                std::wstring msg;
                // The script's own error class has a wide message; for other exceptions what() is
                // read as UTF-8.
                if (auto* se = dynamic_cast<const EScriptError*>(&e))
                    msg = se->Message();
                else
                    msg = W(Utf8ToU(e.what()));
                Fail(u.pos, msg);
            }
        } else {
            Fail(u.pos, L"Unit '" + W(u.name) + L"' not found");
        }
        // An empty text means the host accepts the unit without source. A name seen before is
        // skipped here too, which ends the recursion when two units use each other.
        if (text.empty() || again) continue;
        // Index 0 is reserved in Run for the script itself, so the first included unit gets 1 and
        // Fail can tell the two apart by unit > 0.
        uint32_t unitIdx = uint32_t(FM->units.size());
        FM->units.push_back(u.name);
        TProgram p;
        uint32_t saved = FCurUnit;
        FCurUnit = unitIdx;
        try {
            p = ParseProgram(ToU(text), int(unitIdx));
        } catch (ECompileFailure& f) {
            // Errors from the parser get the unit's name here, as they do not go through Fail.
            f.unitName = W(u.name);
            throw;
        }
        // Comes before the push below, so the units this one uses are declared first and their
        // names are known to it.
        IncludeUnits(p.uses);
        FCurUnit = saved;
        FUnits.push_back(std::move(p));
    }
}

// ------------------------------------------------------------------------------------------
// the whole program

std::unique_ptr<TModule> TCompiler::Run() {
    FM = std::make_unique<TModule>();
    FM->owner = &FScript;
    // An empty name at position 0 stands for the script's own text.
    FM->units.emplace_back();
    TProgram prog = ParseProgram(ToU(FScript.Lines), 0);

    // $main has to be routine 0: the lookup in parent modules and the check for unsatisfied
    // forwards both start at 1 to leave it out.
    auto main = std::make_unique<TRoutine>();
    main->name = u"$main";
    main->isMain = true;
    main->module = FM.get();
    FM->routines.push_back(std::move(main));
    // Keeps FSigs in step with FM->routines.
    FSigs.emplace_back();

    TFuncCtx mainCtx;
    // The routine itself is owned through a unique_ptr, so this pointer stays valid while the list
    // of routines grows.
    mainCtx.r = FM->routines[0].get();
    mainCtx.ridx = 0;
    mainCtx.level = 0;
    mainCtx.scopes.emplace_back();
    FFuncs.push_back(&mainCtx);

    IncludeUnits(prog.uses);
    // declarations are module-wide: pop the main context while declaring
    FFuncs.clear();
    // Units go first, in inclusion order, so that the program can use what they declare.
    for (TProgram& u : FUnits) Declarations(u.decls, true);
    Declarations(prog.decls, true);
    // bodies of routines (nested ones are declared and compiled inside their parent's body)
    for (std::size_t i = 0; i < FPendingBodies.size(); ++i) {
        // Takes a copy of the pair. Compiling a body appends its nested routines to the same
        // vector, which may move the elements and leave a reference dangling.
        auto [decl, idx] = FPendingBodies[i];
        CompileRoutineBody(*decl, idx);
    }
    FPendingBodies.clear();
    FFuncs.push_back(&mainCtx);
    // The bodies of the units are compiled into $main ahead of the program's own, so they run
    // first, in inclusion order.
    for (TProgram& u : FUnits)
        if (u.body) Statement(*u.body);
    if (prog.body) Statement(*prog.body);
    // If the parser recorded no end position, the closing line is reported as 1:1.
    EmitLine(prog.endPos.line ? prog.endPos : TPos{1, 1, 0});
    Emit(opRET);
    FFuncs.pop_back();
    // forward declarations without a body
    for (std::size_t i = 1; i < FM->routines.size(); ++i)
        if (FM->routines[i]->code.empty())
            Fail(TPos{1, 1, 0}, L"Unsatisfied forward or external declaration: '" + W(FM->routines[i]->name) + L"'");
    return std::move(FM);
}

// Compiles one body together with the routines nested in it. The frame starts with the parameters
// from slot 0, followed by the result of a function and then the locals. Exit stores through
// ResultSlot(), which has to name the same slot.
void TCompiler::CompileRoutineBody(const TRoutineDecl& d, uint32_t ridx) {
    TRoutine& r = *FM->routines[ridx];
    // a forward heading and its body must agree
    if (!r.code.empty()) Fail(d.pos, L"Identifier redeclared: '" + W(d.name) + L"'");
    TFuncCtx ctx;
    ctx.r = &r;
    ctx.ridx = ridx;
    ctx.level = r.level;
    ctx.scopes.emplace_back();
    FFuncs.push_back(&ctx);
    // A reference into a vector that grows when nested routines are declared. It must not be used
    // after the call of Declarations below.
    const TCallSig& sig = FSigs[ridx];
    if (!d.params.empty() || d.body) {
        // parameters of the body's own heading (for a forward declaration, the same list)
    }
    r.nlocals = 0;
    r.localConv.clear();
    r.localInit.clear();
    for (std::size_t i = 0; i < sig.types.size(); ++i) {
        // No start value: the arguments of the call fill these slots.
        uint32_t li = AddLocal(sig.types[i]->conv);
        TSym s;
        s.kind = TSym::sLocal;
        s.type = sig.types[i];
        s.index = li;
        s.level = ctx.level;
        s.byRef = sig.byRef[i];
        // A const parameter can be read but neither assigned nor passed on as a var argument.
        s.readOnly = sig.isConst[i];
        // The names in the body's own heading count. If that heading leaves out the parameters,
        // those of the forward declaration are used.
        TUStr pname = i < d.params.size() ? d.params[i].name : r.params[i].name;
        ctx.scopes.back()[AsciiUpper(pname)] = s;
    }
    if (r.isFunction) {
        // The result has a slot like a local and starts with the default of its type, so a
        // function that assigns nothing still returns a defined value.
        uint32_t li = AddLocal(sig.result->conv, InitFor(sig.result));
        TSym s;
        s.kind = TSym::sLocal;
        s.type = sig.result;
        s.index = li;
        s.level = ctx.level;
        ctx.scopes.back()[u"RESULT"] = s;
        // The function's own name has two meanings in its body. Read or called, it is the routine;
        // as an assignment target or reference, resultOf leads to the result slot through
        // ResultSym.
        TSym self;
        self.kind = TSym::sRoutine;
        self.index = ridx;
        self.resultOf = int(li);
        self.level = ctx.level;
        ctx.scopes.back()[AsciiUpper(d.name)] = self;
    }
    // nested declarations: their routines go to the pending list of this body
    std::size_t pendingBase = FPendingBodies.size();
    Declarations(d.decls, false);
    std::vector<std::pair<const TRoutineDecl*, uint32_t>> nested(FPendingBodies.begin() + std::ptrdiff_t(pendingBase),
                                                                 FPendingBodies.end());
    // The nested routines are taken off the list before they are compiled. Left there, Run would
    // compile them again, without the context of the routine around them.
    FPendingBodies.resize(pendingBase);
    // Done while ctx is still on FFuncs, so the nested bodies can see the locals declared above.
    // Their code goes into their own routines and does not mix with this one.
    for (auto& [nd, ni] : nested) CompileRoutineBody(*nd, ni);
    Statement(*d.body);
    for (uint32_t at : ctx.exitFixups) PatchHere(at);
    // Each Exit lands here. Since every body ends with these instructions, empty code can serve
    // elsewhere as the sign that a routine has no body yet.
    EmitLine(d.endPos);
    Emit(opRET);
    FFuncs.pop_back();
}

// ------------------------------------------------------------------------------------------
// statements

void TCompiler::Block(const std::vector<PStmt>& list) {
    for (const PStmt& s : list) Statement(*s);
}

// Emits the code of one statement. A statement leaves the operand stack as it found it, because
// loops run the same code many times and jumps join paths that must agree on the depth.
void TCompiler::Statement(const TStmt& s) {
    switch (s.kind) {
        case stEmpty:
            return;
        case stBlock:
            Block(s.list);
            return;
        case stAssign:
            EmitLine(s.pos);
            Assign(*s.target, *s.value, s.pos);
            return;
        case stAddAssign: {
            EmitLine(s.pos);
            TExpr sum(exBinary, s.pos);
            sum.op = tPlus;
            // the target is read once for the sum and written once
            StoreTo(
                *s.target,
                [&]() {
                    // Runs inside StoreTo, after any object and indexes of the target have been
                    // pushed, so the sum ends up on top where the store expects it.
                    TX a = Expr(*s.target);
                    TX b = Expr(*s.value);
                    if (a.type->IsInteger() && b.type->IsInteger()) {
                        Emit(opADDI);
                        return TX{Int64Type()};
                    }
                    if (a.type->IsStringLike() && b.type->IsStringLike()) {
                        Emit(opADDS);
                        return TX{StringType()};
                    }
                    Emit(opADD);
                    return TX{VariantType()};
                },
                s.pos);
            return;
        }
        case stCall: {
            EmitLine(s.pos);
            TX r;
            const TExpr& e = *s.target;
            // A routine named without parentheses is a call as well, so plain names and members
            // are compiled with the call flag set.
            if (e.kind == exCall)
                r = Call(e);
            else if (e.kind == exName)
                r = Name(e, true, nullptr, e.pos);
            else if (e.kind == exMember)
                r = Member(e, nullptr, true);
            else
                Fail(s.pos, L"Statement expected");
            // A function called as a statement leaves its result on the stack; it is dropped here.
            // Procedures report VoidType and leave nothing to drop.
            if (r.type->kind != TType::kVoid) Emit(opPOP);
            return;
        }
        case stIf:
            If(s);
            return;
        case stCase:
            Case(s);
            return;
        case stFor:
            For(s);
            return;
        case stWhile:
            While(s);
            return;
        case stRepeat:
            Repeat(s);
            return;
        case stTry:
            Try(s);
            return;
        case stRaise:
            Raise(s);
            return;
        case stWith:
            With(s);
            return;
        case stBreak:
        case stContinue: {
            EmitLine(s.pos);
            if (F().loops.empty()) Fail(s.pos, L"BREAK or CONTINUE outside of loop");
            TLoopCtx& l = F().loops.back();
            // The try blocks opened inside the loop are left first; the jump alone would leave
            // their handlers registered.
            Jump(l.tryDepth);
            // The end of the loop is not known yet, so the position joins the loop's list and is
            // patched when the loop is finished.
            uint32_t at = EmitJump(opJMP);
            (s.kind == stBreak ? l.breaks : l.continues).push_back(at);
            return;
        }
        case stExit:
            Exit(s);
            return;
    }
}

// Leaves the try blocks entered since targetTryDepth, innermost first.
void TCompiler::Jump(std::size_t targetTryDepth) {
    // Emits code and changes no compiler state: F().tries keeps its entries, because the
    // statements after the break or exit are still inside those blocks.
    for (std::size_t i = F().tries.size(); i > targetTryDepth; --i) {
        TTryCtx& t = F().tries[i - 1];
        switch (t.kind) {
            case tkExceptBody:
                Emit(opPOPTRY);
                break;
            case tkInFinally:
                Emit(opPOPTRY);
                break;
            case tkInHandler:
                Emit(opENDEXC);
                break;
            // A finally part has to run on the way out. The handler is removed first, then the
            // finally code is called and control returns to go on with the next block outwards.
            case tkFinallyBody: {
                Emit(opPOPTRY);
                uint32_t at = Here();
                Emit(opCALLFIN, 0);
                Word(0);
                t.finFixups.push_back(at);
                // The second word is the place to continue after the finally code, the one right
                // behind it: for an instruction at 40, word 41 holds 42. The operand of word 40 is
                // patched later, when the finally label exists.
                R().code[at + 1] = Here();
                break;
            }
        }
    }
}

void TCompiler::Exit(const TStmt& s) {
    EmitLine(s.pos);
    if (s.value) {
        if (!R().isFunction) Fail(s.pos, L"Procedures cannot return a value");
        TX v = Expr(*s.value);
        const TCallSig& sig = FSigs[F().ridx];
        CheckAssign(sig.result, v, s.value->pos);
        // The value is stored before any finally code runs, so code there can still read or
        // replace the result.
        Emit(opSTOREL, uint32_t(R().ResultSlot()));
    }
    if (R().isMain) {
        Jump(0);
        // the main block ends where it stands
        Emit(opRET);
        return;
    }
    Jump(0);
    // All exits of a routine meet at its end, so the closing LINE and RET are emitted once.
    F().exitFixups.push_back(EmitJump(opJMP));
}

// Accepts a Boolean or a Variant. The Variant is left as it is, and the conditional jump that
// follows has to interpret it.
TX TCompiler::Condition(const TExpr& e) {
    TX c = Expr(e);
    if (c.type->kind != TType::kVariant && !c.type->IsBoolean())
        Fail(e.pos, L"Incompatible types: 'Boolean' and '" + c.type->name + L"'");
    return c;
}

// Layout with an else part: condition, JF to the else, then part, JMP to the end, else part.
// Without one the JF goes straight to the end.
void TCompiler::If(const TStmt& s) {
    EmitLine(s.pos);
    Condition(*s.value);
    uint32_t jf = EmitJump(opJF);
    if (s.body) Statement(*s.body);
    if (s.elseBody) {
        uint32_t je = EmitJump(opJMP);
        PatchHere(jf);
        Statement(*s.elseBody);
        PatchHere(je);
    } else {
        PatchHere(jf);
    }
}

// A chain of comparisons in source order, so the first branch with a matching label wins. Strings
// and Variants are allowed as selectors besides ordinals.
void TCompiler::Case(const TStmt& s) {
    EmitLine(s.pos);
    TX sel = Expr(*s.value);
    bool ordinal = sel.type->kind == TType::kOrdinal;
    if (!ordinal && sel.type->kind != TType::kString && sel.type->kind != TType::kVariant)
        Fail(s.value->pos, L"Ordinal type expected");
    // The selector is evaluated once and kept in a hidden slot, since each label compares against
    // it again. The slot is a Variant so that it can hold a selector of any permitted type
    // unchanged.
    uint32_t tmp = AddLocal(cvVariant);
    Emit(opSTOREL, tmp);
    std::vector<uint32_t> ends;
    for (const TCaseBranch& b : s.branches) {
        std::vector<uint32_t> hits;
        for (const PExpr& lab : b.labels) {
            // A range label takes two tests: for 3..5 the value 2 fails the first and jumps to the
            // next label, 4 passes both, and 6 fails the second and falls through.
            if (lab->kind == exBinary && lab->op == tDotDot) {
                PTypeRef lt, ht;
                TValue lo = ConstValue(*lab->left, lt), hi = ConstValue(*lab->right, ht);
                Emit(opLOADL, tmp);
                PushConst(lo);
                Emit(opGE);
                uint32_t skip = EmitJump(opJF);
                Emit(opLOADL, tmp);
                PushConst(hi);
                Emit(opLE);
                hits.push_back(EmitJump(opJT));
                PatchHere(skip);
            } else {
                PTypeRef lt;
                TValue v = ConstValue(*lab, lt);
                Emit(opLOADL, tmp);
                PushConst(v);
                // The integer comparison is used when both types are known to be integers.
                // Characters, strings, enumerations and Variants go through the general one.
                Emit(ordinal && sel.type->IsInteger() && lt->IsInteger() ? opEQI : opEQ);
                hits.push_back(EmitJump(opJT));
            }
        }
        // Reached when no label of this branch matched; it leads to the tests of the next branch.
        uint32_t next = EmitJump(opJMP);
        for (uint32_t h : hits) PatchHere(h);
        if (b.body) Statement(*b.body);
        ends.push_back(EmitJump(opJMP));
        PatchHere(next);
    }
    // The last "next" jump lands here, so the else part runs when every branch has been passed
    // over.
    if (s.elseBody) Statement(*s.elseBody);
    for (uint32_t e : ends) PatchHere(e);
}

// The limit is worked out once, an entry test skips an empty loop, and the test for the last pass
// sits after the body.
void TCompiler::For(const TStmt& s) {
    EmitLine(s.pos);
    const TExpr& v = *s.target;
    TSym sym;
    uint32_t lvl;
    if (!Lookup(v.text, sym, lvl) || (sym.kind != TSym::sLocal && sym.kind != TSym::sGlobal))
        Fail(v.pos, L"Loop variable must be a simple local or global variable");
    if (sym.byRef || sym.readOnly) Fail(v.pos, L"Illegal counter variable");
    // The counter must belong to the routine that has the loop: INCL below addresses a slot of the
    // current frame only.
    if (sym.kind == TSym::sLocal && lvl != F().level) Fail(v.pos, L"Illegal counter variable");
    if (sym.type->kind != TType::kOrdinal) Fail(v.pos, L"Ordinal type expected");
    bool isLocal = sym.kind == TSym::sLocal;
    TX from = Expr(*s.from);
    CheckAssign(sym.type, from, s.from->pos);
    // Stored before the limit is evaluated, so a limit that mentions the counter sees its new
    // value.
    Emit(isLocal ? opSTOREL : opSTOREG, sym.index);
    TX to = Expr(*s.to);
    CheckAssign(sym.type, to, s.to->pos);
    // A hidden slot for the limit. Changing a variable of the limit expression inside the body
    // does not change the number of passes.
    uint32_t limit = AddLocal(sym.type->conv);
    Emit(opSTOREL, limit);
    TOp load = isLocal ? opLOADL : opLOADG;
    bool typedInt = true; // ordinals keep their code in the value's integer
    // The entry test: "for i := 5 to 3" jumps past the loop and the body does not run.
    Emit(load, sym.index);
    Emit(opLOADL, limit);
    Emit(typedInt ? (s.downto ? opLTI : opGTI) : (s.downto ? opLT : opGT));
    uint32_t skip = EmitJump(opJT);
    uint32_t top = Here();
    F().loops.push_back({{}, {}, F().tries.size()});
    if (s.body) Statement(*s.body);
    TLoopCtx loop = std::move(F().loops.back());
    F().loops.pop_back();
    // Continue goes to the end test below and not to the top; otherwise the counter would not
    // advance.
    for (uint32_t c : loop.continues) PatchHere(c);
    Emit(load, sym.index);
    Emit(opLOADL, limit);
    // Compares before stepping, so the counter does not go past the limit: 1 to 3 runs with 1, 2
    // and 3 and stops at 3 = 3. A loop that ends at the largest integer therefore does not
    // overflow.
    Emit(opEQI);
    uint32_t done = EmitJump(opJT);
    Emit(isLocal ? opINCL : opINCG, sym.index);
    // The step is a signed number in the second word; downto writes 0xFFFFFFFF, which is -1.
    Word(s.downto ? uint32_t(-1) : 1u);
    // Goes back to the body and not to the entry test, which is needed for the first pass alone.
    Emit(opJMP, top);
    PatchHere(skip);
    PatchHere(done);
    for (uint32_t b : loop.breaks) PatchHere(b);
}

void TCompiler::While(const TStmt& s) {
    // Taken before the line mark, so each pass reports the line of the condition again.
    uint32_t top = Here();
    EmitLine(s.pos);
    Condition(*s.value);
    uint32_t exit = EmitJump(opJF);
    F().loops.push_back({{}, {}, F().tries.size()});
    if (s.body) Statement(*s.body);
    TLoopCtx loop = std::move(F().loops.back());
    F().loops.pop_back();
    // Continue jumps back to the condition. Its position is already known, so these jumps can be
    // patched without waiting for the end.
    for (uint32_t c : loop.continues) Patch(c, top);
    Emit(opJMP, top);
    PatchHere(exit);
    for (uint32_t b : loop.breaks) PatchHere(b);
}

// The body comes before the condition, so it runs at least once.
void TCompiler::Repeat(const TStmt& s) {
    uint32_t top = Here();
    F().loops.push_back({{}, {}, F().tries.size()});
    Block(s.list);
    TLoopCtx loop = std::move(F().loops.back());
    F().loops.pop_back();
    // Continue lands on the condition and does not skip it, so the loop can still end in that
    // pass.
    for (uint32_t c : loop.continues) PatchHere(c);
    EmitLine(s.endPos);
    Condition(*s.value);
    // A false condition goes back to the top; repeat ends when it is true.
    Emit(opJF, top);
    for (uint32_t b : loop.breaks) PatchHere(b);
}

// For finally the layout is TRYF, body, POPTRY, ENTERFIN, finally part, ENDFIN. For except it is
// TRYE, body, POPTRY, a jump over the handlers, then the handlers. The entry in F().tries changes
// with the part being compiled, so that Jump knows how to leave it.
void TCompiler::Try(const TStmt& s) {
    EmitLine(s.pos);
    if (s.isFinally) {
        uint32_t at = EmitJump(opTRYF);
        F().tries.push_back({tkFinallyBody, {}, -1});
        Block(s.list);
        // Moved out before the pop, because the fixups gathered in the body are needed below.
        TTryCtx t = std::move(F().tries.back());
        F().tries.pop_back();
        Emit(opPOPTRY);
        // Belongs to the normal path only. The label is taken after it, so an exception or a
        // CALLFIN enters the finally part past this instruction.
        Emit(opENTERFIN);
        uint32_t fin = Here();
        Patch(at, fin);
        for (uint32_t f : t.finFixups) Patch(f, fin);
        // The finally part is outside its own protected body but still needs an entry, so that
        // leaving it by a jump emits the matching unwinding.
        F().tries.push_back({tkInFinally, {}, -1});
        Block(s.handlerList);
        F().tries.pop_back();
        EmitLine(s.endPos);
        Emit(opENDFIN);
        return;
    }
    uint32_t at = EmitJump(opTRYE);
    F().tries.push_back({tkExceptBody, {}, -1});
    Block(s.list);
    F().tries.pop_back();
    // The body ended without an exception: the handler is removed and the handler code jumped
    // over.
    Emit(opPOPTRY);
    uint32_t over = EmitJump(opJMP);
    PatchHere(at);
    F().tries.push_back({tkInHandler, {}, -1});
    std::vector<uint32_t> ends;
    if (!s.onHandlers.empty()) {
        for (const TOnHandler& h : s.onHandlers) {
            TSym cs;
            uint32_t lvl;
            // The class must be one registered with this script or a parent, as the check at run
            // time goes by that class.
            if (!Lookup(h.className, cs, lvl) || cs.kind != TSym::sClass)
                Fail(h.pos, L"Undeclared identifier: '" + W(h.className) + L"'");
            uint32_t ext = Extern(xkClass, h.className);
            // Two words: the class in the operand, and in the word behind it the place to go when
            // the exception is of another class. That place is filled in after the handler has
            // been compiled.
            uint32_t chk = Here();
            Emit(opCHKEXC, ext);
            Word(0);
            // The variable of "on E: X do" is visible in this handler only; the next handler may
            // use the same name for another class.
            F().scopes.emplace_back();
            if (!h.varName.empty()) {
                uint32_t ev = AddLocal(cvObject);
                Emit(opGETEXC);
                Emit(opSTOREL, ev);
                TSym es;
                es.kind = TSym::sLocal;
                es.type = cs.type;
                es.index = ev;
                es.level = F().level;
                F().scopes.back()[AsciiUpper(h.varName)] = es;
            }
            if (h.body) Statement(*h.body);
            F().scopes.pop_back();
            // Ends the exception before the jump to the end of the whole statement, so the code
            // behind it runs as usual.
            Emit(opENDEXC);
            ends.push_back(EmitJump(opJMP));
            R().code[chk + 1] = Here();
        }
        if (!s.exceptElse.empty()) {
            Block(s.exceptElse);
            Emit(opENDEXC);
        } else {
            // No handler matched and there is no else part, so the exception goes on to the next
            // try block outwards.
            Emit(opRERAISE);
        }
    } else {
        Block(s.handlerList);
        Emit(opENDEXC);
    }
    F().tries.pop_back();
    for (uint32_t e : ends) PatchHere(e);
    PatchHere(over);
}

void TCompiler::Raise(const TStmt& s) {
    EmitLine(s.pos);
    // A bare "raise" passes the current exception on; no value is pushed for it.
    if (!s.value) {
        Emit(opRERAISE);
        return;
    }
    TX v = Expr(*s.value);
    if (v.type->kind != TType::kClass && v.type->kind != TType::kVariant) Fail(s.value->pos, L"Class type expected");
    Emit(opRAISE);
}

// Each object is evaluated once, into a hidden slot, so the body keeps working on the same object
// even if the variable it came from is changed.
void TCompiler::With(const TStmt& s) {
    EmitLine(s.pos);
    std::size_t n = 0;
    for (const PExpr& o : s.withObjects) {
        TX t = Expr(*o);
        // Members are found by the static class, so a Variant cannot be used here.
        if (t.type->kind != TType::kClass) Fail(o->pos, L"Class type expected in a WITH statement");
        uint32_t l = AddLocal(cvObject);
        Emit(opSTOREL, l);
        // Entered at once, so in "with A, B do" the name B is already looked up among the members
        // of A.
        F().withs.push_back({l, F().level, t.type});
        ++n;
    }
    if (s.body) Statement(*s.body);
    for (std::size_t i = 0; i < n; ++i) F().withs.pop_back();
}

// ------------------------------------------------------------------------------------------
// assignments

bool TCompiler::IsSimpleVar(const TExpr& e) {
    // Tells whether a name leads to storage that can be referenced. A member of a WITH object does
    // not: it may be a property, which has to be read and set through the object.
    if (e.kind != exName) return false;
    const TWithCtx* w;
    TfsMember* m;
    if (FindWithMember(e.text, w, m)) return false;
    TSym s;
    uint32_t lvl;
    if (!Lookup(e.text, s, lvl)) return false;
    // Inside its body a function's name stands for the result slot, which is a variable like any
    // other.
    if (s.kind == TSym::sRoutine && s.resultOf >= 0) return true;
    return s.kind == TSym::sLocal || s.kind == TSym::sGlobal || s.kind == TSym::sExtVar;
}

// Pushes a reference to a simple variable; false for anything else.
bool TCompiler::EmitRef(const TExpr& e, PTypeRef* type) {
    if (e.kind != exName) return false;
    const TWithCtx* w;
    TfsMember* m;
    if (FindWithMember(e.text, w, m)) return false;
    TSym s;
    uint32_t lvl;
    // An unknown name is an error of its own here. The return of false is kept for things that
    // exist but cannot be referenced.
    if (!Lookup(e.text, s, lvl)) Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
    if (s.kind == TSym::sRoutine && s.resultOf >= 0) ResultSym(s, lvl);
    if (type) *type = s.type;
    switch (s.kind) {
        case TSym::sLocal:
            // A reference could be written through, so read-only symbols are refused even where
            // the callee would only read.
            if (s.readOnly) Fail(e.pos, L"Variable required");
            // In the routine's own frame the slot number is enough. For a variable of an enclosing
            // routine the second word says how many levels to go out: 1 for the routine directly
            // around this one.
            if (lvl == F().level)
                Emit(opREFL, s.index);
            else {
                Emit(opREFO, s.index);
                Word(F().level - lvl);
            }
            return true;
        case TSym::sGlobal:
            if (s.readOnly) Fail(e.pos, L"Variable required");
            Emit(opREFG, s.index);
            return true;
        case TSym::sExtVar:
            if (s.readOnly) Fail(e.pos, L"Variable required");
            Emit(opREFX, Extern(xkVariable, e.text));
            return true;
        default:
            return false;
    }
}

// Recognises a string variable appended to itself and emits a single append in place of load, add
// and store. Everything else goes to StoreTo.
void TCompiler::Assign(const TExpr& target, const TExpr& value, const TPos& pos) {
    // s := s + x appends in place
    if (target.kind == exName && value.kind == exBinary && value.op == tPlus && value.left->kind == exName &&
        SameIdent(value.left->text, target.text) && IsSimpleVar(target)) {
        TSym s;
        uint32_t lvl;
        Lookup(target.text, s, lvl);
        // Limited to a plain string in the routine's own frame. Var parameters and variables of
        // enclosing routines take the general path, for which the instruction has no form.
        if (s.kind == TSym::sLocal && !s.byRef && !s.readOnly && lvl == F().level && s.type->kind == TType::kString) {
            // The right operand alone is pushed: s := s + 'x' puts 'x' on the stack, and the
            // instruction names the slot of s.
            TX v = Expr(*value.right);
            if (v.type->IsStringLike() || v.type->kind == TType::kVariant) {
                if (!v.type->IsStringLike()) Emit(opCONV, cvString);
                Emit(opSTRAPPL, s.index);
                return;
            }
            Fail(value.right->pos, L"Incompatible types: 'String' and '" + v.type->name + L"'");
        }
        if (s.kind == TSym::sGlobal && !s.readOnly && s.type->kind == TType::kString) {
            TX v = Expr(*value.right);
            if (!v.type->IsStringLike() && v.type->kind != TType::kVariant)
                Fail(value.right->pos, L"Incompatible types: 'String' and '" + v.type->name + L"'");
            if (!v.type->IsStringLike()) Emit(opCONV, cvString);
            Emit(opSTRAPPG, s.index);
            return;
        }
    }
    StoreTo(
        target, [&]() { return Expr(value); }, pos);
}

// Stores into any kind of target. The value comes as a callback because the target decides what
// must lie under it: for Obj.Items[i] := v the object and the index are pushed first, and value()
// is called when its turn has come. Plain assignment, the adding assignment and Inc share this.
void TCompiler::StoreTo(const TExpr& target, const std::function<TX()>& value, const TPos& pos) {
    if (target.kind == exName) {
        const TWithCtx* w;
        TfsMember* m;
        if (FindWithMember(target.text, w, m)) {
            // The object of the WITH lies in a hidden slot, in this frame or in that of an
            // enclosing routine.
            if (w->level == F().level)
                Emit(opLOADL, w->local);
            else {
                Emit(opLOADO, w->local);
                Word(F().level - w->level);
            }
            TX v = value();
            // The declared type is checked for properties alone; other members are left to the
            // store at run time.
            if (m->kind == TfsMember::mkProperty || m->kind == TfsMember::mkRttiProp)
                CheckAssign(SoftType(m->typeName), v, pos);
            // SETP takes three pieces besides the stack: the name as operand, then a cache slot,
            // then the static class or kNoIndex.
            Emit(opSETP, Name(target.text));
            Word(Cache());
            Word(Extern(xkClass, ToU(w->type->cls->Name())));
            return;
        }
        TSym s;
        uint32_t lvl;
        if (!Lookup(target.text, s, lvl)) Fail(target.pos, L"Undeclared identifier: '" + W(target.text) + L"'");
        if (s.kind == TSym::sRoutine && s.resultOf >= 0) ResultSym(s, lvl);
        switch (s.kind) {
            case TSym::sLocal: {
                if (s.readOnly) Fail(target.pos, L"Left side cannot be assigned to");
                TX v = value();
                CheckAssign(s.type, v, pos);
                // A Boolean stored into an integer is replaced by its ordinal, so the slot holds a
                // number.
                if (v.type->IsBoolean() && s.type->IsInteger()) Emit(opORD);
                // Static arrays are values: the assignment copies the elements, and later changes
                // to one array do not show in the other. Dynamic arrays are stored without this
                // copy.
                if (s.type->kind == TType::kArray && !s.type->dynamic) Emit(opCOPYARR);
                bool here = lvl == F().level;
                // The slot of a var parameter holds a reference, so the store must go through it
                // to the caller's variable and not overwrite the slot.
                if (s.byRef) {
                    if (here)
                        Emit(opSTOREP, s.index);
                    else {
                        Emit(opSTOREOP, s.index);
                        Word(F().level - lvl);
                    }
                    // a var parameter's slot keeps the reference: the conversion is the parameter type's
                    if (s.type->kind != TType::kVariant && s.type->kind != TType::kUntyped) {
                        // STOREP converts by the declared conv recorded below
                    }
                } else if (here) {
                    Emit(opSTOREL, s.index);
                } else {
                    Emit(opSTOREO, s.index);
                    Word(F().level - lvl);
                }
                return;
            }
            case TSym::sGlobal: {
                if (s.readOnly) Fail(target.pos, L"Left side cannot be assigned to");
                TX v = value();
                CheckAssign(s.type, v, pos);
                if (v.type->IsBoolean() && s.type->IsInteger()) Emit(opORD);
                if (s.type->kind == TType::kArray && !s.type->dynamic) Emit(opCOPYARR);
                Emit(opSTOREG, s.index);
                return;
            }
            case TSym::sExtVar: {
                if (s.readOnly) Fail(target.pos, L"Left side cannot be assigned to");
                TX v = value();
                CheckAssign(s.type, v, pos);
                // A variable of the host or of a parent script is addressed by an entry in the
                // externs table and not by a slot.
                Emit(opSTOREX, Extern(xkVariable, target.text));
                return;
            }
            case TSym::sConst:
                Fail(target.pos, L"Left side cannot be assigned to");
            default:
                Fail(target.pos, L"Left side cannot be assigned to");
        }
    }
    if (target.kind == exMember) {
        // Obj.Prop := v
        TSym cs;
        uint32_t lvl;
        // The left side is the name of a class and not an object, so there is nothing to store
        // into.
        if (target.left->kind == exName && Lookup(target.left->text, cs, lvl) && cs.kind == TSym::sClass)
            Fail(target.pos, L"Left side cannot be assigned to");
        TX obj = Expr(*target.left);
        if (obj.type->kind != TType::kClass && obj.type->kind != TType::kVariant)
            Fail(target.left->pos, L"Record, object or class type required");
        TfsMember* m = StaticMember(obj.type, target.text);
        // A known class must have the member. For TObject and Variant receivers the check is left
        // to run time.
        if (!m && !IsDynamicReceiver(obj.type) && obj.type->cls)
            Fail(target.pos, L"Undeclared identifier: '" + W(target.text) + L"'");
        TX v = value();
        if (m) {
            if (m->kind == TfsMember::mkProperty && !m->setter)
                Fail(target.pos, L"Cannot assign to a read-only property");
            if (m->kind == TfsMember::mkMethod || m->kind == TfsMember::mkConstructor)
                Fail(target.pos, L"Left side cannot be assigned to");
            if (m->kind == TfsMember::mkProperty || m->kind == TfsMember::mkRttiProp)
                CheckAssign(SoftType(m->typeName), v, pos);
        }
        Emit(opSETP, Name(target.text));
        Word(Cache());
        // Receivers without a static class pass kNoIndex in place of a class.
        Word(obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name())) : kNoIndex);
        return;
    }
    if (target.kind == exIndex) {
        const TExpr& base = *target.left;
        // an index property: Obj.Items[i] := v, or the default property: Obj[i] := v
        if (base.kind == exMember) {
            TSym cs;
            uint32_t lvl;
            bool isClassRef = base.left->kind == exName && Lookup(base.left->text, cs, lvl) && cs.kind == TSym::sClass;
            if (!isClassRef) {
                // decide by the static member when known
                std::optional<TX> objT;
                // The object is pushed before its member is looked up, because its type is not
                // known earlier. Both ways below go on with it on the stack, so it must not be
                // emitted again.
                TX obj = Expr(*base.left);
                TfsMember* m = StaticMember(obj.type, base.text);
                // An index property, or a member not known statically, is set with its indexes in
                // one step. Any other member is read first and the element stored in the value
                // read.
                if ((m && m->kind == TfsMember::mkIndexProp) ||
                    (!m && (IsDynamicReceiver(obj.type) || obj.type->kind == TType::kClass))) {
                    if (m && m->readOnly) Fail(target.pos, L"Cannot assign to a read-only property");
                    for (const PExpr& a : target.args) Expr(*a);
                    TX v = value();
                    if (m) CheckAssign(SoftType(m->typeName), v, pos);
                    Emit(opSETIX, uint32_t(target.args.size()));
                    Word(Name(base.text));
                    Word(Cache());
                    Word(obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name()))
                                                                          : kNoIndex);
                    return;
                }
                // a property holding an array or string: element of the value read
                Emit(opGETP, Name(base.text));
                Word(Cache());
                Word(obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name()))
                                                                      : kNoIndex);
                // The stack now has the property's value instead of the object; indexes and the
                // new value follow, as for any array.
                for (const PExpr& a : target.args) Expr(*a);
                value();
                Emit(opASET, uint32_t(target.args.size()));
                return;
            }
        }
        PTypeRef bt;
        // A variable is pushed as a reference, so that the element store changes the variable
        // itself. Other expressions are pushed as values.
        bool isRef = IsSimpleVar(base) && EmitRef(base, &bt);
        TX b;
        if (!isRef) {
            b = Expr(base);
            bt = b.type;
        }
        if (bt->kind == TType::kClass) {
            TfsMember* dp = bt->cls ? bt->cls->DefaultProperty() : nullptr;
            if (!dp) Fail(target.pos, L"Class does not have a default property");
            if (isRef) Fail(target.pos, L"Class does not have a default property");
            for (const PExpr& a : target.args) Expr(*a);
            TX v = value();
            CheckAssign(SoftType(dp->typeName), v, pos);
            Emit(opSETIX, uint32_t(target.args.size()));
            // kNoIndex in place of the name selects the default property of the object.
            Word(kNoIndex);
            Word(Cache());
            Word(kNoIndex);
            return;
        }
        if (bt->kind != TType::kArray && bt->kind != TType::kString && bt->kind != TType::kVariant)
            Fail(target.pos, L"Array type required");
        if (bt->kind == TType::kString && target.args.size() != 1) Fail(target.pos, L"Too many indices");
        // A character can be replaced only in a string variable; the string result of an
        // expression has no place to write back to.
        if (bt->kind == TType::kString && !isRef) Fail(target.pos, L"Left side cannot be assigned to");
        for (const PExpr& a : target.args) {
            TX ix = Expr(*a);
            if (ix.type->kind != TType::kOrdinal && ix.type->kind != TType::kVariant)
                Fail(a->pos, L"Ordinal type expected");
        }
        TX v = value();
        if (bt->kind == TType::kArray) {
            PTypeRef et = bt->base;
            std::size_t n = std::max<std::size_t>(1, bt->dims.size());
            for (std::size_t k = n; k < target.args.size() && et && et->kind == TType::kArray; ++k)
                et = et->base, n += std::max<std::size_t>(1, et ? 0 : 0);
            if (et) CheckAssign(et, v, pos);
        } else if (bt->kind == TType::kString) {
            if (!v.type->IsStringLike() && v.type->kind != TType::kVariant)
                Fail(pos, L"Incompatible types: 'Char' and '" + v.type->name + L"'");
        }
        Emit(opASET, uint32_t(target.args.size()));
        return;
    }
    Fail(target.pos, L"Left side cannot be assigned to");
}

// ------------------------------------------------------------------------------------------
// expressions

void TCompiler::EmitLoadSym(const TSym& s, uint32_t lvl) {
    // In the routine's own frame one word is enough; for an enclosing routine a second word gives
    // the number of levels between. The slot of a var parameter holds a reference, and the LOADP
    // and LOADOP forms read through it.
    bool here = lvl == F().level;
    if (s.byRef) {
        if (here)
            Emit(opLOADP, s.index);
        else {
            Emit(opLOADOP, s.index);
            Word(F().level - lvl);
        }
    } else if (here) {
        Emit(opLOADL, s.index);
    } else {
        Emit(opLOADO, s.index);
        Word(F().level - lvl);
    }
}

// Emits code that leaves one value on the stack and returns its type. A call of a procedure leaves
// none and reports VoidType, which callers must test where a value is needed.
TX TCompiler::Expr(const TExpr& e) {
    switch (e.kind) {
        case exInt:
        case exFloat:
        case exString:
        case exNil: {
            // These four kinds fold in every case, so the result can be used without a test.
            auto c = TryConst(e);
            PushConst(c->cval);
            return *c;
        }
        case exName:
            return Name(e, false, nullptr, e.pos);
        case exMember:
            return Member(e, nullptr, false);
        case exIndex:
            return Index(e);
        case exCall:
            return Call(e);
        case exUnary:
            return Unary(e);
        case exBinary:
            return Binary(e);
        case exSet:
            return SetLiteral(e, nullptr);
        case exAddr: {
            const TExpr& t = *e.left;
            if (t.kind != exName) Fail(e.pos, L"Routine name expected after '@'");
            TSym s;
            uint32_t lvl;
            if (!Lookup(t.text, s, lvl)) Fail(t.pos, L"Undeclared identifier: '" + W(t.text) + L"'");
            TX r;
            r.type = std::make_shared<TType>();
            // The type of a routine value records no parameters; Assignable compares just the
            // kind.
            r.type->kind = TType::kProc;
            r.type->conv = cvProc;
            r.type->name = L"procedure";
            if (s.kind == TSym::sRoutine) {
                // A nested routine needs the frame of the one around it, which may be gone by the
                // time the value is called.
                if (FM->routines[s.index]->parent >= 0) Fail(e.pos, L"A nested routine cannot be used as a value");
                Emit(opPUSHPROC, s.index);
                return r;
            }
            if (s.kind == TSym::sExtRoutine) {
                Emit(opPUSHPROCX,
                     Extern(xkRoutine, t.text, int(s.extRoutine->params.size()), s.extRoutine->isFunction));
                return r;
            }
            Fail(e.pos, L"Routine name expected after '@'");
        }
        case exList:
            Fail(e.pos, L"Expression expected");
        default:
            Fail(e.pos, L"Expression expected");
    }
}

// Compiles a use of a name: a variable, constant, call or cast, depending on what it stands for.
// args is null when no parentheses were written, which differs from an empty list; asCall is set
// for calls and for names used as statements.
TX TCompiler::Name(const TExpr& e, bool asCall, const std::vector<PExpr>* args, const TPos& pos) {
    static const std::vector<PExpr> kNoArgs;
    const std::vector<PExpr>& a = args ? *args : kNoArgs;
    // members of WITH objects come first
    {
        const TWithCtx* w;
        TfsMember* m;
        if (FindWithMember(e.text, w, m)) {
            if (w->level == F().level)
                Emit(opLOADL, w->local);
            else {
                Emit(opLOADO, w->local);
                Word(F().level - w->level);
            }
            TX obj{w->type};
            (void)obj;
            if (m->kind == TfsMember::mkMethod || m->kind == TfsMember::mkClassMethod) {
                TCallSig sig = SigFromHost(m->sig);
                DynamicArgs(a);
                Emit(opCALLM, uint32_t(a.size()));
                Word(Name(e.text));
                Word(Cache());
                Word(Extern(xkClass, ToU(w->type->cls->Name())));
                // The type comes from the host's signature. The value is converted to it below, so
                // that typed instructions working on the result can rely on its representation;
                // Variants and objects stay as they are.
                TX r{sig.isFunction ? sig.result : VoidType()};
                if (!sig.isFunction) {
                    // member calls always leave a value: drop it for procedures
                    Emit(opPOP);
                } else if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass)
                    Emit(opCONV, r.type->conv);
                return r;
            }
            // Arguments on a member that is no method are taken as the indexes of an index
            // property.
            if (!a.empty()) {
                for (const PExpr& x : a) Expr(*x);
                Emit(opGETIX, uint32_t(a.size()));
                Word(Name(e.text));
                Word(Cache());
                Word(Extern(xkClass, ToU(w->type->cls->Name())));
                return TX{SoftType(m->typeName)};
            }
            Emit(opGETP, Name(e.text));
            Word(Cache());
            Word(Extern(xkClass, ToU(w->type->cls->Name())));
            TX r{SoftType(m->typeName)};
            if (m->kind == TfsMember::mkComponent) r.type = SoftType(m->typeName);
            if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass && r.type->kind != TType::kArray &&
                r.type->kind != TType::kSet)
                Emit(opCONV, r.type->conv);
            return r;
        }
    }
    TSym s;
    uint32_t lvl;
    if (!Lookup(e.text, s, lvl)) {
        // Only when nothing declares the name does it become a Boolean literal.
        if (SameIdent(e.text, u"True") || SameIdent(e.text, u"False")) {
            Emit(opPUSHBOOL, SameIdent(e.text, u"True") ? 1 : 0);
            return TX{BooleanType()};
        }
        Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
    }
    switch (s.kind) {
        case TSym::sLocal:
            if (args && !args->empty()) Fail(pos, L"Routine name expected");
            EmitLoadSym(s, lvl);
            return TX{s.type};
        case TSym::sGlobal:
            Emit(opLOADG, s.index);
            return TX{s.type};
        case TSym::sConst:
            PushConst(s.value);
            // The value travels with the type, so a caller can still see that the expression was
            // constant.
            return TX{s.type, true, s.value};
        case TSym::sExtVar:
            Emit(opLOADX, Extern(xkVariable, e.text));
            return TX{s.type};
        case TSym::sRoutine: {
            if (s.resultOf >= 0 && !asCall && !args) {
                // a function's own name read inside its body calls it (Delphi); a parameterless
                // call only
            }
            const TCallSig& sig = FSigs[s.index];
            uint32_t idx = s.index;
            // The result of a routine of this module is used as it comes. The two CALLX cases
            // below add a conversion, since that code lies outside the module; Variants, objects,
            // arrays and sets are exempt.
            TX r = CallSig(sig, a, pos, [&] { Emit(opCALL, idx); });
            return r;
        }
        case TSym::sExtRoutine: {
            TCallSig sig = SigFromRoutine(*s.extRoutine);
            uint32_t ext = Extern(xkRoutine, e.text, int(sig.types.size()), sig.isFunction);
            TX r = CallSig(sig, a, pos, [&] { Emit(opCALLX, ext); });
            if (r.type->kind != TType::kVoid && r.type->kind != TType::kVariant && r.type->kind != TType::kClass &&
                r.type->kind != TType::kArray && r.type->kind != TType::kSet)
                Emit(opCONV, r.type->conv);
            return r;
        }
        case TSym::sExtFunc: {
            TCallSig sig = SigFromHost(s.item->sig);
            uint32_t ext = Extern(xkFunction, e.text, int(sig.types.size()), sig.isFunction);
            TX r = CallSig(sig, a, pos, [&] { Emit(opCALLX, ext); });
            if (r.type->kind != TType::kVoid && r.type->kind != TType::kVariant && r.type->kind != TType::kClass &&
                r.type->kind != TType::kArray && r.type->kind != TType::kSet)
                Emit(opCONV, r.type->conv);
            return r;
        }
        case TSym::sIntrinsic:
            return Intrinsic(s.intrinsic, a, pos);
        case TSym::sType: {
            // A type name with one argument is a cast, as in Integer(x).
            if (args && args->size() == 1) return Cast(s.type, *args, pos);
            Fail(e.pos, L"'(' expected");
        }
        case TSym::sClass: {
            if (args && args->size() == 1) return Cast(s.type, *args, pos);
            Fail(e.pos, L"'.' expected");
        }
    }
    Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
}

// The argument is compiled first, and its static type decides whether the cast is possible and
// which instructions it needs.
TX TCompiler::Cast(const PTypeRef& to, const std::vector<PExpr>& args, const TPos& pos) {
    TX v = Expr(*args[0]);
    if (to->kind == TType::kClass) {
        // Besides objects, Variants and nil, an integer may be cast to a class.
        if (v.type->kind != TType::kClass && v.type->kind != TType::kVariant && v.type->kind != TType::kNil &&
            !v.type->IsInteger())
            Fail(pos, L"Invalid typecast");
        Emit(opCAST, Extern(xkClass, ToU(to->cls->Name())));
        return TX{to};
    }
    if (to->kind == TType::kOrdinal) {
        // Goes through the ordinal and then to the target's width, so a character or an
        // enumeration member can be cast to an integer and back. Int64 needs no second step, as
        // the ordinal fits it already.
        if (v.type->kind == TType::kOrdinal && (to->IsInteger() || to->isEnum)) {
            Emit(opORD);
            if (to->conv != cvInt64 && to->conv != cvEnum) Emit(opCONV, to->conv);
            if (to->isEnum) Emit(opCONV, cvEnum);
            return TX{to};
        }
        // The remaining ordinal targets, and sources such as strings and Variants, are converted
        // when the statement runs.
        Emit(opCONV, to->conv);
        return TX{to};
    }
    if (to->kind == TType::kFloat || to->kind == TType::kString || to->kind == TType::kVariant) {
        Emit(opCONV, to->conv);
        return TX{to};
    }
    Fail(pos, L"Invalid typecast");
}

// Arguments of a call whose declaration is known: counts, defaults, var references.
void TCompiler::Args(const TCallSig& sig, const std::vector<PExpr>& args, const TPos& pos) {
    // Pushes one value for every declared parameter, however many were written, so CALL and CALLX
    // need no count of arguments.
    if (args.size() > sig.types.size()) Fail(pos, L"Too many actual parameters");
    if (args.size() < sig.Required()) Fail(pos, L"Not enough actual parameters");
    for (std::size_t i = 0; i < sig.types.size(); ++i) {
        if (i >= args.size()) {
            // Already in the parameter's representation for script routines, since SigFromDecl
            // converted it.
            PushConst(sig.defs[i]);
            continue;
        }
        const TExpr& a = *args[i];
        // A var parameter takes a simple variable only. An array element or a property has no
        // reference to pass, so it is refused here.
        if (sig.byRef[i]) {
            PTypeRef vt;
            if (!EmitRef(a, &vt)) Fail(a.pos, L"Variable required");
            const TType& pt = *sig.types[i];
            // The callee writes through the reference in its own representation, so the types must
            // agree exactly: an Integer variable cannot go to a var Byte parameter, though its
            // value could be converted. Variants and untyped parameters are exempt.
            bool ok = pt.kind == TType::kVariant || pt.kind == TType::kUntyped || vt->kind == TType::kVariant ||
                      (pt.kind == vt->kind &&
                       ((pt.kind != TType::kOrdinal && pt.kind != TType::kFloat) || pt.conv == vt->conv));
            if (!ok) Fail(a.pos, L"Types of actual and formal var parameters must be identical");
            continue;
        }
        // The parser reads [a, b, c] as a set. For an open array parameter the elements are pushed
        // one by one and gathered into an array.
        if (sig.openArray[i] && a.kind == exSet) {
            // an open array argument written as [a, b, c]
            for (const PExpr& el : a.args) {
                if (el->kind == exBinary && el->op == tDotDot) Fail(el->pos, L"Ranges are not allowed here");
                TX x = Expr(*el);
                if (x.type->kind == TType::kVoid) Fail(el->pos, L"Expression expected");
            }
            // The operand packs two numbers: the intrinsic in the low 12 bits and the number of
            // elements above them, so three elements add 3 << 12.
            Emit(opINTR, uint32_t(inMakeArray) | (uint32_t(a.args.size()) << 12));
            continue;
        }
        TX v = sig.types[i]->kind == TType::kSet && a.kind == exSet ? SetLiteral(a, sig.types[i]) : Expr(a);
        if (v.type->kind == TType::kVoid) Fail(a.pos, L"Expression expected");
        CheckAssign(sig.types[i], v, a.pos);
        EmitConvFor(sig.types[i], v);
        // A static array passed by value is copied, so the callee's changes do not reach the
        // caller's array.
        if (sig.types[i]->kind == TType::kArray && !sig.types[i]->dynamic) Emit(opCOPYARR);
    }
}

// Arguments of a call resolved at run time: simple variables go as references, so that a var
// parameter can write back; the callee's declaration decides at the call.
void TCompiler::DynamicArgs(const std::vector<PExpr>& args) {
    for (const PExpr& a : args) {
        if (IsSimpleVar(*a)) {
            TSym s;
            uint32_t lvl;
            Lookup(a->text, s, lvl);
            // Read-only symbols go by value, since a reference would allow the callee to change
            // them.
            if (!s.readOnly && EmitRef(*a, nullptr)) continue;
        }
        if (a->kind == exSet) {
            // a set literal or an open array: passed as an array constructor, the callee converts
            bool allConst = true;
            for (const PExpr& el : a->args)
                if (!TryConst(*el)) allConst = false;
            // What the callee wants is unknown, so the form of the literal decides: elements that
            // are all constant go as a set; an empty literal or one with computed elements goes as
            // an array.
            if (allConst && !a->args.empty()) {
                SetLiteral(*a, nullptr);
                continue;
            }
            for (const PExpr& el : a->args) Expr(*el);
            Emit(opINTR, uint32_t(inMakeArray) | (uint32_t(a->args.size()) << 12));
            continue;
        }
        TX v = Expr(*a);
        if (v.type->kind == TType::kVoid) Fail(a->pos, L"Expression expected");
    }
}

// Ties the argument rules to the call instruction supplied by emitCall, so calls inside the module
// and calls to the outside check their arguments alike.
TX TCompiler::CallSig(const TCallSig& sig, const std::vector<PExpr>& args, const TPos& pos,
                      const std::function<void()>& emitCall) {
    Args(sig, args, pos);
    emitCall();
    return TX{sig.isFunction ? sig.result : VoidType()};
}

// Compiles what stands behind a dot: a constructor or class method of a class name, a member of an
// enumeration type, or a member of an object. args is null when no parentheses were written.
TX TCompiler::Member(const TExpr& e, const std::vector<PExpr>* args, bool call) {
    static const std::vector<PExpr> kNoArgs;
    const std::vector<PExpr>& a = args ? *args : kNoArgs;
    // Class.Create(...) and class methods
    if (e.left->kind == exName) {
        TSym cs;
        uint32_t lvl;
        const TWithCtx* w;
        TfsMember* wm;
        // A member of a WITH object hides a class of the same name, so that case is ruled out
        // first.
        if (!FindWithMember(e.left->text, w, wm) && Lookup(e.left->text, cs, lvl) && cs.kind == TSym::sClass) {
            TfsMember* m = cs.cls->Find(e.text);
            if (!m || (m->kind != TfsMember::mkConstructor && m->kind != TfsMember::mkClassMethod))
                Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
            TCallSig sig = SigFromHost(m->sig);
            Args(sig, a, e.pos);
            // Args has filled in the defaults, so the number passed is the full one of the
            // signature.
            Emit(opCALLC, uint32_t(sig.types.size()));
            Word(Extern(xkClass, e.left->text));
            Word(Name(e.text));
            Word(Cache());
            // A constructor gives an object of the class it was called on, whatever its signature
            // says.
            if (m->kind == TfsMember::mkConstructor) return TX{cs.type};
            TX r{sig.isFunction ? sig.result : VoidType()};
            if (!sig.isFunction)
                Emit(opPOP);
            else if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass &&
                     r.type->kind != TType::kArray && r.type->kind != TType::kSet)
                Emit(opCONV, r.type->conv);
            return r;
        }
        if (!FindWithMember(e.left->text, w, wm) && Lookup(e.left->text, cs, lvl) && cs.kind == TSym::sType &&
            cs.type->isEnum) {
            // TEnum.Member
            for (std::size_t i = 0; i < cs.type->enumNames.size(); ++i)
                if (SameIdent(ToU(cs.type->enumNames[i]), e.text)) {
                    // Folds to the position of the member: the second name of the type gives 1.
                    PushConst(TValue::Int(int64_t(i)));
                    return TX{cs.type, true, TValue::Int(int64_t(i))};
                }
            Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
        }
    }
    TX obj = Expr(*e.left);
    if (obj.type->kind != TType::kClass && obj.type->kind != TType::kVariant)
        Fail(e.pos, L"Record, object or class type required");
    TfsMember* m = StaticMember(obj.type, e.text);
    uint32_t cls =
        obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name())) : kNoIndex;
    // a member of a known class must exist (a form's class lists its components); TObject
    // and Variant receivers are resolved when the statement runs
    if (!m && obj.type->kind == TType::kClass && !IsDynamicReceiver(obj.type))
        Fail(e.pos, L"Undeclared identifier: '" + W(e.text) + L"'");
    if (m && (m->kind == TfsMember::mkMethod || m->kind == TfsMember::mkConstructor ||
              m->kind == TfsMember::mkClassMethod)) {
        TCallSig sig = SigFromHost(m->sig);
        // Unlike Args, this path pushes the written arguments only and passes their number with
        // the call; the defaults are left to the call at run time.
        if (a.size() > sig.types.size()) Fail(e.pos, L"Too many actual parameters");
        if (a.size() < sig.Required()) Fail(e.pos, L"Not enough actual parameters");
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (sig.byRef[i]) {
                if (!EmitRef(*a[i], nullptr)) Fail(a[i]->pos, L"Variable required");
            } else if (sig.openArray[i] && a[i]->kind == exSet) {
                for (const PExpr& el : a[i]->args) Expr(*el);
                Emit(opINTR, uint32_t(inMakeArray) | (uint32_t(a[i]->args.size()) << 12));
            } else {
                // A set literal takes the type of the parameter, so its own guess at the element
                // type is not used.
                TX v = sig.types[i]->kind == TType::kSet && a[i]->kind == exSet ? SetLiteral(*a[i], sig.types[i])
                                                                                : Expr(*a[i]);
                CheckAssign(sig.types[i], v, a[i]->pos);
                EmitConvFor(sig.types[i], v);
            }
        }
        Emit(opCALLM, uint32_t(a.size()));
        Word(Name(e.text));
        Word(Cache());
        Word(cls);
        TX r{sig.isFunction ? sig.result : VoidType()};
        if (!sig.isFunction)
            Emit(opPOP);
        else if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass && r.type->kind != TType::kArray &&
                 r.type->kind != TType::kSet)
            Emit(opCONV, r.type->conv);
        (void)cls;
        return r;
    }
    // An index property has no value of its own. Index handles the form with brackets and does not
    // come through here.
    if (m && m->kind == TfsMember::mkIndexProp) {
        if (a.empty()) Fail(e.pos, L"'[' expected");
        Fail(e.pos, L"'[' expected");
    }
    // Everything not settled above that is used as a call: a Variant receiver, or a member the
    // class does not list. The result can be of any type and is treated as a Variant.
    if (!a.empty() || (call && !m)) {
        // a call resolved at run time (Variant receiver, or a member unknown until then)
        DynamicArgs(a);
        Emit(opCALLM, uint32_t(a.size()));
        Word(Name(e.text));
        Word(Cache());
        Word(cls);
        if (call) return TX{VariantType()};
        return TX{VariantType()};
    }
    Emit(opGETP, Name(e.text));
    Word(Cache());
    Word(cls);
    if (!m) return TX{VariantType()};
    TX r{SoftType(m->typeName)};
    // The value of an event has no type to rely on, so it is handled as a Variant.
    if (m->kind == TfsMember::mkEvent) r.type = VariantType();
    if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass && r.type->kind != TType::kArray &&
        r.type->kind != TType::kSet)
        Emit(opCONV, r.type->conv);
    return r;
}

// Compiles an element read. What the brackets mean depends on the base: an index property, the
// default property of an object, or an element of an array or string.
TX TCompiler::Index(const TExpr& e) {
    const TExpr& base = *e.left;
    if (base.kind == exMember) {
        TSym cs;
        uint32_t lvl;
        bool isClassRef = base.left->kind == exName && Lookup(base.left->text, cs, lvl) && cs.kind == TSym::sClass;
        if (!isClassRef) {
            TX obj = Expr(*base.left);
            if (obj.type->kind == TType::kClass || obj.type->kind == TType::kVariant) {
                TfsMember* m = StaticMember(obj.type, base.text);
                // The indexes belong to the property itself, so they are pushed on top of the
                // object and handed over in one step. For a member unknown until run time the same
                // form is used.
                if ((m && m->kind == TfsMember::mkIndexProp) || !m) {
                    if (!m && obj.type->kind == TType::kClass && !IsDynamicReceiver(obj.type))
                        Fail(base.pos, L"Undeclared identifier: '" + W(base.text) + L"'");
                    for (const PExpr& a : e.args) Expr(*a);
                    Emit(opGETIX, uint32_t(e.args.size()));
                    Word(Name(base.text));
                    Word(Cache());
                    Word(obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name()))
                                                                          : kNoIndex);
                    if (!m) return TX{VariantType()};
                    TX r{SoftType(m->typeName)};
                    if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass &&
                        r.type->kind != TType::kArray && r.type->kind != TType::kSet)
                        Emit(opCONV, r.type->conv);
                    return r;
                }
                // a property that holds an array, a string or an object with a default property
                Emit(opGETP, Name(base.text));
                Word(Cache());
                Word(obj.type->kind == TType::kClass && obj.type->cls ? Extern(xkClass, ToU(obj.type->cls->Name()))
                                                                      : kNoIndex);
                TX pv{SoftType(m->typeName)};
                // The property holds an object, so the brackets mean that object's default
                // property: the inner object is read first, then indexed.
                if (pv.type->kind == TType::kClass) {
                    TfsMember* dp = pv.type->cls ? pv.type->cls->DefaultProperty() : nullptr;
                    if (!dp) Fail(e.pos, L"Class does not have a default property");
                    for (const PExpr& a : e.args) Expr(*a);
                    Emit(opGETIX, uint32_t(e.args.size()));
                    Word(kNoIndex);
                    Word(Cache());
                    Word(kNoIndex);
                    TX r{SoftType(dp->typeName)};
                    if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass &&
                        r.type->kind != TType::kArray && r.type->kind != TType::kSet)
                        Emit(opCONV, r.type->conv);
                    return r;
                }
                for (const PExpr& a : e.args) Expr(*a);
                Emit(opAGET, uint32_t(e.args.size()));
                // An element of a string is a Char and one of an array has the element type; for a
                // Variant nothing is known.
                if (pv.type->kind == TType::kString) return TX{CharType()};
                if (pv.type->kind == TType::kArray) return TX{pv.type->base};
                return TX{VariantType()};
            }
            Fail(e.pos, L"Array type required");
        }
    }
    TX b = Expr(base);
    if (b.type->kind == TType::kClass) {
        TfsMember* dp = b.type->cls ? b.type->cls->DefaultProperty() : nullptr;
        if (!dp) Fail(e.pos, L"Class does not have a default property");
        for (const PExpr& a : e.args) Expr(*a);
        Emit(opGETIX, uint32_t(e.args.size()));
        Word(kNoIndex);
        Word(Cache());
        Word(kNoIndex);
        TX r{SoftType(dp->typeName)};
        if (r.type->kind != TType::kVariant && r.type->kind != TType::kClass && r.type->kind != TType::kArray &&
            r.type->kind != TType::kSet)
            Emit(opCONV, r.type->conv);
        return r;
    }
    if (b.type->kind != TType::kArray && b.type->kind != TType::kString && b.type->kind != TType::kVariant)
        Fail(e.pos, L"Array type required");
    for (const PExpr& a : e.args) {
        TX ix = Expr(*a);
        if (ix.type->kind != TType::kOrdinal && ix.type->kind != TType::kVariant)
            Fail(a->pos, L"Ordinal type expected");
    }
    Emit(opAGET, uint32_t(e.args.size()));
    if (b.type->kind == TType::kString) {
        if (e.args.size() != 1) Fail(e.pos, L"Too many indices");
        return TX{CharType()};
    }
    if (b.type->kind == TType::kArray) {
        PTypeRef t = b.type;
        std::size_t left = e.args.size();
        // Peels off array types until the indexes are used up. With array[1..2, 1..3] of array of
        // String, three indexes use two for the outer array and one for the inner, which leaves
        // String.
        while (t && t->kind == TType::kArray && left > 0) {
            // A dynamic array has no dims but still takes one index.
            std::size_t d = std::max<std::size_t>(1, t->dims.size());
            // Fewer indexes than dimensions select a part of the array, for which no static type
            // exists.
            if (left < d) return TX{VariantType()};
            left -= d;
            t = t->base;
        }
        if (left > 0) {
            // One index beyond the arrays picks a character when the element is a string.
            if (t && t->kind == TType::kString && left == 1) return TX{CharType()};
            Fail(e.pos, L"Too many indices");
        }
        return TX{t ? t : VariantType()};
    }
    return TX{VariantType()};
}

TX TCompiler::Call(const TExpr& e) {
    const TExpr& callee = *e.left;
    if (callee.kind == exName) return Name(callee, true, &e.args, e.pos);
    if (callee.kind == exMember) return Member(callee, &e.args, true);
    // The callee must be a name or a member, so the result of a call cannot be called directly.
    Fail(e.pos, L"Routine name expected");
}

TX TCompiler::Unary(const TExpr& e) {
    // Folding first turns -5 into one push of the number instead of a push and a negation.
    if (auto c = TryConst(e)) {
        PushConst(c->cval);
        return *c;
    }
    TX a = Expr(*e.left);
    if (e.op == kwNot) {
        if (a.type->IsBoolean()) {
            Emit(opNOT);
            return TX{BooleanType()};
        }
        // The same instruction serves Booleans, integers and Variants; the static type decides
        // only what is reported as the result.
        if (a.type->IsInteger() || a.type->kind == TType::kVariant) {
            Emit(opNOT);
            return TX{a.type};
        }
        Fail(e.pos, L"Operator not applicable to this operand type");
    }
    if (a.type->IsInteger()) {
        Emit(opNEGI);
        return TX{a.type->conv == cvInt64 ? Int64Type() : IntegerType()};
    }
    if (a.type->kind == TType::kFloat) {
        Emit(opNEGF);
        return TX{FloatType()};
    }
    if (a.type->kind == TType::kVariant) {
        Emit(opNEG);
        return TX{VariantType()};
    }
    Fail(e.pos, L"Operator not applicable to this operand type");
}

// Compiles a set literal. want, when given, is the set type the place expects and overrides the
// type derived from the elements.
TX TCompiler::SetLiteral(const TExpr& e, const PTypeRef& want) {
    // A literal with constant elements only is stored ready-made and pushed with a single
    // instruction.
    if (auto c = TryConst(e)) {
        PushConst(c->cval);
        if (want) c->type = want;
        return *c;
    }
    // Starts with an empty set on the stack; each element or range is pushed and then merged into
    // it, so the depth is the same again after each step.
    Emit(opSETNEW);
    PTypeRef base;
    for (const PExpr& el : e.args) {
        if (el->kind == exBinary && el->op == tDotDot) {
            TX lo = Expr(*el->left);
            TX hi = Expr(*el->right);
            if (lo.type->kind != TType::kOrdinal && lo.type->kind != TType::kVariant)
                Fail(el->pos, L"Ordinal type expected");
            (void)hi;
            Emit(opSETRANGE);
            base = lo.type;
        } else {
            TX v = Expr(*el);
            if (v.type->kind != TType::kOrdinal && v.type->kind != TType::kVariant)
                Fail(el->pos, L"Ordinal type expected");
            Emit(opSETINCL);
            base = v.type;
        }
    }
    auto t = std::make_shared<TType>();
    t->kind = TType::kSet;
    t->conv = cvSet;
    t->name = L"set";
    t->base = base ? base : IntegerType();
    return TX{want ? want : t};
}

// The order matters: ranges and formats are refused, constants folded, then the operators that
// treat their operands specially. For the rest both operands are pushed, and the operator and the
// two static types choose a typed or a general instruction.
TX TCompiler::Binary(const TExpr& e) {
    if (e.op == tDotDot) Fail(e.pos, L"Ranges are allowed in sets and case labels only");
    if (e.op == tColon) Fail(e.pos, L"Formats are allowed in Write and WriteLn only");
    if (auto c = TryConst(e)) {
        PushConst(c->cval);
        return *c;
    }
    if (e.op == kwIs || e.op == kwAs) {
        TX a = Expr(*e.left);
        if (a.type->kind != TType::kClass && a.type->kind != TType::kVariant && a.type->kind != TType::kNil)
            Fail(e.left->pos, L"Class type expected");
        // The right side of "is" and "as" has to be the name of a class; it is not evaluated as an
        // expression.
        if (e.right->kind != exName) Fail(e.right->pos, L"Class type expected");
        TSym s;
        uint32_t lvl;
        if (!Lookup(e.right->text, s, lvl) || s.kind != TSym::sClass) Fail(e.right->pos, L"Class type expected");
        Emit(e.op == kwIs ? opIS : opAS, Extern(xkClass, e.right->text));
        // "as" gives the value the static type of the named class, so its members can be used
        // directly.
        return TX{e.op == kwIs ? BooleanType() : s.type};
    }
    if (e.op == kwIn) {
        TX a = Expr(*e.left);
        if (a.type->kind != TType::kOrdinal && a.type->kind != TType::kVariant)
            Fail(e.left->pos, L"Ordinal type expected");
        TX b = e.right->kind == exSet ? SetLiteral(*e.right, nullptr) : Expr(*e.right);
        if (b.type->kind != TType::kSet && b.type->kind != TType::kVariant) Fail(e.right->pos, L"Set type expected");
        Emit(opIN);
        return TX{BooleanType()};
    }
    // short-circuit Boolean and/or
    if (e.op == kwAnd || e.op == kwOr) {
        TX a = Expr(*e.left);
        if (a.type->IsBoolean()) {
            // When the jump is taken, the left value has to stay on the stack as the result;
            // otherwise it makes way for the right operand. At the jump target there is one value
            // on both paths.
            uint32_t j = EmitJump(e.op == kwAnd ? opJFK : opJTK);
            TX b = Expr(*e.right);
            if (!b.type->IsBoolean() && b.type->kind != TType::kVariant)
                Fail(e.right->pos, L"Incompatible types: 'Boolean' and '" + b.type->name + L"'");
            // The left value is a Boolean, so a Variant on the right is converted too, and the
            // result has the same form on either path.
            if (b.type->kind == TType::kVariant) Emit(opCONV, cvBool);
            PatchHere(j);
            return TX{BooleanType()};
        }
        // With an integer or a Variant on the left, both operands are evaluated and combined at
        // run time, without a short cut.
        TX b = Expr(*e.right);
        if ((a.type->IsInteger() || a.type->kind == TType::kVariant) &&
            (b.type->IsInteger() || b.type->kind == TType::kVariant || b.type->IsBoolean())) {
            Emit(e.op == kwAnd ? opAND : opOR);
            return TX{a.type->kind == TType::kVariant || b.type->kind == TType::kVariant ? VariantType() : a.type};
        }
        Fail(e.pos, L"Operator not applicable to this operand type");
    }
    // Set literals are compiled directly as sets; the left operand is pushed first, which
    // subtraction, division and comparison rely on.
    TX a = e.left->kind == exSet ? SetLiteral(*e.left, nullptr) : Expr(*e.left);
    TX b = e.right->kind == exSet ? SetLiteral(*e.right, nullptr) : Expr(*e.right);
    const TType& ta = *a.type;
    const TType& tb = *b.type;
    bool var = ta.kind == TType::kVariant || tb.kind == TType::kVariant;
    bool ints = ta.IsInteger() && tb.IsInteger();
    bool nums = (ta.IsNumeric() && tb.IsNumeric());
    bool strs = ta.IsStringLike() && tb.IsStringLike();
    bool sets = ta.kind == TType::kSet && tb.kind == TType::kSet;
    auto bad = [&]() -> TX { Fail(e.pos, L"Incompatible types: '" + ta.name + L"' and '" + tb.name + L"'"); };
    // A 64-bit or UInt32 operand makes the result an Int64, since a UInt32 value may not fit into
    // a signed 32-bit one.
    PTypeRef intResult = (ta.conv == cvInt64 || tb.conv == cvInt64 || ta.conv == cvUInt32 || tb.conv == cvUInt32 ||
                          ta.conv == cvUInt64 || tb.conv == cvUInt64)
                             ? Int64Type()
                             : IntegerType();
    switch (e.op) {
        case tPlus:
            // Integers are tested before numbers in general, so 1 + 2 stays an integer while 1 +
            // 2.5 takes the floating-point form.
            if (ints) {
                Emit(opADDI);
                return TX{intResult};
            }
            if (nums) {
                Emit(opADDF);
                return TX{FloatType()};
            }
            if (strs) {
                Emit(opADDS);
                return TX{StringType()};
            }
            if (sets) {
                Emit(opSETUNION);
                return TX{a.type};
            }
            if (var || (ta.kind == TType::kFloat && tb.kind == TType::kFloat)) {
                Emit(opADD);
                return TX{VariantType()};
            }
            if ((ta.IsStringLike() && tb.IsNumeric()) || (ta.IsNumeric() && tb.IsStringLike())) bad();
            return bad();
        case tMinus:
        case tStar:
            if (ints) {
                Emit(e.op == tMinus ? opSUBI : opMULI);
                return TX{intResult};
            }
            if (nums) {
                Emit(e.op == tMinus ? opSUBF : opMULF);
                // A date minus a plain number is still a date; the difference of two dates is a
                // Float.
                return TX{ta.conv == cvDate && e.op == tMinus && tb.conv != cvDate ? a.type : FloatType()};
            }
            if (sets) {
                Emit(e.op == tMinus ? opSETDIFF : opSETINTER);
                return TX{a.type};
            }
            if (var) {
                Emit(e.op == tMinus ? opSUB : opMUL);
                return TX{VariantType()};
            }
            return bad();
        // "/" gives a Float even for two integers: i / 2 with i = 6 is 3.0. "div" is the integer
        // form.
        case tSlash:
            if (nums) {
                Emit(opDIVF);
                return TX{FloatType()};
            }
            if (var) {
                Emit(opDIV);
                return TX{VariantType()};
            }
            return bad();
        case kwDiv:
        case kwMod:
            if (ints) {
                Emit(e.op == kwDiv ? opIDIVI : opMODI);
                return TX{intResult};
            }
            // With a Variant on one side, the other must be an integer or a Variant too; a Float
            // or a string is refused already here.
            if (var &&
                (ta.IsInteger() || tb.IsInteger() || (ta.kind == TType::kVariant && tb.kind == TType::kVariant))) {
                Emit(e.op == kwDiv ? opIDIV : opMOD);
                return TX{VariantType()};
            }
            return bad();
        case kwXor:
            if (ta.IsBoolean() && tb.IsBoolean()) {
                Emit(opXOR);
                return TX{BooleanType()};
            }
            if (ints || var) {
                Emit(opXOR);
                return TX{var ? VariantType() : intResult};
            }
            return bad();
        case kwShl:
        case kwShr:
            if (ints || var) {
                Emit(e.op == kwShl ? opSHL : opSHR);
                // The width of the result follows the left operand; the shift count has no
                // influence on it.
                return TX{var ? VariantType() : a.type->conv == cvInt64 ? Int64Type() : IntegerType()};
            }
            return bad();
        case tEq:
        case tNe:
        case tLt:
        case tGt:
        case tLe:
        case tGe: {
            if (sets) {
                // For sets, <= and >= are inclusion tests with their own instructions. < and >
                // have no meaning for sets and are refused.
                if (e.op == tLe || e.op == tGe) {
                    Emit(e.op == tLe ? opSETLE : opSETGE);
                    return TX{BooleanType()};
                }
                if (e.op == tEq || e.op == tNe) {
                    Emit(e.op == tEq ? opEQ : opNE);
                    return TX{BooleanType()};
                }
                return bad();
            }
            bool ok = var || ints || nums || strs || (ta.kind == TType::kOrdinal && tb.kind == TType::kOrdinal) ||
                      ((ta.kind == TType::kClass || ta.kind == TType::kNil) &&
                       (tb.kind == TType::kClass || tb.kind == TType::kNil)) ||
                      (ta.kind == TType::kProc && (tb.kind == TType::kProc || tb.kind == TType::kNil));
            if (!ok) return bad();
            // Object references can be tested for equality but have no order.
            if ((ta.kind == TType::kClass || ta.kind == TType::kNil) && e.op != tEq && e.op != tNe) return bad();
            // The typed instructions compare the stored integers. They are used when both sides
            // are characters or neither is; a character against a number goes to the general
            // comparison.
            bool typed = ta.kind == TType::kOrdinal && tb.kind == TType::kOrdinal && !ta.IsChar() == !tb.IsChar();
            static const TOp gen[] = {opEQ, opNE, opLT, opGT, opLE, opGE};
            static const TOp typ[] = {opEQI, opNEI, opLTI, opGTI, opLEI, opGEI};
            // k indexes both tables, so their entries must stay in the same order: equal, not
            // equal, less, greater, less or equal, greater or equal.
            int k = e.op == tEq ? 0 : e.op == tNe ? 1 : e.op == tLt ? 2 : e.op == tGt ? 3 : e.op == tLe ? 4 : 5;
            Emit(typed ? typ[k] : gen[k]);
            return TX{BooleanType()};
        }
        default:
            break;
    }
    Fail(e.pos, L"Operator not applicable to this operand type");
}

// Compiles a call of a built-in routine by its position in kIntrinsics. Some become plain
// instructions or constants; the others end in INTR with the number of values on the stack.
TX TCompiler::Intrinsic(int id, const std::vector<PExpr>& args, const TPos& pos) {
    auto need = [&](std::size_t lo, std::size_t hi) {
        if (args.size() < lo) Fail(pos, L"Not enough actual parameters");
        if (args.size() > hi) Fail(pos, L"Too many actual parameters");
    };
    // Packs the intrinsic into the low 12 bits of the operand and the argument count above: three
    // arguments add 0x3000.
    auto intr = [&](TIntrinsic in, std::size_t argc) { Emit(opINTR, uint32_t(in) | (uint32_t(argc) << 12)); };
    // High and Low accept the name of a type as well as a value. Null means the argument has to be
    // compiled as an expression.
    auto typeArg = [&](const TExpr& a) -> PTypeRef {
        if (a.kind != exName) return nullptr;
        TSym s;
        uint32_t lvl;
        if (Lookup(a.text, s, lvl) && s.kind == TSym::sType) return s.type;
        return nullptr;
    };
    switch (id) {
        case inLength: {
            need(1, 1);
            TX a = Expr(*args[0]);
            if (a.type->kind != TType::kString && a.type->kind != TType::kArray && a.type->kind != TType::kVariant &&
                !a.type->IsChar())
                Fail(args[0]->pos, L"Incompatible type for arg no. 1");
            intr(inLength, 1);
            return TX{IntegerType()};
        }
        case inHigh:
        case inLow: {
            need(1, 1);
            if (PTypeRef t = typeArg(*args[0])) {
                if (t->kind == TType::kOrdinal) {
                    // The value keeps the kind of the type, so High(Char) is a character and not a
                    // number.
                    TValue v = t->IsChar() ? TValue::Char(TChar(id == inHigh ? t->hi : t->lo))
                                           : TValue::Int(id == inHigh ? t->hi : t->lo,
                                                         t->conv == cvInt64 || t->conv == cvUInt32 ? isInt64 : isInt32);
                    if (t->IsBoolean()) v = TValue::Bool(id == inHigh);
                    PushConst(v);
                    return TX{t, true, v};
                }
                if (t->kind == TType::kArray && !t->dynamic) {
                    // For a static array the bounds of the first dimension count: with
                    // array[1..5], Low is 1 and High is 5.
                    TValue v = TValue::Int(id == inHigh ? t->dims[0].second : t->dims[0].first);
                    PushConst(v);
                    return TX{IntegerType(), true, v};
                }
                Fail(args[0]->pos, L"Ordinal type expected");
            }
            TX a = Expr(*args[0]);
            // The bounds are part of the type, so the value is not needed. It had to be compiled
            // to learn the type and is popped again to keep the stack level.
            if (a.type->kind == TType::kArray && !a.type->dynamic) {
                Emit(opPOP);
                TValue v = TValue::Int(id == inHigh ? a.type->dims[0].second : a.type->dims[0].first);
                PushConst(v);
                return TX{IntegerType()};
            }
            if (a.type->kind == TType::kOrdinal) {
                Emit(opPOP);
                TValue v = TValue::Int(id == inHigh ? a.type->hi : a.type->lo);
                PushConst(v);
                return TX{a.type};
            }
            // For dynamic arrays, strings and Variants the answer depends on the value and is
            // found at run time.
            intr(TIntrinsic(id), 1);
            return TX{IntegerType()};
        }
        case inSetLength: {
            need(2, 3);
            PTypeRef t;
            if (!EmitRef(*args[0], &t)) Fail(args[0]->pos, L"Variable required");
            if (t->kind != TType::kString && t->kind != TType::kArray && t->kind != TType::kVariant)
                Fail(args[0]->pos, L"Incompatible type for arg no. 1");
            // A static array has a fixed length.
            if (t->kind == TType::kArray && !t->dynamic) Fail(args[0]->pos, L"Incompatible type for arg no. 1");
            for (std::size_t i = 1; i < args.size(); ++i) {
                TX n = Expr(*args[i]);
                if (!n.type->IsInteger() && n.type->kind != TType::kVariant)
                    Fail(args[i]->pos, L"Ordinal type expected");
            }
            // the element type's start value for new elements
            if (t->kind == TType::kArray)
                Emit(opNEWARR, ArrType(t));
            else
                Emit(opPUSHEMPTY);
            // One more than the arguments written: the value pushed just above is there in every
            // case, empty for strings and Variants.
            intr(inSetLength, args.size() + 1);
            return TX{VoidType()};
        }
        case inInc:
        case inDec: {
            need(1, 2);
            const TExpr& v = *args[0];
            TSym s;
            uint32_t lvl;
            bool simple = IsSimpleVar(v) && Lookup(v.text, s, lvl);
            // The short form: an ordinal in the routine's own frame and a step known now. One
            // instruction changes the slot in place, without using the stack.
            if (simple && s.kind == TSym::sLocal && !s.byRef && !s.readOnly && lvl == F().level &&
                s.type->kind == TType::kOrdinal && (args.size() == 1 || TryConst(*args[1]))) {
                int64_t d = 1;
                if (args.size() == 2) d = TryConst(*args[1])->cval.AsInt();
                // Dec is Inc with the sign turned: Dec(i, 3) emits a step of -3.
                if (id == inDec) d = -d;
                // The step has one 32-bit word; a larger one falls through to the general path.
                if (d >= INT32_MIN && d <= INT32_MAX) {
                    Emit(opINCL, s.index);
                    Word(uint32_t(int32_t(d)));
                    return TX{VoidType()};
                }
            }
            if (simple && s.kind == TSym::sGlobal && !s.readOnly && s.type->kind == TType::kOrdinal &&
                (args.size() == 1 || TryConst(*args[1]))) {
                int64_t d = 1;
                if (args.size() == 2) d = TryConst(*args[1])->cval.AsInt();
                if (id == inDec) d = -d;
                if (d >= INT32_MIN && d <= INT32_MAX) {
                    Emit(opINCG, s.index);
                    Word(uint32_t(int32_t(d)));
                    return TX{VoidType()};
                }
            }
            // x := x +/- n, the target read and written once each
            PTypeRef vt;
            // Covers targets the short forms cannot address, such as properties, array elements,
            // var parameters and variables of enclosing routines, and steps that are not constant.
            StoreTo(
                v,
                [&]() {
                    TX cur = Expr(v);
                    vt = cur.type;
                    if (cur.type->kind != TType::kOrdinal && cur.type->kind != TType::kVariant)
                        Fail(v.pos, L"Ordinal type expected");
                    // Adds on the ordinal, so characters and enumeration members can be stepped
                    // too; the conversion below turns the sum back into their type.
                    Emit(opORD);
                    if (args.size() == 2)
                        Expr(*args[1]);
                    else
                        Emit(opPUSHI, 1);
                    Emit(id == inInc ? opADD : opSUB);
                    if (cur.type->kind == TType::kOrdinal) Emit(opCONV, cur.type->conv);
                    return TX{cur.type};
                },
                pos);
            return TX{VoidType()};
        }
        case inOrd: {
            need(1, 1);
            TX a = Expr(*args[0]);
            if (a.type->kind != TType::kOrdinal && a.type->kind != TType::kVariant)
                Fail(args[0]->pos, L"Ordinal type expected");
            Emit(opORD);
            return TX{a.type->conv == cvInt64 ? Int64Type() : IntegerType()};
        }
        case inChr: {
            need(1, 1);
            TX a = Expr(*args[0]);
            if (!a.type->IsInteger() && a.type->kind != TType::kVariant) Fail(args[0]->pos, L"Ordinal type expected");
            Emit(opCONV, cvChar);
            return TX{CharType()};
        }
        case inSucc:
        case inPred: {
            need(1, 1);
            TX a = Expr(*args[0]);
            if (a.type->kind != TType::kOrdinal) Fail(args[0]->pos, L"Ordinal type expected");
            // Works on the ordinal and converts back: Succ('a') takes 97, adds 1 and makes 98 the
            // character 'b'.
            Emit(opORD);
            Emit(opPUSHI, 1);
            Emit(id == inSucc ? opADDI : opSUBI);
            Emit(opCONV, a.type->conv);
            return TX{a.type};
        }
        case inAssigned: {
            need(1, 1);
            Expr(*args[0]);
            intr(inAssigned, 1);
            return TX{BooleanType()};
        }
        case inWrite:
        case inWriteLn: {
            for (const PExpr& a : args) {
                // A format such as x:8:2 arrives as a colon expression with x on the left, the
                // width on the right and the decimals in args. FMT turns them into one value; its
                // operand tells whether the decimals are there.
                if (a->kind == exBinary && a->op == tColon) {
                    TX v = Expr(*a->left);
                    (void)v;
                    Expr(*a->right);
                    if (!a->args.empty()) Expr(*a->args[0]);
                    Emit(opFMT, a->args.empty() ? 0 : 1);
                } else {
                    TX v = Expr(*a);
                    if (v.type->kind == TType::kVoid) Fail(a->pos, L"Expression expected");
                    if (v.type->IsBoolean()) Emit(opCONV, cvBool);
                }
            }
            // Each argument has left one value, formatted or not, so the count is that of the
            // arguments written.
            intr(TIntrinsic(id), args.size());
            return TX{VoidType()};
        }
        case inCopy: {
            need(2, 3);
            TX s = Expr(*args[0]);
            Expr(*args[1]);
            if (args.size() == 3)
                Expr(*args[2]);
            else
                PushConst(TValue::Int(INT32_MAX));
            intr(inCopy, 3);
            // A part of an array has the array's own type; anything else is treated as a string.
            if (s.type->kind == TType::kArray) return TX{s.type};
            return TX{StringType()};
        }
        case inInclude:
        case inExclude: {
            need(2, 2);
            PTypeRef t;
            // The set is changed in place, so it is passed as a reference and has to be a simple
            // variable.
            if (!EmitRef(*args[0], &t)) Fail(args[0]->pos, L"Variable required");
            if (t->kind != TType::kSet && t->kind != TType::kVariant) Fail(args[0]->pos, L"Set type expected");
            Expr(*args[1]);
            intr(TIntrinsic(id), 2);
            return TX{VoidType()};
        }
        case inDelete: {
            need(3, 3);
            PTypeRef t;
            if (!EmitRef(*args[0], &t)) Fail(args[0]->pos, L"Variable required");
            Expr(*args[1]);
            Expr(*args[2]);
            intr(inDelete, 3);
            return TX{VoidType()};
        }
        case inInsert: {
            need(3, 3);
            // Here the value to insert comes first and the variable that receives it second, so
            // the reference is pushed in the middle.
            Expr(*args[0]);
            PTypeRef t;
            if (!EmitRef(*args[1], &t)) Fail(args[1]->pos, L"Variable required");
            Expr(*args[2]);
            intr(inInsert, 3);
            return TX{VoidType()};
        }
        case inOdd: {
            need(1, 1);
            TX a = Expr(*args[0]);
            if (!a.type->IsInteger() && a.type->kind != TType::kVariant) Fail(args[0]->pos, L"Ordinal type expected");
            intr(inOdd, 1);
            return TX{BooleanType()};
        }
    }
    Fail(pos, L"Unknown intrinsic");
}

} // namespace

// The entry point: makes a compiler for this one script and hands its finished module to the
// caller. ECompileFailure passes through to the caller.
std::unique_ptr<TModule> CompileScript(TfsScript& script) { return TCompiler(script).Run(); }

} // namespace qv::fs
