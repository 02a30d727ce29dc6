// The path hash that names stored document data, and the two password scramblers. Their
// constants are part of stored files and of the connection-info string: never change them.
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

// The stored-password mask and the connection-info alphabet. The alphabet leaves out ';',
// '=', quotes and braces, which the connection-info string and connection strings use.
constexpr std::uint8_t kScrambleMask = 0xA7;
constexpr char kPwd64Alphabet[] = "Kq7Zr2XbM9hTfW0cJ4pLsG8vNdY1kRxE6uHa3QwBmC5ynPiSoDtVzA-_eFlgIjUO";
static_assert(sizeof(kPwd64Alphabet) == 65, "64 symbols");

int Pwd64Index(wchar_t c) {
    if (static_cast<std::uint32_t>(c) > 127 || c == 0) return -1;
    for (int i = 0; i < 64; ++i)
        if (kPwd64Alphabet[i] == static_cast<char>(c)) return i;
    return -1;
}

} // namespace

std::uint32_t MurmurHash2(const std::string& s8) {
    constexpr std::uint32_t m = 0x5BD1E995;
    constexpr int r = 24;
    const auto* data = reinterpret_cast<const std::uint8_t*>(s8.data());
    std::size_t len = s8.size();
    std::uint32_t h = 0x9747B28Cu ^ static_cast<std::uint32_t>(len);
    while (len >= 4) {
        std::uint32_t k = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        len -= 4;
    }
    switch (len) {
        case 3:
            h ^= static_cast<std::uint32_t>(data[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= static_cast<std::uint32_t>(data[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

std::uint8_t ReverseBits8(std::uint8_t b) {
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

std::string ScrambleStrA(const std::string& s8) {
    if (s8.empty()) return {};
    std::string r(s8.size() + 1, '\0');
    r[0] = '\x01';
    for (std::size_t k = 1; k <= s8.size(); ++k) {
        auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(s8[k - 1]) ^ (k & 0xFF));
        r[k] = static_cast<char>(ReverseBits8(b) ^ kScrambleMask);
    }
    return r;
}

std::string UnscrambleStrA(const std::string& s8) {
    if (s8.empty() || s8[0] != '\x01') return s8;
    std::string r(s8.size() - 1, '\0');
    for (std::size_t k = 1; k < s8.size(); ++k) {
        auto b = ReverseBits8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(s8[k]) ^ kScrambleMask));
        r[k - 1] = static_cast<char>(b ^ (k & 0xFF));
    }
    return r;
}

std::string ScramblePwd(const std::wstring& pwd) { return ScrambleStrA(EncodeUtf8(pwd)); }

std::wstring UnscramblePwd(const std::string& stored) {
    std::string bytes = UnscrambleStrA(stored);
    return IsUtf8Valid(bytes) ? DecodeUtf8(bytes) : AnsiDecode(bytes);
}

std::wstring EncodePwd64(const std::wstring& s) {
    std::wstring r;
    std::uint32_t acc = 0;
    int count = 0;
    for (char c : EncodeUtf8(s)) {
        count += 8;
        acc = (acc << 8) | static_cast<std::uint8_t>(c);
        while (count >= 6) {
            count -= 6;
            r += static_cast<wchar_t>(kPwd64Alphabet[acc >> count]);
            acc &= (1u << count) - 1;
        }
    }
    if (count > 0) r += static_cast<wchar_t>(kPwd64Alphabet[acc << (6 - count)]);
    return r;
}

std::wstring DecodePwd64(const std::wstring& s) {
    std::string bytes;
    std::uint32_t acc = 0;
    int count = 0;
    for (wchar_t c : s) {
        int pos = Pwd64Index(c);
        if (pos < 0) break;
        acc = (acc << 6) | static_cast<std::uint32_t>(pos);
        count += 6;
        if (count > 7) {
            count -= 8;
            bytes += static_cast<char>((acc >> count) & 0xFF);
            acc &= (1u << count) - 1;
        }
    }
    if (IsUtf8Valid(bytes)) return DecodeUtf8(bytes);
    // Written before values were UTF-8: one byte per character.
    std::wstring r;
    for (char c : bytes) r += static_cast<wchar_t>(static_cast<std::uint8_t>(c));
    return r;
}

} // namespace qv
