// Registration of the host's classes with the script engine: enumerations, sets and whole
// classes from the forms layer's reflection (their published properties, nested classes and
// the events whose type has a bridge), the process-wide table of event bridges by event type,
// and classes whose members are carried out by another script's routines (TUnitRefClass: one
// extension unit reaching a used unit's routines, and its Get/Set pairs as properties).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "script/Script.h"
#include "ui/rtti/Classes.h"

namespace qv {

// One entry of the bridge table: the event type and the factory of its bridge.
struct TEventHandlerRec {
    const TEventTypeInfo* FEventType = nullptr;
    TfsEventFactory FHandlerClass;
};
// Sets the bridge of an event type (the entry is replaced when one exists).
void RegisterEventHandler(const TEventTypeInfo* eventType, TfsEventFactory handlerClass);
// The entry of the event type (by identity), or nullptr.
const TEventHandlerRec* FindEventHandler(const TEventTypeInfo* eventType);

// "a,b,c" of an enumeration's names from the lowest to the highest.
std::wstring EnumValueNames(const TEnumInfo& info);
// Registers the enumeration unless the script knows its name already.
void AddEnumByTypeInfo(TfsScript& script, const TEnumInfo& info);
// Registers the set type setName over the enumeration's names unless the script knows it.
void AddSetByTypeInfo(TfsScript& script, const std::wstring& setName, const TEnumInfo& elements);
// The nearest ancestor of cls the script knows as a class; "TObject" when none is.
std::wstring FindScriptAncestor(const TfsScript& script, const TClassInfo& cls);
// The script's class of cls, made and filled once per process per class name: its published
// properties (with their enumerations, sets and classes) and the events that have a bridge.
// A class handled before (for any script) is returned as the script has it, possibly none.
TfsClassVariable* AddClassByTypeInfo(TfsScript& script, const TClassInfo& cls);
// Forgets which classes were handled (tests that make a fresh global unit).
void ResetHandledClasses();

// A class variable made without a native registration.
class TfsVirtualClass : public TfsClassVariable {
public:
    TfsVirtualClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                    const TClassInfo* nativeClass);
    const std::vector<std::unique_ptr<TfsMember>>& Members() const { return TfsClassVariable::Members(); }
};

// Members carried out by a script's routines.
class TfsScriptClass : public TfsVirtualClass {
public:
    TfsScriptClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                   const TClassInfo* nativeClass);
    virtual TValue CallScriptMethod(TObject* instance, TfsClassVariable* classType, const std::wstring& methodName,
                                    TfsCall& call);
    virtual TValue GetScriptProp(TObject* instance, TfsClassVariable* classType, const std::wstring& propName);
    virtual void SetScriptProp(TObject* instance, TfsClassVariable* classType, const std::wstring& propName,
                               const TValue& value);
    virtual TfsScript* GetUnitScript(TObject* instance);

protected:
    TfsScript* FUnitScript = nullptr;
    std::weak_ptr<int> FUnitAlive;
    TfsHandler MethodHandler();
};

// The class of a used unit's form: its routines as methods (those not beginning with "_"),
// Get/Set pairs as properties and index properties.
class TUnitRefClass : public TfsScriptClass {
public:
    TUnitRefClass(TfsScript* script, const std::wstring& className, const std::wstring& ancestorName,
                  const TClassInfo* nativeClass, TfsScript* classScript);
};

// The declaration text of a script routine: function Sum(a:Integer;s:String = 'x'):Integer.
std::wstring RoutineDeclaration(const TfsRoutineInfo& routine);
// (A - B) x 86,400,000 to the nearest whole number, A and B date-times in days.
int64_t MilliSecondsDiff(double a, double b);

} // namespace qv
