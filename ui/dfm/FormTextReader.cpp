// Applies parsed form text to components: creation by class name, properties through the
// registry, references fixed up at the end, then Loaded.
#include <algorithm>
#include <memory>
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"

namespace qv {

// Builds and fills components from form text in stages. A read makes a TReader, which checks the
// tree against the registered classes, marks the root as loading, walks the objects to create or
// find components and set their properties, and at the end links component references and calls
// Loaded. FTouched, FCreated and FFixups carry the work from the walk to Finish or Undo. With a
// problem callback the early check stops at the root's class, and faults in single properties,
// children or references go to the callback. Without one the first fault throws, and components
// made so far are freed.
bool IsDesignerOnlyProperty(const std::wstring& name) {
    static const wchar_t* const names[] = {L"ExplicitLeft",   L"ExplicitTop",    L"ExplicitWidth",
                                           L"ExplicitHeight", L"PixelsPerInch",  L"TextHeight",
                                           L"DesignSize",     L"OldCreateOrder", L"DesignerMasterStyle"};
    return IndexOfText(name, std::span<const wchar_t* const>(names)) >= 0;
}

namespace {

std::wstring Describe(const TFtValue& v) {
    switch (v.kind) {
        case TFtValue::vInteger:
            return L"an integer";
        case TFtValue::vFloat:
            return L"a number";
        case TFtValue::vString:
            return L"a string";
        case TFtValue::vIdent:
            return L"\"" + v.text + L"\"";
        case TFtValue::vSet:
            return L"a set";
        case TFtValue::vList:
            return L"a list";
        case TFtValue::vCollection:
            return L"a collection";
        case TFtValue::vBinary:
            return L"binary data";
    }
    return L"a value";
}

[[noreturn]] void BadValue(const TPropInfo& prop, const TFtValue& v, const std::wstring& wanted) {
    throw EFormTextError(v.line, L"Property " + prop.name + L" takes " + wanted + L", not " + Describe(v));
}

// Ordinal value of integer, enumeration and set properties (Boolean included).
std::int64_t ToOrd(const TPropInfo& prop, const TFtValue& v) {
    // CheckValue calls this for its errors and SetValue for its result, so both accept the same
    // values.
    switch (prop.kind) {
        case tkInteger:
            if (v.kind == TFtValue::vInteger) return v.integer;
            // An integer property may have named constants; a name they do not know ends in the
            // error below.
            if (v.kind == TFtValue::vIdent && prop.idents)
                if (auto known = prop.idents->ValueOf(v.text)) return *known;
            BadValue(prop, v, L"an integer");
        case tkEnumeration: {
            if (v.kind != TFtValue::vIdent) BadValue(prop, v, L"a name of " + prop.enumInfo->typeName);
            int value = prop.enumInfo->ValueOf(v.text);
            if (value < 0)
                throw EFormTextError(v.line, v.text + L" is not a value of " + prop.enumInfo->typeName +
                                                 L" (property " + prop.name + L")");
            return value;
        }
        case tkSet: {
            if (v.kind != TFtValue::vSet) BadValue(prop, v, L"a set of " + prop.enumInfo->typeName);
            std::uint64_t bits = 0;
            for (const std::wstring& m : v.members) {
                int value = prop.enumInfo->ValueOf(m);
                // A member's value is its bit number, so it has to fit the 64 bits of the mask;
                // shifting by 64 or more is undefined.
                if (value < 0 || value > 63)
                    throw EFormTextError(v.line, m + L" is not a value of " + prop.enumInfo->typeName + L" (property " +
                                                     prop.name + L")");
                // Members with values 0 and 3 give 1 | 8 = 9. An empty set gives 0, and a repeated
                // member changes nothing.
                bits |= std::uint64_t(1) << value;
            }
            return static_cast<std::int64_t>(bits);
        }
        default:
            BadValue(prop, v, L"another value");
    }
}

// Checks one value against its property without touching any object. Collection items are
// checked as they are applied (their class is known only from the collection itself).
void CheckValue(const TPropInfo& prop, const TFtValue& v, const TMethodLookup& methods);

// The property a dotted path names on cls, through sub-objects of their declared class;
// nullptr for a designer-only one. Throws for an unknown one. A string list's path may end in
// ".Strings".
const TPropInfo* ResolveDeclared(const TClassInfo& cls, const TFtProp& p) {
    // Walks the path segment by segment: for Font.Size the first round finds Font and moves cur to
    // its declared class, the second looks Size up there.
    const TClassInfo* cur = &cls;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = p.name.find(L'.', start);
        std::wstring seg = p.name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        const TPropInfo* prop = cur->FindProp(seg);
        if (!prop) {
            // A registered property wins over the designer names, as these are consulted after the
            // lookup has failed, and for the last segment only.
            if (dot == std::wstring::npos && IsDesignerOnlyProperty(seg)) return nullptr;
            throw EFormTextError(p.line, L"Unknown property " + p.name + L" of " + cls.Name());
        }
        if (dot == std::wstring::npos) return prop;
        std::wstring rest = p.name.substr(dot + 1);
        if (prop->kind == tkStrings && EqualText(rest, L"Strings")) return prop;
        // Paths stop at components: a property holding one is a reference, set by name. classInfo
        // is read for tkClass alone.
        if (prop->kind != tkClass || prop->classInfo->InheritsFrom(TComponent::StaticClass()))
            throw EFormTextError(p.line, L"Unknown property " + p.name + L" of " + cls.Name());
        cur = prop->classInfo;
        start = dot + 1;
    }
}

void CheckProps(const TClassInfo& cls, const std::vector<TFtProp>& props, const TMethodLookup& methods) {
    for (const TFtProp& p : props)
        if (const TPropInfo* prop = ResolveDeclared(cls, p)) CheckValue(*prop, p.value, methods);
}

void CheckValue(const TPropInfo& prop, const TFtValue& v, const TMethodLookup& methods) {
    // The read-only test waits until the value has proved to be of the right kind. String lists
    // and collections lift it because they are filled through the object the property holds, not
    // assigned.
    bool writable = !prop.readOnly;
    switch (prop.kind) {
        case tkInteger:
        case tkEnumeration:
        case tkSet:
            ToOrd(prop, v);
            break;
        case tkString:
            if (v.kind != TFtValue::vString) BadValue(prop, v, L"a string");
            break;
        case tkFloat:
            // A whole number such as 2 is lexed as an integer and still suits a float property.
            if (v.kind != TFtValue::vFloat && v.kind != TFtValue::vInteger) BadValue(prop, v, L"a number");
            break;
        case tkBinary:
            if (v.kind != TFtValue::vBinary) BadValue(prop, v, L"binary data");
            break;
        case tkStrings:
            writable = true;
            if (v.kind != TFtValue::vList) BadValue(prop, v, L"a list of strings");
            for (const TFtValue& line : v.list)
                if (line.kind != TFtValue::vString) BadValue(prop, line, L"strings");
            break;
        case tkCollection:
            writable = true;
            if (v.kind != TFtValue::vCollection) BadValue(prop, v, L"collection items");
            break;
        case tkClass:
            if (!prop.classInfo->InheritsFrom(TComponent::StaticClass()))
                throw EFormTextError(v.line, L"Property " + prop.name + L" is an object: set its own properties");
            // Whether the component exists is left to Finish, since it may come later in the text.
            if (v.kind != TFtValue::vIdent) BadValue(prop, v, L"a component name");
            break;
        case tkMethod:
            if (v.kind != TFtValue::vIdent) BadValue(prop, v, L"a method name");
            if (!methods(v.text).has_value())
                throw EFormTextError(v.line, L"Method " + v.text + L" not found for " + prop.name);
            break;
    }
    if (!writable) throw EFormTextError(v.line, L"Property " + prop.name + L" is read-only");
}

// A component reference that waits until the whole tree exists. prop points at the class's
// property description, which has to stay in place until Finish. line is kept because the error
// may be raised long after the value was read.
struct TFixup {
    TComponent* owner;
    TPersistent* target;
    const TPropInfo* prop;
    std::wstring name;
    int line;
};

// Serves one read. The calls go Check, Touch for the root, Apply, Finish; an exception after Touch
// calls for Undo.
class TReader {
public:
    // tolerant is kept as a pointer, so the callback has to outlive the reader; null makes errors
    // throw.
    TReader(TComponent& root, TMethodLookup methods, const TFormReadProblem* tolerant = nullptr)
        : FRoot(root), FMethods(std::move(methods)), FTolerant(tolerant) {}

