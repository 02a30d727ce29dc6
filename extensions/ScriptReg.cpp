#include "extensions/ScriptReg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "foundation/MySysUtils.h"
#include "script/ScriptObjects.h"
#include "script/ScriptTypes.h"

namespace qv {

using namespace fs;

namespace {

// The bridge table and the handled classes live from the library's start to its end.
std::vector<std::unique_ptr<TEventHandlerRec>>& Table() {
    static std::vector<std::unique_ptr<TEventHandlerRec>> t;
    return t;
}
std::set<std::wstring>& Handled() {
    static std::set<std::wstring> h; // sorted, by name as written (the platform's names)
    return h;
}

bool IsIntegerType(const std::wstring& name) {
    PTypeRef t = BuiltinType(ToU(name));
    return t && t->IsInteger();
}

} // namespace

void RegisterEventHandler(const TEventTypeInfo* eventType, TfsEventFactory handlerClass) {
    for (auto& r : Table())
        if (r->FEventType == eventType) {
            r->FHandlerClass = std::move(handlerClass);
            return;
        }
    auto r = std::make_unique<TEventHandlerRec>();
    r->FEventType = eventType;
    r->FHandlerClass = std::move(handlerClass);
    Table().push_back(std::move(r));
}

const TEventHandlerRec* FindEventHandler(const TEventTypeInfo* eventType) {
    for (auto& r : Table())
        if (r->FEventType == eventType) return r.get();
    return nullptr;
}

std::wstring EnumValueNames(const TEnumInfo& info) {
    std::wstring r;
    for (std::size_t i = 0; i < info.names.size(); ++i) r += (i ? L"," : L"") + info.names[i];
    return r;
}

void AddEnumByTypeInfo(TfsScript& script, const TEnumInfo& info) {
    // the platform's enumerations start at 0: none has a negative lowest value
    if (script.Find(info.typeName)) return;
    script.AddEnum(info.typeName, EnumValueNames(info));
}

void AddSetByTypeInfo(TfsScript& script, const std::wstring& setName, const TEnumInfo& elements) {
    if (setName.empty() || script.Find(setName)) return;
    script.AddEnumSet(setName, EnumValueNames(elements));
}

std::wstring FindScriptAncestor(const TfsScript& script, const TClassInfo& cls) {
    for (const TClassInfo* c = cls.Parent(); c; c = c->Parent())
        if (script.FindClass(c->Name())) return c->Name();
    return L"TObject";
}

void ResetHandledClasses() { Handled().clear(); }

TfsClassVariable* AddClassByTypeInfo(TfsScript& script, const TClassInfo& cls) {
    TfsClassVariable* result = script.FindClass(cls.Name());
    if (Handled().count(cls.Name())) return result;
    Handled().insert(cls.Name());
    if (!result) result = script.AddClass(cls.Name(), FindScriptAncestor(script, cls), &cls);
    for (const TPropInfo* p : cls.AllProps()) {
        if (result->Find(ToU(p->name))) continue;
        switch (p->kind) {
            case tkEnumeration:
                if (p->enumInfo && p->enumInfo != &BooleanInfo()) AddEnumByTypeInfo(script, *p->enumInfo);
                result->AddRttiProperty(p);
                break;
            case tkSet:
                if (p->enumInfo) AddEnumByTypeInfo(script, *p->enumInfo);
                result->AddRttiProperty(p);
                break;
            case tkClass:
            case tkStrings:
            case tkCollection:
                if (p->classInfo) AddClassByTypeInfo(script, *p->classInfo);
                result->AddRttiProperty(p);
                break;
            case tkMethod:
                // an event becomes the class's only when its type has a bridge
                if (const TEventHandlerRec* h = FindEventHandler(p->eventType)) {
                    TfsMember& m = result->AddEvent(p->name, h->FHandlerClass, p->eventType);
                    m.rttiProp = p;
                }
                break;
            default:
                result->AddRttiProperty(p);
                break;
        }
    }
    return result;
}

// ------------------------------------------------------------------------------------------

TfsVirtualClass::TfsVirtualClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                                 const TClassInfo* nativeClass)
    : TfsClassVariable(script, className, ancestorName, nativeClass) {}

TfsScriptClass::TfsScriptClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                               const TClassInfo* nativeClass)
    : TfsVirtualClass(script, className, ancestorName, nativeClass) {}

TfsScript* TfsScriptClass::GetUnitScript(TObject*) { return FUnitAlive.expired() ? nullptr : FUnitScript; }

TValue TfsScriptClass::CallScriptMethod(TObject* instance, TfsClassVariable*, const std::wstring& methodName,
                                        TfsCall& call) {
    TfsScript* s = GetUnitScript(instance);
    if (!s) return TValue();
    std::size_t dot = methodName.find(L'.');
    if (dot != std::wstring::npos) {
        std::wstring prop = methodName.substr(0, dot), acc = methodName.substr(dot);
        if (acc == L".GET" && call.argc == 1) {
            std::vector<TValue> a{call.args[0].Deref()};
            return s->CallFunction(L"Get" + prop, a);
        }
        if (acc == L".SET" && call.argc == 2) {
            std::vector<TValue> a{call.args[0].Deref(), call.args[1].Deref()};
            s->CallFunction(L"Set" + prop, a);
        }
        return TValue();
    }
    // all arguments by reference, written back, so that var parameters work
    TfsRoutineInfo r = s->FindRoutine(methodName);
    if (!r) return TValue();
    return s->CallRoutine(r, call.args, call.argc, true);
}

