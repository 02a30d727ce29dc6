// Conversions between the engine's wide text and the clients' UTF-8 / UTF-16.
#include "db/DbText.h"
#include "db/DbKinds.h"

namespace qv {

std::wstring IntToW(long long v) { return std::to_wstring(v); }

const wchar_t* DcTypeName(TDcType t) noexcept { return unsigned(t) < unsigned(kDcTypeCount) ? DcTypeNames[t] : L""; }

void RawAppendCell(TRawData& raw, const void* data, int32_t len) {
    uint32_t l = uint32_t(len);
    for (int i = 0; i < 4; ++i) raw.push_back(uint8_t(l >> (8 * i)));
    if (len > 0) {
        auto p = static_cast<const uint8_t*>(data);
        raw.insert(raw.end(), p, p + len);
    }
}

bool RawReadCell(const TRawData& raw, size_t& pos, const uint8_t*& data, int32_t& len) {
    if (pos + 4 > raw.size()) return false;
    uint32_t l = 0;
    for (int i = 0; i < 4; ++i) l |= uint32_t(raw[pos + i]) << (8 * i);
    len = int32_t(l);
    pos += 4;
    data = raw.data() + pos;
    if (len > 0) {
        if (pos + size_t(len) > raw.size()) return false;
        pos += size_t(len);
    }
    return true;
}

} // namespace qv
