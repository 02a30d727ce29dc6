/*
 * Keeps the names a script can use, turns its source or saved IL into a linked module, and hands
 * execution to the interpreter. The host registers variables, functions, classes and types as
 * items; Compile or LoadIL then makes the module, and Link binds each external name to an item or
 * to a parent's code before anything runs. Lookups start at one script and climb through its
 * parents, so a nearer name hides a farther one. Linked code holds raw pointers into items and
 * into the parents' modules and globals, so a parent must be compiled before its children and must
 * keep that code while they run.
 */
#include "script/Script.h"

#include <algorithm>
#include <mutex>

#include "foundation/LogUnit.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptModule.h"
#include "script/ScriptObjects.h"
#include "script/ScriptParser.h"
#include "script/ScriptTypes.h"
#include "script/ScriptVM.h"
#include "ui/rtti/Classes.h"

namespace qv {

using namespace fs;

// The returned reference is either the caller's own slot or one shared empty value, so a handler
// can read an optional argument without testing argc first. With argc 2, Arg(2) and Arg(-1) both
// give the empty value.
const TValue& TfsCall::Arg(int i) const {
    static const TValue kEmpty;
    return i >= 0 && i < argc ? args[i] : kEmpty;
}

// An index outside 0..argc-1 is ignored, so a handler may write to a var argument that the call
// left out.
void TfsCall::SetArg(int i, TValue v) {
    if (i >= 0 && i < argc) args[i] = std::move(v);
}

// Counts back from the end and stops at the first parameter without a default. (A; B = 1; C = 2)
// gives 1, while (A = 1; B) gives 2, because A cannot be left out when B must be passed.
int TfsSignature::Required() const {
    int n = int(params.size());
    while (n > 0 && params[std::size_t(n - 1)].hasDefault) --n;
    return n;
}

namespace {

// Reduces a parsed type to the one name that signatures store. An array gives its element's name,
// so "array of Integer" becomes "Integer" and only TfsParam::openArray tells it from a plain
// Integer; no type at all gives an empty string, which means untyped.
std::wstring TypeText(const TTypeExpr* t) {
    if (!t) return L"";
    switch (t->kind) {
        case tyeName:
            return FromU(t->name);
        case tyeArray:
            if (t->arrayOfConst) return L"Variant";
            return t->elem ? TypeText(t->elem.get()) : L"Variant";
        case tyeSet:
            return L"set";
        default:
            return L"Integer";
    }
}

// Evaluates a default value from the syntax tree alone, without looking names up in a script.
// Anything but a literal, a name, a set or a negated constant falls through to the exception at
// the end.
TValue ConstOf(const TExpr& e) {
    switch (e.kind) {
        case exInt:
            // The value is tagged with the narrowest of the two widths that holds it: 2147483647
            // is tagged isInt32, 2147483648 isInt64.
            return TValue::Int(e.ival, e.ival >= INT32_MIN && e.ival <= INT32_MAX ? isInt32 : isInt64);
        case exFloat:
            return TValue::Float(e.fval);
        case exString:
            return TValue::Str(e.text);
        case exNil:
            return TValue::Object(0);
        case exName:
            if (SameIdent(e.text, u"True")) return TValue::Bool(true);
            if (SameIdent(e.text, u"False")) return TValue::Bool(false);
            if (SameIdent(e.text, u"nil")) return TValue::Object(0);
            return TValue::Str(e.text); // an enumeration or constant name: kept as written
        case exUnary:
            // Recursion handles the operand, so -5 is the constant 5 negated. Another unary
            // operator leaves the switch and is refused.
            if (e.op == tMinus && e.left) return NegateValue(ConstOf(*e.left));
            break;
        case exSet:
            return TValue::Int(0);
        default:
            break;
    }
    throw EScriptError(L"Constant expected in a declaration");
}

} // namespace

// Parser failures are turned into EScriptError with the whole declaration in the text, so a bad
// registration names the string that caused it.
TfsSignature ParseSignature(const std::wstring& decl) {
    std::unique_ptr<TRoutineDecl> d;
    try {
        d = ParseHeading(ToU(decl));
    } catch (const ECompileFailure& f) {
        throw EScriptError(L"Bad declaration '" + decl + L"': " + f.message);
    }
    TfsSignature s;
    s.name = FromU(d->name);
    s.isFunction = d->isFunction;
    if (d->result) s.resultType = TypeText(d->result.get());
    for (std::size_t i = 0; i < d->params.size(); ++i) {
        // In a group such as "A, B: Integer" only the last parameter carries the type and the
        // default. For A, j moves on from 0 to 1 and the holder is B; for B, j stays at 1.
        std::size_t j = i;
        while (j < d->params.size() && d->params[j].sharesNext) ++j;
        // Keeps the index inside the list when the last parameter is itself marked as sharing with
        // a next one.
        if (j >= d->params.size()) j = d->params.size() - 1;
        const TParamDecl& holder = d->params[j];
        TfsParam p;
        p.name = FromU(d->params[i].name);
        p.typeName = TypeText(holder.type.get());
        // The var and const marks are read from the parameter itself, while type and default come
        // from the holder of the group.
        p.byRef = d->params[i].byRef;
        p.isConst = d->params[i].isConst;
        p.openArray = holder.type && holder.type->kind == tyeArray && holder.type->dims.empty();
        if (holder.def) {
            p.hasDefault = true;
            p.def = ConstOf(*holder.def);
            // Text defaults are left out here because ConstOf also returns text for a name it
            // cannot resolve. For "A: Integer = MaxCount" the default stays the string MaxCount
            // instead of being forced into a number.
            if (PTypeRef t = BuiltinType(ToU(p.typeName)); t && p.def.kind != vkStr)
                p.def = ConvertValue(t->conv, p.def);
            // String parameters are converted in a step of their own, since the test above passes
            // over defaults that are already text.
            if (PTypeRef t = BuiltinType(ToU(p.typeName)); t && t->kind == TType::kString)
                p.def = ConvertValue(cvString, p.def);
        }
        s.params.push_back(std::move(p));
    }
    return s;
}

// ------------------------------------------------------------------------------------------

TfsClassVariable::TfsClassVariable(TfsScript* script, std::wstring name, std::wstring ancestor,
                                   const TClassInfo* native)
    : FScript(script), FName(std::move(name)), FAncestorName(std::move(ancestor)), FNative(native) {}

TfsClassVariable::~TfsClassVariable() = default;

// The ancestor is looked up by name on each call and not cached, so it may be registered after
// this class or changed with SetAncestorName. An item of that name that is not a class is passed
// over and the search goes on in the parent script. A name found nowhere gives null, which ends
// the walks below as if this were a root class.
TfsClassVariable* TfsClassVariable::Ancestor() const {
    if (FAncestorName.empty()) return nullptr;
    // an ancestor of the class's own name is the one of a parent script
    for (TfsScript* s = FScript; s; s = s->Parent()) {
        if (TfsItem* it = s->FindOwnItem(FAncestorName))
            if (it->kind == TfsItem::ikClass && it->cls.get() != this) return it->cls.get();
    }
    return nullptr;
}

// A class counts as inheriting from itself. Classes are compared by address, so two registrations
// of the same name in different scripts are different classes. The limit of 256 steps ends the
// walk when ancestor names form a ring, such as A under B and B under A; Find and DefaultProperty
// use the same limit.
bool TfsClassVariable::InheritsFrom(const TfsClassVariable* other) const {
    int guard = 0;
    for (const TfsClassVariable* c = this; c && guard < 256; c = c->Ancestor(), ++guard)
        if (c == other) return true;
    return false;
}

TfsMember* TfsClassVariable::FindOwn(TUView name) const {
    auto it = FIndex.find(AsciiUpper(name));
    return it == FIndex.end() ? nullptr : it->second;
}

TfsMember* TfsClassVariable::Find(TUView name) const {
    int guard = 0;
    for (const TfsClassVariable* c = this; c && guard < 256; c = c->Ancestor(), ++guard)
        if (TfsMember* m = c->FindOwn(name)) return m;
    return nullptr;
}

// Scans the member list and not the name index, so within one class the default property
// registered first wins. A default property of a descendant comes before one of its ancestor.
TfsMember* TfsClassVariable::DefaultProperty() const {
    int guard = 0;
    for (const TfsClassVariable* c = this; c && guard < 256; c = c->Ancestor(), ++guard)
        for (auto& m : c->FMembers)
            if (m->isDefault) return m.get();
    return nullptr;
}

TfsMember& TfsClassVariable::Add(std::unique_ptr<TfsMember> m) {
    m->owner = this;
    m->upper = AsciiUpper(ToU(m->name));
    m->upperW = FromU(m->upper);
    m->getW = m->upperW + L".GET";
    m->setW = m->upperW + L".SET";
    TfsMember* raw = m.get();
    FMembers.push_back(std::move(m));
    // A second member of the same name takes over the index entry, but the first stays in
    // FMembers, so pointers to it remain valid.
    FIndex[raw->upper] = raw;
    return *raw;
}

TfsMember& TfsClassVariable::AddMethod(const std::wstring& decl, TfsHandler handler) {
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkMethod;
    m->sig = ParseSignature(decl);
    m->name = m->sig.name;
    m->typeName = m->sig.resultType;
    m->handler = std::move(handler);
    return Add(std::move(m));
}

// Registers an ordinary method and then changes it in place, which works because the index depends
// on the name only. The result is forced to be this class, whatever the declaration says.
TfsMember& TfsClassVariable::AddConstructor(const std::wstring& decl, TfsHandler handler) {
    TfsMember& m = AddMethod(decl, std::move(handler));
    m.kind = TfsMember::mkConstructor;
    m.sig.isFunction = true;
    m.typeName = FName;
    return m;
}

TfsMember& TfsClassVariable::AddClassMethod(const std::wstring& decl, TfsHandler handler) {
    TfsMember& m = AddMethod(decl, std::move(handler));
    m.kind = TfsMember::mkClassMethod;
    return m;
}

TfsMember& TfsClassVariable::AddProperty(const std::wstring& name, const std::wstring& typeName, TfsHandler getter,
                                         TfsHandler setter) {
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkProperty;
    m->name = name;
    m->typeName = typeName;
    m->getter = std::move(getter);
    m->setter = std::move(setter);
    // Tests the member's setter, since the parameter has just been moved from.
    m->readOnly = !m->setter;
    return Add(std::move(m));
}

TfsMember& TfsClassVariable::AddIndexProperty(const std::wstring& name, const std::wstring& indexTypes,
                                              const std::wstring& typeName, TfsHandler handler, bool readOnly) {
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkIndexProp;
    m->name = name;
    m->typeName = typeName;
    m->handler = std::move(handler);
    m->readOnly = readOnly;
    std::wstring cur;
    // The added comma closes the last piece, so "Integer, String" gives two entries without extra
    // code after the loop. Blanks around a piece are cut and empty pieces are dropped, so an empty
    // list gives no index types.
    for (wchar_t c : indexTypes + L",") {
        if (c == L',') {
            std::size_t b = cur.find_first_not_of(L' '), e = cur.find_last_not_of(L' ');
            if (b != std::wstring::npos) m->indexTypes.push_back(cur.substr(b, e - b + 1));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return Add(std::move(m));
}

TfsMember& TfsClassVariable::AddDefaultProperty(const std::wstring& name, const std::wstring& indexTypes,
                                                const std::wstring& typeName, TfsHandler handler, bool readOnly) {
    TfsMember& m = AddIndexProperty(name, indexTypes, typeName, std::move(handler), readOnly);
    m.isDefault = true;
    return m;
}

// The eventSetter field stays empty here; a caller whose event has no reflected property can fill
// it in through the returned reference.
TfsMember& TfsClassVariable::AddEvent(const std::wstring& name, TfsEventFactory factory, const TEventTypeInfo* type) {
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkEvent;
    m->name = name;
    m->typeName = L"Variant";
    m->eventFactory = std::move(factory);
    m->eventType = type;
    return Add(std::move(m));
}

// The argument must point to a TPropInfo. Only the pointer is kept, so the record has to live as
// long as this class. The switch picks the type name scripts see for the property.
TfsMember& TfsClassVariable::AddRttiProperty(const void* propInfo) {
    const auto* p = static_cast<const TPropInfo*>(propInfo);
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkRttiProp;
    m->name = p->name;
    m->rttiProp = p;
    switch (p->kind) {
        case tkInteger:
            m->typeName = L"Int64";
            break;
        case tkEnumeration:
            // Three cases: an enumeration named Boolean is shown as Boolean, another one under its
            // own type name, and one without type information as a plain Integer.
            m->typeName = p->enumInfo && p->enumInfo->typeName == L"Boolean" ? L"Boolean"
                          : p->enumInfo                                      ? p->enumInfo->typeName
                                                                             : L"Integer";
            break;
        case tkSet:
            m->typeName = L"Variant";
            break;
        case tkString:
            m->typeName = L"String";
            break;
        case tkFloat:
            m->typeName = L"Double";
            break;
        case tkClass:
            m->typeName = p->classInfo ? p->classInfo->Name() : L"TObject";
            break;
        case tkStrings:
            m->typeName = L"TStrings";
            break;
        case tkCollection:
            m->typeName = L"TCollection";
            break;
        default:
            m->typeName = L"Variant";
            break;
    }
    m->readOnly = p->readOnly;
    return Add(std::move(m));
}

TfsMember& TfsClassVariable::AddComponent(const std::wstring& name, const std::wstring& typeName) {
    auto m = std::make_unique<TfsMember>();
    m->kind = TfsMember::mkComponent;
    m->name = name;
    m->typeName = typeName;
    m->readOnly = true;
    return Add(std::move(m));
}

// ------------------------------------------------------------------------------------------

std::wstring TfsRoutineInfo::Name() const { return routine ? FromU(routine->name) : std::wstring(); }
bool TfsRoutineInfo::IsFunction() const { return routine && routine->isFunction; }
// Builds the same kind of signature as ParseSignature, but from compiled code. An info without a
// routine gives an empty signature.
TfsSignature TfsRoutineInfo::Signature() const {
    TfsSignature s;
    if (!routine) return s;
    s.name = FromU(routine->name);
    s.isFunction = routine->isFunction;
    s.resultType = FromU(routine->resultType);
    for (const TParamInfo& p : routine->params) {
        TfsParam q;
        q.name = FromU(p.name);
        q.typeName = FromU(p.typeName);
        q.byRef = p.byRef;
        q.isConst = p.isConst;
        // Defaults are stored as an index into the module's constant table; a negative or too
        // large index means the parameter has no default.
        if (p.defConst >= 0 && std::size_t(p.defConst) < routine->module->consts.size()) {
            q.hasDefault = true;
            q.def = routine->module->consts[std::size_t(p.defConst)];
        }
        s.params.push_back(std::move(q));
    }
    return s;
}

// ------------------------------------------------------------------------------------------

TfsScript::TfsScript(TfsScript* parent) : FParent(parent), FAlive(std::make_shared<int>(0)) {}

TfsScript::~TfsScript() {
    // The token goes first, so holders of a weak reference to it see the script as gone before any
    // object is destroyed.
    FAlive.reset();
    FModule.reset();
    FGlobals.clear();
    // The list is moved to a local one, so a call to ReleaseAdopted while an object is being
    // destroyed cannot change the list that the loop walks.
    std::vector<TObject*> adopted = std::move(FAdopted);
    // Objects are deleted in the reverse order of adoption, each one dropped from the handle table
    // just before its memory is freed. The items, and the class variables in them, are cleared
    // only after the last object is gone.
    for (auto it = adopted.rbegin(); it != adopted.rend(); ++it) {
        fsForgetObject(*it);
        delete *it;
    }
    FItems.clear();
}

// Null is ignored, and an object already in the list is not added again, as the destructor would
// delete it twice.
void TfsScript::AdoptObject(TObject* obj) {
    if (obj && std::find(FAdopted.begin(), FAdopted.end(), obj) == FAdopted.end()) FAdopted.push_back(obj);
}

bool TfsScript::Owns(TObject* obj) const { return std::find(FAdopted.begin(), FAdopted.end(), obj) != FAdopted.end(); }

// Only takes the object off the list; from then on the script no longer deletes it, and the caller
// or an owner has to.
void TfsScript::ReleaseAdopted(TObject* obj) {
    FAdopted.erase(std::remove(FAdopted.begin(), FAdopted.end(), obj), FAdopted.end());
}

// Adopted objects and the source text stay; the adopted objects live on until the destructor.
void TfsScript::Clear() {
    FModule.reset();
    FGlobals.clear();
    FItems.clear();
    FIndex.clear();
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
}

// A name used again points the index at the new item, while the old item stays in FItems. Code
// already linked to the old item therefore keeps a valid pointer until Clear.
TfsItem& TfsScript::AddItem(std::unique_ptr<TfsItem> item) {
    TfsItem* raw = item.get();
    FItems.push_back(std::move(item));
    FIndex[AsciiUpper(ToU(raw->name))] = raw;
    return *raw;
}

TfsItem* TfsScript::FindOwnItem(const std::wstring& name) const {
    auto it = FIndex.find(AsciiUpper(ToU(name)));
    return it == FIndex.end() ? nullptr : it->second;
}

TfsItem* TfsScript::Find(const std::wstring& name) const {
    for (const TfsScript* s = this; s; s = s->FParent)
        if (TfsItem* it = s->FindOwnItem(name)) return it;
    return nullptr;
}

// Unlike Find, this passes over an item of the same name that is not a class and goes on to the
// parent.
TfsClassVariable* TfsScript::FindClass(const std::wstring& name) const {
    for (const TfsScript* s = this; s; s = s->FParent)
        if (TfsItem* it = s->FindOwnItem(name))
            if (it->kind == TfsItem::ikClass) return it->cls.get();
    return nullptr;
}

// For each native class, starting with the most derived, the whole script chain is searched before
// its parent class is tried. An exact match in the global unit thus wins over an ancestor
// registered in this script.
TfsClassVariable* TfsScript::ClassOf(const TClassInfo& cls) const {
    for (const TClassInfo* c = &cls; c; c = c->Parent())
        if (TfsClassVariable* v = FindClass(c->Name())) return v;
    return FindClass(L"TObject");
}

TfsItem& TfsScript::AddVariable(const std::wstring& name, const std::wstring& typeName, const TValue& value) {
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikVariable;
    it->name = name;
    it->typeName = typeName;
    PTypeRef t = BuiltinType(ToU(typeName));
    // A value is converted to the declared type only when that type is built in; for another type
    // name, such as a class, it is stored as given.
    it->value = t ? ConvertValue(t->conv, value) : value;
    return AddItem(std::move(it));
}

TfsItem& TfsScript::AddObject(const std::wstring& name, TObject* obj) {
    TValue v = fsObjectValue(obj);
    // the variable's type is the class this script knows for the object (its own registration
    // of a host class may be nearer than the global one)
    TfsClassVariable* cls = nullptr;
    if (auto* p = dynamic_cast<TPersistent*>(obj)) cls = ClassOf(p->ClassInfo());
    if (!cls) cls = fsObjectClass(v);
    return AddVariable(name, cls ? cls->Name() : L"TObject", v);
}

TfsItem& TfsScript::AddConst(const std::wstring& name, const std::wstring& typeName, const TValue& value) {
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikConst;
    it->name = name;
    it->typeName = typeName;
    PTypeRef t = BuiltinType(ToU(typeName));
    it->value = t ? ConvertValue(t->conv, value) : value;
    if (t) it->type = t;
    return AddItem(std::move(it));
}

TfsItem& TfsScript::AddMethod(const std::wstring& decl, TfsHandler handler, const std::wstring& category,
                              const std::wstring& description) {
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikFunction;
    it->sig = ParseSignature(decl);
    it->name = it->sig.name;
    it->upperW = FromU(AsciiUpper(ToU(it->name)));
    it->handler = std::move(handler);
    it->category = category;
    (void)description;
    return AddItem(std::move(it));
}

TfsClassVariable* TfsScript::AddClass(const std::wstring& name, const std::wstring& ancestor,
                                      const TClassInfo* native) {
    return AddClassVariable(std::make_unique<TfsClassVariable>(this, name, ancestor, native));
}

TfsClassVariable* TfsScript::AddClassVariable(std::unique_ptr<TfsClassVariable> cls) {
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikClass;
    it->name = cls->Name();
    it->typeName = cls->Name();
    it->cls = std::move(cls);
    return AddItem(std::move(it)).cls.get();
}

namespace {
std::vector<std::wstring> SplitNames(const std::wstring& names) {
    std::vector<std::wstring> r;
    std::wstring cur;
    for (wchar_t c : names + L",") {
        if (c == L',') {
            std::size_t b = cur.find_first_not_of(L" \t"), e = cur.find_last_not_of(L" \t");
            if (b != std::wstring::npos) r.push_back(cur.substr(b, e - b + 1));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return r;
}
} // namespace

// Adds the type and then one constant for each name, numbered by position: "a, b, c" gives 0, 1
// and 2, with the range 0 to 2. The items share one TType, so the constants and the type name
// refer to the same enumeration.
void TfsScript::AddEnum(const std::wstring& typeName, const std::wstring& names) {
    auto t = std::make_shared<TType>();
    t->kind = TType::kOrdinal;
    t->conv = cvEnum;
    t->isEnum = true;
    t->name = typeName;
    t->enumNames = SplitNames(names);
    t->lo = 0;
    t->hi = int64_t(t->enumNames.size()) - 1;
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikType;
    it->name = typeName;
    it->type = t;
    AddItem(std::move(it));
    for (std::size_t i = 0; i < t->enumNames.size(); ++i) {
        auto c = std::make_unique<TfsItem>();
        c->kind = TfsItem::ikEnumConst;
        c->name = t->enumNames[i];
        c->typeName = typeName;
        c->type = t;
        c->value = TValue::Int(int64_t(i));
        AddItem(std::move(c));
    }
}

void TfsScript::AddEnumSet(const std::wstring& typeName, const std::wstring& names) {
    auto base = std::make_shared<TType>();
    base->kind = TType::kOrdinal;
    base->conv = cvEnum;
    base->isEnum = true;
    base->enumNames = SplitNames(names);
    base->lo = 0;
    base->hi = int64_t(base->enumNames.size()) - 1;
    for (std::size_t i = 0; i < base->enumNames.size(); ++i) {
        // A name that this script or a parent already knows is left alone, so a set over an
        // existing enumeration does not hide its constants. The position still counts: for "a, b,
        // c" with b known, c is added as 2.
        if (Find(base->enumNames[i])) continue;
        auto c = std::make_unique<TfsItem>();
        c->kind = TfsItem::ikEnumConst;
        c->name = base->enumNames[i];
        c->type = base;
        c->value = TValue::Int(int64_t(i));
        AddItem(std::move(c));
    }
    auto t = std::make_shared<TType>();
    t->kind = TType::kSet;
    t->conv = cvSet;
    t->name = typeName;
    t->base = base;
    auto it = std::make_unique<TfsItem>();
    it->kind = TfsItem::ikType;
    it->name = typeName;
    it->type = t;
    AddItem(std::move(it));
}

void TfsScript::AddForm(TObject* form) {
    auto* comp = dynamic_cast<TComponent*>(form);
    // An object that is not a component is ignored without an error.
    if (!comp) return;
    // the form's own class in this script: the global class of its kind, plus its components
    TfsClassVariable* base = fsGlobalUnit().ClassOf(comp->ClassInfo());
    std::wstring clsName = comp->ClassName();
    // The class may have the same name as its base in the global unit; Ancestor skips the class
    // itself and finds the one further up the chain.
    TfsClassVariable* cls = AddClass(clsName, base ? base->Name() : L"TComponent", &comp->ClassInfo());
    for (int i = 0; i < comp->ComponentCount(); ++i) {
        TComponent* c = comp->Components(i);
        // Script code reaches a component by its name, so one without a name gets no member.
        if (c->Name().empty()) continue;
        TfsClassVariable* cc = fsGlobalUnit().ClassOf(c->ClassInfo());
        cls->AddComponent(c->Name(), cc ? cc->Name() : L"TComponent");
    }
    AddVariable(comp->Name(), clsName, fsObjectValue(comp));
}

// ------------------------------------------------------------------------------------------

bool TfsScript::Compile() {
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    // The old module and its globals go before compiling starts, so a failed compile cannot leave
    // the earlier code ready to run.
    FModule.reset();
    FGlobals.clear();
    try {
        std::unique_ptr<TModule> m = CompileScript(*this);
        std::wstring err;
        if (!m->Verify(err)) {
            ErrorMsg = L"Internal error: " + err;
            ErrorPos = L"1:1";
            return false;
        }
        // Link works on FModule, so the module has to be in place before it is called; it is
        // dropped again when linking fails.
        FModule = std::move(m);
        FModule->owner = this;
        if (!Link(err)) {
            FModule.reset();
            ErrorMsg = err;
            ErrorPos = L"1:1";
            return false;
        }
        return true;
    } catch (const ECompileFailure& f) {
        ErrorMsg = f.message;
        ErrorPos = std::to_wstring(f.line) + L":" + std::to_wstring(f.col);
        ErrorUnit = f.unitName;
        return false;
    } catch (const EScriptError& e) {
        ErrorMsg = e.Message();
        ErrorPos = L"1:1";
        return false;
    }
}

std::vector<uint8_t> TfsScript::SaveIL() const {
    if (!FModule) return {};
    return WriteIL(*FModule);
}

bool TfsScript::LoadIL(const uint8_t* data, std::size_t size) {
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    FModule.reset();
    FGlobals.clear();
    std::wstring err;
    std::unique_ptr<TModule> m = ReadIL(data, size, err);
    if (!m) {
        ErrorMsg = err;
        return false;
    }
    // From here on the loaded module goes through the same linking as a compiled one, so the names
    // it uses must be registered on this script or its parents before the call.
    FModule = std::move(m);
    FModule->owner = this;
    // Each routine needs a pointer to its module, for instance to reach default values in the
    // constant table.
    for (auto& r : FModule->routines) r->module = FModule.get();
    if (!Link(err)) {
        FModule.reset();
        ErrorMsg = err;
        return false;
    }
    return true;
}

// Binds the externs by walking from this script up to the root and stopping at the first script
// that knows the name. In a parent, the names declared by its code are tried before the items the
// host added. Returns false with a message at the first extern that cannot be bound; the callers
// then drop the module.
bool TfsScript::Link(std::wstring& error) {
    TModule& m = *FModule;
    m.caches.assign(m.ncaches, TMemberCache{});
    for (TExtern& e : m.externs) {
        bool found = false;
        for (TfsScript* s = this; s && !found; s = s->FParent) {
            // For the script itself only the items are searched, as its own module is the one
            // being linked.
            if (s != this && s->FModule) {
                TModule& pm = *s->FModule;
                if (e.kind == xkVariable) {
                    // Searching from the end makes the later of two globals with the same name
                    // win, as GetVariable does.
                    for (std::size_t i = pm.globals.size(); i-- > 0;)
                        if (SameIdent(pm.globals[i].name, e.name)) {
                            // This points straight into the parent's globals, so both scripts
                            // share one variable. The pointer holds only until the parent is
                            // compiled, loaded or cleared again.
                            e.var = &s->FGlobals[i];
                            e.conv = pm.globals[i].conv;
                            found = true;
                            break;
                        }
                } else if (e.kind == xkRoutine) {
                    // Index 0 is not searched, and nested routines, whose parent is 0 or more,
                    // cannot be reached from another script.
                    for (std::size_t i = pm.routines.size(); i-- > 1;)
                        if (pm.routines[i]->parent < 0 && SameIdent(pm.routines[i]->name, e.name)) {
                            const TRoutine& r = *pm.routines[i];
                            // The argument count and the function flag were fixed when the calling
                            // code was compiled. If it was compiled for two arguments and the
                            // routine now has three, linking fails here instead of the call going
                            // wrong later.
                            if (int(r.params.size()) != e.argc || r.isFunction != e.isFunction) {
                                error = L"Declaration of '" + FromU(e.name) + L"' has changed";
                                return false;
                            }
                            e.routine = &r;
                            found = true;
                            break;
                        }
                }
                if (found) break;
                // a name that the parent's code declares as something else hides its items
                bool hidden = false;
                for (auto& g : pm.globals)
                    if (SameIdent(g.name, e.name)) hidden = true;
                for (std::size_t i = 1; i < pm.routines.size(); ++i)
                    if (pm.routines[i]->parent < 0 && SameIdent(pm.routines[i]->name, e.name)) hidden = true;
                // If a parent's code declares Total as a global and the extern asks for a routine
                // Total, the search stops and linking fails, even when a script further up has
                // such a routine. Classes are exempt and still go on to the items.
                if (hidden && e.kind != xkClass) break;
            }
            TfsItem* item = s->FindOwnItem(FromU(e.name));
            if (!item) continue;
            switch (e.kind) {
                case xkVariable:
                    if (item->kind == TfsItem::ikVariable) {
                        // Points at the item's own storage, so values set later with SetVariable
                        // are seen by the code without linking again.
                        e.var = &item->value;
                        PTypeRef t = BuiltinType(ToU(item->typeName));
                        // A built-in type brings its own conversion, a class name known from that
                        // script upwards means an object, and any other name is treated as a
                        // variant.
                        e.conv = t ? t->conv : (s->FindClass(item->typeName) ? uint8_t(cvObject) : uint8_t(cvVariant));
                        found = true;
                    }
                    break;
                case xkFunction:
                    if (item->kind == TfsItem::ikFunction) {
                        if (int(item->sig.params.size()) != e.argc || item->sig.isFunction != e.isFunction) {
                            error = L"Declaration of '" + FromU(e.name) + L"' has changed";
                            return false;
                        }
                        e.func = item;
                        e.byRefParams.clear();
                        // The var marks are taken from the current registration and not from the
                        // compiled code, so they match the handler that will be called.
                        for (auto& p : item->sig.params) e.byRefParams.push_back(p.byRef);
                        found = true;
                    }
                    break;
                case xkClass:
                    if (item->kind == TfsItem::ikClass) {
                        e.cls = item->cls.get();
                        found = true;
                    }
                    break;
                // A routine extern is bound only to a parent's compiled code; an item of the same
                // name ends the search.
                case xkRoutine:
                    break;
            }
            if (!found) break; // the name means something else here: stop, as the compiler did
        }
        if (!found) {
            error = L"Unknown identifier '" + FromU(e.name) + L"'";
            return false;
        }
    }
    // the globals of the code, at their start values
    FGlobals.clear();
    // Sized once and then filled in place, because the code of child scripts may keep addresses of
    // these elements.
    FGlobals.resize(m.globals.size());
    for (std::size_t i = 0; i < m.globals.size(); ++i)
        FGlobals[i] = InitialValue(m, m.globals[i].init, m.globals[i].conv);
    return true;
}

// The globals received their start values in Link, not here.
void TfsScript::Execute() {
    if (!FModule) throw EScriptError(L"The script is not compiled");
    RunMain(*this);
}

// The last routine of that name wins, and nested ones are not found. The result points into the
// module, so it must not be used after the script is compiled, loaded or cleared again.
TfsRoutineInfo TfsScript::FindLocal(const std::wstring& name) const {
    TfsRoutineInfo r;
    if (!FModule) return r;
    TUStr n = ToU(name);
    for (std::size_t i = FModule->routines.size(); i-- > 1;)
        if (FModule->routines[i]->parent < 0 && SameIdent(FModule->routines[i]->name, n)) {
            r.routine = FModule->routines[i].get();
            r.script = const_cast<TfsScript*>(this);
            return r;
        }
    return r;
}

std::vector<std::wstring> TfsScript::LocalNames() const {
    std::vector<std::wstring> r;
    if (!FModule) return r;
    for (std::size_t i = 1; i < FModule->routines.size(); ++i)
        if (FModule->routines[i]->parent < 0) r.push_back(FromU(FModule->routines[i]->name));
    return r;
}

TfsRoutineInfo TfsScript::FindRoutine(const std::wstring& name) const {
    for (const TfsScript* s = this; s; s = s->FParent) {
        TfsRoutineInfo r = s->FindLocal(name);
        if (r) return r;
    }
    return {};
}

// Skips the lookup by name, which suits a caller that keeps the routine info for repeated calls.
TValue TfsScript::CallRoutine(const TfsRoutineInfo& r, TValue* args, int argc, bool byRef) {
    if (!r) throw EScriptError(L"No routine to call");
    return RunRoutine(*r.routine, args, argc, byRef);
}

TValue TfsScript::CallFunction(const std::wstring& name, std::vector<TValue>& args, bool byRef) {
    TfsRoutineInfo r = FindRoutine(name);
    if (!r) throw EScriptError(L"Undeclared identifier: '" + name + L"'");
    return RunRoutine(*r.routine, args.data(), int(args.size()), byRef);
}

// The script's own globals hide items of the same name. From parents only the items are seen, not
// the globals of their code. An unknown name, or one that stands for a function, class or type,
// gives an empty value.
TValue TfsScript::GetVariable(const std::wstring& name) const {
    if (FModule) {
        TUStr n = ToU(name);
        for (std::size_t i = FModule->globals.size(); i-- > 0;)
            if (SameIdent(FModule->globals[i].name, n)) return FGlobals[i];
    }
    if (TfsItem* it = Find(name))
        if (it->kind == TfsItem::ikVariable || it->kind == TfsItem::ikConst || it->kind == TfsItem::ikEnumConst)
            return it->value;
    return TValue();
}

// Follows the same order as GetVariable and converts to the variable's type. An unknown name or a
// constant is left as it is, without an error.
void TfsScript::SetVariable(const std::wstring& name, const TValue& v) {
    if (FModule) {
        TUStr n = ToU(name);
        for (std::size_t i = FModule->globals.size(); i-- > 0;)
            if (SameIdent(FModule->globals[i].name, n)) {
                FGlobals[i] = ConvertValue(FModule->globals[i].conv, v);
                return;
            }
    }
    if (TfsItem* it = Find(name))
        if (it->kind == TfsItem::ikVariable) {
            PTypeRef t = BuiltinType(ToU(it->typeName));
            it->value = t ? ConvertValue(t->conv, v) : v;
        }
}

// ------------------------------------------------------------------------------------------

namespace {

// A static inside a function is made on first use, so modules can register during static
// initialization, whatever the order of the source files.
std::vector<std::function<void(TfsScript&)>>& PendingModules() {
    static std::vector<std::function<void(TfsScript&)>> m;
    return m;
}

TfsScript*& GlobalUnitPtr() {
    static TfsScript* g = nullptr;
    return g;
}

} // namespace

void RegisterStandardLibrary(TfsScript& g); // ScriptLib.cpp

TfsScript& fsGlobalUnit() {
    TfsScript*& g = GlobalUnitPtr();
    if (!g) {
        // The pointer is stored before the library is registered, so a registration that calls
        // fsGlobalUnit itself gets this unit and does not start a second one.
        g = new TfsScript(nullptr); // lives as long as the process: scripts of every kind hang below it
        RegisterStandardLibrary(*g);
        for (auto& m : PendingModules()) m(*g);
    }
    return *g;
}

// Works before and after the unit is made: earlier registrations wait in the list and run when it
// is created, later ones run at once. The list is walked only at creation, so one call runs its
// function once.
void fsRegisterModule(const std::function<void(TfsScript&)>& reg) {
    PendingModules().push_back(reg);
    if (GlobalUnitPtr()) reg(*GlobalUnitPtr());
}

} // namespace qv
