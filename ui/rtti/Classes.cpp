// TPersistent, TComponent, TStrings and TCollection with their published properties.
#include "ui/rtti/Classes.h"
#include <algorithm>
#include "foundation/MySysUtils.h"

namespace qv {

const TClassInfo& TPersistent::StaticClass() {
    static TClassInfo info(L"TPersistent", nullptr);
    return info;
}

void TPersistent::Assign(const TPersistent& source) {
    throw EReflectError(L"Cannot assign a " + source.ClassName() + L" to a " + ClassName());
}

// ---- TComponent ---------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TComponent);

void TComponent::DefineProps(TClassBuilder<TComponent>& b) {
    b.Prop(L"Name", &TComponent::Name, &TComponent::SetName);
    b.Prop(L"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    FState.Include(csDestroying);
    // A peer may remove itself (or others) while being told: take one at a time.
    while (!FFreeNotifies.empty()) {
        TComponent* peer = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& back = peer->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        peer->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this) return;
    if (!component->FName.empty()) {
        TComponent* same = FindComponent(component->FName);
        if (same) throw EReflectError(L"A component named " + component->FName + L" already exists");
    }
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    if (FNameIndex && !component->FName.empty()) (*FNameIndex)[AsciiUpperStr(component->FName)] = component;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // From the back: what goes first is mostly what came last.
    auto rit = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (rit == FComponents.rend()) return;
    FComponents.erase(std::next(rit).base());
    if (FNameIndex && !component->FName.empty()) {
        auto it = FNameIndex->find(AsciiUpperStr(component->FName));
        if (it != FNameIndex->end() && it->second == component) FNameIndex->erase(it);
    }
    component->FOwner = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    FNameIndex.reset();
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        c->FOwner = nullptr;
        delete c;
    }
}

TComponent* TComponent::FindComponent(const std::wstring& name) const {
    if (name.empty()) return nullptr;
    // Names are identifiers: ASCII, so the upper-cased name is the key EqualText compares by.
    if (FComponents.size() > 32) {
        if (!FNameIndex) {
            FNameIndex = std::make_unique<std::unordered_map<std::wstring, TComponent*>>();
            for (TComponent* c : FComponents)
                if (!c->FName.empty()) FNameIndex->emplace(AsciiUpperStr(c->FName), c);
        }
        auto it = FNameIndex->find(AsciiUpperStr(name));
        return it == FNameIndex->end() ? nullptr : it->second;
    }
    for (TComponent* c : FComponents)
        if (EqualText(c->FName, name)) return c;
    return nullptr;
}

static bool IsIdent(const std::wstring& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t ch = s[i];
        bool alpha = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'_';
        if (!alpha && !(i > 0 && ch >= L'0' && ch <= L'9')) return false;
    }
    return true;
}

void TComponent::SetName(const std::wstring& name) {
    if (name == FName) return;
    if (!name.empty() && !IsIdent(name)) throw EReflectError(L"\"" + name + L"\" is not a valid component name");
    if (FOwner && !EqualText(name, FName)) {
        if (FOwner->FindComponent(name)) throw EReflectError(L"A component named " + name + L" already exists");
    }
    if (FOwner && FOwner->FNameIndex) {
        auto& index = *FOwner->FNameIndex;
        if (!FName.empty())
            if (auto it = index.find(AsciiUpperStr(FName)); it != index.end() && it->second == this) index.erase(it);
        if (!name.empty()) index[AsciiUpperStr(name)] = this;
    }
    FName = name;
}

void TComponent::FreeNotification(TComponent* peer) {
    if (!peer || peer == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), peer) == FFreeNotifies.end())
        FFreeNotifies.push_back(peer);
    if (std::find(peer->FFreeNotifies.begin(), peer->FFreeNotifies.end(), this) == peer->FFreeNotifies.end())
        peer->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* peer) {
    if (!peer) return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), peer), FFreeNotifies.end());
    auto& back = peer->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove)
        FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
    // A copy: a handler may free components of this owner.
    std::vector<TComponent*> owned = FComponents;
    for (TComponent* c : owned)
        if (std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end())
            c->Notification(component, operation);
}

