/*
 * Loads a source into one table of distinct values per field, with an index into it for each row.
 * Members are numbered as they are met, then sorted and renumbered, so a lower index means an
 * earlier place in the sort order. The lookups index these tables unchecked and need valid field,
 * row and member numbers from the last Activate.
 */
#include "ui/pivot/PivotCube.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace qv {

namespace {

// Members sort NULL first, then numbers by value, then texts by code unit.
bool MemberLess(const TVariant& a, double na, const TVariant& b, double nb) {
    // na and nb are the members' numbers, NaN if none. NaN must be sorted out before the
    // comparison, since it is never less than anything and would break the ordering.
    if (a.IsEmpty() != b.IsEmpty()) return a.IsEmpty();
    if (a.IsEmpty()) return false;
    const bool an = !std::isnan(na), bn = !std::isnan(nb);
    if (an != bn) return an;
    if (an) return na < nb;
    return a.ToText() < b.ToText();
}

// A failed conversion becomes NaN, so the member sorts as text and loading goes on.
double AsNumber(const TVariant& v) {
    if (v.IsEmpty() || !v.IsNumeric()) return std::numeric_limits<double>::quiet_NaN();
    try {
        return v.ToDouble();
    } catch (const std::exception&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace

void TPivotCube::Activate(IPivotSource& src) {
    fields_.clear();
    rows_ = 0;
    // Stays false until the end, so a source that throws midway leaves the cube inactive.
    active_ = false;
    src.Open();
    const int n = src.FieldCount();
    fields_.resize(size_t(std::max(n, 0)));
    std::vector<std::unordered_map<std::wstring, std::int32_t>> index(fields_.size());
    for (int f = 0; f < n; ++f) fields_[size_t(f)].desc = src.FieldDesc(f);
    for (src.First(); !src.Eof(); src.Next()) {
        for (int f = 0; f < n; ++f) {
            TField& fd = fields_[size_t(f)];
            const TVariant v = src.Value(f);
            // The kind is part of the key: the text 1 and the number 1 are different members.
            std::wstring key =
                v.IsEmpty() ? std::wstring() : std::wstring(1, wchar_t(L'A' + int(v.Kind()))) + v.ToText();
            // Other keys begin with a kind letter, so the empty key belongs to NULL alone.
            auto it = index[size_t(f)].find(key);
            std::int32_t m;
            if (it == index[size_t(f)].end()) {
                m = std::int32_t(fd.members.size());
                fd.members.push_back(v);
                index[size_t(f)].emplace(std::move(key), m);
            } else {
                m = it->second;
            }
            fd.rowMember.push_back(m);
        }
        ++rows_;
    }
    for (TField& fd : fields_) {
        // Converted once per member here, not at each comparison.
        std::vector<double> nums(fd.members.size());
        for (size_t i = 0; i < nums.size(); ++i) nums[i] = AsNumber(fd.members[i]);
        std::vector<std::int32_t> order(fd.members.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts positions, not members, because the old numbers are needed to translate the rows.
        // Members 30, NULL, 10 give order 1, 2, 0 and rank 2, 0, 1, so a row that held 0 for 30
        // now holds 2.
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return MemberLess(fd.members[size_t(a)], nums[size_t(a)], fd.members[size_t(b)], nums[size_t(b)]);
        });
        std::vector<std::int32_t> rank(order.size());
        std::vector<TVariant> members;
        members.reserve(order.size());
        fd.numbers.clear();
        for (size_t i = 0; i < order.size(); ++i) {
            rank[size_t(order[i])] = std::int32_t(i);
            members.push_back(std::move(fd.members[size_t(order[i])]));
            fd.numbers.push_back(nums[size_t(order[i])]);
        }
        fd.members = std::move(members);
        for (std::int32_t& m : fd.rowMember) m = rank[size_t(m)];
    }
    active_ = true;
}

int TPivotCube::FindField(const std::wstring& name) const {
    // The match is exact, including case; among equal names the first field wins.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].desc.name == name) return int(i);
    return -1;
}

std::wstring TPivotCube::MemberText(int f, int m) const {
    const TVariant& v = Member(f, m);
    // A text member reading "(null)" looks the same here; only the index tells them apart.
    return v.IsEmpty() ? std::wstring(L"(null)") : v.ToText();
}

bool TPivotCube::Number(int f, int row, double& v) const {
    const TField& fd = fields_[size_t(f)];
    // Reads the number stored for the row's member, so nothing is converted per call; v is NaN
    // when the result is false.
    v = fd.numbers[size_t(fd.rowMember[size_t(row)])];
    return !std::isnan(v);
}

bool TPivotCube::IsNumeric(int f) const {
    // Goes by the declared type, not by the members that were read.
    const TPivotFieldType t = Field(f).type;
    return t == pftInteger || t == pftFloat;
}

} // namespace qv
