// The persistent classes of the forms layer: TPersistent, TComponent (owner, owned
// components, name, tag, free notification, loading), TStrings and TCollection, and how a
// class publishes its properties. Portable; the Win32 controls and the script engine build on it.
//
// How a class declares and publishes its properties and events:
//
//   // MyControl.h
//   enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
//   QV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
//   enum TAnchorKind { akLeft, akTop, akRight, akBottom };
//   QV_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom);
//   using TAnchors = TSet<TAnchorKind>;
//
//   class TMyControl : public TComponent {
//       QV_CLASS(TMyControl, TComponent)       // inherited, StaticClass, ClassInfo, DefineProps
//   public:
//       explicit TMyControl(TComponent* owner);  // components: created from an owner
//       int GetLeft() const; void SetLeft(int v);
//       TFont* Font() const;                     // a sub-object: its properties nest (Font.Name)
//       TAlign FAlign = alNone;
//       TAnchors FAnchors{akLeft, akTop};
//       TNotifyEvent OnClick;                    // an event: called as `if (OnClick) OnClick(this);`
//   };
//
//   // MyControl.cpp: properties in declaration order; the parent's come first by themselves.
//   QV_IMPLEMENT_CLASS(TMyControl);
//   void TMyControl::DefineProps(TClassBuilder<TMyControl>& b) {
//       b.Prop(L"Left", &TMyControl::GetLeft, &TMyControl::SetLeft);
//       b.Prop(L"Align", &TMyControl::FAlign).Default(alNone);
//       b.Prop(L"Anchors", &TMyControl::FAnchors).Default(TAnchors{akLeft, akTop});
//       b.Prop(L"Font", &TMyControl::Font);      // getter only: a sub-object
//       b.Prop(L"OnClick", &TMyControl::OnClick);
//   }
//
// Property types map to kinds by themselves: integers (tkInteger; `.Idents(table)` names
// constants such as colours), bool and QV_ENUM enums (tkEnumeration), TSet<E> (tkSet),
// std::wstring, double, std::vector<std::uint8_t> (tkBinary), QV_EVENT_TYPE events (tkMethod),
// pointers to a TComponent (a reference by name, fixed up after loading), to TStrings, to
// TCollection or to another TPersistent (sub-objects). Fields or getter/setter pairs; a getter
// alone makes a read-only sub-object property. `.Default(v)` and `.Stored(pred)` keep a value out
// of written form text. New event types: QV_EVENT_TYPE(TMyEvent, void(TObject* Sender, int& x),
// L"Sender", L"X"). Form roots publish their handlers for binding by name:
// `PublishMethod(L"btnOkClick", &TfmMine::btnOkClick);` in the constructor.
// QV_IMPLEMENT_CLASS registers the class for creation by name at start-up; a static library's
// object file is linked only when something references it, so a layer that is used only from
// form text calls its own Register function (TRegistry::Register(TFoo::StaticClass())...).
#pragma once
#include <memory>
#include <type_traits>
#include <unordered_map>
#include "foundation/MyList.h"
#include "ui/rtti/Rtti.h"

namespace qv {

template <class C>
class TClassBuilder;

#define QV_CLASS(C, Base)                                                  \
public:                                                                    \
    using inherited = Base;                                                \
    static const TClassInfo& StaticClass();                                \
    const TClassInfo& ClassInfo() const override { return StaticClass(); } \
    static void DefineProps(TClassBuilder<C>& b);                          \
                                                                           \
private:

#define QV_IMPLEMENT_CLASS(C)                                         \
    const TClassInfo& C::StaticClass() {                              \
        static TClassInfo info(L"" #C, &C::inherited::StaticClass()); \
        static bool filled = false;                                   \
        if (!filled) {                                                \
            filled = true;                                            \
            qv::QvFillClassInfo<C>(info);                             \
        }                                                             \
        return info;                                                  \
    }                                                                 \
    [[maybe_unused]] static const bool qvRegistered_##C = (TRegistry::Register(C::StaticClass()), true)

QV_EVENT_TYPE(TNotifyEvent, void(TObject* Sender), L"Sender");

class TPersistent : public TObject {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassInfo() const { return StaticClass(); }
    static void DefineProps(TClassBuilder<TPersistent>&) {}
    const std::wstring& ClassName() const { return ClassInfo().Name(); }
    bool InheritsFrom(const TClassInfo& cls) const { return ClassInfo().InheritsFrom(cls); }
    // Copies the source's state; the default throws EReflectError ("Cannot assign a X to a Y").
    virtual void Assign(const TPersistent& source);
    // The object this one belongs to (a collection's owner, an item's collection), or nullptr.
    virtual TPersistent* GetOwner() const { return nullptr; }
};

enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csAncestor, csInline };
using TComponentState = TSet<TComponentStateItem>;
enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
    QV_CLASS(TComponent, TPersistent)
public:
    // Inserts itself into owner's components (owner notified with opInsert) when owner is set.
    explicit TComponent(TComponent* owner);
    // Peers that asked for free notification get Notification(this, opRemove); the owned
    // components are destroyed, last first; then the owner removes this one. A descendant whose
    // owned components need its own members calls DestroyComponents in its destructor.
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
    int ComponentIndex() const;                  // in the owner's list; -1 without owner
    void InsertComponent(TComponent* component); // takes it from its previous owner
    void RemoveComponent(TComponent* component); // it stays alive, without owner
    void DestroyComponents();
    // The owned component with that name, ignoring case; nullptr when none or name empty.
    TComponent* FindComponent(const std::wstring& name) const;

