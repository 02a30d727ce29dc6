// The MD5 digest (RFC 1321): the workspace metadata of source control records a digest of each
// object script's text, and the files of an earlier version already hold MD5 digests.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class TMd5 {
public:
    TMd5() noexcept;
    void Update(const void* data, std::size_t len) noexcept;
    void Update(std::string_view s) noexcept { Update(s.data(), s.size()); }
    // The digest; the object must not be updated afterwards.
    std::array<std::uint8_t, 16> Final() noexcept;

private:
    void Block(const std::uint8_t* p) noexcept;
    std::uint32_t FState[4];
    std::uint64_t FBytes = 0;
    std::uint8_t FBuf[64];
};

// The digest of bytes as 32 upper-case hexadecimal digits.
std::string Md5HexOf(std::string_view bytes);

} // namespace qv
