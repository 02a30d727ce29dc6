// The script engine of extensions and filters: scripts in our Pascal dialect compiled to an
// intermediate code (IL) that is kept, written out and loaded back, run by an interpreter.
//
// A TfsScript holds one unit's text or IL, the names the host adds to it (objects,
// variables, functions, classes, enumerations, sets) and its parent, whose names it sees: the
// global unit (`fsGlobalUnit`) holds the standard library and is every chain's root. Calls
// and property reads of host classes go to handlers (TfsHandler) with the member name in
// capitals and the arguments by position. Objects travel as checked handles (ScriptObjects.h).
//
// All scripts and their values belong to one thread (the host's user-interface thread).
// Errors: Compile returns false and sets ErrorMsg and ErrorPos ("line:col"); run-time errors
// pass out of Execute and CallFunction as EScriptError with the unit and position set.
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/MyList.h"
#include "script/ScriptValue.h"

namespace qv {
class TPersistent;
class TClassInfo;
struct TEventTypeInfo;
} // namespace qv

namespace qv::fs {
class TModule;
struct TType;
} // namespace qv::fs

namespace qv {

class TfsScript;
class TfsClassVariable;
using fs::TValue;

// One call of a host member or function. args may be written: a var parameter's new value
// is copied back to the script's variable after the call.
struct TfsCall {
    TValue self;                          // the instance (an object value) or empty
    TObject* instance = nullptr;          // the instance's object, null for functions
    TfsClassVariable* classVar = nullptr; // the class the member was registered under
    std::wstring_view name;               // the member's name in capitals; "NAME.GET"/"NAME.SET" for index properties
    TValue* args = nullptr;
    int argc = 0;
    TfsScript* script = nullptr;    // the script that called
    const TValue& Arg(int i) const; // an empty value past the end
    int64_t IntArg(int i) const { return Arg(i).Deref().AsInt(); }
    std::wstring StrArg(int i) const { return Arg(i).Deref().AsWStr(); }
    bool BoolArg(int i) const { return Arg(i).Deref().AsBool(); }
    double FloatArg(int i) const { return Arg(i).Deref().AsFloat(); }
    void SetArg(int i, TValue v); // writes back a var argument
};
using TfsHandler = std::function<TValue(TfsCall& call)>;

// What a declaration says of one parameter.
struct TfsParam {
    std::wstring name;
    std::wstring typeName; // empty: untyped
    bool byRef = false;
    bool isConst = false;
    bool hasDefault = false;
    TValue def;
    bool openArray = false; // "array of T"
};
struct TfsSignature {
    std::wstring name;
    bool isFunction = false;
    std::wstring resultType;
    std::vector<TfsParam> params;
    int Required() const;
};
// Parses "function Name(A: Integer; var B: string = 'x'): Boolean"; throws EScriptError.
TfsSignature ParseSignature(const std::wstring& decl);

// A script-visible event: a factory that, given the script, the handler routine and the
// object, makes the value the object's event property is set to (a std::function of the
// event's signature in a std::any); an empty any clears the event.
class TfsCustomEvent;
using TfsEventFactory = std::function<std::unique_ptr<TfsCustomEvent>(TObject* instance, const TValue& handler)>;

// The bridge object of one assignment of a script routine to an event: it holds the object and
// the routine, and CallHandler runs the routine with arguments (a running handler is not run
// again: the call returns at once and the arguments keep their values).
class TfsCustomEvent : public std::enable_shared_from_this<TfsCustomEvent> {
public:
    TfsCustomEvent(TObject* instance, const TValue& handler);
    virtual ~TfsCustomEvent();
    // The native handler to store in the event property (std::function<Sig> in a std::any).
    virtual std::any GetMethod() = 0;
    TObject* Instance() const { return FInstance; }
    const TValue& Handler() const { return FHandler; }
    // Runs the handler with args (written back into args for var parameters).
    void CallHandler(TValue* args, int argc);

private:
    TObject* FInstance;
    TValue FHandler;
    bool FRunning = false;
    std::weak_ptr<int> FAlive;
};

struct TfsMember {
    enum TKind { mkMethod, mkConstructor, mkProperty, mkIndexProp, mkEvent, mkRttiProp, mkComponent, mkClassMethod };
    TKind kind = mkMethod;
    std::wstring name;
    fs::TUStr upper;
    TfsClassVariable* owner = nullptr;
    TfsSignature sig;                     // methods and constructors
    TfsHandler handler;                   // methods, constructors, index properties
    TfsHandler getter, setter;            // properties (setter empty: read-only)
    std::wstring typeName;                // properties: the value's type
    std::vector<std::wstring> indexTypes; // index properties
    bool readOnly = false;
    bool isDefault = false;         // the default index property (obj[i])
    const void* rttiProp = nullptr; // mkRttiProp: the TPropInfo
    TfsEventFactory eventFactory;   // mkEvent
    const TEventTypeInfo* eventType = nullptr;
    // mkEvent without a reflected property: stores the bridge's method (an empty any clears)
    std::function<void(TObject*, const std::any&)> eventSetter;
    // derived: the name in capitals and the index property accessors' names
    std::wstring upperW, getW, setW;
};

// A class as scripts know it: its name, its ancestor (by name, found in the registering
// script's chain), the native class of the forms layer when it has one, and its members.
class TfsClassVariable {
public:
    TfsClassVariable(TfsScript* script, std::wstring name, std::wstring ancestor, const TClassInfo* native);
    virtual ~TfsClassVariable();
    const std::wstring& Name() const { return FName; }
    const std::wstring& AncestorName() const { return FAncestorName; }
    TfsClassVariable* Ancestor() const;
    const TClassInfo* NativeClass() const { return FNative; }
    TfsScript* Script() const { return FScript; }
    bool InheritsFrom(const TfsClassVariable* other) const;