    // Lets a plain "object" child update an existing component of the same name and class instead
    // of making a second one.
    bool reuseExisting = false;
    // When set, it gets the target, the property and the handler's name, and the event itself is
    // left empty.
    std::function<void(TPersistent*, const TPropInfo&, const std::wstring&)> onEvent;

    // Every class, property and value of the tree, before anything is created. With
    // ignoreClass the object's own class name is not looked at (a root read as it is).
    void Check(const TFtObject& obj, const TClassInfo* known, bool ignoreClass = false) {
        if (ignoreClass && known) {
            CheckProps(*known, obj.props, FMethods);
            for (const TFtObject& child : obj.children) Check(child, nullptr);
            return;
        }
        const TClassInfo* cls = TRegistry::Find(obj.className);
        if (!cls) throw EFormTextError(obj.line, L"Class " + obj.className + L" not found");
        if (!cls->InheritsFrom(TComponent::StaticClass()))
            throw EFormTextError(obj.line, L"Class " + obj.className + L" is not a component");
        // The root may be of a class derived from the one in the text, not the other way round:
        // text of a TBase reads into a TDerived.
        if (known && !known->InheritsFrom(*cls))
            throw EFormTextError(obj.line,
                                 L"Form text of " + obj.className + L" cannot be read into a " + known->Name());
        // Inherited and inline children may exist already, so this is asked of plain objects
        // alone.
        if (!known && obj.kind == TFtObject::okObject && !cls->createComponent)
            throw EFormTextError(obj.line, L"Class " + obj.className + L" cannot be created");
        if (FTolerant) return; // the rest is checked part by part as it is applied
        // The root's properties are checked on its real class, which may have more of them than
        // the class named in the text.
        CheckProps(known ? *known : *cls, obj.props, FMethods);
        for (const TFtObject& child : obj.children) Check(child, nullptr);
    }

