// Conversions between the engine's wide text and the clients' UTF-8 / UTF-16.
#include "db/DbText.h"
#include "db/DbKinds.h"

#include <cstring>

namespace qv {

std::wstring IntToW(long long v) { return std::to_wstring(v); }

const wchar_t* DcTypeName(TDcType t) noexcept { return unsigned(t) < unsigned(kDcTypeCount) ? DcTypeNames[t] : L""; }

void RawAppendCell(TRawData& raw, const void* data, int32_t len) {
    // Appended by range: nothing is zero-filled first.
    uint8_t head[kRawCellLongHead];
    raw.insert(raw.end(), head, head + RawPutCellHead(head, len));
    if (len > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        raw.insert(raw.end(), p, p + len);
    }
}

void RawFinishCell(TRawData& raw, size_t head, int32_t len) {
    const size_t n = len > 0 ? size_t(len) : 0;
    const size_t h = RawPutCellHead(raw.data() + head, len);
    if (h != kRawCellLongHead && n) std::memmove(raw.data() + head + h, raw.data() + head + kRawCellLongHead, n);
    raw.resize(head + h + n);
}

bool RawReadCell(const TRawData& raw, size_t& pos, const uint8_t*& data, int32_t& len) {
    if (pos >= raw.size()) return false;
    const size_t head = RawCellHead(raw.data() + pos);
    if (pos + head > raw.size()) return false;
    len = RawCellLen(raw.data() + pos);
    pos += head;
    data = raw.data() + pos;
    if (len > 0) {
        if (pos + size_t(len) > raw.size()) return false;
        pos += size_t(len);
    }
    return true;
}

} // namespace qv
