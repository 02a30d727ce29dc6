// The owning pointer list most collections of the system stand on, and the name/value
// string list with text-file loading and saving. A list owns the objects in it: freeing
// deletes (Delete with isFree, Truncate, Clear, the destructor) delete them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The root of every object a TMyList may own.
class TObject {
public:
    virtual ~TObject() = default;
};

using TPtrList = TObject*;  // one slot
using PPtrList = TObject**; // the slot array
// Negative when item1 sorts first, 0 when equal, positive when it sorts after.
using TCompareItemProc = std::function<std::int32_t(TObject* item1, TObject* item2, std::intptr_t param)>;

class TMyList : public TObject {
public:
    TMyList() = default;
    // Frees the items and the slot array. C++ does not dispatch virtual calls from a
    // destructor: a descendant that holds more releases it in its own destructor.
    ~TMyList() override;
    TMyList& operator=(const TMyList&) = delete;

    // A new list of the same class, same flags, and count() nil slots for the caller to fill.
    // A descendant that is cloned overrides it as `return new TFoo(*this);`; the copy
    // constructor below copies the flags, never the items.
    virtual TMyList* Clone() const;
    // Truncate(0); descendants release their own holdings too and call this.
    virtual void Clear();

    // 0 for a null list, else count() (lets callers treat "no list" as empty).
    static int CountOf(const TMyList* list) { return list ? list->count() : 0; }

    // Stored count, except that a collapsed list with several items reports 1.
    int count() const { return FCollapsed && FCount > 1 ? 1 : FCount; }
    int last() const { return count() - 1; }
    // The count of stored items, also while collapsed (GetItem, Delete, Truncate use it).
    int StoredCount() const { return FCount; }
    // Raises or lowers the count; new slots are nil, dropped items are NOT freed.
    void SetCount(int value);
    int Capacity() const { return FCapacity; }
    // Reallocates to exactly value slots (0 releases them); the caller keeps value >= count.
    void SetCapacity(int value);
    PPtrList PtrList() const { return FList; }
    bool Collapsed() const { return FCollapsed; }
    void SetExpanded(bool val) { FCollapsed = !val; }

    // nullptr / nothing outside 0..stored count-1; SetItem does not free the item replaced.
    TObject* GetItem(int idx) const;
    void SetItem(int idx, TObject* value);
    TObject* operator[](int idx) const { return GetItem(idx); }

    int Add(TObject* item); // the new position
    // 0..stored count; any other idx is ignored and the item NOT taken over.
    void Insert(TObject* item, int idx);
    int Find(const TObject* item) const; // positions 0..last(); -1 when absent
    // With isFree the item is freed and nullptr returned; without it the caller owns the
    // returned item. nullptr for a position outside the list.
    TObject* Delete(int idx, bool isFree);
    TObject* Delete(TObject* item, bool isFree);
    // Frees the items from the end down to position newLen (last first).
    void Truncate(int newLen);
    void Move(int idxOld, int idxNew); // indexes above last() count as last()
    void Move(TObject* itemOld, int idxNew);
    void Move(TObject* itemOld, TObject* itemNew);
    void Exchange(int idxOld, int idxNew);
    // Rotate positions from..last() val times (ShiftL: from goes last; ShiftR: last goes to from).
    void ShiftL(int val, int from);
    void ShiftR(int val, int from);
    // Not stable; over positions 0..last().
    void QSort(const TCompareItemProc& cmpProc, std::intptr_t param);
    // The growth rule: +capacity/4 above 64, +16 for 9..64, +4 up to 8.
    void Grow();

protected:
    // The Clone copy: flags of src, count() nil slots of src, no items.
    TMyList(const TMyList& src);

private:
    PPtrList FList = nullptr;
    std::int32_t FCount = 0;
    std::int32_t FCapacity = 0;
    bool FCollapsed = false;
};

class TMyStringItem : public TObject {
public:
    TMyStringItem() = default;
    TMyStringItem(std::wstring _name, std::wstring _val) : name(std::move(_name)), value(std::move(_val)) {}
    std::wstring name;
    std::wstring value;
    std::intptr_t data = 0; // free for the caller
};

// Sort flags: by value first (4), by name (1), then by value (2), descending (16).
// Comparisons ignore ASCII case.
enum : int { sortName = 1, sortThenValue = 2, sortValueFirst = 4, sortDescending = 16 };

class TMyStringList : public TMyList {
public:
    TMyStringList() = default;
    TMyList* Clone() const override { return new TMyStringList(*this); }

    // File reads decode and writes encode UTF-8 when set, else the ANSI code page.
    bool isUtf8 = false;

    TMyStringItem* GetItem(int idx) const { return static_cast<TMyStringItem*>(TMyList::GetItem(idx)); }
    void SetItem(int idx, TMyStringItem* value) { TMyList::SetItem(idx, value); }
    TMyStringItem* operator[](int idx) const { return GetItem(idx); }

    TMyStringItem* InsertStr(const std::wstring& _name, const std::wstring& _val, int idx);
    TMyStringItem* AddStr(const std::wstring& _name, const std::wstring& _val);
    // First item 0..last() with that name (exact with isCase, else EqualText); nullptr when none.
    TMyStringItem* FindStr(const std::wstring& _name, bool isCase) const;
    static TMyStringItem* FindStrIn(const TMyStringList* list, const std::wstring& _name, bool isCase) {
        return list ? list->FindStr(_name, isCase) : nullptr;
    }
    int FindData(std::intptr_t _data) const;
    void Sort(int sortType);

    // Each part ended by CR LF is appended as a value; a last part without CR LF is not.
    // True when the list holds any item afterwards.
    bool LoadFromString(const std::wstring& _val);
    std::wstring AsText() const; // every value + CR LF
    // Lines ended by CR, LF or CR LF, appended as values; false when it cannot be opened,
    // else whether the list holds any item. An I/O error after the open throws EInOutError.
    bool LoadFromFile(const std::wstring& fname);
    // Every value + CR LF, no byte-order mark, the file replaced whole (WriteUserFile); false
    // when it cannot be written.
    bool SaveToFile(const std::wstring& fname) const;
    // str as one line, appended (the file created when missing).
    bool AppendToFile(const std::wstring& fname, const std::wstring& str) const;

protected:
    TMyStringList(const TMyStringList& src) = default;

private:
    std::string EncodeLine(const std::wstring& s) const;
    std::wstring DecodeLine(const std::string& s8) const;
};

// The comparison Sort hands to QSort, with sortType as param.
std::int32_t CompareStringItems(TObject* item1, TObject* item2, std::intptr_t sortType);

} // namespace qv