    // comp is already marked loading (Touch).
    void Apply(const TFtObject& obj, TComponent* comp, TComponent* owner) {
        ApplyProps(comp, obj.props, owner);
        // Components inside an inline frame belong to the frame, others to the same owner as their
        // parent. Lookups by name start at that owner.
        TComponent* childOwner = obj.kind == TFtObject::okInline ? comp : owner;
        for (const TFtObject& child : obj.children) {
            if (FTolerant) {
                ApplyChildTolerant(child, comp, childOwner);
                continue;
            }
            ApplyChild(child, comp, childOwner);
        }
    }

    void ApplyChild(const TFtObject& child, TComponent* comp, TComponent* childOwner) {
        TComponent* c = nullptr;
        {
            if (child.kind != TFtObject::okObject) c = childOwner->FindComponent(child.name);
            if (child.kind == TFtObject::okObject && reuseExisting && !child.name.empty()) {
                TComponent* same = childOwner->FindComponent(child.name);
                // A component of another class is not reused; creation is then tried as for a new
                // child.
                if (same && EqualText(same->ClassName(), child.className)) c = same;
            }
            if (child.kind == TFtObject::okInherited) {
                if (!c) throw EFormTextError(child.line, L"Inherited component " + child.name + L" not found");
                const TClassInfo* cls = TRegistry::Find(child.className);
                if (!c->ClassInfo().InheritsFrom(*cls))
                    throw EFormTextError(child.line, L"Inherited component " + child.name + L" is a " + c->ClassName() +
                                                         L", not a " + child.className);
                c->SetComponentState(csAncestor, true);
                Touch(c);
            } else if (!c) {
                try {
                    c = TRegistry::CreateComponent(child.className, childOwner);
                } catch (const EReflectError& e) {
                    throw EFormTextError(child.line, e.Message());
                }
                // Recorded before SetName can throw, so that Undo frees it as well.
                FCreated.push_back(c);
                Touch(c);
                try {
                    c->SetName(child.name);
                } catch (const EReflectError& e) {
                    throw EFormTextError(child.line, e.Message());
                }
            } else {
                Touch(c); // an inline frame, or a component updated in place, that exists already
            }
            if (child.kind == TFtObject::okInline) {
                // FCreated.back() is c only if this call made it. The loop has to run before
                // Apply, so that it marks what the frame's class brought along and not the
                // children the text adds.
                c->SetComponentState(csInline, true);
                // What a frame made here brings of its own comes from its class: written again
                // as inherited, never as new components that would clash with it.
                if (!FCreated.empty() && FCreated.back() == c)
                    for (int i = 0; i < c->ComponentCount(); ++i) c->Components(i)->SetComponentState(csAncestor, true);
            }
            c->SetParentComponent(comp);
            // The child's own references are looked up beside it first, so it gets childOwner even
            // when it is a frame itself.
            Apply(child, c, childOwner);
        }
    }

