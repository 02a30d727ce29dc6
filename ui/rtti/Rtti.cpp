// Reflection data: enumeration names, class property tables and the class-name registry.
#include "ui/rtti/Rtti.h"
#include "ui/rtti/Classes.h"
#include "foundation/MySysUtils.h"

namespace qv {

// The base is built before the member, so msg is encoded to UTF-8 for what() while still intact
// and only then moved into FMessage.
EReflectError::EReflectError(std::wstring msg) : std::runtime_error(EncodeUtf8(msg)), FMessage(std::move(msg)) {}

// A linear scan whose index is the ordinal. With names shNone, shLight, shDark, "SHDARK" gives 2.
int TEnumInfo::ValueOf(const std::wstring& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualText(names[i], name)) return static_cast<int>(i);
    return -1;
}

const std::wstring& TEnumInfo::NameOf(std::int64_t value) const {
    // The negative test comes first because the cast to size_t below would turn -1 into a huge
    // index. With three names, 0 to 2 pass and 3 throws.
    if (value < 0 || value >= static_cast<std::int64_t>(names.size()))
        throw EReflectError(L"Value " + std::to_wstring(value) + L" is not a member of " + typeName);
    return names[static_cast<std::size_t>(value)];
}

std::optional<std::int64_t> TIntIdents::ValueOf(const std::wstring& name) const {
    for (const auto& [n, v] : idents)
        if (EqualText(n, name)) return v;
    return std::nullopt;
}

// When several identifiers share a value, the first listed wins. The pointer leads into idents, so
// it holds only while that vector is unchanged.
const std::wstring* TIntIdents::NameOf(std::int64_t value) const {
    for (const auto& [n, v] : idents)
        if (v == value) return &n;
    return nullptr;
}

TEnumInfo QvMakeEnumInfo(const wchar_t* typeName, const wchar_t* commaNames) {
    TEnumInfo info;
    info.typeName = typeName;
    std::wstring cur;
    auto flush = [&] {
        // Empty pieces are dropped, so a doubled or trailing comma adds no name and does not shift
        // the ordinals after it.
        if (!cur.empty()) info.names.push_back(cur);
        cur.clear();
    };
    for (const wchar_t* p = commaNames; *p; ++p) {
        if (*p == L',')
            flush();
        else if (*p != L' ' && *p != L'\t' && *p != L'\n' && *p != L'\r')
            cur += *p;
    }
    // The last name has no comma behind it, so the loop leaves it in cur.
    flush();
    return info;
}

const TEnumInfo& BooleanInfo() {
    static const TEnumInfo info{L"Boolean", {L"False", L"True"}};
    return info;
}

void QvThrowBadObject(const TPropInfo& prop, const TPersistent* value) {
    throw EReflectError(L"Property " + prop.name + L" takes a " + prop.classInfo->Name() + L", not a " +
                        value->ClassName());
}

void QvThrowBadHandler(const TPropInfo& prop, const std::wstring& name) {
    throw EReflectError(L"Method " + name + L" does not match the event type " + prop.eventType->name + L" of " +
                        prop.name);
}

// ---- TClassInfo ---------------------------------------------------------------------------

TClassInfo::TClassInfo(std::wstring name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Classes are compared by address, not by name, so each class needs exactly one TClassInfo.
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (c == &other) return true;
    return false;
}

std::vector<const TPropInfo*> TClassInfo::AllProps() const {
    // The parent links lead from this class up to the root; walking the chain backwards then puts
    // the ancestors first.
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->FParent) chain.push_back(c);
    std::vector<const TPropInfo*> all;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const TPropInfo& p : (*it)->FProps) {
            bool redeclared = false;
            for (const TPropInfo*& q : all)
                if (EqualText(q->name, p.name)) {
                    // q refers to the slot in the list, so the newer declaration replaces the
                    // older one without changing its position.
                    q = &p;
                    redeclared = true;
                    break;
                }
            if (!redeclared) all.push_back(&p);
        }
    }
    return all;
}

const TPropInfo* TClassInfo::FindProp(const std::wstring& name) const {
    // The search starts at the most derived class, so a redeclared property hides its ancestor's,
    // in agreement with AllProps.
    for (const TClassInfo* c = this; c; c = c->FParent)
        for (const TPropInfo& p : c->FProps)
            if (EqualText(p.name, name)) return &p;
    return nullptr;
}

TPropInfo& TClassInfo::AddProp(TPropInfo prop) {
    // Only this class's own list is checked; repeating an ancestor's name is a redeclaration and
    // is allowed.
    for (const TPropInfo& p : FProps)
        if (EqualText(p.name, prop.name))
            throw EReflectError(L"Property " + prop.name + L" of " + FName + L" is declared twice");
    // A deque keeps references to its elements valid when it grows at the end, so pointers handed
    // out earlier survive.
    FProps.push_back(std::move(prop));
    return FProps.back();
}

// ---- TRegistry ----------------------------------------------------------------------------

namespace {
// The map is built on first use, so classes can register during static initialisation in whatever
// order their files run.
std::map<std::wstring, const TClassInfo*>& ClassMap() {
    static std::map<std::wstring, const TClassInfo*> map; // keyed by the upper-case name
    return map;
}
} // namespace

void TRegistry::Register(const TClassInfo& cls) {
    // emplace leaves an existing entry alone, so the first registration stays even when the second
    // throws. The map keeps only the address: cls must outlive it.
    auto [it, added] = ClassMap().emplace(UpperStr(cls.Name()), &cls);
    if (!added && it->second != &cls) throw EReflectError(L"Two classes are registered as " + cls.Name());
}

const TClassInfo* TRegistry::Find(const std::wstring& name) {
    auto it = ClassMap().find(UpperStr(name));
    return it == ClassMap().end() ? nullptr : it->second;
}

TComponent* TRegistry::CreateComponent(const std::wstring& className, TComponent* owner) {
    const TClassInfo* cls = Find(className);
    if (!cls) throw EReflectError(L"Class " + className + L" not found");
    if (!cls->createComponent) throw EReflectError(L"Class " + cls->Name() + L" cannot be created as a component");
    return cls->createComponent(owner);
}

std::vector<const TClassInfo*> TRegistry::Classes() {
    std::vector<const TClassInfo*> list;
    for (const auto& [key, cls] : ClassMap()) list.push_back(cls);
    return list;
}

} // namespace qv
