// The preference tree: nodes mapped onto sections of the options file by their path,
// groups of numbered kids of one class, and the root bound to one options file, with the
// generic load, save, export, merge and clone that every preference class builds on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/prefs/MyPrefFile.h"

namespace qv {

class TPref;
class TPrefGroup;
class TPrefRoot;

// The kid class of a group: creates a node of that class under `parent`.
using TPrefClass = TPref* (*)(TPref* parent);
template <class T>
TPref* PrefClassOf(TPref* parent) {
    return new T(parent);
}

// Owning (unless shared) list of nodes.
class TPrefList {
public:
    TPrefList() = default;
    TPrefList(const TPrefList&) = delete;
    TPrefList& operator=(const TPrefList&) = delete;
    ~TPrefList() { Clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TPref* GetItem(int i) const { return items_[static_cast<size_t>(i)]; }
    void SetItem(int i, TPref* p) { items_[static_cast<size_t>(i)] = p; }
    int IndexOf(const TPref* p) const;
    void Add(TPref* p) { items_.push_back(p); }
    void Insert(int i, TPref* p);
    // Takes the node out without freeing it.
    void Extract(TPref* p);
    void Move(int from, int to);
    void Clear();
    std::vector<TPref*>& Items() { return items_; }

private:
    std::vector<TPref*> items_;
};

class TPref {
public:
    std::wstring FCaption;
    TPref* parent = nullptr;
    TPrefRoot* root = nullptr;
    void* data = nullptr; // run-time object of other subsystems; never stored or freed
    bool enabled = true;
    uint8_t exportCode = 0; // 0 not exported, 1 merge, 2 replace

    explicit TPref(TPref* parent);
    virtual ~TPref() = default;

    std::wstring Caption() const;
    bool IsCaptionAuto() const;

    virtual std::wstring DefaultCaption() const { return {}; }
    // Reads "[name]"; returns that section's list (nullptr when absent).
    virtual TMyPrefList* Load(const std::wstring& name);
    // Appends "[name]" and its keys; returns the list (nullptr when nothing was written).
    virtual TMyPrefList* Save(const std::wstring& name);
    virtual void Merge(TPref* old);
    // Whether a merged-in node is this one: by caption, unless a kind keeps several nodes of one caption.
    virtual bool MergesWith(const TPref& old) const { return Caption() == old.Caption(); }
    virtual TPref* Clone(TPref* newParent) const;
    // Removes the node from its parent group, which frees it.
    virtual void Delete();
    virtual int SubGroup() const { return 0; }

    TPref* CloneToParent();
    // Swaps the whole content of two nodes of one class, leaving each where it is: the
    // addresses, parent and root links and places in their groups stay, so every pointer
    // held to either node keeps meaning the same place in the tree. Groups trade their kid
    // lists too. False, with nothing changed, for nodes of different classes, for a group
    // sharing another's kids paired with one owning its own, and for a class that lacks
    // its own ExchangeContent.
    bool Exchange(TPref* other);
    // The options version of the file `old` came from: the gate of every merge.
    static int MergeVersion(const TPref* old);

    // Copies every field; Clone then binds the copy to its new parent.
    TPref(const TPref&) = default;

    // Copies the content only: parent and root belong to the node's place in the tree.
    TPref& operator=(const TPref& o);

protected:
    // Swaps the fields of two nodes of the dynamic class (ExchangeOf of the class itself);
    // false when the class has no override, so a half swap never happens.
    virtual bool ExchangeContent(TPref& other) { return ExchangeOf<TPref>(other); }
    // What a copy does not carry and an exchange must still move: owned sub-trees.
    virtual void ExchangeOwned(TPref& other) {}
    template <class T>
    bool ExchangeOf(TPref& other) {
        if (typeid(*this) != typeid(T) || typeid(other) != typeid(T)) return false;
        T& a = static_cast<T&>(*this);
        T& b = static_cast<T&>(other);
        T keep(a);
        a = b;
        b = keep;
        return true;
    }
    // Fixes parent and root of a fresh copy made by a copy constructor.
    template <class T>
    T* CloneOf(TPref* newParent) const {
        T* c = new T(static_cast<const T&>(*this));
        c->BindClone(newParent);
        return c;
    }
    void BindClone(TPref* newParent);
    TMyPrefList* RawList() const;
    bool Exporting() const;
};

// A kid stored as one key (its number) of its group's section, the value its caption.
class TPrefInline : public TPref {
public:
    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TPrefInline>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TPrefInline>(o); }
};

class TPrefGroup : public TPref {
public:
    TPrefList* prefs; // kids; owned unless isRefPrefs
    TPrefClass prefsClass = &PrefClassOf<TPref>;
    TMyPrefList* prefsList = nullptr;
    bool isRefPrefs = false;
    bool isOrdered = false;

