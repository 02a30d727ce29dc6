// Turning a fuzzer's bytes into the inputs of one reader: a few leading choice bytes, then
// text. Text is UTF-8 (invalid bytes become U+FFFD) unless the first choice asks for raw
// 16-bit units, so lone surrogates and NULs reach the readers too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/prefs/PrefText.h"

namespace qv {

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    bool Empty() const { return p_ >= end_; }
    std::string RestBytes() {
        std::string s(reinterpret_cast<const char*>(p_), size_t(end_ - p_));
        p_ = end_;
        return s;
    }
    // Up to the next byte 0 (consumed), or the rest.
    std::string Part() {
        const uint8_t* q = p_;
        while (q < end_ && *q) ++q;
        std::string s(reinterpret_cast<const char*>(p_), size_t(q - p_));
        p_ = q < end_ ? q + 1 : q;
        return s;
    }
    static std::wstring Text(const std::string& bytes, bool units16) {
        if (!units16) return PrefUtf8Decode(bytes);
        std::wstring w;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            w.push_back(wchar_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        return w;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

} // namespace qv
