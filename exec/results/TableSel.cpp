#include "exec/results/TableSel.h"

#include <algorithm>

namespace qv {
namespace {

TRect Norm(const TRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

} // namespace

void TTableSel::SetSel(const TRect& r) { arr.assign(1, r); }

void TTableSel::SetCurSel(const TRect& r) {
    if (arr.empty())
        arr.push_back(r);
    else
        arr.back() = r;
}

TRect TTableSel::GetCurSel() const { return arr.empty() ? TRect{-1, -1, -1, -1} : arr.back(); }

void TTableSel::AddCurSel(const TRect& r) { arr.push_back(r); }

void TTableSel::DelSel() { arr.clear(); }

bool TTableSel::IsRange() const {
    return arr.size() > 1 || (arr.size() == 1 && (arr[0].left != arr[0].right || arr[0].top != arr[0].bottom));
}

bool TTableSel::IsPointInSel(int x, int y) const {
    for (const TRect& r0 : arr) {
        const TRect r = Norm(r0);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    }
    return false;
}

bool TTableSel::IsXInSel(int x) const {
    for (const TRect& r0 : arr) {
        const TRect r = Norm(r0);
        if (x >= r.left && x <= r.right) return true;
    }
    return false;
}

bool TTableSel::IsYInSel(int y) const {
    for (const TRect& r0 : arr) {
        const TRect r = Norm(r0);
        if (y >= r.top && y <= r.bottom) return true;
    }
    return false;
}

TRect TTableSel::GetRange() const {
    if (arr.empty()) return {};
    TRect b = Norm(arr[0]);
    for (const TRect& r0 : arr) {
        const TRect r = Norm(r0);
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
    }
    return b;
}

} // namespace qv
