/*
 * Keeps the item, status and history records in vectors of unique_ptr, so a pointer from AddItem
 * or InsertItem stays good while the list grows or is reordered and dies with its record. Searches
 * walk from the front and return the first match; adding does not refuse a duplicate. Extract
 * hands ownership to the caller, while Delete frees the record. Indexes are not checked, so a -1
 * from a search must be caught before it is passed on.
 */
#include "scs/ScsItems.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

TSCSEngineItem* TSCSEngineItems::AddItem() {
    FList.push_back(std::make_unique<TSCSEngineItem>());
    return FList.back().get();
}

int TSCSEngineItems::FindName(const std::wstring& name) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (EqualIdentText(FList[i]->name, name)) return int(i);
    return -1;
}

int TSCSEngineItems::FindPath(const std::wstring& path) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (EqualIdentText(FList[i]->path, path)) return int(i);
    return -1;
}

// Compares addresses, not contents, so a clone of an item is not found and the list stays as it
// was. A match is freed, which leaves the caller's pointer dangling.
void TSCSEngineItems::Remove(TSCSEngineItem* item) {
    auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& p) { return p.get() == item; });
    if (it != FList.end()) FList.erase(it);
}

void TSCSEngineItems::Delete(int index) { FList.erase(FList.begin() + index); }

void TSCSEngineItems::Add(std::unique_ptr<TSCSEngineItem> item) { FList.push_back(std::move(item)); }

std::unique_ptr<TSCSEngineItem> TSCSEngineItems::Extract(int index) {
    auto p = std::move(FList[size_t(index)]);
    FList.erase(FList.begin() + index);
    return p;
}

void TSCSEngineItems::Move(int idxOld, int idxNew) {
    if (idxOld == idxNew) return;
    // idxNew counts in the list after the removal: moving 0 to 2 in A, B, C, D first leaves B, C,
    // D and then gives B, C, A, D.
    auto p = std::move(FList[size_t(idxOld)]);
    FList.erase(FList.begin() + idxOld);
    FList.insert(FList.begin() + idxNew, std::move(p));
}

TSCSStatusItem* TSCSStatusItems::AddItem() {
    FList.push_back(std::make_unique<TSCSStatusItem>());
    return FList.back().get();
}

int TSCSStatusItems::FindItem(const std::wstring& path) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (EqualIdentText(FList[i]->path, path)) return int(i);
    return -1;
}

void TSCSStatusItems::Delete(int index) { FList.erase(FList.begin() + index); }

void TSCSStatusItems::Insert(int index, std::unique_ptr<TSCSStatusItem> item) {
    FList.insert(FList.begin() + index, std::move(item));
}

std::unique_ptr<TSCSStatusItem> TSCSStatusItems::Extract(int index) {
    auto p = std::move(FList[size_t(index)]);
    FList.erase(FList.begin() + index);
    return p;
}

void TSCSStatusItems::SortByPath() {
    if (FList.size() < 2) return;
    // Stable, so paths that differ only by case keep their order.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto& a, const auto& b) { return CompareIdentText(a->path, b->path) < 0; });
}

TSCSHistoryItem* TSCSHistoryItems::AddItem() {
    FList.push_back(std::make_unique<TSCSHistoryItem>());
    return FList.back().get();
}

TSCSHistoryItem* TSCSHistoryItems::InsertItem(int index) {
    auto it = FList.insert(FList.begin() + index, std::make_unique<TSCSHistoryItem>());
    return it->get();
}

} // namespace qv