    // The member with that name here or in an ancestor, ignoring case; nullptr when none.
    TfsMember* Find(fs::TUView name) const;
    TfsMember* FindOwn(fs::TUView name) const;
    TfsMember* DefaultProperty() const;
    const std::vector<std::unique_ptr<TfsMember>>& Members() const { return FMembers; }

    TfsMember& AddMethod(const std::wstring& decl, TfsHandler handler);
    TfsMember& AddConstructor(const std::wstring& decl, TfsHandler handler);
    TfsMember& AddClassMethod(const std::wstring& decl, TfsHandler handler);
    TfsMember& AddProperty(const std::wstring& name, const std::wstring& typeName, TfsHandler getter,
                           TfsHandler setter = {});
    TfsMember& AddIndexProperty(const std::wstring& name, const std::wstring& indexTypes, const std::wstring& typeName,
                                TfsHandler handler, bool readOnly = false);
    TfsMember& AddDefaultProperty(const std::wstring& name, const std::wstring& indexTypes,
                                  const std::wstring& typeName, TfsHandler handler, bool readOnly = false);
    TfsMember& AddEvent(const std::wstring& name, TfsEventFactory factory, const TEventTypeInfo* type = nullptr);
    // A property of the forms layer's reflection (read and written through its accessors).
    TfsMember& AddRttiProperty(const void* propInfo);
    // A component of a form reached by name: Other.Button1.
    TfsMember& AddComponent(const std::wstring& name, const std::wstring& typeName);

    void SetAncestorName(const std::wstring& a) { FAncestorName = a; }
    void SetNative(const TClassInfo* n) { FNative = n; }
    // A parameter-less default value for the class's own use (see TfsScriptClass).
    std::vector<std::unique_ptr<TfsMember>>& MutableMembers() { return FMembers; }

protected:
    TfsMember& Add(std::unique_ptr<TfsMember> m);

private:
    TfsScript* FScript;
    std::wstring FName, FAncestorName;
    const TClassInfo* FNative;
    std::vector<std::unique_ptr<TfsMember>> FMembers;
    std::unordered_map<fs::TUStr, TfsMember*> FIndex;
};

// One routine of a compiled script, as FindRoutine and FindLocal give it.
struct TfsRoutineInfo {
    const fs::TRoutine* routine = nullptr;
    TfsScript* script = nullptr;
    explicit operator bool() const { return routine != nullptr; }
    std::wstring Name() const;
    bool IsFunction() const;
    TfsSignature Signature() const;
};

// What a script knows by name: what the host added and what its code declares.
struct TfsItem {
    enum TKind { ikVariable, ikConst, ikFunction, ikClass, ikType, ikEnumConst };
    TKind kind = ikVariable;
    std::wstring name;
    std::wstring typeName;                 // variables, constants
    TValue value;                          // variables (their storage), constants
    TfsSignature sig;                      // functions
    TfsHandler handler;                    // functions
    std::wstring category;                 // functions
    std::wstring upperW;                   // functions: the name in capitals
    std::unique_ptr<TfsClassVariable> cls; // classes
    std::shared_ptr<fs::TType> type;       // types (enumerations, sets)
};

using TGetUnitEvent = std::function<void(TfsScript& sender, const std::wstring& unitName, std::wstring& unitText)>;
using TRunLineEvent =
    std::function<void(TfsScript& sender, const std::wstring& unitName, const std::wstring& sourcePos)>;

class TfsScript : public TObject {
public:
    explicit TfsScript(TfsScript* parent = nullptr);
    ~TfsScript() override;
    TfsScript(const TfsScript&) = delete;
    TfsScript& operator=(const TfsScript&) = delete;

    TfsScript* Parent() const { return FParent; }
    void SetParent(TfsScript* p) { FParent = p; }
    // The source text (all lines with CR LF); setting it drops compiled code.
    std::wstring Lines;
    void* Tag = nullptr;
    TGetUnitEvent OnGetUnit;
    TRunLineEvent OnRunLine;

