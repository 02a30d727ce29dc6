// The logical database model every part of the modeler works on: objects (tables, views,
// routines ...) with their columns, relations and indexes, kept in owning lists whose items are
// found by name; and the database model that holds the logical model with its diagrams.
//
// Rules that hold throughout:
// - Names match ignoring letter case (EqualText); comments and the column names of relations and
//   indexes compare exactly unless an operation says otherwise.
// - An object is the triple Database, Schema, Name. A relation names its referenced object by
//   that triple, never by a pointer: removing or renaming an object leaves nothing dangling, and
//   renaming goes through TDatabaseModel::RenameObject, which rewrites the triples that refer to it.
// - Lists own their items: removing an item frees it, freeing a list frees its items.
// Everything runs on the window thread; nothing here is locked.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/Kinds.h"
#include "foundation/MyList.h"
#include "foundation/MySysUtils.h"

namespace qv {

class TatDiagram;
class TDatabaseModel;
class TqvDiagramTheme;

// The named base: Name and Comment through virtual accessors.
class TdmNamedObject : public TObject {
public:
    TdmNamedObject() = default;
    TdmNamedObject(const TdmNamedObject&) = delete;
    TdmNamedObject& operator=(const TdmNamedObject&) = delete;

    virtual std::wstring Name() const { return FName; }
    virtual void SetName(const std::wstring& v) { FName = v; }
    virtual std::wstring Comment() const { return FComment; }
    virtual void SetComment(const std::wstring& v) { FComment = v; }
    // Copies Comment, then Name. A descendant copies its own fields after the inherited ones;
    // a source of another class is a std::bad_cast.
    virtual void Assign(const TdmNamedObject& source);
    // Exactly the same class, names equal ignoring case, comments equal exactly.
    virtual bool Equals(const TdmNamedObject* obj) const;

protected:
    std::wstring FComment, FName;
};

// One column of a table or view, or one argument of a routine.
class TlmColumn : public TdmNamedObject {
public:
    std::wstring dataType; // as written, with size and precision: varchar(50)
    bool isnull = false;   // accepts NULL
    char key = 0;          // 'P' primary, 'U' unique, 'F'/'R' foreign, 'I' index, 0 none
    std::wstring default_; // the default expression as written; empty for none

    void Assign(const TdmNamedObject& source) override;
    // The inherited test, dataType ignoring case and isnull; key and default are not compared.
    bool Equals(const TdmNamedObject* obj) const override;
    // The data-type class of dataType: odtStr, odtNum, odtDate, odtRaw, odtLast when unknown.
    TObjType DType() const;
};

enum TlmLinkType : std::uint8_t { lt_Any, lt_1to1_Ident, lt_1to1_NonIdent, lt_1toN_Ident, lt_1toN_NonIdent };
// "Simple", "1:1 Identifying", ... in the order of TlmLinkType.
extern const wchar_t* const LinkTypeNames[5];

class TlmDBObject;

// One relation from the owning object to a referenced object; Name is the constraint's.
class TlmLink : public TdmNamedObject {
public:
    std::wstring refDB, refSchema, refTable;
    TlmLinkType linkType = lt_Any;
    std::vector<std::wstring> refColumns; // the i-th source column refers to the i-th of these
    std::vector<std::wstring> srcColumns;
    std::wstring onDelete, onUpdate; // as written ("CASCADE"); empty when not stated

    void Assign(const TdmNamedObject& source) override;
    // The inherited test, the referenced triple ignoring case, both column lists exactly;
    // linkType and the actions are not compared.
    bool Equals(const TdmNamedObject* obj) const override;
    // Whether ref is the referenced object (its triple equal ignoring case).
    bool IsRef(const TlmDBObject* ref) const;
};

// One index or key constraint: its columns in index order and its key letter ('P', 'U',
// normally 'I', or 0 for a plain index).
class TlmIndex : public TdmNamedObject {
public:
    std::vector<std::wstring> columns;
    char key = 0;

