// Two compare sides built by hand for the tests of matching and of the script: a schema root on
// each side, nodes and attributes placed as the loader places them, and the rules of each side.
#pragma once
#include "assist/cache/AssistUnit.h"
#include "compare/schema/SchemaCompare.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {

// Holds both sides and the objects they point to. cmp keeps plain pointers into am_, rules_ and
// objs_, and objs_ points into raws_, so these arrays stay members and must not be replaced by
// locals of Sides.
class SchCmpTrees : public ::testing::Test {
protected:
    // Schema-rooted sides "db"."src" and "db"."trg" of the kinds given.
    void Sides(TDbType srcKind, TDbType trgKind, const wchar_t* srcSchema = L"src", const wchar_t* trgSchema = L"trg") {
        for (int side = 0; side < 2; ++side) {
            apref_[side].dbType = side ? trgKind : srcKind;
            rules_[side].dbType = apref_[side].dbType;
            am_[side] = std::make_unique<TAssistManager>(&apref_[side]);
            raws_[side][0] = TCacheRaw::Zero();
            raws_[side][0].SetName(L"db");
            raws_[side][1] = TCacheRaw::Zero();
            raws_[side][1].SetName(side ? trgSchema : srcSchema);
            objs_[side][0] = TCacheObject{&raws_[side][0], nullptr, {0}, 0};
            objs_[side][0].typ = otDatabase;
            objs_[side][1] = TCacheObject{&raws_[side][1], nullptr, {0}, 0};
            objs_[side][1].typ = otSchema;
            TSchCmpSide& s = cmp.objInfo[side];
            s.am = am_[side].get();
            s.pref = &rules_[side];
            // Slot 1 takes the database and slot 2 the schema; slot 3 and above stay untouched,
            // since the sides are compared from the schema down.
            s.ad.pobj[1] = &objs_[side][0];
            s.ad.pobj[2] = &objs_[side][1];
            s.ad.qType = qtSchemas;
        }
        cmp.hasTarget = true;
        cmp.ignoreFlags = 0;
        // Runs last, once both sides have their manager, rules and context. Fixtures add nodes
        // under Root() right after Sides, so the roots must exist when it returns.
        cmp.InitCompare();
    }
    TSchCmpItem* Root(int side) { return cmp.objInfo[side].root.get(); }
    TSchCmpItem* Node(TSchCmpItem* parent, const wchar_t* type, const wchar_t* name, int side,
                      const wchar_t* value = nullptr) {
        auto n = std::make_unique<TSchCmpItem>(&cmp);
        n->objType = type;
        n->objName = name;
        if (value) n->value[side] = value;
        return parent->Add(std::move(n), side, PluralOf(type));
    }
    TSchCmpItem* Attr(TSchCmpItem* node, const wchar_t* name, const wchar_t* value, int side) {
        auto a = std::make_unique<TSchCmpItem>(&cmp);
        a->objType = L"Attribute";
        a->objName = name;
        // The value goes only into the slot of its own side, and the empty folder name makes the
        // attribute a direct child of the node.
        a->value[side] = value;
        return node->Add(std::move(a), side, L"");
    }
    // A table with columns, each "name:type".
    TSchCmpItem* Table(TSchCmpItem* parent, const wchar_t* name, std::initializer_list<const wchar_t*> cols, int side) {
        TSchCmpItem* t = Node(parent, L"Table", name, side);
        for (const wchar_t* c : cols) {
            const std::wstring s = c;
            // Text without a colon would serve as both name and type: find gives npos, the first
            // substr takes the whole text, and npos + 1 wraps to 0 for the second. With "a:int"
            // colon is 1 and the type starts at 2.
            const std::size_t colon = s.find(L':');
            TSchCmpItem* col = Node(t, L"Column", s.substr(0, colon).c_str(), side);
            Attr(col, L"Type", s.substr(colon + 1).c_str(), side);
        }
        return t;
    }
    // Matches the two roots as Compare does after loading.
    TCmpObjState MatchSides() {
        TSchCmpItem* src = Root(0);
        TSchCmpItem* trg = Root(1);
        // The source tree becomes the merged one, so its root takes over the target's value and
        // starts as partly marked.
        src->value[1] = trg->value[1];
        src->trgAction = 2;
        TCmpObjState r = cmp.CompareChildren(src, trg);
        // Both roots exist here, so a result that says new on one side is turned into a plain
        // difference.
        if (r == coNewInSource || r == coNewInTarget) r = coDifferent;
        src->state = r;
        return r;
    }
    // Searches depth first and returns the first match in tree order; the start node itself is
    // never tested. The type ignores case, the display name does not. When tables share a column
    // name, start from the table wanted.
    static TSchCmpItem* Find(TSchCmpItem* n, const wchar_t* type, const wchar_t* name) {
        for (auto& c : n->items) {
            if (EqualText(c->objType, type) && c->DisplayName() == name) return c.get();
            if (TSchCmpItem* f = Find(c.get(), type, name)) return f;
        }
        return nullptr;
    }
    // Selects every node, as "Select All" of the result trees does.
    static void SelectAll(TSchCmpItem* n) {
        // Equal items are marked too, unlike with ToggleSyncAction.
        n->trgAction = 1;
        for (auto& c : n->items) SelectAll(c.get());
    }
    TSchemaCompareQueryPref* Template(int side, const wchar_t* caption, const wchar_t* kind, const wchar_t* types,
                                      const wchar_t* text, const wchar_t* cond = L"") {
        auto* r = static_cast<TSchemaCompareQueryPref*>(rules_[side].AddKid());
        r->FCaption = caption;
        r->qType = 3;
        r->templType = kind;
        r->oType = types;
        r->query = text;
        r->condition = cond;
        return r;
    }

    TSchemaCompare cmp;
    TAssistPref apref_[2] = {TAssistPref{nullptr}, TAssistPref{nullptr}};
    TSchemaComparePref rules_[2] = {TSchemaComparePref{nullptr}, TSchemaComparePref{nullptr}};
    std::unique_ptr<TAssistManager> am_[2];
    TCacheRaw raws_[2][2];
    TCacheObject objs_[2][2];
};

} // namespace qv