    // Compiles Lines; false with ErrorMsg, ErrorPos ("line:col") and ErrorUnit set.
    bool Compile();
    bool Compiled() const { return FModule != nullptr; }
    // The compiled code as IL (architecture-free bytes); empty when not compiled.
    std::vector<uint8_t> SaveIL() const;
    // Loads IL written by SaveIL and links it against this script's names; false with
    // ErrorMsg when the IL is damaged, of another version, or names something unknown.
    bool LoadIL(const uint8_t* data, std::size_t size);
    // Runs the main block. Throws EScriptError (or EAbort) for an unhandled script error.
    void Execute();
    // Drops the compiled code and everything the host added (not the parent).
    virtual void Clear();

    std::wstring ErrorMsg, ErrorPos, ErrorUnit;

    // A routine (procedure or function) of this script or of a parent, ignoring case.
    TfsRoutineInfo FindRoutine(const std::wstring& name) const;
    // A routine of this script's own code only.
    TfsRoutineInfo FindLocal(const std::wstring& name) const;
    // The names of this script's own routines, in source order.
    std::vector<std::wstring> LocalNames() const;
    // Calls a routine of this chain by name; args are written back for var parameters when
    // byRef. Throws EScriptError when there is none or the call fails.
    TValue CallFunction(const std::wstring& name, std::vector<TValue>& args, bool byRef = false);
    TValue CallFunction(const std::wstring& name) {
        std::vector<TValue> none;
        return CallFunction(name, none);
    }
    TValue CallRoutine(const TfsRoutineInfo& r, TValue* args, int argc, bool byRef = false);
    // A variable of the script (own code or added), its value; empty when none.
    TValue GetVariable(const std::wstring& name) const;
    void SetVariable(const std::wstring& name, const TValue& v);

    // Names the host adds. A later registration of a name hides an earlier one.
    TfsItem& AddVariable(const std::wstring& name, const std::wstring& typeName, const TValue& value);
    TfsItem& AddObject(const std::wstring& name, TObject* obj);
    TfsItem& AddConst(const std::wstring& name, const std::wstring& typeName, const TValue& value);
    TfsItem& AddMethod(const std::wstring& decl, TfsHandler handler, const std::wstring& category = {},
                       const std::wstring& description = {});
    TfsClassVariable* AddClass(const std::wstring& name, const std::wstring& ancestor,
                               const TClassInfo* native = nullptr);
    // Takes over a class variable made by a descendant class's constructor.
    TfsClassVariable* AddClassVariable(std::unique_ptr<TfsClassVariable> cls);
    // An enumeration "a, b, c" (values 0, 1, 2 as constants) and a set type over names.
    void AddEnum(const std::wstring& typeName, const std::wstring& names);
    void AddEnumSet(const std::wstring& typeName, const std::wstring& names);
    // A form: its class (the form's class name, with each owned component as a member) and
    // the form itself under its name.
    void AddForm(TObject* form);

    // Lookup in this script and its parents (own code is not searched).
    TfsItem* Find(const std::wstring& name) const;
    TfsItem* FindOwnItem(const std::wstring& name) const;
    TfsClassVariable* FindClass(const std::wstring& name) const;
    // The nearest class variable for a forms-layer class (its own name or an ancestor's).
    TfsClassVariable* ClassOf(const TClassInfo& cls) const;

    // Internal: the compiled module and the globals of its code.
    fs::TModule* Module() const { return FModule.get(); }
    std::vector<TValue>& Globals() { return FGlobals; }
    bool ErrorHandling() const { return FInErrorHandling; }
    void SetErrorHandling(bool v) { FInErrorHandling = v; }
    std::shared_ptr<int> AliveToken() const { return FAlive; }
    // Objects made by this script's constructors without an owner, freed with the script.
    void AdoptObject(TObject* obj);
    void ReleaseAdopted(TObject* obj);
    bool Owns(TObject* obj) const;

private:
    friend class TfsCompileContext;
    TfsScript* FParent;
    std::vector<std::unique_ptr<TfsItem>> FItems;
    std::unordered_map<fs::TUStr, TfsItem*> FIndex;
    std::unique_ptr<fs::TModule> FModule;
    std::vector<TValue> FGlobals;
    std::vector<TObject*> FAdopted;
    std::shared_ptr<int> FAlive;
    bool FInErrorHandling = false;

    TfsItem& AddItem(std::unique_ptr<TfsItem> item);
    bool Link(std::wstring& error);
};

// The global unit: the standard library every script chain ends in; made on first use.
TfsScript& fsGlobalUnit();
// A module registers more of the library on the global unit once (the engine's own modules
// run when the unit is made; others call this before their first script).
void fsRegisterModule(const std::function<void(TfsScript& globalUnit)>& reg);

// Where Write and WriteLn go (the log by default; tests and tools set a sink).
using TfsOutput = std::function<void(const fs::TUStr& text)>;
void fsSetOutput(TfsOutput out);

// The engine's dialogs, set by the Win32 layer (a portable default answers mrOk silently).
struct TfsDialogs {
    std::function<int(const std::wstring& msg, int dlgType, uint32_t buttons, int helpCtx)> messageDlg;
    std::function<void(const std::wstring& msg)> showMessage;
};
TfsDialogs& fsDialogs();

// Limits of one thread's interpreter: the deepest call chain and nesting of host re-entries.
void fsSetDepthLimit(int frames);

} // namespace qv
