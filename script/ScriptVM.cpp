/*
 * Executes compiled script routines on a value stack that each thread has for itself. RunRoutine
 * lays out arguments and locals at c.sp, pushes a TFrame and calls Run, whose loop decodes 32-bit
 * words until opRET leaves the entry frame. A call between script routines pushes another frame in
 * the same Run, while host functions and members go through CallHost and may re-enter RunRoutine,
 * which is why c.sp is stored before such calls. Errors travel as C++ exceptions: Catch matches
 * them with the handler records, and the outermost RunRoutine translates what no script took.
 * Slots above sp have to be empty, because several instructions write there without releasing
 * anything.
 */
#include "script/ScriptVM.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "script/ScriptObjects.h"
#include "script/ScriptTypes.h"
#include "ui/rtti/Classes.h"

namespace qv {
void fsWriteOut(const fs::TUStr& text);                             // ScriptLib.cpp
std::wstring fsFormatFloatField(double d, int width, int decimals); // ScriptLib.cpp
} // namespace qv

namespace qv::fs {

namespace {

// 262144 slots per thread. The block is allocated once and does not grow, so pointers into it
// (frame bases, references to locals, the sp of handlers) stay valid while scripts run.
constexpr std::size_t kStackValues = std::size_t(1) << 18;
// Each entry of RunRoutine from host code uses native stack for its own Run, so this nesting is
// bounded separately from the number of script frames.
constexpr int kMaxRunNesting = 200;
int gDepthLimit = 4000;

// One active call. base points to the parameters, followed by the result slot of a function and
// the other locals; temporaries start at base + nlocals. ret is the frame's own resume address,
// saved when it calls another script routine. link is the index of the enclosing routine's frame
// or -1, and pos an index into the module's positions, kept up to date by opLINE. hostEntry marks
// a frame pushed by RunRoutine.
struct TFrame {
    const TRoutine* r;
    TValue* base;
    const uint32_t* ret;
    int32_t link;
    TValue* globals;
    TModule* m;
    uint32_t pos;
    bool hostEntry;
};

// A record is hkExcept or hkFinally while its try block runs. Catch turns it into hkInHandler or
// hkPending when it takes an exception; records of these two kinds are passed over by Catch, so an
// error inside a handler goes on to an outer one.
enum : uint8_t { hkExcept, hkFinally, hkInHandler, hkPending };
// What opENDFIN does after the finally block: fall through, jump to the stored offset or throw the
// stored exception again.
enum : uint8_t { pnNormal, pnJump, pnException };

// ip is the handler's code offset in an armed record and the resume offset with pnJump. sp is the
// stack height to return to. exc is the object shown to the script, raw the original C++
// exception, kept so that throwing it again preserves its type.
struct THandler {
    uint8_t kind;
    uint8_t pending = pnNormal;
    uint32_t frame;
    uint32_t ip;
    TValue* sp;
    std::shared_ptr<TfsException> exc;
    std::exception_ptr raw;
};

// State of one thread's scripts. sp is current only while no Run is executing or while Run has
// called out; inside the loop the live height is Run's local sp.
struct TCtx {
    std::unique_ptr<TValue[]> stackMem;
    TValue* stack = nullptr;
    TValue* end = nullptr;
    TValue* sp = nullptr;
    std::vector<TFrame> frames;
    std::vector<THandler> handlers;
    int nesting = 0;
    // where the last error happened (the innermost frame when it was thrown)
    TModule* errModule = nullptr;
    uint32_t errPos = 0;
    bool errSet = false;
};

TCtx& Ctx() {
    // stack, end and sp point into the heap block that stackMem owns, so they stay right when the
    // context is moved out of the lambda.
    thread_local TCtx c = [] {
        TCtx t;
        t.stackMem.reset(new TValue[kStackValues]);
        t.stack = t.stackMem.get();
        t.end = t.stack + kStackValues;
        t.sp = t.stack;
        // Capacity for the full depth is taken up front: Run keeps a raw pointer to its top frame
        // across host calls, and a nested RunRoutine that pushes frames must not move the vector.
        t.frames.reserve(std::size_t(gDepthLimit) + 8);
        return t;
    }();
    return c;
}

[[noreturn]] void Corrupt() { throw EScriptError(L"The compiled code is damaged", L"EScriptError"); }
[[noreturn]] void StackOverflow() { throw EScriptError(L"Stack overflow", L"EStackOverflow"); }

// Releases a slot. For kinds ordered before vkStr resetting the tag is enough; those from vkStr on
// are assigned over so that TValue lets go of what they hold. A new kind that owns memory
// therefore has to sort at or after vkStr.
inline void Drop(TValue& v) {
    if (v.kind >= vkStr)
        v = TValue();
    else
        v.kind = vkEmpty;
}

// Works downwards from the slot below to; an empty or inverted range does nothing.
inline void ReleaseRange(TValue* from, TValue* to) {
    while (to > from) {
        --to;
        Drop(*to);
    }
}

// Reads the payload directly for the kinds that keep their number in u.i; other kinds, references
// included, take the slower route through AsInt.
inline int64_t IntOf(const TValue& v) {
    return (v.kind == vkInt || v.kind == vkChar || v.kind == vkBool) ? v.u.i : v.Deref().AsInt();
}

// A result stays 32-bit only if both operands are and it fits: 2000000000 + 2000000000 gives
// 4000000000, marked isInt64.
inline uint8_t IntSub(int64_t r, const TValue& a, const TValue& b) {
    return (a.sub == isInt64 || b.sub == isInt64 || r < INT32_MIN || r > INT32_MAX) ? isInt64 : isInt32;
}

// Applies the width of an integer conversion to v (an integer, character or Boolean code).
inline void WrapOrdinal(uint8_t conv, TValue& v) {
    // The in-place counterpart of the integer cases in ConvertValue, used when opINCL and opINCG
    // step a variable. Conversions not listed, such as cvInt64 and cvEnum, leave the value as it
    // is.
    switch (conv) {
        case cvInt32:
            v.u.i = int64_t(int32_t(uint32_t(uint64_t(v.u.i))));
            v.sub = isInt32;
            break;
        case cvByte:
            v.u.i = int64_t(uint8_t(uint64_t(v.u.i)));
            break;
        case cvWord:
            v.u.i = int64_t(uint16_t(uint64_t(v.u.i)));
            break;
        case cvShortInt:
            v.u.i = int64_t(int8_t(uint8_t(uint64_t(v.u.i))));
            break;
        case cvSmallInt:
            v.u.i = int64_t(int16_t(uint16_t(uint64_t(v.u.i))));
            break;
        case cvUInt32:
            v.u.i = int64_t(uint32_t(uint64_t(v.u.i)));
            v.sub = isInt64;
            break;
        case cvChar:
            v.u.i = int64_t(uint16_t(uint64_t(v.u.i)));
            break;
        case cvBool:
            v.u.i = v.u.i != 0;
            break;
        default:
            break;
    }
}

std::shared_ptr<TfsException> ToExceptionObject(const std::exception_ptr& ep) {
    // Throwing the pointer again is the way to look at its type. A script exception gives back the
    // object that was raised, so a handler sees the same instance; other errors get a new object.
    // std::exception has to follow bad_alloc and out_of_range, which derive from it and would
    // otherwise lose their class names.
    try {
        std::rethrow_exception(ep);
    } catch (const EScriptThrow& t) {
        return t.Object();
    } catch (const EScriptError& e) {
        return MakeException(e.Message(), e.ClassName());
    } catch (const qv::EAbort&) {
        return MakeException(L"", L"EAbort"); // the silent abort carries no message
    } catch (const EReflectError& e) {
        return MakeException(e.Message(), L"Exception");
    } catch (const std::bad_alloc&) {
        return MakeException(L"Out of memory", L"EOutOfMemory");
    } catch (const std::out_of_range& e) {
        return MakeException(FromU(Utf8ToU(e.what())), L"ERangeError");
    } catch (const std::exception& e) {
        return MakeException(FromU(Utf8ToU(e.what())), L"Exception");
    } catch (...) {
        return MakeException(L"Unknown error", L"Exception");
    }
}

TfsClassVariable* ExceptionClass(const TfsException& e) {
    // Exception objects name their class by text. A name that the global unit does not know is
    // treated as the class Exception, so a handler for Exception still matches it.
    TfsScript& g = fsGlobalUnit();
    if (TfsClassVariable* c = g.FindClass(e.ClassName)) return c;
    return g.FindClass(L"Exception");
}

// ---- members

uint8_t ConvOfType(const std::wstring& name) {
    // An empty or unknown type name yields cvVariant, which CallHost takes as no conversion.
    if (name.empty()) return cvVariant;
    PTypeRef t = BuiltinType(ToU(name));
    return t ? t->conv : uint8_t(cvVariant);
}

// Arguments are copied into buf without references, missing ones are filled from the signature's
// defaults, and the handler works on that copy. Changes to by-reference parameters are written
// back only after the handler has returned, so if it throws, no argument variable is updated from
// here.
TValue CallHost(const TfsHandler& h, const TfsSignature& sig, std::wstring_view name, const TValue& self, TObject* inst,
                TfsClassVariable* cls, TValue* args, int argc, TfsScript* script) {
    std::size_t n = sig.params.size();
    if (std::size_t(argc) > n) throw EScriptError(L"Too many actual parameters for '" + sig.name + L"'");
    // Up to 8 parameters need no allocation; more go to the vector.
    TValue local[8];
    std::vector<TValue> heap;
    TValue* buf = local;
    if (n > 8) {
        heap.resize(n);
        buf = heap.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (i < std::size_t(argc)) {
            const TValue& a = args[i].Deref();
            buf[i] = a;
        } else if (sig.params[i].hasDefault) {
            buf[i] = sig.params[i].def;
        } else {
            throw EScriptError(L"Not enough actual parameters for '" + sig.name + L"'");
        }
    }
    TfsCall call;
    call.self = self;
    call.instance = inst;
    call.classVar = cls;
    call.name = name;
    call.args = buf;
    call.argc = int(n);
    call.script = script;
    // An unset handler counts as one that returns the empty value.
    TValue r = h ? h(call) : TValue();
    for (std::size_t i = 0; i < std::size_t(argc); ++i)
        if (sig.params[i].byRef && args[i].kind == vkRef) {
            // The value goes into the caller's variable, converted when the declared parameter
            // type is a known built-in one. An argument that arrived without a reference and a
            // parameter filled by default have no variable to write to.
            uint8_t conv = ConvOfType(sig.params[i].typeName);
            *args[i].u.ref = conv == cvVariant ? buf[i] : ConvertValue(conv, buf[i]);
        }
    // The inner copy is made before r is overwritten. The caller gets a value that no longer
    // depends on where the handler's reference pointed.
    if (r.kind == vkRef) r = TValue(*r.u.ref);
    return r;
}

TValue RttiGet(const TPropInfo& p, TPersistent* obj, const TValue& self) {
    switch (p.kind) {
        case tkInteger:
            return TValue::Int(p.getOrd(obj), isInt64);
        case tkEnumeration:
            // Boolean is an enumeration whose type info is BooleanInfo(); comparing the address
            // tells it from the others.
            if (p.enumInfo == &BooleanInfo()) return TValue::Bool(p.getOrd(obj) != 0);
            return TValue::Int(p.getOrd(obj));
        case tkSet: {
            // The ordinal holds the elements 0 to 63, so it fills the first of the four words.
            uint64_t bits[4] = {uint64_t(p.getOrd(obj)), 0, 0, 0};
            return SetValue(bits);
        }
        case tkString:
            return TValue::Str(p.getStr(obj));
        case tkFloat:
            return TValue::Float(p.getFlt(obj));
        case tkClass:
        case tkStrings:
        case tkCollection: {
            TPersistent* o = p.getObj ? p.getObj(obj) : nullptr;
            // A value that is not a component, null included, is passed with the handle of the
            // object it was read from; a component goes without one.
            bool sub = !dynamic_cast<TComponent*>(o);
            return fsObjectValue(o, nullptr, sub ? self.u.h : 0);
        }
        default:
            return TValue();
    }
}

// A case that stores the value returns. A case that finds no writer breaks out of the switch and
// ends in the read-only error at the bottom.
void RttiSet(const TPropInfo& p, TPersistent* obj, const TValue& v0) {
    const TValue& v = v0.Deref();
    switch (p.kind) {
        case tkInteger:
            if (!p.setOrd) break;
            p.setOrd(obj, v.AsInt());
            return;
        case tkEnumeration:
            if (!p.setOrd) break;
            if (p.enumInfo == &BooleanInfo())
                p.setOrd(obj, v.AsBool() ? 1 : 0);
            else if (v.kind == vkStr && p.enumInfo) {
                // Text is taken as the name of an enumeration value, and a name that is not found
                // is refused. Other kinds are stored as their number.
                int k = p.enumInfo->ValueOf(v.AsWStr());
                if (k < 0) throw EScriptError(L"'" + v.AsWStr() + L"' is not a value of " + p.enumInfo->typeName);
                p.setOrd(obj, k);
            } else
                p.setOrd(obj, v.kind == vkBool ? (v.u.i ? 1 : 0) : v.AsInt());
            return;
        case tkSet:
            if (!p.setOrd) break;
            // The reverse of RttiGet: the first word carries the elements 0 to 63 as the
            // property's ordinal.
            p.setOrd(obj, v.kind == vkSet ? int64_t(v.u.set->bits[0]) : v.AsInt());
            return;
        case tkString:
            if (!p.setStr) break;
            p.setStr(obj, v.AsWStr());
            return;
        case tkFloat:
            if (!p.setFlt) break;
            p.setFlt(obj, v.AsFloat());
            return;
        case tkClass:
        case tkStrings:
        case tkCollection: {
            TObject* o = fsObject(v);
            auto* po = dynamic_cast<TPersistent*>(o);
            if (o && !po) throw EScriptError(L"Incompatible types", L"EInvalidCast");
            if (p.setObj) {
                // The class is checked here because setObj receives only a TPersistent pointer;
                // nil passes without a check.
                if (po && p.classInfo && !po->ClassInfo().InheritsFrom(*p.classInfo))
                    throw EScriptError(
                        L"Incompatible types: '" + p.classInfo->Name() + L"' and '" + po->ClassName() + L"'",
                        L"EInvalidCast");
                p.setObj(obj, po);
                return;
            }
            // a sub-object without a writer takes the value's state (Memo.Lines := List)
            if (p.getObj && po) {
                p.getObj(obj)->Assign(*po);
                return;
            }
            break;
        }
        default:
            break;
    }
    throw EScriptError(L"Property '" + p.name + L"' is read-only");
}

// The target of a member access: its handle value, the native pointer and the class known for it.
// dyn may be null, and the users of this type test for that.
struct TReceiver {
    TValue self;
    TObject* obj = nullptr;
    TfsClassVariable* dyn = nullptr;
};

TReceiver Receiver(const TValue& v) {
    TReceiver r;
    r.self = v.Deref();
    if (r.self.kind != vkObject && r.self.kind != vkInt && r.self.kind != vkEmpty)
        throw EScriptError(std::wstring(L"Object expected, not ") + VarTypeName(r.self), L"EInvalidCast");
    r.obj = fsObject(r.self);
    if (!r.obj) throw EScriptError(L"Access to a nil object", L"EAccessViolation");
    // An integer is accepted as a handle and, once it has resolved to an object, retagged so that
    // handlers receive an object value as self.
    if (r.self.kind == vkInt) r.self = TValue::Object(uint64_t(r.self.u.i));
    r.dyn = fsObjectClass(r.self);
    return r;
}

// The member by the class the code names, else the object's own class, else the class the
// calling script registered for the object's native class (a host's own registration).
TfsMember* ResolveMember(TMemberCache& c, const TReceiver& rc, TfsClassVariable* stat, TUView name, TfsScript* script) {
    // Each cache has one entry, keyed by the object's class: meeting the same class again skips
    // the search. A failed search stores a null member, which does not count as a hit, so it is
    // repeated next time.
    if (c.cls == rc.dyn && c.member) return c.member;
    TfsMember* m = stat ? stat->Find(name) : nullptr;
    if (!m && rc.dyn) m = rc.dyn->Find(name);
    // Reached only when neither the named class nor the object's own class has the name. near is
    // skipped if it is the class that was just searched.
    if (!m && script)
        if (auto* p = dynamic_cast<TPersistent*>(rc.obj))
            if (TfsClassVariable* near = script->ClassOf(p->ClassInfo()); near && near != rc.dyn) m = near->Find(name);
    c.cls = rc.dyn;
    c.member = m;
    return m;
}

[[noreturn]] void NoMember(const TReceiver& rc, TUView name) {
    throw EScriptError(L"Undeclared identifier: '" + FromU(name) + L"' in class '" +
                       (rc.dyn ? rc.dyn->Name() : std::wstring(L"TObject")) + L"'");
}

TValue GetMember(TfsMember* m, const TReceiver& rc, TUView name, TfsScript* script) {
    if (!m) {
        // A name that is no member may still be a child component: Form.Button1 finds the
        // component named Button1 in Form. Anything else is an undeclared identifier.
        if (auto* comp = dynamic_cast<TComponent*>(rc.obj))
            if (TComponent* c = comp->FindComponent(FromU(name))) return fsObjectValue(c);
        NoMember(rc, name);
    }
    switch (m->kind) {
        case TfsMember::mkProperty: {
            TfsSignature none;
            return CallHost(m->getter, none, m->upperW, rc.self, rc.obj, m->owner, nullptr, 0, script);
        }
        case TfsMember::mkRttiProp: {
            auto* p = dynamic_cast<TPersistent*>(rc.obj);
            if (!p) NoMember(rc, name);
            return RttiGet(*static_cast<const TPropInfo*>(m->rttiProp), p, rc.self);
        }
        case TfsMember::mkComponent: {
            auto* comp = dynamic_cast<TComponent*>(rc.obj);
            TComponent* c = comp ? comp->FindComponent(m->name) : nullptr;
            return fsObjectValue(c);
        }
        // A method named without arguments is called right away; CallHost fills in its defaults or
        // reports the parameters that are missing.
        case TfsMember::mkMethod:
        case TfsMember::mkClassMethod:
            return CallHost(m->handler, m->sig, m->upperW, rc.self, rc.obj, m->owner, nullptr, 0, script);
        case TfsMember::mkEvent:
            return TValue();
        case TfsMember::mkIndexProp:
            throw EScriptError(L"'[' expected for '" + m->name + L"'");
        case TfsMember::mkConstructor:
            throw EScriptError(L"A constructor needs its class");
    }
    return TValue();
}

void SetMember(TfsMember* m, const TReceiver& rc, TUView name, TValue& v, TfsScript* script) {
    if (!m) NoMember(rc, name);
    switch (m->kind) {
        case TfsMember::mkProperty: {
            if (!m->setter) throw EScriptError(L"Property '" + m->name + L"' is read-only");
            // A signature of one plain parameter lets the new value pass CallHost's check of the
            // argument count.
            TfsSignature one;
            one.params.resize(1);
            TValue arg = v.Deref();
            CallHost(m->setter, one, m->upperW, rc.self, rc.obj, m->owner, &arg, 1, script);
            return;
        }
        case TfsMember::mkRttiProp: {
            auto* p = dynamic_cast<TPersistent*>(rc.obj);
            if (!p) NoMember(rc, name);
            RttiSet(*static_cast<const TPropInfo*>(m->rttiProp), p, v);
            return;
        }
        case TfsMember::mkEvent: {
            // A routine is wrapped by the event's factory in a bridge whose GetMethod gives the
            // native callable. Empty, Null, 0 and nil clear the event: fn then stays an empty
            // std::any. Other values are refused.
            const TValue& h = v.Deref();
            std::shared_ptr<TfsCustomEvent> bridge;
            std::wstring hname;
            if (h.kind == vkProc) {
                if (!m->eventFactory) throw EScriptError(L"Event '" + m->name + L"' cannot be assigned");
                bridge = std::shared_ptr<TfsCustomEvent>(m->eventFactory(rc.obj, h).release());
                hname = FromU(h.u.proc->name);
            } else if (!(h.kind == vkEmpty || h.kind == vkNull || (h.kind == vkInt && h.u.i == 0) ||
                         (h.kind == vkObject && h.u.h == 0))) {
                throw EScriptError(L"A routine is expected for event '" + m->name + L"'", L"EInvalidCast");
            }
            std::any fn = bridge ? bridge->GetMethod() : std::any();
            // An event with property info is set through setEvt, which also receives the routine's
            // name; otherwise the setter gets the callable alone.
            if (m->rttiProp) {
                auto* p = dynamic_cast<TPersistent*>(rc.obj);
                if (!p) NoMember(rc, name);
                static_cast<const TPropInfo*>(m->rttiProp)->setEvt(p, fn, hname);
            } else if (m->eventSetter) {
                m->eventSetter(rc.obj, fn);
            } else {
                throw EScriptError(L"Event '" + m->name + L"' cannot be assigned");
            }
            return;
        }
        default:
            throw EScriptError(L"Left side cannot be assigned to: '" + m->name + L"'");
    }
}

// Element of an array, character of a string, or the default property of an object.
TValue IndexValue(const TValue& b0, TValue* idx, int n, TfsScript* script);

TValue DefaultPropGet(const TReceiver& rc, TValue* idx, int n, TfsScript* script) {
    TfsMember* dp = rc.dyn ? rc.dyn->DefaultProperty() : nullptr;
    if (!dp) throw EScriptError(L"Class does not have a default property");
    // The handler of an index property serves both reading and writing, and the call name, getW
    // here and setW in IndexStore, tells it which. The signature only has to match the number of
    // indices.
    TfsSignature sig;
    sig.params.resize(std::size_t(n));
    return CallHost(dp->handler, sig, dp->getW, rc.self, rc.obj, dp->owner, idx, n, script);
}

// Uses as many indices as the value has dimensions and applies the rest to the element found. With
// a one-dimensional array of arrays, x[2, 5] takes element 2 and then index 5 of that row; if the
// elements are strings, the 5 picks a character.
TValue IndexValue(const TValue& b0, TValue* idx, int n, TfsScript* script) {
    const TValue& b = b0.Deref();
    if (b.kind == vkStr || b.kind == vkChar) {
        if (n != 1) throw EScriptError(L"Too many indices", L"ERangeError");
        int64_t i = IntOf(idx[0]);
        int len = b.StrLen();
        if (i < 1 || i > len) throw EScriptError(L"Range check error", L"ERangeError");
        // Script strings count from 1, the buffer from 0: index 2 of 'abc' reads data[1], 'b'. A
        // single character acts as a string of length 1.
        return TValue::Char(b.kind == vkChar ? TChar(b.u.i) : b.u.s->data[i - 1]);
    }
    if (b.kind == vkArr) {
        const TArrRep* a = b.u.a;
        int d = a->Dims();
        if (n < d) throw EScriptError(L"Not enough indices", L"ERangeError");
        int64_t ix[8];
        // ix has room for 8 indices, so more dimensions are refused before it is filled.
        if (d > 8) Corrupt();
        for (int k = 0; k < d; ++k) ix[k] = IntOf(idx[k]);
        TValue e = a->items[a->FlatIndex(ix, d)];
        if (n > d) return IndexValue(e, idx + d, n - d, script);
        return e;
    }
    if (b.kind == vkObject) return DefaultPropGet(Receiver(b), idx, n, script);
    throw EScriptError(std::wstring(L"Array type required, not ") + VarTypeName(b), L"EVariantInvalidOpError");
}

void IndexStore(TValue& target, TValue* idx, int n, const TValue& val, TfsScript* script) {
    // b is the variable itself and not a copy, because the string cases below replace or change it
    // in place.
    TValue& b = target.Deref();
    if (b.kind == vkStr || b.kind == vkChar) {
        if (n != 1) throw EScriptError(L"Too many indices", L"ERangeError");
        if (b.kind == vkChar) b = TValue::Str(b.AsUStr());
        int64_t i = IntOf(idx[0]);
        if (i < 1 || i > b.StrLen()) throw EScriptError(L"Range check error", L"ERangeError");
        // The buffer may be shared with other values; it is made unique before the character is
        // written so that those keep their text.
        b.UniqueStr();
        b.u.s->data[i - 1] = val.Deref().AsChar();
        return;
    }
    if (b.kind == vkArr) {
        // Arrays are written without being made unique first, so other values that share this
        // representation see the change. Code that wants a separate array has to call CopyArray.
        TArrRep* a = b.u.a;
        int d = a->Dims();
        if (n < d) throw EScriptError(L"Not enough indices", L"ERangeError");
        int64_t ix[8];
        if (d > 8) Corrupt();
        for (int k = 0; k < d; ++k) ix[k] = IntOf(idx[k]);
        std::size_t flat = a->FlatIndex(ix, d);
        if (n > d) {
            // Recurses on the stored element itself, so the write lands in the nested array or
            // string.
            IndexStore(a->items[flat], idx + d, n - d, val, script);
            return;
        }
        // The array's element type decides what is stored: 300 assigned into an array of Byte
        // becomes 44.
        a->items[flat] = ConvertValue(a->elemConv, val);
        return;
    }
    if (b.kind == vkObject) {
        TReceiver rc = Receiver(b);
        TfsMember* dp = rc.dyn ? rc.dyn->DefaultProperty() : nullptr;
        if (!dp) throw EScriptError(L"Class does not have a default property");
        if (dp->readOnly) throw EScriptError(L"Property '" + dp->name + L"' is read-only");
        // The handler gets the indices first and the new value as its last argument.
        std::vector<TValue> args(idx, idx + n);
        args.push_back(val.Deref());
        TfsSignature sig;
        sig.params.resize(args.size());
        CallHost(dp->handler, sig, dp->setW, rc.self, rc.obj, dp->owner, args.data(), int(args.size()), script);
        return;
    }
    throw EScriptError(std::wstring(L"Array type required, not ") + VarTypeName(b), L"EVariantInvalidOpError");
}

TValue SetFromParts(const TValue& s) {
    // Integers are read as a bit mask and an empty value as the empty set; what ConvertValue
    // cannot turn into a set raises.
    if (s.kind == vkSet) return s;
    return ConvertValue(cvSet, s);
}

void SetBits(TValue& s, int64_t lo, int64_t hi) {
    // The range is checked before anything changes, so a refused element leaves the set as it was.
    if (lo < 0 || hi > 255) throw EScriptError(L"A set can hold the values 0 to 255 only", L"ERangeError");
    if (s.kind != vkSet) s = EmptySet();
    // The representation may be shared, for example with a variable the set was copied from, so a
    // private copy is taken before bits are set.
    if (s.u.set->rc > 1) s = SetValue(s.u.set->bits);
    // Element v is bit v & 63 of word v >> 6: 70 is bit 6 of word 1.
    for (int64_t v = lo; v <= hi; ++v) s.u.set->bits[v >> 6] |= uint64_t(1) << (v & 63);
}

TValue SetOp(TOp op, const TValue& a0, const TValue& b0) {
    TValue a = SetFromParts(a0.Deref()), b = SetFromParts(b0.Deref());
    uint64_t r[4];
    for (int k = 0; k < 4; ++k) {
        uint64_t x = a.u.set->bits[k], y = b.u.set->bits[k];
        // Whatever is neither union nor difference is computed as the intersection, so a further
        // set operation would need its own branch.
        r[k] = op == opSETUNION ? (x | y) : op == opSETDIFF ? (x & ~y) : (x & y);
    }
    return SetValue(r);
}

bool SetSubset(const TValue& a0, const TValue& b0) {
    TValue a = SetFromParts(a0.Deref()), b = SetFromParts(b0.Deref());
    // a is a subset when no word of it has a bit that b lacks; the empty set is therefore a subset
    // of any set.
    for (int k = 0; k < 4; ++k)
        if (a.u.set->bits[k] & ~b.u.set->bits[k]) return false;
    return true;
}

// ---- intrinsics

TUStr WriteText(const TValue& v0) {
    const TValue& v = v0.Deref();
    // Booleans are written in capitals here, and dates skip the number format below to use the
    // text of AsUStr.
    if (v.kind == vkBool) return v.u.i ? u"TRUE" : u"FALSE";
    if (v.kind == vkFloat && v.sub != fsDate) {
        // the run-time library's default: a blank or '-', 15 digits, exponent of three digits
        return ToU(fsFormatFloatField(v.u.d, 0, -1));
    }
    return v.AsUStr();
}

void SetLengthOf(TValue& t, TValue* dims, int nd, const TValue& proto) {
    TValue& v = t.Deref();
    int64_t n = IntOf(dims[0]);
    if (n < 0) n = 0;
    // proto decides what an empty variable becomes: with an array as proto it turns into an array,
    // without one it is treated as a string. Characters added to a string are #0.
    if (proto.kind != vkArr && (v.kind == vkStr || v.kind == vkEmpty || v.kind == vkChar)) {
        if (n > INT32_MAX / 4) throw EScriptError(L"Out of memory", L"EOutOfMemory");
        TUStr s = v.AsUStr();
        s.resize(std::size_t(n), TChar(0));
        v = TValue::Str(s);
        return;
    }
    if (v.kind != vkArr && v.kind != vkEmpty) throw EScriptError(L"Array type required", L"EVariantInvalidOpError");
    const TArrRep* pr = proto.kind == vkArr ? proto.u.a : nullptr;
    // Element default and conversion come from proto only for a variable that is still empty; one
    // that already holds an array keeps its own.
    TValue def = pr ? pr->elemDefault : TValue();
    uint8_t conv = pr ? pr->elemConv : uint8_t(cvVariant);
    if (n > 64 * 1024 * 1024) throw EScriptError(L"Array is too large", L"EOutOfMemory");
    TArrRep* a;
    // Resizing in place is reserved for a sole holder. Otherwise a new array is built from the
    // elements that fit, and the other holders keep the old one at its old length.
    if (v.kind == vkArr && v.u.a->rc == 1 && v.u.a->Dims() == 1) {
        a = v.u.a;
        // While pins is set the items may not be moved, and a resize could reallocate them.
        if (a->pins) throw EScriptError(L"The array is in use", L"EInvalidOp");
    } else {
        a = NewArray(TArrRep::akDynamic, {0}, {-1}, def, conv);
        if (v.kind == vkArr) {
            const TArrRep* o = v.u.a;
            for (std::size_t i = 0; i < o->items.size() && i < std::size_t(n); ++i) a->items.push_back(o->items[i]);
            a->elemDefault = o->elemDefault;
            a->elemConv = o->elemConv;
        }
        v = ArrayValue(a);
    }
    a->items.resize(std::size_t(n), a->elemDefault);
    a->low = {0};
    // Length 0 gives the bounds 0 to -1.
    a->high = {int32_t(n - 1)};
    if (nd > 1) {
        // the rows of a rectangular dynamic array of arrays
        for (TValue& row : a->items) {
            // Where the rows are arrays, sub is a second holder of the row, so the nested call
            // does not resize the shared array but builds a new one. Rows that start out as the
            // same default value thus become separate: lengths 2 and 3 give two distinct arrays of
            // length 3.
            TValue sub = row;
            SetLengthOf(sub, dims + 1, nd - 1, TValue());
            row = sub;
        }
    }
}

TValue Intrinsic(TIntrinsic id, TValue* a, int argc, TfsScript* script) {
    // Too few arguments count as damaged code, not as an error of the script.
    auto need = [&](int n) {
        if (argc < n) Corrupt();
    };
    switch (id) {
        case inLength: {
            need(1);
            const TValue& v = a[0].Deref();
            // For an array with several dimensions this is the number of elements over all of
            // them.
            if (v.kind == vkArr) return TValue::Int(int64_t(v.u.a->items.size()));
            if (v.kind == vkStr || v.kind == vkChar) return TValue::Int(v.StrLen());
            if (v.kind == vkEmpty) return TValue::Int(0);
            return TValue::Int(int64_t(v.AsUStr().size()));
        }
        case inHigh:
        case inLow: {
            need(1);
            const TValue& v = a[0].Deref();
            // Only the first dimension is asked. An array without bounds answers -1 for High and 0
            // for Low, just as an empty value does.
            if (v.kind == vkArr)
                return TValue::Int(id == inHigh         ? v.u.a->high.empty() ? -1 : v.u.a->high[0]
                                           : v.u.a->low.empty() ? 0
                                                        : v.u.a->low[0]);
            if (v.kind == vkStr || v.kind == vkChar) return TValue::Int(id == inHigh ? v.StrLen() : 1);
            return TValue::Int(id == inHigh ? -1 : 0);
        }
        case inSetLength: {
            need(3);
            // The arguments are the variable, then the lengths and last the prototype, which
            // leaves argc - 2 lengths from a + 1 on.
            SetLengthOf(a[0], a + 1, argc - 2, a[argc - 1]);
            return TValue();
        }
        case inAssigned: {
            need(1);
            const TValue& v = a[0].Deref();
            // A nonzero handle is not enough: the object must still be alive, so a variable whose
            // object has been freed reports False.
            if (v.kind == vkObject) return TValue::Bool(v.u.h != 0 && fsIsLiveObject(v));
            if (v.kind == vkProc) return TValue::Bool(true);
            if (v.kind == vkInt) return TValue::Bool(v.u.i != 0);
            return TValue::Bool(!(v.kind == vkEmpty || v.kind == vkNull));
        }
        case inWrite:
        case inWriteLn: {
            TUStr s;
            for (int i = 0; i < argc; ++i) s += WriteText(a[i]);
            if (id == inWriteLn) s += u"\n";
            fsWriteOut(s);
            return TValue();
        }
        case inCopy: {
            need(3);
            const TValue& v = a[0].Deref();
            // Arrays count from 0 and strings from 1. Copy('abcdef', 5, 10) cuts the count to 6 -
            // 5 + 1 = 2 and returns 'ef'. A start before the first element is moved to it without
            // shortening the count; a negative count or a start past the end gives an empty
            // result.
            int64_t from = IntOf(a[1]), cnt = IntOf(a[2]);
            if (v.kind == vkArr) {
                const TArrRep* o = v.u.a;
                int64_t len = int64_t(o->items.size());
                if (from < 0) from = 0;
                if (cnt < 0 || from >= len) cnt = 0;
                if (from + cnt > len) cnt = len - from;
                TArrRep* r = NewArray(TArrRep::akDynamic, {0}, {int32_t(cnt - 1)}, o->elemDefault, o->elemConv);
                for (int64_t i = 0; i < cnt; ++i) r->items[std::size_t(i)] = o->items[std::size_t(from + i)];
                return ArrayValue(r);
            }
            TUStr s = v.kind == vkStr ? TUStr(v.StrView()) : v.AsUStr();
            int64_t len = int64_t(s.size());
            if (from < 1) from = 1;
            if (cnt < 0 || from > len) return TValue::Str(TUView());
            if (cnt > len - from + 1) cnt = len - from + 1;
            return TValue::Str(TUView(s).substr(std::size_t(from - 1), std::size_t(cnt)));
        }
        case inInclude:
        case inExclude: {
            need(2);
            TValue& s = a[0].Deref();
            int64_t e = IntOf(a[1]);
            if (e < 0 || e > 255) throw EScriptError(L"A set can hold the values 0 to 255 only", L"ERangeError");
            if (s.kind != vkSet) s = SetFromParts(s);
            // As in SetBits, a shared set is copied before its bits change.
            if (s.u.set->rc > 1) s = SetValue(s.u.set->bits);
            if (id == inInclude)
                s.u.set->bits[e >> 6] |= uint64_t(1) << (e & 63);
            else
                s.u.set->bits[e >> 6] &= ~(uint64_t(1) << (e & 63));
            return TValue();
        }
        case inDelete: {
            need(3);
            TValue& s = a[0].Deref();
            TUStr t = s.AsUStr();
            int64_t from = IntOf(a[1]), cnt = IntOf(a[2]);
            int64_t len = int64_t(t.size());
            // A start outside the text or a count of 0 or less removes nothing. On 'abcdef' a
            // start of 5 and a count of 10 are cut to 2 characters, which leaves 'abcd'. The
            // variable is stored as a string in either case.
            if (from >= 1 && from <= len && cnt > 0) {
                if (cnt > len - from + 1) cnt = len - from + 1;
                t.erase(std::size_t(from - 1), std::size_t(cnt));
            }
            s = TValue::Str(t);
            return TValue();
        }
        case inInsert: {
            need(3);
            // The text to insert is copied first, so a variable can be inserted into itself. The
            // position is limited to the range 1 to length + 1: position 9 in 'abc' appends.
            TUStr sub = a[0].Deref().AsUStr();
            TValue& s = a[1].Deref();
            TUStr t = s.AsUStr();
            int64_t at = IntOf(a[2]);
            if (at < 1) at = 1;
            if (at > int64_t(t.size()) + 1) at = int64_t(t.size()) + 1;
            t.insert(std::size_t(at - 1), sub);
            s = TValue::Str(t);
            return TValue();
        }
        case inOdd:
            need(1);
            return TValue::Bool((IntOf(a[0]) & 1) != 0);
        case inMakeArray: {
            TArrRep* r = NewArray(TArrRep::akDynamic, {0}, {argc - 1}, TValue(), cvVariant);
            // References are resolved here, so the array holds the values of this moment and does
            // not follow the variables.
            for (int i = 0; i < argc; ++i) r->items[std::size_t(i)] = a[i].Deref();
            return ArrayValue(r);
        }
        default:
            Corrupt();
    }
}

bool IntrinsicHasResult(uint32_t id) { return IntrinsicResult(id); }

void RunLine(TCtx& c, TFrame& fr, TValue* sp) {
    TfsScript* s = fr.m->owner;
    if (!s || !s->OnRunLine) return;
    const TPosInfo& p = fr.m->positions[fr.pos];
    // The hook may run scripts on this thread. RunRoutine builds its frame at c.sp, so c.sp has to
    // lie above this run's live slots before the call.
    c.sp = sp;
    s->OnRunLine(*s, p.unit < fr.m->units.size() ? FromU(fr.m->units[p.unit]) : std::wstring(),
                 std::to_wstring(p.line) + L":" + std::to_wstring(p.col));
}

// Fills the slots after the parameters, which include the result slot of a function. A negative
// init code means the default of the type; the common integer types are written field by field,
// which relies on the slot being empty.
void InitLocals(const TRoutine& r, TValue* base, std::size_t from) {
    const TModule& m = *r.module;
    for (std::size_t i = from; i < r.nlocals; ++i) {
        int32_t init = r.localInit[i];
        if (init < 0) {
            uint8_t conv = r.localConv[i];
            switch (conv) {
                case cvInt32:
                case cvByte:
                case cvWord:
                case cvShortInt:
                case cvSmallInt:
                case cvEnum:
                    base[i].kind = vkInt;
                    base[i].sub = isInt32;
                    base[i].u.i = 0;
                    break;
                default:
                    base[i] = DefaultValue(conv);
                    break;
            }
        } else {
            base[i] = InitialValue(m, init, r.localConv[i]);
        }
    }
}

int32_t StaticLink(TCtx& c, const TRoutine* callee, uint32_t from) {
    // A nested routine needs the activation of its enclosing routine, not just its caller. If P
    // contains Q and R and Q calls R, the search starts at Q's frame, follows its link to P's
    // frame and returns that; with a recursive P it is the activation that Q belongs to. A routine
    // without a parent gets -1.
    if (callee->parent < 0) return -1;
    int32_t f = int32_t(from);
    const TRoutine* want = callee->module->routines[std::size_t(callee->parent)].get();
    int guard = 0;
    // The guard ends the walk if damaged links form a loop; running out of links counts as damage
    // too.
    while (f >= 0 && guard++ < 10000) {
        if (c.frames[std::size_t(f)].r == want) return f;
        f = c.frames[std::size_t(f)].link;
    }
    Corrupt();
}

void Run(TCtx& c, std::size_t entry);

} // namespace

std::shared_ptr<TfsException> MakeException(const std::wstring& message, const std::wstring& className) {
    auto* e = new TfsException;
    e->Message = message;
    e->ClassName = className;
    // The deleter calls fsForgetObject while the object still exists and only then frees it.
    // opRAISE gives the objects it takes over the same deleter.
    return std::shared_ptr<TfsException>(e, [](TfsException* x) {
        fsForgetObject(x);
        delete x;
    });
}

TValue InitialValue(const TModule& m, int32_t init, uint8_t conv) {
    // init is coded in three ways: negative means the default of conv, bit 30 set means an index
    // into arrTypes, anything else is an index into consts. The negative test has to come first,
    // because -1 has bit 30 set as well.
    if (init < 0) return DefaultValue(conv);
    if (init & 0x40000000) {
        uint32_t t = uint32_t(init) & 0x3FFFFFFF;
        if (t >= m.arrTypes.size()) Corrupt();
        const TArrType& at = m.arrTypes[t];
        // The element's initial value follows the same coding, so array types can nest.
        TValue def = InitialValue(m, at.elemInit, at.elemConv);
        // A dynamic array type without bounds starts with length 0, written as the bounds 0 to -1.
        if (at.akind == TArrRep::akDynamic && at.low.empty())
            return ArrayValue(NewArray(TArrRep::akDynamic, {0}, {-1}, def, at.elemConv));
        TArrRep* a = NewArray(TArrRep::TArrKind(at.akind), at.low, at.high, def, at.elemConv);
        // rows of nested static arrays are each their own
        if (def.kind == vkArr)
            for (TValue& e : a->items) e = CopyArray(def);
        return ArrayValue(a);
    }
    if (std::size_t(init) >= m.consts.size()) Corrupt();
    const TValue& k = m.consts[std::size_t(init)];
    // A constant array is copied; otherwise writing to the variable would change the constant for
    // later calls.
    return k.kind == vkArr ? CopyArray(k) : k;
}

namespace {

// Run caches the top frame's fields in locals. They are stale after a frame is pushed, popped or
// unwound, so this has to follow such a change before the next instruction is decoded.
#define RELOAD()               \
    do {                       \
        fr = &c.frames.back(); \
        r = fr->r;             \
        base = fr->base;       \
        m = fr->m;             \
        K = m->consts.data();  \
        G = fr->globals;       \
    } while (0)

// The highest slot the top frame may have used: an operation that failed half way may have
// left a value above sp.
TValue* TopExtent(TCtx& c, TValue* sp) {
    if (c.frames.empty()) return sp;
    const TFrame& f = c.frames.back();
    TValue* hi = f.base + f.r->nlocals + f.r->maxStack + 4;
    if (hi > c.end) hi = c.end;
    return hi > sp ? hi : sp;
}

// Pops handlers of frames above f; unwinds to the top handler of frames >= entry that takes
// the exception. True when one took it (ip, sp and the frames are set for it).
bool Catch(TCtx& c, std::size_t entry, TValue*& sp, const uint32_t*& ip, const std::exception_ptr& ep) {
    // The place of an error is recorded once, from the innermost frame and before anything is
    // unwound. When the same exception comes by again, for example after a finally block, the
    // first place stands.
    if (!c.errSet && !c.frames.empty()) {
        c.errModule = c.frames.back().m;
        c.errPos = c.frames.back().pos;
        c.errSet = true;
    }
    // Records of frames below entry belong to an outer Run and are left for it.
    while (!c.handlers.empty() && c.handlers.back().frame >= entry) {
        THandler& h = c.handlers.back();
        if (h.kind == hkExcept || h.kind == hkFinally) {
            if (h.frame >= c.frames.size()) {
                c.handlers.pop_back();
                continue;
            }
            // TopExtent looks at the top frame, so the slots are released before the frames are
            // cut back.
            ReleaseRange(h.sp, TopExtent(c, sp));
            sp = h.sp;
            c.frames.resize(h.frame + 1);
            h.exc = ToExceptionObject(ep);
            h.raw = ep;
            if (h.kind == hkExcept) {
                // The record stays on the stack under its new kind: opGETEXC, opCHKEXC, opENDEXC
                // and opRERAISE look for hkInHandler, opENDFIN for hkPending.
                h.kind = hkInHandler;
            } else {
                h.kind = hkPending;
                h.pending = pnException;
            }
            ip = c.frames.back().r->code.data() + h.ip;
            // An except block ends the error, so the next one records its own place, and so does a
            // re-raise. A finally block only delays the error and keeps the first place.
            if (h.kind == hkInHandler) c.errSet = false;
            return true;
        }
        c.handlers.pop_back();
    }
    return false;
}

THandler& TopHandlerOf(TCtx& c, std::size_t frame, uint8_t kind) {
    // Handler records nest strictly, so the one an instruction needs has to be on top and belong
    // to the current frame; anything else means damaged code.
    if (c.handlers.empty() || c.handlers.back().frame != frame || c.handlers.back().kind != kind) Corrupt();
    return c.handlers.back();
}

void Run(TCtx& c, std::size_t entry) {
    TFrame* fr;
    const TRoutine* r;
    TValue* base;
    TModule* m;
    const TValue* K;
    TValue* G;
    RELOAD();
    TValue* sp = c.sp;
    const uint32_t* ip = r->code.data();
    // The try stands inside the endless loop so that execution goes on once Catch has set ip and
    // sp to a handler. The inner loop then runs instruction after instruction without entering a
    // try for each.
    for (;;) {
        try {
            for (;;) {
                // The low 8 bits are the operation, the upper 24 the operand A. Some operations
                // have further operands in the following words and must step ip over them.
                const uint32_t w = *ip++;
                const uint32_t A = w >> 8;
                switch (TOp(w & 0xFF)) {
                    case opNOP:
                        break;
                    case opPUSHK:
                        *sp++ = K[A];
                        break;
                    case opPUSHI:
                        sp->kind = vkInt;
                        sp->sub = isInt32;
                        // Sign extension of the 24-bit operand: 0xFFFFFF is shifted up to
                        // 0xFFFFFF00, and the arithmetic shift back gives -1. The range is
                        // -8388608 to 8388607.
                        sp->u.i = int64_t(int32_t(A << 8) >> 8);
                        ++sp;
                        break;
                    case opPUSHNIL:
                        sp->kind = vkObject;
                        sp->u.h = 0;
                        ++sp;
                        break;
                    case opPUSHEMPTY:
                        // Only sp moves, because the slot is expected to be empty already. The
                        // direct tag writes of the pushes above depend on the same rule.
                        ++sp;
                        break;
                    case opPUSHBOOL:
                        sp->kind = vkBool;
                        sp->u.i = A != 0;
                        ++sp;
                        break;
                    case opPOP:
                        Drop(*--sp);
                        break;
                    case opDUP:
                        *sp = sp[-1];
                        ++sp;
                        break;
                    case opLOADL:
                        *sp++ = base[A];
                        break;
                    case opSTOREL: {
                        TValue& v = *--sp;
                        // v itself holds the reference, so the value is copied to a temporary
                        // before v is overwritten. Then it is converted to the declared type while
                        // still on the stack; if that raises, the variable is unchanged.
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        ConvertInPlace(r->localConv[A], v);
                        base[A] = std::move(v);
                        break;
                    }
                    case opREFL:
                        // A slot that already holds a reference is passed on as it is, so a
                        // by-reference parameter handed to another routine refers to the original
                        // variable and not to this frame's slot.
                        if (base[A].kind == vkRef)
                            *sp++ = base[A];
                        else
                            *sp++ = TValue::Ref(&base[A]);
                        break;
                    case opLOADP:
                        *sp++ = base[A].Deref();
                        break;
                    case opSTOREP: {
                        TValue& v = *--sp;
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        ConvertInPlace(r->localConv[A], v);
                        // Unlike opSTOREL this writes through a reference in the slot, so a
                        // by-reference parameter changes the caller's variable.
                        base[A].Deref() = std::move(v);
                        break;
                    }
                    case opLOADG:
                        *sp++ = G[A];
                        break;
                    case opSTOREG: {
                        TValue& v = *--sp;
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        ConvertInPlace(m->globals[A].conv, v);
                        G[A] = std::move(v);
                        break;
                    }
                    case opREFG:
                        *sp++ = TValue::Ref(&G[A]);
                        break;
                    case opLOADO:
                    case opSTOREO:
                    case opREFO:
                    case opLOADOP:
                    case opSTOREOP: {
                        // The next word tells how many static links to follow: 1 is the directly
                        // enclosing routine. Links are followed and not callers, so with recursion
                        // the right activation is reached.
                        uint32_t depth = *ip++;
                        int32_t f = int32_t(c.frames.size() - 1);
                        for (uint32_t k = 0; k < depth && f >= 0; ++k) f = c.frames[std::size_t(f)].link;
                        if (f < 0) Corrupt();
                        TFrame& of = c.frames[std::size_t(f)];
                        if (A >= of.r->nlocals) Corrupt();
                        TValue& slot = of.base[A];
                        TOp op = TOp(w & 0xFF);
                        if (op == opLOADO)
                            *sp++ = slot;
                        else if (op == opLOADOP)
                            *sp++ = slot.Deref();
                        else if (op == opREFO)
                            *sp++ = slot.kind == vkRef ? slot : TValue::Ref(&slot);
                        else {
                            TValue& v = *--sp;
                            if (v.kind == vkRef) v = TValue(*v.u.ref);
                            // The conversion comes from the routine that declares the variable,
                            // not from the one that is running.
                            ConvertInPlace(of.r->localConv[A], v);
                            (op == opSTOREO ? slot : slot.Deref()) = std::move(v);
                        }
                        break;
                    }
                    case opLOADX: {
                        const TExtern& e = m->externs[A];
                        // The index has to name an extern that is a variable; any other kind
                        // counts as damaged code.
                        if (!e.var) Corrupt();
                        *sp++ = *e.var;
                        break;
                    }
                    case opSTOREX: {
                        const TExtern& e = m->externs[A];
                        if (!e.var) Corrupt();
                        TValue& v = *--sp;
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        ConvertInPlace(e.conv, v);
                        *e.var = std::move(v);
                        break;
                    }
                    case opREFX: {
                        const TExtern& e = m->externs[A];
                        if (!e.var) Corrupt();
                        *sp++ = TValue::Ref(e.var);
                        break;
                    }
                    case opCONV: {
                        TValue& v = sp[-1];
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        ConvertInPlace(uint8_t(A), v);
                        break;
                    }
                    case opORD: {
                        TValue& v = sp[-1];
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        // These kinds already keep their code in u.i, so changing the tag is
                        // enough to make an integer.
                        if (v.kind == vkBool || v.kind == vkChar) {
                            v.kind = vkInt;
                            v.sub = isInt32;
                        } else if (v.kind != vkInt) {
                            v = TValue::Int(v.AsInt());
                        }
                        break;
                    }
// The arithmetic is done on uint64_t, where overflow wraps by definition, and IntSub then picks
// the width. Operands that are not both plain integers, references included, go to BinaryOp. On
// the fast path b needs no Drop, because an integer owns nothing.
#define INT_BINOP(OPC, EXPR, GENERIC)                                \
    case OPC: {                                                      \
        TValue& a = sp[-2];                                          \
        TValue& b = sp[-1];                                          \
        if (a.kind == vkInt && b.kind == vkInt) {                    \
            const uint64_t x = uint64_t(a.u.i), y = uint64_t(b.u.i); \
            const int64_t rr = int64_t(EXPR);                        \
            a.sub = IntSub(rr, a, b);                                \
            a.u.i = rr;                                              \
            b.kind = vkEmpty;                                        \
        } else {                                                     \
            a = BinaryOp(GENERIC, a, b);                             \
            Drop(b);                                                 \
        }                                                            \
        --sp;                                                        \
        break;                                                       \
    }
                        INT_BINOP(opADDI, x + y, boAdd)
                        INT_BINOP(opSUBI, x - y, boSub)
                        INT_BINOP(opMULI, x * y, boMul)
#undef INT_BINOP
                    case opIDIVI:
                    case opMODI: {
                        TValue& a = sp[-2];
                        TValue& b = sp[-1];
                        // Divisors 0 and -1 are left to BinaryOp: native division by 0 is
                        // undefined, and so is dividing the smallest 64-bit integer by -1.
                        if (a.kind == vkInt && b.kind == vkInt && b.u.i != 0 && b.u.i != -1) {
                            int64_t rr = TOp(w & 0xFF) == opIDIVI ? a.u.i / b.u.i : a.u.i % b.u.i;
                            a.sub = IntSub(rr, a, b);
                            a.u.i = rr;
                            b.kind = vkEmpty;
                        } else {
                            a = BinaryOp(TOp(w & 0xFF) == opIDIVI ? boIntDiv : boMod, a, b);
                            Drop(b);
                        }
                        --sp;
                        break;
                    }
                    case opNEGI: {
                        TValue& a = sp[-1];
                        // Negated as unsigned, so the smallest 64-bit value wraps to itself
                        // without signed overflow.
                        if (a.kind == vkInt)
                            a.u.i = int64_t(0 - uint64_t(a.u.i));
                        else
                            a = NegateValue(a);
                        break;
                    }
// The result is a date if the left operand is one, so a date plus 1.5 remains a date; otherwise it
// is a plain double. x, y and s are read before a is retagged, because a is operand and result at
// once.
#define FLT_BINOP(OPC, OPER, GENERIC)                                                           \
    case OPC: {                                                                                 \
        TValue& a = sp[-2];                                                                     \
        TValue& b = sp[-1];                                                                     \
        if ((a.kind == vkFloat || a.kind == vkInt) && (b.kind == vkFloat || b.kind == vkInt)) { \
            const double x = a.kind == vkFloat ? a.u.d : double(a.u.i);                         \
            const double y = b.kind == vkFloat ? b.u.d : double(b.u.i);                         \
            const uint8_t s = a.kind == vkFloat && a.sub == fsDate ? fsDate : fsDouble;         \
            a.kind = vkFloat;                                                                   \
            a.sub = s;                                                                          \
            a.u.d = x OPER y;                                                                   \
            b.kind = vkEmpty;                                                                   \
        } else {                                                                                \
            a = BinaryOp(GENERIC, a, b);                                                        \
            Drop(b);                                                                            \
        }                                                                                       \
        --sp;                                                                                   \
        break;                                                                                  \
    }
                        FLT_BINOP(opADDF, +, boAdd)
                        FLT_BINOP(opSUBF, -, boSub)
                        FLT_BINOP(opMULF, *, boMul)
#undef FLT_BINOP
                    case opDIVF: {
                        TValue& a = sp[-2];
                        TValue& b = sp[-1];
                        a = BinaryOp(boDiv, a, b);
                        Drop(b);
                        --sp;
                        break;
                    }
                    case opNEGF: {
                        TValue& a = sp[-1];
                        if (a.kind == vkFloat)
                            a.u.d = -a.u.d;
                        else
                            a = NegateValue(a);
                        break;
                    }
                    case opADDS: {
                        TValue& a = sp[-2];
                        TValue& b = sp[-1];
                        // The left operand becomes the result and is appended to in place, so it
                        // has to be a value of its own; a reference is replaced by a copy of what
                        // it refers to.
                        if (a.kind == vkRef) a = TValue(*a.u.ref);
                        const TValue& bb = b.Deref();
                        if (a.kind != vkStr) a = TValue::Str(a.AsUStr());
                        if (bb.kind == vkStr)
                            a.AppendStr(bb.StrView());
                        else if (bb.kind == vkChar)
                            a.AppendChar(TChar(bb.u.i));
                        else
                            a.AppendStr(bb.AsUStr());
                        Drop(b);
                        --sp;
                        break;
                    }
// The general forms without a fast path: BinaryOp gets the operands as they are and works out
// their kinds.
#define GEN_BINOP(OPC, BO)                     \
    case OPC: {                                \
        sp[-2] = BinaryOp(BO, sp[-2], sp[-1]); \
        Drop(sp[-1]);                          \
        --sp;                                  \
        break;                                 \
    }
                        GEN_BINOP(opADD, boAdd)
                        GEN_BINOP(opSUB, boSub)
                        GEN_BINOP(opMUL, boMul)
                        GEN_BINOP(opDIV, boDiv)
                        GEN_BINOP(opIDIV, boIntDiv)
                        GEN_BINOP(opMOD, boMod)
                        GEN_BINOP(opAND, boAnd)
                        GEN_BINOP(opOR, boOr)
                        GEN_BINOP(opXOR, boXor)
                        GEN_BINOP(opSHL, boShl)
                        GEN_BINOP(opSHR, boShr)
#undef GEN_BINOP
                    case opNEG:
                        sp[-1] = NegateValue(sp[-1]);
                        break;
                    case opNOT:
                        sp[-1] = NotValue(sp[-1]);
                        break;
// cc is compared with exact values, so an answer other than -1, 0 or 1 makes <> true and the other
// five comparisons false.
#define CMP_OP(OPC, COND)                       \
    case OPC: {                                 \
        int cc = CompareValues(sp[-2], sp[-1]); \
        Drop(sp[-1]);                           \
        --sp;                                   \
        sp[-1] = TValue::Bool(COND);            \
        break;                                  \
    }
                        CMP_OP(opEQ, cc == 0)
                        CMP_OP(opNE, cc != 0)
                        CMP_OP(opLT, cc == -1)
                        CMP_OP(opGT, cc == 1)
                        CMP_OP(opLE, cc == -1 || cc == 0)
                        CMP_OP(opGE, cc == 1 || cc == 0)
#undef CMP_OP
#define ICMP_OP(OPC, OPER, COND)                                                             \
    case OPC: {                                                                              \
        TValue& a = sp[-2];                                                                  \
        TValue& b = sp[-1];                                                                  \
        bool res;                                                                            \
        if (a.kind == b.kind && (a.kind == vkInt || a.kind == vkChar || a.kind == vkBool)) { \
            res = a.u.i OPER b.u.i;                                                          \
            b.kind = vkEmpty;                                                                \
        } else {                                                                             \
            int cc = CompareValues(a, b);                                                    \
            res = (COND);                                                                    \
            Drop(b);                                                                         \
            Drop(a);                                                                         \
        }                                                                                    \
        --sp;                                                                                \
        a.kind = vkBool;                                                                     \
        a.u.i = res;                                                                         \
        break;                                                                               \
    }
                        ICMP_OP(opEQI, ==, cc == 0)
                        ICMP_OP(opNEI, !=, cc != 0)
                        ICMP_OP(opLTI, <, cc == -1)
                        ICMP_OP(opGTI, >, cc == 1)
                        ICMP_OP(opLEI, <=, cc == -1 || cc == 0)
                        ICMP_OP(opGEI, >=, cc == 1 || cc == 0)
#undef ICMP_OP
                    case opIN: {
                        const TValue& s = sp[-1].Deref();
                        // The element lies below the set, and the result is computed before either
                        // slot is dropped.
                        int64_t e = IntOf(sp[-2]);
                        bool res = s.kind == vkSet ? SetHas(s, e) : SetHas(SetFromParts(s), e);
                        Drop(sp[-1]);
                        --sp;
                        sp[-1] = TValue::Bool(res);
                        break;
                    }
                    case opSETUNION:
                    case opSETDIFF:
                    case opSETINTER:
                        sp[-2] = SetOp(TOp(w & 0xFF), sp[-2], sp[-1]);
                        Drop(sp[-1]);
                        --sp;
                        break;
                    case opSETLE:
                    case opSETGE: {
                        // a >= b is asked as b <= a by swapping the operands.
                        bool res = TOp(w & 0xFF) == opSETLE ? SetSubset(sp[-2], sp[-1]) : SetSubset(sp[-1], sp[-2]);
                        Drop(sp[-1]);
                        --sp;
                        sp[-1] = TValue::Bool(res);
                        break;
                    }
                    case opSETNEW:
                        *sp++ = EmptySet();
                        break;
                    case opSETINCL: {
                        int64_t e = IntOf(sp[-1]);
                        Drop(sp[-1]);
                        --sp;
                        // The set being built lies below the element and is extended in place.
                        SetBits(sp[-1], e, e);
                        break;
                    }
                    case opSETRANGE: {
                        int64_t hi = IntOf(sp[-1]), lo = IntOf(sp[-2]);
                        Drop(sp[-1]);
                        Drop(sp[-2]);
                        sp -= 2;
                        // A range with lo above hi adds nothing, and its bounds are then not
                        // checked.
                        if (lo <= hi) SetBits(sp[-1], lo, hi);
                        break;
                    }
                    case opIS:
                    case opAS:
                    case opCAST: {
                        TfsClassVariable* want = m->externs[A].cls;
                        if (!want) Corrupt();
                        TValue v = sp[-1].Deref();
                        TfsClassVariable* cls = nullptr;
                        // nil takes its own path: opIS answers False, while the casts pass nil
                        // through without an error.
                        bool nil =
                            (v.kind == vkObject && v.u.h == 0) || v.kind == vkEmpty || (v.kind == vkInt && v.u.i == 0);
                        if (!nil) {
                            if (v.kind == vkInt) v = TValue::Object(uint64_t(v.u.i));
                            fsObject(v); // refuses a dead or forged handle
                            cls = fsObjectClass(v);
                            // The script class of an exception object is looked up by its
                            // ClassName, as in opCHKEXC, and replaces the one found by handle.
                            if (auto* ex = dynamic_cast<TfsException*>(fsObject(v))) cls = ExceptionClass(*ex);
                        }
                        // Besides the normal match, a class that belongs to a script and not to
                        // the global unit is also satisfied by an object that inherits from that
                        // class's ancestor.
                        bool ok =
                            cls && (cls->InheritsFrom(want) || (want->Script() != &fsGlobalUnit() && want->Ancestor() &&
                                                                cls->InheritsFrom(want->Ancestor())));
                        TOp op = TOp(w & 0xFF);
                        if (op == opIS) {
                            sp[-1] = TValue::Bool(ok);
                        } else {
                            if (!nil && !ok) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
                            sp[-1] = nil ? TValue::Object(0) : v;
                        }
                        break;
                    }
                    case opJMP:
                        ip = r->code.data() + A;
                        break;
                    case opJF: {
                        TValue& v = *--sp;
                        bool t = v.kind == vkBool ? v.u.i != 0 : v.Deref().AsBool();
                        Drop(v);
                        if (!t) ip = r->code.data() + A;
                        break;
                    }
                    case opJT: {
                        TValue& v = *--sp;
                        bool t = v.kind == vkBool ? v.u.i != 0 : v.Deref().AsBool();
                        Drop(v);
                        if (t) ip = r->code.data() + A;
                        break;
                    }
                    case opJFK:
                    case opJTK: {
                        // Short-circuit jumps. A value that decides the result stays on the stack
                        // as a Boolean and the jump is taken; otherwise it is dropped, and the
                        // right operand can take its place. In 'a and b' with opJFK, a False a is
                        // the result and b is skipped.
                        TValue& v = sp[-1];
                        bool t = v.kind == vkBool ? v.u.i != 0 : v.Deref().AsBool();
                        if (t == (TOp(w & 0xFF) == opJTK)) {
                            v = TValue::Bool(t);
                            ip = r->code.data() + A;
                        } else {
                            Drop(v);
                            --sp;
                        }
                        break;
                    }
                    case opCALL:
                    case opCALLX:
                    case opPUSHPROC:
                    case opPUSHPROCX: {
                        TOp op = TOp(w & 0xFF);
                        const TRoutine* callee;
                        if (op == opCALL || op == opPUSHPROC) {
                            callee = m->routines[A].get();
                        } else {
                            const TExtern& e = m->externs[A];
                            if (!e.routine && e.func && op == opCALLX) {
                                // a host function
                                int argc = e.argc;
                                // The arguments are the top argc slots. c.sp is set to the height
                                // above them because the handler may run scripts, whose frames
                                // must not overwrite these slots.
                                TValue* args = sp - argc;
                                c.sp = sp;
                                TValue res = CallHost(e.func->handler, e.func->sig, e.func->upperW, TValue(), nullptr,
                                                      nullptr, args, argc, m->owner);
                                ReleaseRange(args, sp);
                                sp = args;
                                if (e.isFunction) *sp++ = std::move(res);
                                break;
                            }
                            callee = e.routine;
                            if (!callee) Corrupt();
                        }
                        if (op == opPUSHPROC || op == opPUSHPROCX) {
                            *sp++ = TValue::Proc(callee);
                            break;
                        }
                        // Script calls do not use native stack, so recursion is limited by
                        // counting frames.
                        if (c.frames.size() >= std::size_t(gDepthLimit)) StackOverflow();
                        std::size_t n = callee->params.size();
                        // The pushed arguments become the first slots of the new frame without
                        // being moved.
                        TValue* nb = sp - n;
                        // The locals and maxStack are checked once here for the whole call, which
                        // is why the push instructions do not test for the end of the stack.
                        if (nb + callee->nlocals + callee->maxStack + 2 > c.end) StackOverflow();
                        // A reference pushed for a by-value parameter is replaced by a copy, so
                        // the callee cannot change the caller's variable through it.
                        for (std::size_t i = 0; i < n; ++i)
                            if (!callee->params[i].byRef && nb[i].kind == vkRef) nb[i] = TValue(*nb[i].u.ref);
                        InitLocals(*callee, nb, n);
                        int32_t link = StaticLink(c, callee, uint32_t(c.frames.size() - 1));
                        // Saved in the caller's own frame; opRET reads it back from there once the
                        // callee's frame is gone.
                        fr->ret = ip;
                        c.frames.push_back(TFrame{callee, nb, nullptr, link, callee->module->owner->Globals().data(),
                                                  callee->module, 0, false});
                        sp = nb + callee->nlocals;
                        RELOAD();
                        ip = r->code.data();
                        break;
                    }
                    case opRET: {
                        TValue result;
                        // The result slot follows the parameters. The result is moved out before
                        // the frame's slots are released and then put where the first argument
                        // was, which is where the caller expects it.
                        if (r->isFunction) result = std::move(base[r->params.size()]);
                        ReleaseRange(base, sp);
                        sp = base;
                        if (r->isFunction) *sp++ = std::move(result);
                        // Leaving from inside a try block or a handler drops the records of this
                        // frame. Left behind, they would be matched to a later frame with the same
                        // index.
                        std::size_t fi = c.frames.size() - 1;
                        while (!c.handlers.empty() && c.handlers.back().frame >= fi) c.handlers.pop_back();
                        // Read before pop_back, which ends the life of the frame that fr points
                        // to.
                        bool host = fr->hostEntry;
                        c.frames.pop_back();
                        if (host || c.frames.size() <= entry) {
                            c.sp = sp;
                            return;
                        }
                        RELOAD();
                        ip = fr->ret;
                        break;
                    }
                    case opCALLM: {
                        // The words after the operation are the name, the cache and the class the
                        // code names, or kNoIndex for none. On the stack the object lies under its
                        // arguments.
                        uint32_t nameIdx = ip[0], cacheIdx = ip[1], clsIdx = ip[2];
                        ip += 3;
                        int argc = int(A);
                        TValue* args = sp - argc;
                        TValue& objv = args[-1];
                        c.sp = sp;
                        // This has to be tested before Receiver, which raises an access violation
                        // for nil.
                        if (argc == 0 && SameIdent(m->names[nameIdx], u"Free")) {
                            // Free of nil does nothing
                            const TValue& ov = objv.Deref();
                            if ((ov.kind == vkObject && ov.u.h == 0) || ov.kind == vkEmpty ||
                                (ov.kind == vkInt && ov.u.i == 0)) {
                                ReleaseRange(args - 1, sp);
                                sp = args - 1;
                                *sp++ = TValue();
                                break;
                            }
                        }
                        TReceiver rc = Receiver(objv);
                        TfsClassVariable* stat = clsIdx == kNoIndex ? nullptr : m->externs[clsIdx].cls;
                        TUView name = m->names[nameIdx];
                        TfsMember* mem = ResolveMember(m->caches[cacheIdx], rc, stat, name, m->owner);
                        TValue res;
                        if (mem && (mem->kind == TfsMember::mkMethod || mem->kind == TfsMember::mkClassMethod ||
                                    mem->kind == TfsMember::mkConstructor))
                            res = CallHost(mem->handler, mem->sig, mem->upperW, rc.self, rc.obj, mem->owner, args, argc,
                                           m->owner);
                        else if (argc == 0)
                            res = GetMember(mem, rc, name, m->owner);
                        else {
                            // A member that is not a method but was given arguments is read first,
                            // and the arguments then index its value, as with a property that
                            // returns an array.
                            TValue v = GetMember(mem, rc, name, m->owner);
                            res = IndexValue(v, args, argc, m->owner);
                        }
                        ReleaseRange(args - 1, sp);
                        sp = args - 1;
                        *sp++ = std::move(res);
                        break;
                    }
                    case opGETP: {
                        uint32_t cacheIdx = ip[0], clsIdx = ip[1];
                        ip += 2;
                        c.sp = sp;
                        TReceiver rc = Receiver(sp[-1]);
                        TfsClassVariable* stat = clsIdx == kNoIndex ? nullptr : m->externs[clsIdx].cls;
                        TUView name = m->names[A];
                        TfsMember* mem = ResolveMember(m->caches[cacheIdx], rc, stat, name, m->owner);
                        // rc holds its own copy of the object value, so the object's slot can take
                        // the result.
                        sp[-1] = GetMember(mem, rc, name, m->owner);
                        break;
                    }
                    case opSETP: {
                        uint32_t cacheIdx = ip[0], clsIdx = ip[1];
                        ip += 2;
                        c.sp = sp;
                        // The object lies below the new value; both are dropped after the store
                        // and nothing is pushed.
                        TReceiver rc = Receiver(sp[-2]);
                        TfsClassVariable* stat = clsIdx == kNoIndex ? nullptr : m->externs[clsIdx].cls;
                        TUView name = m->names[A];
                        TfsMember* mem = ResolveMember(m->caches[cacheIdx], rc, stat, name, m->owner);
                        SetMember(mem, rc, name, sp[-1], m->owner);
                        Drop(sp[-1]);
                        Drop(sp[-2]);
                        sp -= 2;
                        break;
                    }
                    case opGETIX:
                    case opSETIX: {
                        uint32_t nameIdx = ip[0], cacheIdx = ip[1], clsIdx = ip[2];
                        ip += 3;
                        bool set = TOp(w & 0xFF) == opSETIX;
                        int argc = int(A);
                        // For a store the new value lies on top of the indices, so it is
                        // args[argc].
                        TValue* args = sp - argc - (set ? 1 : 0);
                        c.sp = sp;
                        TReceiver rc = Receiver(args[-1]);
                        TfsClassVariable* stat = clsIdx == kNoIndex ? nullptr : m->externs[clsIdx].cls;
                        TfsMember* mem;
                        // Without a name the access goes to the default property, as in List[0].
                        if (nameIdx == kNoIndex)
                            mem = rc.dyn ? rc.dyn->DefaultProperty() : nullptr;
                        else
                            mem = ResolveMember(m->caches[cacheIdx], rc, stat, m->names[nameIdx], m->owner);
                        if (!mem && nameIdx == kNoIndex) throw EScriptError(L"Class does not have a default property");
                        TValue res;
                        if (mem && mem->kind == TfsMember::mkIndexProp) {
                            if (set && mem->readOnly) throw EScriptError(L"Property '" + mem->name + L"' is read-only");
                            TfsSignature sig;
                            // For a store the value counts as one more parameter after the
                            // indices.
                            sig.params.resize(std::size_t(argc + (set ? 1 : 0)));
                            res = CallHost(mem->handler, sig, set ? mem->setW : mem->getW, rc.self, rc.obj, mem->owner,
                                           args, argc + (set ? 1 : 0), m->owner);
                        } else {
                            // a plain member holding something indexable
                            TValue v = GetMember(mem, rc, m->names[nameIdx], m->owner);
                            if (set)
                                IndexStore(v, args, argc, args[argc], m->owner);
                            else
                                res = IndexValue(v, args, argc, m->owner);
                        }
                        ReleaseRange(args - 1, sp);
                        sp = args - 1;
                        if (!set) *sp++ = std::move(res);
                        break;
                    }
                    case opCALLC: {
                        uint32_t clsIdx = ip[0], nameIdx = ip[1], cacheIdx = ip[2];
                        ip += 3;
                        (void)cacheIdx;
                        TfsClassVariable* cls = m->externs[clsIdx].cls;
                        if (!cls) Corrupt();
                        TfsMember* mem = cls->Find(m->names[nameIdx]);
                        // Here there is a class but no object, so only constructors and class
                        // methods can be called.
                        if (!mem || (mem->kind != TfsMember::mkConstructor && mem->kind != TfsMember::mkClassMethod))
                            throw EScriptError(L"Undeclared identifier: '" + FromU(m->names[nameIdx]) + L"'");
                        int argc = int(A);
                        TValue* args = sp - argc;
                        c.sp = sp;
                        TValue self;
                        TValue res =
                            CallHost(mem->handler, mem->sig, mem->upperW, self, nullptr, cls, args, argc, m->owner);
                        // A new object needs someone to free it. A component with an Owner is left
                        // to that owner; other objects are handed to the script through
                        // AdoptObject.
                        if (mem->kind == TfsMember::mkConstructor) {
                            TObject* o = fsObject(res);
                            auto* comp = dynamic_cast<TComponent*>(o);
                            if (o && !(comp && comp->Owner())) m->owner->AdoptObject(o);
                        }
                        ReleaseRange(args, sp);
                        sp = args;
                        *sp++ = std::move(res);
                        break;
                    }
                    case opLINE:
                        // Kept even without a hook, because Catch takes the place of an error from
                        // the frame.
                        fr->pos = A;
                        if (m->owner->OnRunLine) RunLine(c, *fr, sp);
                        break;
                    // Setting bit 30 makes InitialValue take A as an index into arrTypes.
                    case opNEWARR:
                        *sp++ = InitialValue(*m, int32_t(A | 0x40000000), cvArray);
                        break;
                    case opAGET: {
                        int n = int(A);
                        TValue* idx = sp - n;
                        c.sp = sp;
                        // The array lies below its n indices. The result is held in res while the
                        // operands are released, and then takes the array's slot.
                        TValue res = IndexValue(idx[-1], idx, n, m->owner);
                        ReleaseRange(idx - 1, sp);
                        sp = idx - 1;
                        *sp++ = std::move(res);
                        break;
                    }
                    case opASET: {
                        int n = int(A);
                        // The order on the stack is the array or a reference to it, the n indices
                        // and the value. Writing through the reference is what lets a character
                        // store reach a string variable.
                        TValue* idx = sp - n - 1;
                        c.sp = sp;
                        IndexStore(idx[-1], idx, n, sp[-1], m->owner);
                        ReleaseRange(idx - 1, sp);
                        sp = idx - 1;
                        break;
                    }
                    case opINTR: {
                        // A is split again: the low 12 bits are the intrinsic, the upper 12 the
                        // number of arguments.
                        uint32_t id = A & 0xFFF, argc = A >> 12;
                        TValue* args = sp - argc;
                        c.sp = sp;
                        TValue res = Intrinsic(TIntrinsic(id), args, int(argc), m->owner);
                        ReleaseRange(args, sp);
                        sp = args;
                        // An intrinsic without a result leaves the stack at args, so its empty
                        // return value is not pushed.
                        if (IntrinsicHasResult(id)) *sp++ = std::move(res);
                        break;
                    }
                    case opFMT: {
                        // The operands are the value, the width and, if A is nonzero, the
                        // decimals; -1 stands for decimals not given.
                        int n = 2 + int(A != 0);
                        TValue* a = sp - n;
                        int width = int(IntOf(a[1]));
                        int dec = A ? int(IntOf(a[2])) : -1;
                        const TValue& v = a[0].Deref();
                        TUStr s;
                        if (v.kind == vkFloat && v.sub != fsDate)
                            s = ToU(fsFormatFloatField(v.u.d, width, dec));
                        else if (dec >= 0 && v.kind == vkInt)
                            s = ToU(fsFormatFloatField(double(v.u.i), width, dec));
                        else {
                            s = WriteText(v);
                            // Other text is padded on the left: 'ab' with width 5 gets three
                            // blanks in front. Text wider than the field is not cut.
                            if (width > 0 && s.size() < std::size_t(width))
                                s.insert(0, std::size_t(width) - s.size(), u' ');
                        }
                        ReleaseRange(a, sp);
                        sp = a;
                        *sp++ = TValue::Str(s);
                        break;
                    }
                    case opTRYE:
                    case opTRYF:
                        // Stores the handler's code offset A and the present stack height, to
                        // which Catch returns before it enters the handler.
                        c.handlers.push_back(THandler{TOp(w & 0xFF) == opTRYE ? hkExcept : hkFinally, pnNormal,
                                                      uint32_t(c.frames.size() - 1), A, sp, nullptr, nullptr});
                        break;
                    case opPOPTRY:
                        // Disarms the try block's record, so a later error in this frame is no
                        // longer sent to its handler.
                        if (c.handlers.empty() || c.handlers.back().frame != c.frames.size() - 1) Corrupt();
                        c.handlers.pop_back();
                        break;
                    case opENTERFIN:
                        // Entry to a finally block without an error. The record is of the kind
                        // Catch would leave, so opENDFIN can finish the block in the same way on
                        // each path.
                        c.handlers.push_back(
                            THandler{hkPending, pnNormal, uint32_t(c.frames.size() - 1), 0, sp, nullptr, nullptr});
                        break;
                    case opCALLFIN: {
                        // Runs the finally block at A on the way to another place in the routine:
                        // opENDFIN then continues at resume.
                        uint32_t resume = *ip++;
                        c.handlers.push_back(
                            THandler{hkPending, pnJump, uint32_t(c.frames.size() - 1), resume, sp, nullptr, nullptr});
                        ip = r->code.data() + A;
                        break;
                    }
                    case opENDFIN: {
                        THandler& h = TopHandlerOf(c, c.frames.size() - 1, hkPending);
                        // h refers to an element of the vector, so its fields are copied before
                        // pop_back. A stored exception is thrown again only after the record is
                        // gone, and Catch goes on to the next outer handler.
                        uint8_t pend = h.pending;
                        uint32_t resume = h.ip;
                        std::exception_ptr raw = h.raw;
                        c.handlers.pop_back();
                        if (pend == pnJump)
                            ip = r->code.data() + resume;
                        else if (pend == pnException)
                            std::rethrow_exception(raw);
                        break;
                    }
                    case opGETEXC: {
                        THandler* h = nullptr;
                        // Searched from the top instead of taking the last record, because a try
                        // block inside the handler may have put others above it.
                        for (auto it = c.handlers.rbegin(); it != c.handlers.rend(); ++it)
                            if (it->kind == hkInHandler && it->frame == c.frames.size() - 1) {
                                h = &*it;
                                break;
                            }
                        if (!h || !h->exc) Corrupt();
                        *sp++ = fsObjectValue(h->exc.get());
                        break;
                    }
                    case opENDEXC:
                        // Removing the record gives up the handler's share of the exception
                        // object, which is freed if nobody else holds it.
                        TopHandlerOf(c, c.frames.size() - 1, hkInHandler);
                        c.handlers.pop_back();
                        break;
                    case opCHKEXC: {
                        uint32_t target = *ip++;
                        THandler& h = TopHandlerOf(c, c.frames.size() - 1, hkInHandler);
                        TfsClassVariable* want = m->externs[A].cls;
                        if (!want) Corrupt();
                        // One test of an except block that lists classes: if the exception's class
                        // does not inherit from the wanted one, control goes to target and the
                        // handler code that follows is skipped.
                        TfsClassVariable* cls = h.exc ? ExceptionClass(*h.exc) : nullptr;
                        if (!cls || !cls->InheritsFrom(want)) ip = r->code.data() + target;
                        break;
                    }
                    case opRAISE: {
                        TValue v = std::move(*--sp);
                        TObject* o = fsObject(v);
                        auto* ex = dynamic_cast<TfsException*>(o);
                        if (!ex) throw EScriptError(L"An exception object is expected after 'raise'", L"EInvalidCast");
                        // an object already held (raise E inside its handler) keeps its holder
                        for (auto& h : c.handlers)
                            if (h.exc.get() == ex) throw EScriptThrow(h.exc);
                        // The object passes from the script's adopted objects to the shared
                        // pointer made next, so that only one of them is left to free it.
                        m->owner->ReleaseAdopted(ex);
                        std::shared_ptr<TfsException> held(ex, [](TfsException* x) {
                            fsForgetObject(x);
                            delete x;
                        });
                        throw EScriptThrow(held);
                    }
                    case opRERAISE: {
                        for (auto it = c.handlers.rbegin(); it != c.handlers.rend(); ++it)
                            if (it->kind == hkInHandler && it->frame == c.frames.size() - 1) {
                                // Both are copied because erase destroys the record.
                                // std::next(it).base() is the forward iterator to the same element
                                // as it. Throwing raw keeps the original C++ type; the object is
                                // thrown only when there is no raw exception.
                                std::exception_ptr raw = it->raw;
                                std::shared_ptr<TfsException> exc = it->exc;
                                c.handlers.erase(std::next(it).base());
                                if (raw) std::rethrow_exception(raw);
                                throw EScriptThrow(exc);
                            }
                        throw EScriptError(L"Re-raising an exception is allowed in an exception handler only");
                    }
                    case opSTRAPPL:
                    case opSTRAPPG: {
                        // Appends to the variable's own string, which spares the load,
                        // concatenation and store of s := s + x. A variable that holds no string
                        // yet is turned into one first.
                        TValue& dst = TOp(w & 0xFF) == opSTRAPPL ? base[A] : G[A];
                        TValue& v = sp[-1];
                        const TValue& vv = v.Deref();
                        if (dst.kind != vkStr) dst = TValue::Str(dst.AsUStr());
                        if (vv.kind == vkStr)
                            dst.AppendStr(vv.StrView());
                        else if (vv.kind == vkChar)
                            dst.AppendChar(TChar(vv.u.i));
                        else
                            dst.AppendStr(vv.AsUStr());
                        Drop(v);
                        --sp;
                        break;
                    }
                    case opINCL:
                    case opINCG: {
                        // The step is the next word, read as signed, so the same operation also
                        // counts down.
                        int64_t d = int64_t(int32_t(*ip++));
                        bool local = TOp(w & 0xFF) == opINCL;
                        TValue& v = local ? base[A] : G[A];
                        uint8_t conv = local ? r->localConv[A] : m->globals[A].conv;
                        if (v.kind == vkInt || v.kind == vkChar || v.kind == vkBool) {
                            // Added as unsigned so that overflow wraps, then cut to the variable's
                            // type: a Byte at 0 with step -1 becomes 255.
                            v.u.i = int64_t(uint64_t(v.u.i) + uint64_t(d));
                            WrapOrdinal(conv, v);
                        } else {
                            v = ConvertValue(conv, BinaryOp(boAdd, v, TValue::Int(d)));
                        }
                        break;
                    }
                    case opCOPYARR: {
                        TValue& v = sp[-1];
                        if (v.kind == vkRef) v = TValue(*v.u.ref);
                        // The pushed value shares its array with the variable it came from. The
                        // copy separates them, so a later write to one does not show in the other.
                        if (v.kind == vkArr) v = CopyArray(v);
                        break;
                    }
                    default:
                        Corrupt();
                }
            }
        } catch (...) {
            // Held by pointer so that Catch can keep it in the handler record and opENDFIN or
            // opRERAISE can throw the same exception later.
            std::exception_ptr ep = std::current_exception();
            if (!Catch(c, entry, sp, ip, ep)) {
                // nobody here takes it: unwind this run's frames and let it pass
                TValue* b = c.frames.size() > entry ? c.frames[entry].base : c.sp;
                ReleaseRange(b, TopExtent(c, sp));
                while (!c.handlers.empty() && c.handlers.back().frame >= entry) c.handlers.pop_back();
                c.frames.resize(entry);
                c.sp = b;
                throw;
            }
            // Catch may have cut the frames back to another routine, so the cached fields are read
            // again before its handler code runs.
            RELOAD();
        }
    }
}

} // namespace

void fsSetDepthLimitImpl(int frames) {
    TCtx& c = Ctx();
    if (frames < 16) frames = 16;
    if (frames > 100000) frames = 100000;
    // A Run in progress holds a raw pointer to its frame, so the vector must not be reallocated. A
    // limit that would need more capacity is ignored then; one that fits takes effect even during
    // a run.
    if (!c.frames.empty() && std::size_t(frames) + 8 > c.frames.capacity()) return; // not while running
    gDepthLimit = frames;
    c.frames.reserve(std::size_t(frames) + 8);
}

TValue RunRoutine(const TRoutine& r, TValue* args, int argc, bool byRef) {
    TCtx& c = Ctx();
    if (c.nesting >= kMaxRunNesting || c.frames.size() >= std::size_t(gDepthLimit)) StackOverflow();
    TModule* m = r.module;
    if (!m || !m->owner) Corrupt();
    // A nested run starts at the height the outer one stored in c.sp, so both use the same block
    // without overlapping.
    TValue* base = c.sp;
    if (base + r.nlocals + r.maxStack + 2 > c.end) StackOverflow();
    std::size_t n = r.params.size();
    // Holds the by-reference arguments when the caller does not want its own changed. The vector
    // has its final size from the start, so references to its elements stay valid during the run.
    std::vector<TValue> temps(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < std::size_t(argc)) {
            if (r.params[i].byRef) {
                if (byRef) {
                    // The routine works on the caller's variable directly and expects the
                    // parameter's type in it, so the variable is converted before the reference is
                    // made.
                    ConvertInPlace(r.params[i].conv, args[i].Deref());
                    base[i] = TValue::Ref(&args[i].Deref());
                } else {
                    temps[i] = args[i].Deref();
                    base[i] = TValue::Ref(&temps[i]);
                }
            } else {
                base[i] = ConvertValue(r.params[i].conv, args[i].Deref());
            }
        } else if (r.params[i].defConst >= 0 && std::size_t(r.params[i].defConst) < m->consts.size()) {
            // A missing argument takes its default from the module's constants.
            base[i] = m->consts[std::size_t(r.params[i].defConst)];
        } else {
            // The slots filled so far are cleared, because slots above c.sp have to be empty.
            ReleaseRange(base, base + i);
            throw EScriptError(L"Not enough actual parameters for '" + FromU(r.name) + L"'");
        }
    }
    InitLocals(r, base, n);
    c.sp = base + r.nlocals;
    // link is -1, since no enclosing frame is looked up for a routine started by the host.
    // hostEntry makes opRET leave Run instead of going on in the frame below.
    c.frames.push_back(TFrame{&r, base, nullptr, -1, m->owner->Globals().data(), m, 0, true});
    std::size_t entry = c.frames.size() - 1;
    ++c.nesting;
    // Only the outermost run resets the error place. A nested one may be started by a finally
    // block while an outer error is still on its way, and that place must survive.
    if (c.nesting == 1) c.errSet = false;
    try {
        Run(c, entry);
    } catch (...) {
        --c.nesting;
        c.sp = base;
        // A nested run passes the original exception on, so that handlers of the outer script can
        // take it with its own type and object.
        if (c.nesting > 0) throw;
        // the outermost run: the error leaves the scripts with where it happened
        std::wstring unit, pos;
        if (c.errSet && c.errModule) {
            const TModule& em = *c.errModule;
            if (c.errPos < em.positions.size()) {
                const TPosInfo& p = em.positions[c.errPos];
                pos = std::to_wstring(p.line) + L":" + std::to_wstring(p.col);
                if (p.unit < em.units.size()) unit = FromU(em.units[p.unit]);
            }
        }
        c.errSet = false;
        // The inner try only sorts the exception by type. An abort reaches the host as EAbort,
        // also when a script raised it as an object of class EAbort. An EScriptRunError passes
        // unchanged; the rest become an EScriptRunError with the unit and the place as
        // line:column.
        try {
            throw;
        } catch (const qv::EAbort&) {
            throw;
        } catch (const EScriptThrow& t) {
            if (t.ClassName() == L"EAbort") throw qv::EAbort();
            throw EScriptRunError(t.Message(), t.ClassName(), unit, pos);
        } catch (const EScriptRunError&) {
            throw;
        } catch (const EScriptError& e) {
            if (e.ClassName() == L"EAbort") throw qv::EAbort();
            throw EScriptRunError(e.Message(), e.ClassName(), unit, pos);
        } catch (const std::exception& e) {
            // Native errors get the same class name and message here as a script's own except
            // block would see.
            auto obj = ToExceptionObject(std::current_exception());
            throw EScriptRunError(obj->Message, obj->ClassName, unit, pos);
        } catch (...) {
            throw EScriptRunError(L"Unknown error", L"Exception", unit, pos);
        }
    }
    --c.nesting;
    TValue result;
    // opRET left the result at base, just above the caller's stack. Moving it out and dropping the
    // slot leaves the stack as it was before the call. For a procedure there is nothing to take.
    if (r.isFunction) result = std::move(base[0]);
    Drop(base[0]);
    c.sp = base;
    return result;
}