    void Assign(const TdmNamedObject& source) override;
    bool Equals(const TdmNamedObject* obj) const override;
};

enum TMoveItemKind : std::uint8_t { miBefore, miAfter, miLast };

// The owning named list, generic over its item type; one body serves every item type. Names
// need not be unique: lookups find the first match.
template <class T>
class TNamedObjectList : public TdmNamedObject {
public:
    TNamedObjectList() = default;
    int Count() const { return int(FItems.size()); }
    T* Items(int i) const { return FItems.at(std::size_t(i)).get(); }
    T* operator[](int i) const { return Items(i); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // A new item by its plain constructor, appended.
    T* NewItem() {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    // Takes over an item made elsewhere, appended.
    T* Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    int IndexOf(const TObject* item) const {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item) return int(i);
        return -1;
    }
    // Frees the item; nothing when it is not in the list.
    void Remove(const TObject* item) {
        const int i = IndexOf(item);
        if (i >= 0) FItems.erase(FItems.begin() + i);
    }
    // Takes the item out without freeing it; nullptr when it is not in the list.
    std::unique_ptr<T> Extract(const TObject* item) {
        const int i = IndexOf(item);
        if (i < 0) return nullptr;
        std::unique_ptr<T> out = std::move(FItems[std::size_t(i)]);
        FItems.erase(FItems.begin() + i);
        return out;
    }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }

    int FindItemIdx(const std::wstring& name) const {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (EqualText(FItems[i]->Name(), name)) return int(i);
        return -1;
    }
    T* FindItem(const std::wstring& name) const {
        const int i = FindItemIdx(name);
        return i < 0 ? nullptr : FItems[std::size_t(i)].get();
    }
    // The first of nameBase + "1", nameBase + "2" ... that FindItem does not find.
    std::wstring UniqueName(const std::wstring& nameBase) const {
        for (int n = 1;; ++n) {
            std::wstring candidate = nameBase + std::to_wstring(n);
            if (!FindItem(candidate)) return candidate;
        }
    }
    // Moves item directly before or after itemDst, or last; nothing when item is not in the
    // list, or itemDst is not and moveKind is not miLast.
    void MoveItem(const TObject* item, const TObject* itemDst, TMoveItemKind moveKind) {
        const int cur = IndexOf(item);
        if (cur < 0) return;
        int to = int(FItems.size()) - 1;
        if (moveKind != miLast) {
            const int dst = IndexOf(itemDst);
            if (dst < 0) return;
            to = dst - (dst > cur ? 1 : 0) + (moveKind == miAfter ? 1 : 0);
        }
        std::unique_ptr<T> moving = std::move(FItems[std::size_t(cur)]);
        FItems.erase(FItems.begin() + cur);
        FItems.insert(FItems.begin() + to, std::move(moving));
    }
    // A deep copy: this list emptied, then a new item assigned from each source item in order.
    void AssignList(const TNamedObjectList& source) {
        FItems.clear();
        for (const auto& it : source.FItems) NewItem()->Assign(*it);
    }
    void Assign(const TdmNamedObject& source) override { AssignList(dynamic_cast<const TNamedObjectList&>(source)); }
    // obj is a list of the same item type (or a descendant, as TLogicalModel) with items equal
    // position by position.
    bool Equals(const TdmNamedObject* obj) const override {
        const auto* other = dynamic_cast<const TNamedObjectList*>(obj);
        if (!other || other->Count() != Count()) return false;
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (!FItems[i]->Equals(other->FItems[i].get())) return false;
        return true;
    }

protected:
    std::vector<std::unique_ptr<T>> FItems;
};

using TColumnList = TNamedObjectList<TlmColumn>;
using TLinkList = TNamedObjectList<TlmLink>;
using TIndexList = TNamedObjectList<TlmIndex>;

// One database object. A hidden object is in the model only because a relation of a shown
// object refers to it: it has no block, and DeleteUnusedHidden removes it once no chain of
// relations from a shown object reaches it.
class TlmDBObject : public TdmNamedObject {
public:
    const std::wstring& Schema() const { return FSchema; }
    void SetSchema(const std::wstring& v) { FSchema = v; }
    const std::wstring& Database() const { return FDatabase; }
    void SetDatabase(const std::wstring& v) { FDatabase = v; }

