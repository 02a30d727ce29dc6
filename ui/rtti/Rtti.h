// Reflection data of the forms layer: what a class publishes (its properties in declaration
// order, their kinds and accessors), the names of enumerations and sets, the types of events,
// and the registry that creates classes by name. Portable: the form text reader and writer
// and the script engine stand on it. Classes.h holds the classes and how to declare them.
#pragma once
#include <any>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

class TPersistent;
class TComponent;
class TStrings;
class TCollection;
class TCollectionItem;

// A reflection misuse or a value that does not fit its property (an unknown enum name, a
// duplicate component name): the message says which.
class EReflectError : public std::runtime_error {
public:
    explicit EReflectError(std::wstring msg);
    const std::wstring& Message() const noexcept { return FMessage; }

private:
    std::wstring FMessage;
};

// What a published property holds; tells the reader which value syntax it takes.
enum TTypeKind {
    tkInteger,     // 64-bit signed; may have identifier names (colours, cursors)
    tkEnumeration, // ordinal with names; Boolean is one (False, True)
    tkSet,         // bit set over an enumeration of at most 64 members
    tkString,      // std::wstring
    tkFloat,       // double
    tkClass,       // a TComponent: a reference by name; any other TPersistent: a sub-object
    tkStrings,     // a TStrings sub-object (its lines)
    tkCollection,  // a TCollection sub-object (its items)
    tkBinary,      // bytes
    tkMethod       // an event: a handler bound by name
};

// Names of an enumeration whose members are 0 .. names.size() - 1.
struct TEnumInfo {
    std::wstring typeName;           // "TAlign"
    std::vector<std::wstring> names; // "alNone", "alTop", ...
    // -1 when the name is not a member (names compare ignoring case).
    int ValueOf(const std::wstring& name) const;
    // The member's name; throws EReflectError for a value out of range.
    const std::wstring& NameOf(std::int64_t value) const;
};

// Names of identifier constants of an integer property (clBtnFace, crHandPoint).
struct TIntIdents {
    std::vector<std::pair<std::wstring, std::int64_t>> idents;
    std::optional<std::int64_t> ValueOf(const std::wstring& name) const; // ignoring case
    const std::wstring* NameOf(std::int64_t value) const;                // nullptr when none
};

// A set over the enumeration E (members 0..63), written [a, b] in form text.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) Include(m);
    }
    constexpr static TSet FromBits(std::uint64_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint64_t Bits() const { return FBits; }
    constexpr bool Contains(E m) const { return (FBits >> static_cast<unsigned>(m)) & 1u; }
    constexpr TSet& Include(E m) {
        FBits |= std::uint64_t(1) << static_cast<unsigned>(m);
        return *this;
    }
    constexpr TSet& Exclude(E m) {
        FBits &= ~(std::uint64_t(1) << static_cast<unsigned>(m));
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TSet&) const = default;

private:
    std::uint64_t FBits = 0;
};

// Enumeration names come from a trait the enum's header specialises with QV_ENUM, so they
// exist before any static registration runs.
template <class E>
struct TEnumNames; // static const TEnumInfo& Info();

// QV_ENUM(TAlign, alNone, alTop, ...) after `enum TAlign { alNone, alTop, ... };` at global
// scope: members must be 0, 1, 2 ... in the order named.
#define QV_ENUM(E, ...)                                                                 \
    template <>                                                                         \
    struct TEnumNames<E> {                                                              \
        static const TEnumInfo& Info() {                                                \
            static const TEnumInfo info = qv::QvMakeEnumInfo(L"" #E, L"" #__VA_ARGS__); \
            return info;                                                                \
        }                                                                               \
    }
// Splits "a, b, c" into names.
TEnumInfo QvMakeEnumInfo(const wchar_t* typeName, const wchar_t* commaNames);

const TEnumInfo& BooleanInfo(); // "Boolean": False, True (bool properties)

// A bound event handler: the callable, and the name it was bound by (written back to form
// text; empty for a handler set in code, which is not written).
template <class Sig>
class TEvent {
public:
    using Function = std::function<Sig>;
    TEvent() = default;
    TEvent(Function fn, std::wstring name = {}) : FFn(std::move(fn)), FName(std::move(name)) {}
    template <class F, class = std::enable_if_t<std::is_constructible_v<Function, F> &&
                                                !std::is_same_v<std::decay_t<F>, TEvent>>>
    TEvent(F&& f) : FFn(std::forward<F>(f)) {}
    explicit operator bool() const { return static_cast<bool>(FFn); }
    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return FFn(std::forward<A>(args)...);
    }
    const Function& Fn() const { return FFn; }
    const std::wstring& Name() const { return FName; }
    void Clear() {
        FFn = nullptr;
        FName.clear();
    }

private:
    Function FFn;
    std::wstring FName;
};