TValue TfsScriptClass::GetScriptProp(TObject* instance, TfsClassVariable*, const std::wstring& propName) {
    TfsScript* s = GetUnitScript(instance);
    if (!s) return TValue();
    std::vector<TValue> none;
    return s->CallFunction(L"Get" + propName, none);
}

void TfsScriptClass::SetScriptProp(TObject* instance, TfsClassVariable*, const std::wstring& propName,
                                   const TValue& value) {
    TfsScript* s = GetUnitScript(instance);
    if (!s) return;
    std::vector<TValue> a{value};
    s->CallFunction(L"Set" + propName, a);
}

TfsHandler TfsScriptClass::MethodHandler() {
    return [this](TfsCall& c) { return CallScriptMethod(c.instance, c.classVar, std::wstring(c.name), c); };
}

TUnitRefClass::TUnitRefClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                             const TClassInfo* nativeClass, TfsScript* classScript)
    : TfsScriptClass(script, className, ancestorName, nativeClass) {
    FUnitScript = classScript;
    if (classScript) FUnitAlive = classScript->AliveToken();
    if (!classScript) return;
    struct TCand {
        TfsRoutineInfo r;
        TfsSignature sig;
        bool gone = false;
    };
    std::vector<TCand> cands;
    for (const std::wstring& name : classScript->LocalNames()) {
        if (!name.empty() && name[0] == L'_') continue;
        TfsRoutineInfo r = classScript->FindLocal(name);
        cands.push_back({r, r.Signature(), false});
    }
    auto startsGet = [](const std::wstring& n) { return n.size() > 3 && EqualText(n.substr(0, 3), L"Get"); };
    for (std::size_t i = cands.size(); i-- > 0;) {
        TCand& g = cands[i];
        if (g.gone) continue;
        const TfsSignature& gs = g.sig;
        bool getter = startsGet(gs.name) && gs.isFunction &&
                      (gs.params.empty() ||
                       (gs.params.size() == 1 && IsIntegerType(gs.params[0].typeName) && !gs.params[0].byRef));
        if (!getter) continue;
        std::wstring prop = gs.name.substr(3);
        TCand* setter = nullptr;
        for (std::size_t k = cands.size(); k-- > 0;)
            if (!cands[k].gone && k != i && EqualText(cands[k].sig.name, L"Set" + prop)) {
                setter = &cands[k];
                break;
            }
        bool indexed = gs.params.size() == 1;
        if (setter) {
            const TfsSignature& ss = setter->sig;
            bool match = indexed ? ss.params.size() == 2 && IsIntegerType(ss.params[0].typeName) &&
                                       EqualText(ss.params[1].typeName, gs.resultType)
                                 : ss.params.size() == 1 && EqualText(ss.params[0].typeName, gs.resultType);
            if (!match) continue; // both stay candidates: they become methods
        }
        if (indexed) {
            AddIndexProperty(prop, L"Integer", gs.resultType, MethodHandler(), !setter);
        } else {
            AddProperty(
                prop, gs.resultType,
                [this](TfsCall& c) { return GetScriptProp(c.instance, c.classVar, std::wstring(c.name)); },
                [this](TfsCall& c) {
                    SetScriptProp(c.instance, c.classVar, std::wstring(c.name), c.Arg(0).Deref());
                    return TValue();
                });
        }
        g.gone = true;
        if (setter) setter->gone = true;
    }
    for (TCand& c : cands)
        if (!c.gone) AddMethod(RoutineDeclaration(c.r), MethodHandler());
}

std::wstring RoutineDeclaration(const TfsRoutineInfo& routine) {
    TfsSignature s = routine.Signature();
    std::wstring params;
    for (std::size_t i = 0; i < s.params.size(); ++i) {
        const TfsParam& p = s.params[i];
        if (i) params += L";";
        if (p.byRef) params += L"var ";
        params += p.name + L":" + p.typeName;
        if (!p.hasDefault) continue;
        const TValue& d = p.def;
        switch (d.kind) {
            case vkInt:
                params += L" = " + std::to_wstring(d.u.i);
                break;
            case vkBool:
                params += d.u.i ? L" = True" : L" = False";
                break;
            case vkFloat: {
                // two decimals, further digits dropped
                double t = std::trunc(d.u.d * 100.0) / 100.0;
                wchar_t buf[64];
                std::swprintf(buf, 64, L"%.2f", t);
                params += std::wstring(L" = ") + buf;
                break;
            }
            case vkChar:
                params += L" = '" + std::wstring(1, wchar_t(d.u.i)) + L"'";
                break;
            case vkStr:
                params += L" = '" + d.AsWStr() + L"'";
                break;
            default:
                break;
        }
    }
    std::wstring head = s.params.empty() ? s.name : s.name + L"(" + params + L")";
    return s.isFunction ? L"function " + head + L":" + s.resultType : L"procedure " + head;
}

int64_t MilliSecondsDiff(double a, double b) { return int64_t(std::llround((a - b) * 86400000.0)); }

} // namespace qv