    explicit TPrefGroup(TPref* parent, TPrefClass kidClass = &PrefClassOf<TPref>);
    ~TPrefGroup() override;

    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneGroup<TPrefGroup>(p); }

    virtual TPref* AddKid(TPref* kid);
    virtual void DelKid(TPref* kid);

    int Count() const { return prefs->Count(); }
    TPref* Kid(int i) const { return prefs->GetItem(i); }
    TPref* AddKid();
    TPref* AddClone(const TPref* pref);
    TPref* InsKid(TPref* kid, int position);
    TPref* InsKid(int position);
    TPref* FindKid(const std::wstring& caption) const;
    int FindKidIndex(const std::wstring& caption) const;
    std::wstring FindCaption(const TPref* kid, const std::wstring& def = {}) const;
    void OrderCaptions();
    TPref* FindKidO(const std::wstring& text, int& nearest) const;
    void UniqueCaption(TPref* kid);
    int ExportCount() const;
    // Replaces the kids by this list (isRefPrefs): used by groups that share another's kids.
    void ShareKids(TPrefList* other);

    // Copies the fields with an empty kid list; CloneGroup fills it.
    TPrefGroup(const TPrefGroup& o);

protected:
    friend class TPref; // Exchange assigns groups through their protected assignment
    // Copies the fields but keeps the kid list: lists move only by ExchangeOwned.
    TPrefGroup& operator=(const TPrefGroup& o);
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TPrefGroup>(o); }
    void ExchangeOwned(TPref& other) override;
    // A copy of the group with every kid cloned under the copy.
    template <class T>
    T* CloneGroup(TPref* newParent) const {
        T* c = CloneOf<T>(newParent);
        c->CloneKidsFrom(*this);
        return c;
    }
    void CloneKidsFrom(const TPrefGroup& src);
    // Upper bound for a "count" read from the file: a count cannot exceed what the file holds.
    int BoundCount(int count, bool inlineKids) const;
};

// The root bound to one options file; descendants own their fixed top nodes.
class TPrefRoot {
public:
    std::wstring raw_file;
    std::unique_ptr<TMyPrefList> raw_list;
    bool doExport = false;

    explicit TPrefRoot(std::wstring fileName);
    virtual ~TPrefRoot() = default;
    TPrefRoot(const TPrefRoot&) = delete;
    TPrefRoot& operator=(const TPrefRoot&) = delete;

    // The virtual constructor: a root of the same class on `fileName`.
    virtual TPrefRoot* NewInstance(const std::wstring& fileName) const { return new TPrefRoot(fileName); }
    virtual bool _Load() { return true; }
    virtual bool _Save() { return true; }
    // After a damaged load: what the file lost is filled in from defaults (none here).
    virtual void _Repair() {}
    // Options version of the loaded file (0 for a root without options).
    virtual int OptionsVersion() const { return 0; }
    // The top node stored under a section name ("queries", "conns", ...), nullptr when the
    // root has none: how nodes reach the groups their references point into.
    virtual TPref* TopNode(const std::wstring& section) const { return nullptr; }
    TPrefGroup* TopGroup(const std::wstring& section) const;
    // The index of every formatting style alive in the tree (not owned); nullptr when the
    // root keeps none. Styles add and remove themselves.
    virtual std::vector<TPref*>* StyleIndex() { return nullptr; }

    // What the last Load found wanting in the file ("[snips] promises 80 items, 7 are stored"):
    // empty when the file read whole. A damaged file is kept aside as "<name>.bad" by Load, the
    // user is told once per process, and Save never writes over it: only SaveChange, the save of
    // a change the user made after being told, replaces it.
    std::wstring damage;
    std::wstring badCopy; // where Load kept the damaged file
    // Records the first fault a reader finds; later ones add nothing.
    void NoteDamage(const std::wstring& what) {
        if (damage.empty()) damage = what;
    }

    bool LoadRaw(const std::wstring& fileName = {});
    // Throws when an XML options file cannot be opened or parsed.
    bool Load(const std::wstring& fileName = {});
    bool SaveRaw();
    // Writes the tree over its file; false, with the file untouched, when it was read damaged.
    bool Save();
    // Writes a change the user asked for, over a damaged file too (kept aside by Load).
    bool SaveChange();
    // A fresh root of the same class on the same file, loaded; the caller frees it.
    std::unique_ptr<TPrefRoot> LoadNew() const;
    TPref* AddKid(TPrefClass grClass, TPrefClass prClass = nullptr);
    bool ExportToFile(const std::wstring& fileName);

private:
    // Records why file is damaged, copies it aside and tells the user (once per file and process).
    void KeepDamaged(const std::wstring& file, const std::wstring& why);
};

} // namespace qv
