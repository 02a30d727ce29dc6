// The records in which the engines hand over repository items, workspace states and history.
// Every list owns its items.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MyFileIO.h"
#include "scs/ScsTypes.h"

namespace qv {

// One repository item. path: repository path with "/" (relative to the listed path in what
// ListItems returns); the commit and add steps pass full workspace paths instead.
struct TSCSEngineItem {
    std::wstring name, path, author;
    bool is_file = false, is_locked = false;
    TDateTime date = 0;
    int32_t revision = 0; // -100 new in the workspace, -101 its new parent folder
    int32_t size = 0;
    bool NonVersioned() const { return revision == -100 || revision == -101; }
    std::unique_ptr<TSCSEngineItem> Clone() const { return std::make_unique<TSCSEngineItem>(*this); }
};

class TSCSEngineItems {
public:
    int GetCount() const { return int(FList.size()); }
    TSCSEngineItem* GetItem(int index) const { return FList[size_t(index)].get(); }
    TSCSEngineItem* AddItem();                    // a new empty item, appended
    int FindName(const std::wstring& name) const; // ignoring case; -1 when none
    int FindPath(const std::wstring& path) const;
    void Remove(TSCSEngineItem* item);
    void Delete(int index);
    void Add(std::unique_ptr<TSCSEngineItem> item);
    std::unique_ptr<TSCSEngineItem> Extract(int index);
    int Last() const { return GetCount() - 1; }
    void Move(int idxOld, int idxNew);
    void Clear() { FList.clear(); }

private:
    std::vector<std::unique_ptr<TSCSEngineItem>> FList;
};
using ISCSEngineItems = std::shared_ptr<TSCSEngineItems>;
inline ISCSEngineItems NewEngineItems() { return std::make_shared<TSCSEngineItems>(); }

// The state of one workspace item: path is its full workspace path.
struct TSCSStatusItem {
    std::wstring path, locker, author;
    bool is_locked = false, isUnChecked = false;
    TSCSObjectStatus status = os_none;
    int32_t revision = 0, rep_revision = 0;
    TDateTime changeDate = 0;
    uint32_t size = 0;
};

class TSCSStatusItems {
public:
    int GetCount() const { return int(FList.size()); }
    TSCSStatusItem* Get_Item(int index) const { return FList[size_t(index)].get(); }
    TSCSStatusItem* AddItem();
    int FindItem(const std::wstring& path) const; // ignoring case
    void Delete(int index);
    void Insert(int index, std::unique_ptr<TSCSStatusItem> item);
    std::unique_ptr<TSCSStatusItem> Extract(int index);
    // By path ignoring case (quicksort, the middle element as pivot); nothing below two items.
    void SortByPath();
    void Clear() { FList.clear(); }

private:
    std::vector<std::unique_ptr<TSCSStatusItem>> FList;
};

struct TSCSHistoryItemFile {
    std::wstring path;
    TSCSObjectStatus action = os_none;
};

// One revision of a history. Numbered systems fill revision; revId is the revision as the
// system names it (the decimal number, or a Git commit's full hash), which is what fetching a
// revision takes: commit ids are never squeezed into a number.
struct TSCSHistoryItem {
    std::vector<TSCSHistoryItemFile> d_files;
    std::wstring author, comment, revId;
    TDateTime date = 0;
    int32_t revision = 0;
    void AddFile(const std::wstring& path, TSCSObjectStatus action) { d_files.push_back({path, action}); }
    const TSCSHistoryItemFile& GetHFile(int ind) const { return d_files[size_t(ind)]; }
    int FilesCount() const { return int(d_files.size()); }
};

class TSCSHistoryItems {
public:
    int GetCount() const { return int(FList.size()); }
    TSCSHistoryItem* Get_Item(int index) const { return FList[size_t(index)].get(); }
    TSCSHistoryItem* AddItem();
    TSCSHistoryItem* InsertItem(int index);

private:
    std::vector<std::unique_ptr<TSCSHistoryItem>> FList;
};

} // namespace qv