void RunMain(TfsScript& script) {
    TModule* m = script.Module();
    // Routine 0 is the one that is run as the main block; a script without a module or routines
    // does nothing.
    if (!m || m->routines.empty()) return;
    RunRoutine(*m->routines[0], nullptr, 0, false);
}

bool ScriptUnwinding() {
    // Such a record exists while a finally block runs because of an error, so the answer is True
    // inside that block and in code it calls on this thread. An except block does not count, since
    // it has taken the error.
    for (const THandler& h : Ctx().handlers)
        if (h.kind == hkPending && h.pending == pnException) return true;
    return false;
}

TfsScript* CurrentScript() {
    // With nested runs this is the innermost script, because the top frame belongs to the routine
    // running now.
    TCtx& c = Ctx();
    return c.frames.empty() ? nullptr : c.frames.back().m->owner;
}

} // namespace qv::fs

namespace qv {

void fsSetDepthLimit(int frames) { fs::fsSetDepthLimitImpl(frames); }

TfsCustomEvent::TfsCustomEvent(TObject* instance, const TValue& handler) : FInstance(instance), FHandler(handler) {
    // The token lets CallHandler notice that the script is gone before it touches the routine. A
    // handler that is no routine leaves FAlive unset, and CallHandler returns early for it.
    if (handler.kind == fs::vkProc && handler.u.proc->module && handler.u.proc->module->owner)
        FAlive = handler.u.proc->module->owner->AliveToken();
}

TfsCustomEvent::~TfsCustomEvent() = default;

void TfsCustomEvent::CallHandler(TValue* args, int argc) {
    // An event that is raised again while its handler still runs is dropped, which stops a handler
    // from triggering itself without end. FAlive is tested before the routine pointer is followed,
    // because the routine belongs to the script's module.
    if (FRunning || FHandler.kind != fs::vkProc || FAlive.expired()) return;
    const fs::TRoutine* r = FHandler.u.proc;
    int n = int(r->params.size());
    // A handler may declare fewer parameters than the event passes; the surplus at the end is left
    // out.
    if (argc > n) argc = n;
    FRunning = true;
    // The destructor clears the flag also when the routine throws; otherwise the event would stay
    // blocked.
    struct TReset {
        bool& f;
        ~TReset() { f = false; }
    } reset{FRunning};
    // byRef is true, so changes the handler makes to by-reference parameters come back in args to
    // the code that raised the event.
    fs::RunRoutine(*r, args, argc, true);
}

} // namespace qv