    TColumnList columns;
    TLinkList links; // the relations that start at this object
    TIndexList keys;
    TObjType OType = otTable;
    bool hidden = false;

    // The inherited copy, then OType, Schema, Database and deep copies of the lists; hidden stays.
    void Assign(const TdmNamedObject& source) override;
    // The inherited test, Schema and Database ignoring case, OType, then columns, keys, links.
    bool Equals(const TdmNamedObject* obj) const override;
    // A new relation to ref's triple, appended.
    TlmLink* AddJoin(const TlmDBObject* ref);
    // The first relation to that triple (ignoring case); nullptr when none.
    TlmLink* FindJoin(const std::wstring& ref_DB, const std::wstring& refSch, const std::wstring& refTbl) const;
    // 'F' when colName is a source column of any relation (ignoring case), else 0.
    char ColumnKey(const std::wstring& colName) const;

private:
    std::wstring FSchema, FDatabase;
};

// Every object of a model, in model order (the model file's and the object chooser's).
class TLogicalModel : public TNamedObjectList<TlmDBObject> {
public:
    TDatabaseModel* dbModel = nullptr; // the owning model, not owned

    int FindObjIdx(const std::wstring& db, const std::wstring& sch, const std::wstring& objname) const;
    TlmDBObject* FindObj(const std::wstring& db, const std::wstring& sch, const std::wstring& objname) const;
    // The dotted (optionally quoted) name split from the right: object, schema, database;
    // missing parts are empty.
    TlmDBObject* FindObj(const std::wstring& fullname) const;
    // obj's Name := the first nameBase + N (N = 1, 2, ...) free in obj's database and schema.
    void UniqueName(TlmDBObject* obj, const std::wstring& nameBase) const;
};

enum TdmDiagramType : std::uint8_t { dmdPhysical, dmdLogical, dmdConceptual };

// One diagram of a model, shown by its designer (a database diagram control), which it owns.
class TdmDiagram : public TObject {
public:
    TdmDiagram() = default;
    ~TdmDiagram() override;
    TdmDiagram(const TdmDiagram&) = delete;
    TdmDiagram& operator=(const TdmDiagram&) = delete;

    TdmDiagramType diagramType = dmdPhysical;
    TDatabaseModel* dbModel = nullptr;   // the owning model
    TatDiagram* designer = nullptr;      // owned: freeing the diagram frees it
    std::wstring themeName;              // the diagram's theme
    TqvDiagramTheme* themeObj = nullptr; // the theme in use, not owned
};

// A logical model with its diagrams and the operations that work on names.
class TDatabaseModel : public TObject {
public:
    TDatabaseModel();
    ~TDatabaseModel() override;
    TDatabaseModel(const TDatabaseModel&) = delete;
    TDatabaseModel& operator=(const TDatabaseModel&) = delete;

    std::unique_ptr<TLogicalModel> logicalModel;
    std::vector<std::unique_ptr<TdmDiagram>> diagrams; // in creation order
    TDbType dbType = dbSqlServer;                      // the naming and quoting rules; set by the model's owner
    bool modified = false;

    // A new diagram of that kind, appended; a descendant may refuse (nullptr).
    virtual TdmDiagram* NewDiagram(TdmDiagramType diagramType);
    virtual void DeleteObject(TObject* obj) = 0;

    TlmDBObject* FindLinkDest(const TlmLink* link) const;
    // The object whose links hold this very relation (identity); nullptr when none does.
    TlmDBObject* FindLinkSource(const TlmLink* link) const;
    bool IsRefToHidden(const TlmLink* link) const;
    // [db].[schema].[name] quoted for dbType, without the database part for two-part kinds.
    std::wstring ObjQualName(const TlmDBObject* obj) const;
    // False, changing nothing, when another object has the new triple (a change of letter
    // case alone is always allowed); else rewrites every relation that refers to obj, then
    // renames obj. modified is not touched.
    bool RenameObject(TlmDBObject* obj, const std::wstring& NewName, const std::wstring& NewSchema,
                      const std::wstring& NewDB);
};

} // namespace qv
