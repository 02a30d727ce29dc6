// The node of a schema compare tree and the vocabulary of its type names. A side's tree hangs
// objects under folders named by the plural of their type and attributes directly under their
// object; every object node keeps a name index of its children (folders looked through).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/SchCmpTypes.h"
#include "foundation/Kinds.h"

namespace qv {

class TSchemaCompare;
class TCacheObject;

using TSourceIndex = int; // 0 the source side, 1 the target
enum TCmpObjState { coUnknown, coEqual, coNewInSource, coNewInTarget, coDifferent, coDifferentChildren };
// A set of states, bit n = the state of ordinal n (the filters' stored "states").
using TCmpObjStates = uint8_t;
constexpr TCmpObjStates StateBit(TCmpObjState s) { return static_cast<TCmpObjStates>(1u << s); }

// How the synchronisation script treats a node (SyncFlags).
enum TSyncFlag : int32_t {
    sfChildrenApart = 1,     // creating the node does not create its children
    sfDropChildrenApart = 2, // dropping it does not drop its children: its target-only ones go one by one
    sfRecreated = 4,         // set by the generator when it dropped and re-created the node
    sfNoRecreate = 8,        // a difference is never resolved by dropping and re-creating it
    sfPart = 16,             // scripted by its own statements even when its parent is (re-)created
    sfFromDDL = 32,          // without templates: created from its DDL, altered by its DDL's header
    sfNever = 64,            // never scripted
};

class TSchCmpItem {
public:
    TSchCmpItem* parent = nullptr;
    TCmpObjState state = coUnknown;
    int32_t trgAction = 0; // 0 unselected, 1 selected, 2 selected with a compared target-only node below
    bool trgAuto = false;
    TSchemaCompare* proj = nullptr;
    std::wstring objType, objName;
    std::wstring value[2];
    int32_t linkByVal = 0; // 0 by name, 1 by value, 2 by definition
    bool hidden = false, hasNames = false, isCode = false;
    int32_t DDLLoaded = 0; // 0 none, 1 with the tree, 2 on demand
    std::wstring DDL[2];
    int32_t agg_cnt = 0;
    bool FnoCompare = false;
    std::vector<std::unique_ptr<TSchCmpItem>> items; // owned children

    explicit TSchCmpItem(TSchemaCompare* aProj) : proj(aProj) {}
    static std::unique_ptr<TSchCmpItem> CreateFolder(TSchemaCompare* aProj, const std::wstring& aName);
    TSchCmpItem(const TSchCmpItem&) = delete;
    TSchCmpItem& operator=(const TSchCmpItem&) = delete;

    TSchCmpItem* Item(int index) const { return items[static_cast<std::size_t>(index)].get(); }
    int Last() const { return static_cast<int>(items.size()) - 1; }
    // FnoCompare, or an attribute that exists on one side only.
    bool noCompare() const;
    bool IsFolder() const { return objType == L"Folder"; }
    bool IsAttribute() const { return objType == L"Attribute"; }
    bool IsDBObject() const; // tables and the kinds after them, not databases, schemas, roles, users
    bool HasSrc(TSourceIndex srcIdx) const;
    std::wstring DisplayName(TSourceIndex srcIdx) const;
    std::wstring DisplayName() const;
    std::wstring ValueText(TSourceIndex srcIdx) const;
    // The names of the node and its ancestors below the root, folders skipped, the node first.
    std::vector<std::wstring> GetObjNames(TSourceIndex srcIdx) const;
    // A root of type oType (or of a type of the comma list lTypes) is itself the answer; else the
    // first child of that name (and type, when given), looking through folders; nullptr when none.
    TSchCmpItem* FindItem(const std::wstring& name, const std::wstring& oType, const std::wstring& lTypes);
    // The attribute child of that name (ignoring case); nullptr when none.
    TSchCmpItem* FindAttribute(const std::wstring& name) const;
    // The child registered under name in the node's index; nullptr when none.
    TSchCmpItem* FindObj(const std::wstring& name) const;
    // Files it under the folder fldName (made on first use; none when empty) and, unless nIdx is
    // -1, in the index of the object node under DisplayName(nIdx). Returns the node.
    TSchCmpItem* Add(std::unique_ptr<TSchCmpItem> it, int nIdx, const std::wstring& fldName);
    int TotalCount() const;
    // The node's synchronisation flags: by its type, or its "SyncConfig" attribute.
    int32_t SyncFlags() const;
    // The context names of levels 1..rootLevel of the side, then GetObjNames from the top, joined
    // by "."; with delim each part quoted for the side's database kind.
    std::wstring GetFullName(TSourceIndex srcIdx, bool delim) const;
    // An attribute "IsSystem" whose source value is "1".
    bool IsSystemNamed() const;
    // The attribute's value on a side, empty when there is no such attribute.
    std::wstring AttrValue(const std::wstring& name, TSourceIndex srcIdx) const;
    // Takes the child out (its place left empty until Compact); the caller owns it.
    std::unique_ptr<TSchCmpItem> Release(int index);
    // Removes the empty places Release left.
    void Compact();
    // Rebuilds the name index of the node for a side from its children (folders looked through).
    void Reindex(TSourceIndex srcIdx);

private:
    std::map<std::wstring, TSchCmpItem*> index_; // upper-case display name -> child; last one wins
};

// The compare type of a catalogue object: an extended object's own kind text, else its kind's entry.
std::wstring CacheObjTypeName(TCacheObject& object);
// The object types the compare form offers when the rules list none, one a line (CR LF), in the
// line format of the rules' object types.
std::wstring SchCmpDefaultTypeList();

} // namespace qv