    // A child that cannot be made is told and left out with its own children; one whose name
    // is taken keeps none.
    void ApplyChildTolerant(const TFtObject& child, TComponent* comp, TComponent* childOwner) {
        if (child.kind != TFtObject::okObject) {
            // The try covers the whole child: a failed lookup skips it with its subtree, while
            // faults in its properties and children are reported further down and do not end it.
            try {
                ApplyChild(child, comp, childOwner);
            } catch (const EFormTextError& e) {
                (*FTolerant)(e);
            }
            return;
        }
        TComponent* c = nullptr;
        try {
            // Check stopped before the children in this mode, so the class is tested here.
            const TClassInfo* cls = TRegistry::Find(child.className);
            if (!cls) throw EFormTextError(child.line, L"Class " + child.className + L" not found");
            if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->createComponent)
                throw EFormTextError(child.line, L"Class " + child.className + L" cannot be created");
            c = TRegistry::CreateComponent(child.className, childOwner);
        } catch (const EFormTextError& e) {
            (*FTolerant)(e);
            return;
        } catch (const EReflectError& e) {
            (*FTolerant)(EFormTextError(child.line, e.Message()));
            return;
        }
        FCreated.push_back(c);
        Touch(c);
        // The name has its own try, so a component whose name is refused still gets its parent,
        // properties and children.
        try {
            c->SetName(child.name);
        } catch (const EReflectError& e) {
            (*FTolerant)(EFormTextError(child.line, e.Message()));
        }
        c->SetParentComponent(comp);
        Apply(child, c, childOwner);
    }

    // Loading from creation on, so SetName and SetParentComponent already see csLoading.
    void Touch(TComponent* c) {
        // Both flags go on together; Finish drops csReading before Loaded, and Undo drops both.
        c->SetComponentState(csLoading, true);
        c->SetComponentState(csReading, true);
        FTouched.push_back(c);
    }

    void Finish() {
        // References are set after the walk, so a property may name a component written later, and
        // before the first Loaded call, so Loaded finds them in place.
        for (const TFixup& f : FFixups) {
            // The reference's own owner is searched first, then the root, then the root's own name
            // is compared. Inside a frame a name therefore means the frame's component before one
            // of the form's with the same name.
            TComponent* target = f.owner->FindComponent(f.name);
            if (!target && f.owner != &FRoot) target = FRoot.FindComponent(f.name);
            if (!target && EqualText(f.name, FRoot.Name())) target = &FRoot;
            try {
                if (!target)
                    throw EFormTextError(f.line, L"Component " + f.name + L" not found for property " + f.prop->name);
                Guard(f.line, [&] { f.prop->setObj(f.target, target); });
            } catch (const EFormTextError& e) {
                if (!FTolerant) throw;
                (*FTolerant)(e);
            }
        }
        // This is the order of touching: the root first, then parents before their children.
        for (TComponent* c : FTouched) {
            c->SetComponentState(csReading, false);
            c->Loaded();
        }
    }

    // Frees what this read created, last first, and leaves the touched ones not loading.
    void Undo() {
        // The flags go first because FTouched also lists the created components, and those
        // pointers dangle after the deletes.
        for (TComponent* c : FTouched) {
            c->SetComponentState(csReading, false);
            c->SetComponentState(csLoading, false);
        }
        // Reverse order deletes the components made inside a frame before the frame that owns
        // them. Property values already set on existing components stay as they are.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) delete *it;
        FCreated.clear();
        FTouched.clear();
    }

private:
    template <class F>
    static void Guard(int line, F&& f) {
        // Setters and the registry know nothing of the text, so the line is added to their errors
        // here. An EFormTextError passes through with the line it already has.
        try {
            f();
        } catch (const EReflectError& e) {
            throw EFormTextError(line, e.Message());
        }
    }

