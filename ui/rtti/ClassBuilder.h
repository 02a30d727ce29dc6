// Turns member pointers into published property accessors (included by Classes.h).
#pragma once
#include <memory>
#include <type_traits>

namespace qv {

// Recognises a TSet and gives its element type, which QvBindProp needs to find the names of the
// elements.
template <class T>
struct QvIsSet : std::false_type {};
template <class E>
struct QvIsSet<TSet<E>> : std::true_type {
    using Enum = E;
};

// An event type is known by its shape: a static TypeInfo() and a nested Function type. Any type
// with both is treated as an event.
template <class T, class = void>
struct QvIsEvent : std::false_type {};
template <class T>
struct QvIsEvent<T, std::void_t<decltype(T::TypeInfo()), typename T::Function>> : std::true_type {};

// True when TEnumNames has an Info() for the type, which lets QvBindProp stop with a readable
// message instead of a template error.
template <class T, class = void>
struct QvHasEnumNames : std::false_type {};
template <class T>
struct QvHasEnumNames<T, std::void_t<decltype(TEnumNames<T>::Info())>> : std::true_type {};

// The class behind a raw or unique pointer. Other types give void, which derives from nothing, so
// the last branch of QvBindProp rejects them at compile time.
template <class T>
struct QvPointee {
    using type = void;
};
template <class T>
struct QvPointee<T*> {
    using type = T;
};
template <class T>
struct QvPointee<std::unique_ptr<T>> {
    using type = T;
};

// Neither of these two returns, so the setters below can go on after the call as if their check
// had passed.
[[noreturn]] void QvThrowBadObject(const TPropInfo& prop, const TPersistent* value);
[[noreturn]] void QvThrowBadHandler(const TPropInfo& prop, const std::wstring& name);

// Builds the accessors of one property whose value type is V from a getter and an optional
// setter on C.
template <class C, class V>
void QvBindProp(TPropInfo& p, std::function<V(const C&)> get, std::function<void(C&, V)> set) {
    // The casts are unchecked: an accessor may be called only with an object that is a C or
    // derives from it.
    auto self = [](const TPersistent* o) -> const C& { return *static_cast<const C*>(o); };
    auto selfMut = [](TPersistent* o) -> C& { return *static_cast<C*>(o); };
    // A property without a setter is marked read-only, and its set functions stay empty.
    p.readOnly = !set;
    // bool has to be tested before the integral types, as it is one of them and would otherwise be
    // published as a plain number without its names.
    if constexpr (std::is_same_v<V, bool>) {
        p.kind = tkEnumeration;
        p.enumInfo = &BooleanInfo();
        p.getOrd = [get, self](const TPersistent* o) -> std::int64_t { return get(self(o)) ? 1 : 0; };
        // Any value but zero is taken as true.
        if (set) p.setOrd = [set, selfMut](TPersistent* o, std::int64_t v) { set(selfMut(o), v != 0); };
    } else if constexpr (std::is_enum_v<V>) {
        static_assert(QvHasEnumNames<V>::value, "declare the enum's names with QV_ENUM");
        p.kind = tkEnumeration;
        p.enumInfo = &TEnumNames<V>::Info();
        p.getOrd = [get, self](const TPersistent* o) -> std::int64_t {
            return static_cast<std::int64_t>(get(self(o)));
        };
        if (set) p.setOrd = [set, selfMut](TPersistent* o, std::int64_t v) { set(selfMut(o), static_cast<V>(v)); };
    } else if constexpr (std::is_integral_v<V>) {
        p.kind = tkInteger;
        p.getOrd = [get, self](const TPersistent* o) -> std::int64_t {
            return static_cast<std::int64_t>(get(self(o)));
        };
        if (set) p.setOrd = [set, selfMut](TPersistent* o, std::int64_t v) { set(selfMut(o), static_cast<V>(v)); };
    } else if constexpr (QvIsSet<V>::value) {
        // A set travels as a bit mask in the ordinal accessors, while enumInfo describes its
        // elements, not the set itself.
        p.kind = tkSet;
        p.enumInfo = &TEnumNames<typename QvIsSet<V>::Enum>::Info();
        p.getOrd = [get, self](const TPersistent* o) -> std::int64_t {
            return static_cast<std::int64_t>(get(self(o)).Bits());
        };
        if (set)
            p.setOrd = [set, selfMut](TPersistent* o, std::int64_t v) {
                set(selfMut(o), V::FromBits(static_cast<std::uint64_t>(v)));
            };
    } else if constexpr (std::is_same_v<V, std::wstring>) {
        p.kind = tkString;
        p.getStr = [get, self](const TPersistent* o) { return get(self(o)); };
        if (set) p.setStr = [set, selfMut](TPersistent* o, const std::wstring& v) { set(selfMut(o), v); };
    } else if constexpr (std::is_floating_point_v<V>) {
        p.kind = tkFloat;
        p.getFlt = [get, self](const TPersistent* o) -> double { return static_cast<double>(get(self(o))); };
        if (set) p.setFlt = [set, selfMut](TPersistent* o, double v) { set(selfMut(o), static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>) {
        p.kind = tkBinary;
        p.getBin = [get, self](const TPersistent* o) { return get(self(o)); };
        if (set) p.setBin = [set, selfMut](TPersistent* o, const std::vector<std::uint8_t>& v) { set(selfMut(o), v); };
    } else if constexpr (QvIsEvent<V>::value) {
        p.kind = tkMethod;
        p.eventType = &V::TypeInfo();
        p.getEvtName = [get, self](const TPersistent* o) { return get(self(o)).Name(); };
        if (set) {
            const TPropInfo* info = &p; // TClassInfo keeps its properties at stable addresses
            p.setEvt = [set, selfMut, info](TPersistent* o, const std::any& handler, const std::wstring& name) {
                // An empty handler clears the event, its function and its name together.
                if (!handler.has_value()) {
                    set(selfMut(o), V());
                    return;
                }
                // The pointer form of any_cast gives null on another type instead of throwing. The
                // stored type must be exactly V::Function; a bare lambda in the any does not
                // match.
                const auto* fn = std::any_cast<typename V::Function>(&handler);
                if (!fn) QvThrowBadHandler(*info, name);
                set(selfMut(o), V(*fn, name));
            };
            // Replaces the name alone and keeps the function that is set, by reading the event and
            // writing it back.
            p.setEvtName = [get, set, selfMut](TPersistent* o, const std::wstring& name) {
                V e = get(selfMut(o));
                set(selfMut(o), V(e.Fn(), name));
            };
        }
    } else {
        using T = typename QvPointee<V>::type;
        static_assert(std::is_base_of_v<TPersistent, T>, "unsupported published property type");
        // The two special kinds have to be tested before the general one, which would accept them
        // too.
        if constexpr (std::is_base_of_v<TStrings, T>)
            p.kind = tkStrings;
        else if constexpr (std::is_base_of_v<TCollection, T>)
            p.kind = tkCollection;
        else
            p.kind = tkClass;
        p.classInfo = &T::StaticClass();
        p.getObj = [get, self](const TPersistent* o) -> TPersistent* {
            if constexpr (std::is_pointer_v<V>)
                return get(self(o));
            else
                return get(self(o)).get();
        };
        // Only raw pointers can be assigned. An object held by a unique pointer is filled in place
        // and stays with its owner.
        if constexpr (std::is_pointer_v<V>) {
            if (set) {
                const TPropInfo* info = &p;
                p.setObj = [set, selfMut, info](TPersistent* o, TPersistent* v) {
                    // Null stays null and clears the property. An object of the wrong class also
                    // gives null here, so v tells the two cases apart.
                    T* typed = dynamic_cast<T*>(v);
                    if (v && !typed) QvThrowBadObject(*info, v);
                    set(selfMut(o), typed);
                };
            }
        }
    }
}

// Collects the properties of C as its DefineProps runs. Calls chain: Prop adds an entry and FLast
// remembers it, so Default, Stored, WriteEmpty and Idents need a Prop before them.
template <class C>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

    // A field of C or of one of its bases.
    template <class T, class B>
    TClassBuilder& Prop(const std::wstring& name, T B::*field) {
        static_assert(std::is_base_of_v<B, C>);
        using V = std::remove_cv_t<T>;
        // True for a unique pointer field alone: for std::wstring the pointee is void and for T*
        // it is T, and neither makes the compared unique_ptr equal to V.
        if constexpr (std::is_same_v<V, std::unique_ptr<typename QvPointee<V>::type>>) {
            using P = typename QvPointee<V>::type*;
            // Published as a raw pointer with no setter, so the property is read-only and the
            // field keeps ownership.
            return Add<P>(
                name, [field](const C& c) -> P { return (c.*field).get(); }, nullptr);
        } else {
            return Add<V>(
                name, [field](const C& c) -> V { return c.*field; }, [field](C& c, V v) { c.*field = std::move(v); });
        }
    }
    // A getter and a setter (by value or by const reference).
    template <class R, class B1, class S, class B2>
    TClassBuilder& Prop(const std::wstring& name, R (B1::*getter)() const, void (B2::*setter)(S)) {
        using V = std::remove_cvref_t<R>;
        return Add<V>(
            name, [getter](const C& c) -> V { return (c.*getter)(); },
            [setter](C& c, V v) { (c.*setter)(std::move(v)); });
    }
    // A getter alone: a read-only property (sub-objects).
    template <class R, class B1>
    TClassBuilder& Prop(const std::wstring& name, R (B1::*getter)() const) {
        using V = std::remove_cvref_t<R>;
        return Add<V>(
            name, [getter](const C& c) -> V { return (c.*getter)(); }, nullptr);
    }

    // Modifiers of the property declared last.
    template <class T>
    TClassBuilder& Default(T value) {
        // Stored in the form that getOrd returns, a bit mask for sets, so the two can be compared
        // directly.
        if constexpr (QvIsSet<T>::value)
            FLast->defaultOrd = static_cast<std::int64_t>(value.Bits());
        else
            FLast->defaultOrd = static_cast<std::int64_t>(value);
        return *this;
    }
    TClassBuilder& Stored(std::function<bool(const C&)> pred) {
        FLast->stored = [pred](const TPersistent* o) { return pred(*static_cast<const C*>(o)); };
        return *this;
    }
    // A collection that a new object fills: written also when emptied, or it reads back full.
    TClassBuilder& WriteEmpty() {
        FLast->writeEmpty = true;
        return *this;
    }
    TClassBuilder& Idents(const TIntIdents& idents) {
        // Keeps the address, so the table has to live as long as the class info; a temporary would
        // not do.
        FLast->idents = &idents;
        return *this;
    }

private:
    template <class V>
    TClassBuilder& Add(const std::wstring& name, std::function<V(const C&)> get, std::function<void(C&, V)> set) {
        TPropInfo p;
        p.name = name;
        // The entry is stored first and bound afterwards, because the event and object setters
        // keep its address. Binding the local p would leave them with a dangling pointer.
        FLast = &FInfo.AddProp(std::move(p));
        QvBindProp<C, V>(*FLast, std::move(get), std::move(set));
        return *this;
    }
    TClassInfo& FInfo;
    TPropInfo* FLast = nullptr;
};

// Chooses at most one way to create a C and then lets it declare its properties. An abstract class
// gets none. A component comes first, by its owner constructor, then a collection item, then
// whatever can be built without arguments; the new object is handed over as a raw pointer.
template <class C>
void QvFillClassInfo(TClassInfo& info) {
    if constexpr (!std::is_abstract_v<C>) {
        if constexpr (std::is_base_of_v<TComponent, C> && std::is_constructible_v<C, TComponent*>)
            info.createComponent = [](TComponent* owner) -> TComponent* { return new C(owner); };
        else if constexpr (std::is_base_of_v<TCollectionItem, C> && std::is_constructible_v<C, TCollection*>)
            info.createItem = [](TCollection* coll) -> TCollectionItem* { return new C(coll); };
        else if constexpr (std::is_default_constructible_v<C>)
            info.createPersistent = []() -> TPersistent* { return new C(); };
    }
    TClassBuilder<C> b(info);
    C::DefineProps(b);
}

} // namespace qv