// Declares an event type with its name and parameter names, e.g.
//   QV_EVENT_TYPE(TNotifyEvent, void(TObject* Sender), L"Sender");
#define QV_EVENT_TYPE(Name, Sig, ...)                                                          \
    struct Name : TEvent<Sig> {                                                                \
        using TEvent<Sig>::TEvent;                                                             \
        static const TEventTypeInfo& TypeInfo() {                                              \
            static const TEventTypeInfo info{                                                  \
                L"" #Name, {__VA_ARGS__}, qv::QvEventParams(static_cast<Function*>(nullptr))}; \
            return info;                                                                       \
        }                                                                                      \
    }

// What kind of value one parameter of an event carries, and whether the handler may change it
// (a reference parameter): what a script bridge passes and copies back.
enum TEventParamKind : uint8_t { epObject, epInteger, epBoolean, epString, epChar, epFloat, epEnum, epSet, epOther };
struct TEventParam {
    TEventParamKind kind = epOther;
    bool byRef = false;
};

struct TEventTypeInfo {
    std::wstring name;                // "TNotifyEvent"
    std::vector<std::wstring> params; // "Sender", ...
    std::vector<TEventParam> slots;   // one per parameter, in order
};

template <class T>
constexpr TEventParam QvEventParam() {
    using B = std::remove_cv_t<std::remove_reference_t<T>>;
    TEventParam p;
    p.byRef = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;
    if constexpr (std::is_pointer_v<B>)
        p.kind = epObject;
    else if constexpr (std::is_same_v<B, bool>)
        p.kind = epBoolean;
    else if constexpr (std::is_same_v<B, wchar_t> || std::is_same_v<B, char16_t>)
        p.kind = epChar;
    else if constexpr (std::is_enum_v<B>)
        p.kind = epEnum;
    else if constexpr (std::is_integral_v<B>)
        p.kind = epInteger;
    else if constexpr (std::is_floating_point_v<B>)
        p.kind = epFloat;
    else if constexpr (std::is_same_v<B, std::wstring>)
        p.kind = epString;
    else if constexpr (requires(const B& b) { b.Bits(); })
        p.kind = epSet;
    return p;
}
template <class R, class... A>
std::vector<TEventParam> QvEventParams(std::function<R(A...)>*) {
    return {QvEventParam<A>()...};
}

class TClassInfo;

// One published property. The accessors take the object as TPersistent*; only those of its
// kind are set: ord for integer, enum, set (bits) and Boolean; str; flt; obj (the sub-object or
// referenced component); bin; evt (the std::function<Sig> of the handler in a std::any, with
// its name).
struct TPropInfo {
    std::wstring name;
    TTypeKind kind = tkInteger;
    const TEnumInfo* enumInfo = nullptr;            // tkEnumeration, tkSet
    const TIntIdents* idents = nullptr;             // tkInteger, optional
    const TClassInfo* classInfo = nullptr;          // tkClass: the declared class
    const TEventTypeInfo* eventType = nullptr;      // tkMethod
    bool readOnly = false;                          // sub-objects: only their own properties are set
    std::optional<std::int64_t> defaultOrd;         // ordinal equal to it: not written
    std::function<bool(const TPersistent*)> stored; // false: not written
    bool writeEmpty = false; // a collection written also without items ("<>"): its class starts with some

    std::function<std::int64_t(const TPersistent*)> getOrd;
    std::function<void(TPersistent*, std::int64_t)> setOrd;
    std::function<std::wstring(const TPersistent*)> getStr;
    std::function<void(TPersistent*, const std::wstring&)> setStr;
    std::function<double(const TPersistent*)> getFlt;
    std::function<void(TPersistent*, double)> setFlt;
    std::function<TPersistent*(const TPersistent*)> getObj;
    std::function<void(TPersistent*, TPersistent*)> setObj;
    std::function<std::vector<std::uint8_t>(const TPersistent*)> getBin;
    std::function<void(TPersistent*, const std::vector<std::uint8_t>&)> setBin;
    // The handler's name, empty when none or set in code.
    std::function<std::wstring(const TPersistent*)> getEvtName;
    // Binds a handler found by name: `handler` holds std::function<Sig>; throws EReflectError
    // when it holds another type. An empty std::any clears the event.
    std::function<void(TPersistent*, const std::any& handler, const std::wstring& name)> setEvt;
    // Renames the bound handler, keeping it (form writers that name handlers of another kind).
    std::function<void(TPersistent*, const std::wstring& name)> setEvtName;
};

// A class as the layer knows it: name, parent, its own published properties in declaration
// order, and how to create it (components from an owner, collection items from their
// collection, other persistents from nothing); a creator is empty for an abstract class.
class TClassInfo {
public:
    TClassInfo(std::wstring name, const TClassInfo* parent);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::wstring& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const; // true for itself
    // Own properties only, in declaration order (at addresses that never move).
    const std::deque<TPropInfo>& OwnProps() const { return FProps; }
    // The ancestors' properties first, then this class's; a redeclared name keeps its first
    // position with the latest declaration.
    std::vector<const TPropInfo*> AllProps() const;
    // Searches this class and its ancestors, ignoring case; nullptr when none.
    const TPropInfo* FindProp(const std::wstring& name) const;

    std::function<TComponent*(TComponent* owner)> createComponent;
    std::function<TCollectionItem*(TCollection* collection)> createItem;
    std::function<TPersistent*()> createPersistent;

    TPropInfo& AddProp(TPropInfo prop); // throws EReflectError for a duplicate own name
private:
    std::wstring FName;
    const TClassInfo* FParent;
    std::deque<TPropInfo> FProps;
};

// Process-wide class names. Registering the same class twice is harmless; two different
// classes under one name throw EReflectError.
class TRegistry {
public:
    static void Register(const TClassInfo& cls);
    static const TClassInfo* Find(const std::wstring& name); // ignoring case
    // Throws EReflectError naming the class when it is unknown or cannot be created.
    static TComponent* CreateComponent(const std::wstring& className, TComponent* owner);
    static std::vector<const TClassInfo*> Classes(); // by name
};

} // namespace qv