    const std::wstring& Name() const { return FName; }
    // Throws EReflectError for a name that is not an identifier or that another component of
    // the same owner has (ignoring case). Empty is allowed.
    virtual void SetName(const std::wstring& name);
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t tag) { FTag = tag; }

    // peer->Notification(this, opRemove) when this one is destroyed (and the reverse).
    void FreeNotification(TComponent* peer);
    void RemoveFreeNotification(TComponent* peer);
    // The default forgets a removed free-notification peer and passes the call to every
    // owned component.
    virtual void Notification(TComponent* component, TOperation operation);

    const TComponentState& ComponentState() const { return FState; }
    void SetComponentState(TComponentStateItem item, bool on);
    // Called once the form text it was read from has been applied and references fixed up:
    // the default clears csLoading. Descendants call the inherited one.
    virtual void Loaded();

    // The tree form text is written in: a control's parent; nullptr for a component that sits
    // directly under the form root.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* /*parent*/) {}
    // The children written inside this component, in order: the default gives, for the root,
    // its owned components that have no parent component.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;

    // Handlers the form text binds by name (see the note at the top).
    template <class C, class R, class... A>
    void PublishMethod(const std::wstring& name, R (C::*method)(A...)) {
        C* self = static_cast<C*>(this);
        std::function<R(A...)> fn = [self, method](A... args) -> R {
            return (self->*method)(std::forward<A>(args)...);
        };
        FMethods[name] = std::any(std::move(fn));
    }
    void PublishMethod(const std::wstring& name, std::any handler) { FMethods[name] = std::move(handler); }
    // The handler published under name (ignoring case) as std::function<Sig>; empty when none.
    virtual std::any FindMethod(const std::wstring& name) const;

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    // The owned components by upper-cased name, made on the first search of a large owner.
    mutable std::unique_ptr<std::unordered_map<std::wstring, TComponent*>> FNameIndex;
    std::vector<TComponent*> FFreeNotifies;
    std::wstring FName;
    std::intptr_t FTag = 0;
    TComponentState FState;
    std::map<std::wstring, std::any> FMethods;
};

// Lines of text. Concrete over a vector; a control whose lines live in a window overrides
// the virtual primitives.
class TStrings : public TPersistent {
    QV_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;
    virtual int Count() const { return static_cast<int>(FItems.size()); }
    virtual std::wstring Get(int index) const; // throws std::out_of_range
    virtual void Put(int index, const std::wstring& s);
    virtual void Insert(int index, const std::wstring& s);
    virtual void Delete(int index);
    virtual void Clear();
    int Add(const std::wstring& s) {
        Insert(Count(), s);
        return Count() - 1;
    }
    int IndexOf(const std::wstring& s) const; // ignoring case; -1 when none
    // Lines joined with CR LF after each; SetText splits at CR LF, LF or CR.
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    void Assign(const TPersistent& source) override;
    bool Equals(const TStrings& other) const;
    TNotifyEvent OnChange; // after every change
protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
    std::vector<std::wstring> FItems;
};

class TStringList : public TStrings {
    QV_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
};

class TCollection;

class TCollectionItem : public TPersistent {
    QV_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection); // appends itself
    ~TCollectionItem() override;                       // leaves its collection
    TCollection* Collection() const { return FCollection; }
    int Index() const;
    void SetIndex(int index);
    TPersistent* GetOwner() const override;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

// Owns items of one class (or its descendants).
class TCollection : public TPersistent {
    QV_CLASS(TCollection, TPersistent)
public:
    TCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;
    const TClassInfo& ItemClass() const { return *FItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    // A new item of the item class at the end; throws EReflectError when it cannot be created.
    TCollectionItem* Add();
    template <class T>
    T* AddItem() {
        return static_cast<T*>(Add());
    }
    void Delete(int index);
    void Clear();
    TPersistent* GetOwner() const override { return FOwner; }

private:
    friend class TCollectionItem;
    const TClassInfo* FItemClass;
    TPersistent* FOwner;
    std::vector<TCollectionItem*> FItems;
    bool FClearing = false;
};

} // namespace qv

#include "ui/rtti/ClassBuilder.h"