    void ApplyProps(TPersistent* obj, const std::vector<TFtProp>& props, TComponent* owner) {
        for (const TFtProp& p : props) {
            if (!FTolerant) {
                ApplyProp(obj, p, owner);
                continue;
            }
            // Each property has its own try, so a bad value does not stop the ones after it.
            // Exceptions of other kinds are wrapped to give them the property's line.
            try {
                ApplyProp(obj, p, owner);
            } catch (const EFormTextError& e) {
                (*FTolerant)(e);
            } catch (const std::exception& e) {
                (*FTolerant)(EFormTextError(p.line, L"Property " + p.name + L": " + ExceptionText(e)));
            }
        }
    }

    void ApplyProp(TPersistent* obj, const TFtProp& p, TComponent* owner) {
        TPersistent* target = obj;
        {
            const TPropInfo* prop = nullptr;
            std::size_t start = 0;
            for (;;) {
                std::size_t dot = p.name.find(L'.', start);
                std::wstring seg = p.name.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
                // Unlike ResolveDeclared this walk follows live objects, so a sub-object of a
                // derived class offers its own properties too. For Font.Size, target ends as the
                // font object and prop as its Size.
                prop = target->ClassInfo().FindProp(seg);
                if (!prop) {
                    if (dot == std::wstring::npos && IsDesignerOnlyProperty(seg)) break;
                    throw EFormTextError(p.line, L"Unknown property " + p.name + L" of " + obj->ClassName());
                }
                if (dot == std::wstring::npos) break;
                if (prop->kind == tkStrings && EqualText(p.name.substr(dot + 1), L"Strings")) break;
                TPersistent* sub = prop->getObj(target);
                if (!sub || prop->kind != tkClass)
                    throw EFormTextError(p.line, L"Unknown property " + p.name + L" of " + obj->ClassName());
                target = sub;
                start = dot + 1;
            }
            if (!prop) return; // designer-only
            // More than a repeat of Check: the properties of collection items, and in tolerant
            // mode those of components, have not been checked yet, and a sub-object's real class
            // can differ from the declared one.
            CheckValue(*prop, p.value, FMethods);
            SetValue(target, *prop, p.value, owner);
        }
    }

    void SetValue(TPersistent* target, const TPropInfo& prop, const TFtValue& v, TComponent* owner) {
        Guard(v.line, [&] {
            switch (prop.kind) {
                case tkInteger:
                case tkEnumeration:
                case tkSet:
                    prop.setOrd(target, ToOrd(prop, v));
                    break;
                case tkString:
                    prop.setStr(target, v.text);
                    break;
                case tkFloat:
                    // A whole number sits in v.integer, so 3 is converted to 3.0 here.
                    prop.setFlt(target, v.kind == TFtValue::vFloat ? v.number : static_cast<double>(v.integer));
                    break;
                case tkBinary:
                    prop.setBin(target, v.bytes);
                    break;
                case tkMethod:
                    if (onEvent) {
                        // The event is cleared first, so that no earlier handler stays when the
                        // caller takes over the name.
                        prop.setEvt(target, std::any(), L"");
                        onEvent(target, prop, v.text);
                    } else {
                        prop.setEvt(target, FMethods(v.text), v.text);
                    }
                    break;
                case tkClass:
                    // nil can be set at once; a name waits in FFixups with the owner whose
                    // components are searched first.
                    if (EqualText(v.text, L"nil"))
                        prop.setObj(target, nullptr);
                    else
                        FFixups.push_back({owner, target, &prop, v.text, v.line});
                    break;
                case tkStrings: {
                    auto* lines = dynamic_cast<TStrings*>(prop.getObj(target));
                    if (!lines) throw EFormTextError(v.line, L"Property " + prop.name + L" has no list");
                    lines->Clear();
                    for (const TFtValue& line : v.list) lines->Add(line.text);
                    break;
                }
                case tkCollection: {
                    auto* coll = dynamic_cast<TCollection*>(prop.getObj(target));
                    if (!coll) throw EFormTextError(v.line, L"Property " + prop.name + L" has no collection");
                    // The items in the text replace the old ones. Their properties go through
                    // ApplyProps, so an item may hold references, lists or further collections.
                    coll->Clear();
                    for (const TFtItem& item : v.items) {
                        TCollectionItem* it = coll->Add();
                        ApplyProps(it, item.props, owner);
                    }
                    break;
                }
            }
        });
    }

