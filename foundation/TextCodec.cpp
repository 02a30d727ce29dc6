// UTF-8 and UTF-16 conversions.
#include "foundation/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace qv {

namespace {

constexpr bool kWide16 = sizeof(wchar_t) == 2;

inline bool IsHigh(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLow(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One UTF-8 sequence at s[i]: its code point and length, or false for an invalid byte.
inline bool DecodeUtf8At(std::string_view s, std::size_t i, std::uint32_t& cp, std::size_t& len) {
    const int n = Utf8CharAt(s, i, cp);
    len = std::size_t(n);
    return n != 0;
}

void PutUtf16(std::u16string& out, std::uint32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

template <class Put, class Out>
void DecodeInto(std::string_view s8, Out& out, Put put) {
    out.reserve(out.size() + s8.size());
    for (std::size_t i = 0; i < s8.size();) {
        // A run of ASCII (the bulk of scripts and exports) is widened in one go.
        std::size_t j = i;
        while (j < s8.size() && static_cast<unsigned char>(s8[j]) < 0x80) ++j;
        if (j > i) {
            const std::size_t at = out.size();
            out.resize(at + (j - i));
            for (std::size_t k = i; k < j; ++k) out[at + (k - i)] = static_cast<typename Out::value_type>(s8[k]);
            i = j;
            if (i == s8.size()) break;
        }
        std::uint32_t cp;
        std::size_t len;
        if (DecodeUtf8At(s8, i, cp, len)) {
            put(out, cp);
            i += len;
        } else {
            put(out, 0xFFFD);
            ++i;
        }
    }
}

} // namespace

void PutUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::uint32_t CodePointAt(std::wstring_view s, std::size_t i, std::size_t& advance) {
    std::uint32_t c = static_cast<std::uint32_t>(s[i]);
    advance = 1;
    if (IsHigh(c) && i + 1 < s.size()) {
        std::uint32_t d = static_cast<std::uint32_t>(s[i + 1]);
        if (IsLow(d)) {
            advance = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        }
    }
    return c;
}

void AppendCodePoint(std::wstring& out, std::uint32_t cp) {
    if (kWide16 && cp > 0xFFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

std::string EncodeUtf8(std::wstring_view s) {
    // ASCII, the bulk of every export and plan, is copied in a run; the rest goes by code point.
    std::string out(s.size(), '\0');
    std::size_t i = 0;
    for (; i < s.size() && static_cast<std::uint32_t>(s[i]) < 0x80; ++i) out[i] = static_cast<char>(s[i]);
    out.resize(i);
    if (i == s.size()) return out;
    out.reserve(s.size() + s.size() / 2);
    for (; i < s.size();) {
        std::size_t adv;
        std::uint32_t cp = CodePointAt(s, i, adv);
        i += adv;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        PutUtf8(out, cp);
    }
    return out;
}

std::wstring DecodeUtf8(std::string_view s8) {
    std::wstring out;
    DecodeInto(s8, out, AppendCodePoint);
    return out;
}

bool IsUtf8Valid(std::string_view s8) {
    const std::size_t n = s8.size();
    for (std::size_t i = 0; i < n;) {
        // Runs of ASCII eight bytes at a time (a large file is mostly ASCII).
        for (std::uint64_t w; i + 8 <= n; i += 8) {
            std::memcpy(&w, s8.data() + i, 8);
            if (w & 0x8080808080808080ull) break;
        }
        if (i >= n) break;
        if (static_cast<unsigned char>(s8[i]) < 0x80) {
            ++i;
            continue;
        }
        std::uint32_t cp;
        std::size_t len;
        if (!DecodeUtf8At(s8, i, cp, len)) return false;
        i += len;
    }
    return true;
}

std::u16string WideToUtf16(std::wstring_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t adv;
        PutUtf16(out, CodePointAt(s, i, adv));
        i += adv;
    }
    return out;
}

std::wstring Utf16ToWide(const char16_t* s, std::size_t len) {
    // Text inside packed cells and mapped files need not be aligned for char16_t: each unit is
    // read through its bytes.
    const auto unit = [p = reinterpret_cast<const unsigned char*>(s)](std::size_t i) {
        char16_t u;
        std::memcpy(&u, p + i * 2, 2);
        return static_cast<std::uint32_t>(u);
    };
    std::wstring out;
    if constexpr (kWide16) {
        // Wide text is UTF-16 already: the units as they are, pairs and lone surrogates alike.
        out.resize(len);
        if (len) std::memcpy(out.data(), s, len * 2);
        return out;
    }
    out.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        std::uint32_t c = unit(i);
        if (IsHigh(c) && i + 1 < len && IsLow(unit(i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        AppendCodePoint(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(const char* s8, std::size_t len) {
    std::u16string out;
    DecodeInto(std::string_view(s8, len), out, PutUtf16);
    return out;
}

std::size_t Utf8ToUtf16(std::string_view s, char16_t* out) noexcept {
    char16_t* o = out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *o++ = char16_t(b);
            ++i;
            continue;
        }
        std::uint32_t cp = 0xFFFD;
        const int n = Utf8CharAt(s, i, cp);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
        i += n == 0 ? 1 : std::size_t(n);
    }
    return std::size_t(o - out);
}

std::size_t Utf8Utf16Len(std::string_view s) noexcept {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        std::uint32_t cp;
        const int n = Utf8CharAt(s, i, cp);
        units += n == 4 ? 2 : 1;
        i += n == 0 ? 1 : std::size_t(n);
    }
    return units;
}

std::string EncodeUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (IsHigh(cp) && i + 1 < s.size() && IsLow(s[i + 1]))
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(s[++i]) - 0xDC00);
        else if (IsHigh(cp) || IsLow(cp))
            cp = 0xFFFD; // a lone surrogate
        PutUtf8(out, cp);
    }
    return out;
}

std::size_t Utf16Len(std::wstring_view s) {
    std::size_t n = s.size();
    if constexpr (!kWide16)
        for (wchar_t c : s) n += (static_cast<std::uint32_t>(c) >> 16) != 0 ? 1 : 0;
    return n;
}

} // namespace qv