void TComponent::SetComponentState(TComponentStateItem item, bool on) {
    if (on)
        FState.Include(item);
    else
        FState.Exclude(item);
}

void TComponent::Loaded() { FState.Exclude(csLoading); }

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    if (root != this) return;
    for (TComponent* c : FComponents)
        if (!c->GetParentComponent()) proc(c);
}

std::any TComponent::FindMethod(const std::wstring& name) const {
    for (const auto& [n, handler] : FMethods)
        if (EqualText(n, name)) return handler;
    return {};
}

// ---- TStrings -----------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TStrings);
void TStrings::DefineProps(TClassBuilder<TStrings>&) {}
QV_IMPLEMENT_CLASS(TStringList);
void TStringList::DefineProps(TClassBuilder<TStringList>&) {}

std::wstring TStrings::Get(int index) const { return FItems.at(static_cast<std::size_t>(index)); }

void TStrings::Put(int index, const std::wstring& s) {
    FItems.at(static_cast<std::size_t>(index)) = s;
    Changed();
}

void TStrings::Insert(int index, const std::wstring& s) {
    if (index < 0 || index > Count()) throw std::out_of_range("TStrings::Insert");
    FItems.insert(FItems.begin() + index, s);
    Changed();
}

void TStrings::Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("TStrings::Delete");
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStrings::Clear() {
    FItems.clear();
    Changed();
}

int TStrings::IndexOf(const std::wstring& s) const {
    for (int i = 0; i < Count(); ++i)
        if (EqualText(Get(i), s)) return i;
    return -1;
}

std::wstring TStrings::Text() const {
    std::wstring text;
    for (int i = 0; i < Count(); ++i) text += Get(i) + L"\r\n";
    return text;
}

void TStrings::SetText(const std::wstring& text) {
    Clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find_first_of(L"\r\n", i);
        if (j == std::wstring::npos) {
            Add(text.substr(i));
            break;
        }
        Add(text.substr(i, j - i));
        i = j + (text[j] == L'\r' && j + 1 < text.size() && text[j + 1] == L'\n' ? 2 : 1);
    }
}

void TStrings::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TStrings*>(&source);
    if (!other) return TPersistent::Assign(source);
    if (other == this) return;
    Clear();
    for (int i = 0; i < other->Count(); ++i) Add(other->Get(i));
}

bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// ---- TCollection --------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TCollectionItem);
void TCollectionItem::DefineProps(TClassBuilder<TCollectionItem>&) {}
QV_IMPLEMENT_CLASS(TCollection);
void TCollection::DefineProps(TClassBuilder<TCollection>&) {}

TCollectionItem::TCollectionItem(TCollection* collection) : FCollection(collection) {
    if (collection) collection->FItems.push_back(this);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection && !FCollection->FClearing) {
        auto& items = FCollection->FItems;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    if (!FCollection) return;
    auto& items = FCollection->FItems;
    int cur = Index();
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    if (cur == index) return;
    items.erase(items.begin() + cur);
    items.insert(items.begin() + index, this);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

TCollection::TCollection(const TClassInfo& itemClass, TPersistent* owner) : FItemClass(&itemClass), FOwner(owner) {}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Add() {
    if (!FItemClass->createItem)
        throw EReflectError(L"Collection items of class " + FItemClass->Name() + L" cannot be created");
    return FItemClass->createItem(this);
}

void TCollection::Delete(int index) { delete FItems.at(static_cast<std::size_t>(index)); }

void TCollection::Clear() {
    FClearing = true;
    std::vector<TCollectionItem*> items;
    items.swap(FItems);
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
    FClearing = false;
}

} // namespace qv