    TComponent& FRoot;
    TMethodLookup FMethods;
    const TFormReadProblem* FTolerant;
    // Part of FTouched: the components this read has made, which Undo deletes.
    std::vector<TComponent*> FCreated;
    std::vector<TComponent*> FTouched;
    std::vector<TFixup> FFixups;
};

TMethodLookup LookupOn(TComponent& root, TMethodLookup methods) {
    if (methods) return methods;
    // A lookup given by the caller replaces the root's own methods. This fallback refers to root,
    // so it may not outlive it.
    return [&root](const std::wstring& name) { return root.FindMethod(name); };
}

} // namespace

void ReadFormInto(TComponent& root, const std::wstring& text, TMethodLookup methods) {
    ReadFormInto(root, ParseFormText(text), std::move(methods), TFormReadOptions{});
}

void ReadFormInto(TComponent& root, const TFtObject& top, TMethodLookup methods, const TFormReadOptions& options) {
    // handlers taken by onEvent need not exist: every name passes the check
    TMethodLookup lookup = options.onEvent ? TMethodLookup([](const std::wstring&) { return std::any(true); })
                                           : LookupOn(root, std::move(methods));
    TReader reader(root, std::move(lookup));
    reader.reuseExisting = options.reuseExisting;
    reader.onEvent = options.onEvent;
    // Throws before the root is changed, so a tree that fails the check leaves it as it was.
    reader.Check(top, &root.ClassInfo(), options.ignoreRootClass);
    if (top.kind == TFtObject::okInherited) root.SetComponentState(csAncestor, true);
    try {
        reader.Touch(&root);
        if (!top.name.empty()) {
            try {
                root.SetName(top.name);
            } catch (const EReflectError& e) {
                throw EFormTextError(top.line, e.Message());
            }
        }
        reader.Apply(top, &root, &root);
        reader.Finish();
    } catch (...) {
        reader.Undo();
        throw;
    }
}

void ReadFormIntoTolerant(TComponent& root, const std::wstring& text, const TFormReadProblem& problem,
                          TMethodLookup methods) {
    // Syntax errors still throw here, as there is no tree to go on with.
    TFtObject top = ParseFormText(text);
    TReader reader(root, LookupOn(root, std::move(methods)), &problem);
    // In this mode just the root's class is checked, and a mismatch throws instead of going to
    // problem.
    reader.Check(top, &root.ClassInfo());
    if (top.kind == TFtObject::okInherited) root.SetComponentState(csAncestor, true);
    reader.Touch(&root);
    if (!top.name.empty()) {
        try {
            root.SetName(top.name);
        } catch (const EReflectError& e) {
            problem(EFormTextError(top.line, e.Message()));
        }
    }
    try {
        reader.Apply(top, &root, &root);
        reader.Finish();
    } catch (...) {
        // Faults in the text have mostly gone to problem by now; what still arrives here, such as
        // an exception thrown by problem itself, ends the read.
        reader.Undo();
        throw;
    }
}

TComponent* ReadForm(const std::wstring& text, TComponent* owner, TMethodLookup methods) {
    TFtObject top = ParseFormText(text);
    // A new form has nothing existing to build on, so the other two keywords are refused.
    if (top.kind != TFtObject::okObject)
        throw EFormTextError(top.line, L"The top object of a new form is written \"object\"");
    const TClassInfo* cls = TRegistry::Find(top.className);
    if (!cls) throw EFormTextError(top.line, L"Class " + top.className + L" not found");
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->createComponent)
        throw EFormTextError(top.line, L"Class " + top.className + L" cannot be created");
    // Held by unique_ptr until the end, so a failure in the read or the insertion frees the new
    // root.
    std::unique_ptr<TComponent> root(cls->createComponent(nullptr));
    ReadFormInto(*root, text, std::move(methods));
    // The root joins its owner after reading, so a failed read does not reach the owner.
    if (owner) {
        try {
            owner->InsertComponent(root.get());
        } catch (const EReflectError& e) {
            throw EFormTextError(top.line, e.Message());
        }
    }
    // Without an owner the caller takes over the component and has to delete it.
    return root.release();
}

} // namespace qv
