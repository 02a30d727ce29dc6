// The owning list and the string list. The growth rule and the collapsed view are relied
// on by the panes and the preference tree, so they follow the rules to the slot.
#include "foundation/MyList.h"

#include <algorithm>
#include <cstring>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"

namespace qv {

TMyList::TMyList(const TMyList& src) : TObject(), FCollapsed(src.FCollapsed) { SetCount(src.count()); }

TMyList::~TMyList() {
    // A virtual call from a destructor reaches this class's Clear only; descendants with
    // holdings of their own release them in their destructors. The items go here.
    TMyList::Clear();
    delete[] FList;
}

TMyList* TMyList::Clone() const { return new TMyList(*this); }

void TMyList::Clear() { Truncate(0); }

void TMyList::SetCapacity(int value) {
    if (value == FCapacity) return;
    if (value < FCount) value = FCount;
    if (value <= 0) {
        delete[] FList;
        FList = nullptr;
        FCapacity = 0;
        return;
    }
    // Allocate first: on bad_alloc the list keeps its array and count.
    auto* slots = new TObject*[static_cast<std::size_t>(value)];
    if (FCount > 0) std::memcpy(slots, FList, sizeof(TObject*) * static_cast<std::size_t>(FCount));
    delete[] FList;
    FList = slots;
    FCapacity = value;
}

void TMyList::Grow() {
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

void TMyList::SetCount(int value) {
    if (value < 0) value = 0;
    if (FCapacity < value) SetCapacity(value);
    for (int i = FCount; i < value; ++i) FList[i] = nullptr;
    FCount = value;
}

TObject* TMyList::GetItem(int idx) const { return (idx >= 0 && idx < FCount) ? FList[idx] : nullptr; }

void TMyList::SetItem(int idx, TObject* value) {
    if (idx >= 0 && idx < FCount) FList[idx] = value;
}

int TMyList::Add(TObject* item) {
    if (FCount == FCapacity) Grow();
    FList[FCount] = item;
    return FCount++;
}

void TMyList::Insert(TObject* item, int idx) {
    if (idx < 0 || idx > FCount) return;
    if (FCount == FCapacity) Grow();
    std::memmove(FList + idx + 1, FList + idx, sizeof(TObject*) * static_cast<std::size_t>(FCount - idx));
    FList[idx] = item;
    ++FCount;
}

int TMyList::Find(const TObject* item) const {
    for (int i = 0; i <= last(); ++i)
        if (FList[i] == item) return i;
    return -1;
}

TObject* TMyList::Delete(int idx, bool isFree) {
    if (idx < 0 || idx >= FCount) return nullptr;
    TObject* item = FList[idx];
    std::memmove(FList + idx, FList + idx + 1, sizeof(TObject*) * static_cast<std::size_t>(FCount - idx - 1));
    --FCount;
    if (isFree) {
        delete item;
        return nullptr;
    }
    return item;
}

TObject* TMyList::Delete(TObject* item, bool isFree) { return Delete(Find(item), isFree); }

void TMyList::Truncate(int newLen) {
    if (newLen < 0) newLen = 0;
    for (int i = FCount - 1; i >= newLen; --i) Delete(i, true);
}

void TMyList::Move(int idxOld, int idxNew) {
    const int l = last();
    idxOld = std::min(idxOld, l);
    idxNew = std::min(idxNew, l);
    if (idxOld < 0 || idxNew < 0 || idxOld == idxNew) return;
    TObject* item = FList[idxOld];
    if (idxOld < idxNew)
        std::memmove(FList + idxOld, FList + idxOld + 1, sizeof(TObject*) * static_cast<std::size_t>(idxNew - idxOld));
    else
        std::memmove(FList + idxNew + 1, FList + idxNew, sizeof(TObject*) * static_cast<std::size_t>(idxOld - idxNew));
    FList[idxNew] = item;
}

void TMyList::Move(TObject* itemOld, int idxNew) { Move(Find(itemOld), idxNew); }
void TMyList::Move(TObject* itemOld, TObject* itemNew) { Move(Find(itemOld), Find(itemNew)); }

void TMyList::Exchange(int idxOld, int idxNew) {
    if (idxOld < 0 || idxNew < 0 || idxOld == idxNew || idxOld >= FCount || idxNew >= FCount) return;
    std::swap(FList[idxOld], FList[idxNew]);
}

void TMyList::ShiftL(int val, int from) {
    const int l = last();
    if (l < 1 || from < 0 || from > l) return;
    for (int n = 0; n < val; ++n) {
        TObject* item = FList[from];
        std::memmove(FList + from, FList + from + 1, sizeof(TObject*) * static_cast<std::size_t>(l - from));
        FList[l] = item;
    }
}

void TMyList::ShiftR(int val, int from) {
    const int l = last();
    if (l < 1 || from < 0 || from > l) return;
    for (int n = 0; n < val; ++n) {
        TObject* item = FList[l];
        std::memmove(FList + from + 1, FList + from, sizeof(TObject*) * static_cast<std::size_t>(l - from));
        FList[from] = item;
    }
}

namespace {
void QuickSort(TObject** a, int lo, int hi, const TCompareItemProc& cmp, std::intptr_t param) {
    while (lo < hi) {
        TObject* pivot = a[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        do {
            // The bounds only matter for a comparison that is not consistent: it must not
            // walk the scan out of the array.
            while (i < hi && cmp(a[i], pivot, param) < 0) ++i;
            while (j > lo && cmp(a[j], pivot, param) > 0) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller side, loop on the larger, so a sorted or adverse input
        // cannot exhaust the stack.
        if (j - lo < hi - i) {
            if (lo < j) QuickSort(a, lo, j, cmp, param);
            lo = i;
        } else {
            if (i < hi) QuickSort(a, i, hi, cmp, param);
            hi = j;
        }
    }
}
} // namespace

void TMyList::QSort(const TCompareItemProc& cmpProc, std::intptr_t param) {
    if (count() < 2 || !cmpProc) return;
    QuickSort(FList, 0, last(), cmpProc, param);
}

// ---- TMyStringList ------------------------------------------------------------------------

TMyStringItem* TMyStringList::InsertStr(const std::wstring& _name, const std::wstring& _val, int idx) {
    // Insert ignores a position outside the list; the new item must not leak then.
    if (idx < 0 || idx > StoredCount()) return nullptr;
    auto* item = new TMyStringItem(_name, _val);
    Insert(item, idx);
    return item;
}

TMyStringItem* TMyStringList::AddStr(const std::wstring& _name, const std::wstring& _val) {
    auto* item = new TMyStringItem(_name, _val);
    Add(item);
    return item;
}

TMyStringItem* TMyStringList::FindStr(const std::wstring& _name, bool isCase) const {
    for (int i = 0; i <= last(); ++i) {
        TMyStringItem* it = GetItem(i);
        if (it && (isCase ? it->name == _name : EqualText(it->name, _name))) return it;
    }
    return nullptr;
}

int TMyStringList::FindData(std::intptr_t _data) const {
    for (int i = 0; i <= last(); ++i) {
        TMyStringItem* it = GetItem(i);
        if (it && it->data == _data) return i;
    }
    return -1;
}

namespace {
int CompareNoCase(const std::wstring& a, const std::wstring& b) { return CompareAsciiText(a, b); }
} // namespace

std::int32_t CompareStringItems(TObject* item1, TObject* item2, std::intptr_t sortType) {
    auto* a = static_cast<TMyStringItem*>(item1);
    auto* b = static_cast<TMyStringItem*>(item2);
    int r = 0;
    if (sortType & sortValueFirst) r = CompareNoCase(a->value, b->value);
    if (r == 0 && (sortType & sortName)) r = CompareNoCase(a->name, b->name);
    if (r == 0 && (sortType & sortThenValue)) r = CompareNoCase(a->value, b->value);
    if (sortType & sortDescending) r = -r;
    return r;
}

void TMyStringList::Sort(int sortType) { QSort(CompareStringItems, sortType); }

bool TMyStringList::LoadFromString(const std::wstring& _val) {
    std::size_t start = 0;
    for (std::size_t p = _val.find(L"\r\n"); p != std::wstring::npos; p = _val.find(L"\r\n", start)) {
        AddStr(L"", _val.substr(start, p - start));
        start = p + 2;
    }
    return count() > 0;
}

std::wstring TMyStringList::AsText() const {
    std::wstring r;
    for (int i = 0; i <= last(); ++i)
        if (TMyStringItem* it = GetItem(i)) r += it->value + L"\r\n";
    return r;
}

std::string TMyStringList::EncodeLine(const std::wstring& s) const { return isUtf8 ? EncodeUtf8(s) : AnsiEncode(s); }
std::wstring TMyStringList::DecodeLine(const std::string& s8) const { return isUtf8 ? DecodeUtf8(s8) : AnsiDecode(s8); }

bool TMyStringList::LoadFromFile(const std::wstring& fname) {
    TTextFile f;
    if (!OpenTextRead(f, fname)) return false;
    std::string line;
    while (f.ReadLine(line)) AddStr(L"", DecodeLine(line));
    f.Close();
    return count() > 0;
}

bool TMyStringList::SaveToFile(const std::wstring& fname) const {
    std::string bytes;
    for (int i = 0; i <= last(); ++i)
        if (TMyStringItem* it = GetItem(i)) bytes += EncodeLine(it->value) + "\r\n";
    return WriteUserFile(fname, bytes).empty();
}

bool TMyStringList::AppendToFile(const std::wstring& fname, const std::wstring& str) const {
    TTextFile f;
    if (!OpenTextAppend(f, fname) && !OpenTextWrite(f, fname)) return false;
    f.WriteLine(EncodeLine(str));
    f.Close();
    return true;
}

} // namespace qv
