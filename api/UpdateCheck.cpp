/*
 * Fetches a signed version file, decides from it whether a newer setup exists, and downloads that
 * setup within the limits the file sets. GetUpdateInfo gathers the bytes in memory,
 * ReadUpdateManifest turns them into a manifest only after a key from TrustedUpdateKeys has
 * verified them, and CompareVersions then gives the state. DownloadSetup takes a manifest and
 * holds the transfer to its size and SHA-256; it does not check the signature again, so the caller
 * must pass one that GetUpdateInfo accepted. Failures come back as text and flags in the results.
 */
#include "api/UpdateCheck.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/mail/WebPost.h"

namespace qv {

namespace {

// sodium_init gives 0 the first time, 1 when it was done already and -1 on failure, so >= 0 takes
// both good answers. The static makes the call once, even with several threads arriving, and a
// failure is kept for the life of the process.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Windows paths are wide text already; elsewhere a path is a string of bytes and gets UTF-8,
// whatever the locale. TextOf is the way back.
std::filesystem::path PathOf(const std::wstring& s) {
#ifdef _WIN32
    return std::filesystem::path(s);
#else
    return std::filesystem::path(EncodeUtf8(s));
#endif
}

std::wstring TextOf(const std::filesystem::path& p) {
#ifdef _WIN32
    return p.wstring();
#else
    return DecodeUtf8(p.string());
#endif
}

// The lines of text without their ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& text) {
    // "a\r\nb\n" gives "a" and "b": the last line end starts no empty line. Empty lines in between
    // are kept, which matters because ReadUpdateManifest counts the lines.
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        // Steps over the LF. When there was none, end is text.size(), so at lands beyond it and
        // the loop ends.
        at = end + 1;
    }
    return out;
}

// The exact length is asked first, so out can be neither overrun nor half filled. With no
// characters to ignore and no end pointer, sodium_hex2bin fails on anything that is not a hex
// digit.
bool HexBytes(const std::string& hex, unsigned char* out, size_t len) {
    if (hex.size() != len * 2) return false;
    size_t got = 0;
    return sodium_hex2bin(out, len, hex.data(), hex.size(), nullptr, &got, nullptr) == 0 && got == len;
}

// Three numbers parted by one character each; false when the first is missing or 0.
bool ParseVersion(const std::string& line, TVersion3& v) {
    // "9.2.0" gives 9, 2 and 0. "9" gives 9.0.0, and so does "9..3", because reading stops at the
    // empty second number.
    size_t i = 0;
    auto number = [&](uint32_t& n) {
        const size_t from = i;
        uint64_t x = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && x <= 0xFFFFFFFFu) x = x * 10 + (line[i++] - '0');
        // The loop tests the limit before it takes a digit, so x stays at or below 4294967295 * 10
        // + 9, which 64 bits hold. A number too large leaves n as it was.
        if (x > 0xFFFFFFFFu) return false;
        n = static_cast<uint32_t>(x);
        return i > from;
    };
    if (!number(v.major) || v.major == 0) return false;
    if (i >= line.size()) return true;
    // Whatever stands here counts as the separator; it is not looked at.
    ++i;
    if (!number(v.minor)) return true;
    if (i >= line.size()) return true;
    ++i;
    // The answer is ignored: a missing third number counts as 0 and does not refuse the line.
    number(v.third);
    return true;
}

std::wstring Bytes(uint64_t n) { return std::to_wstring(n) + L" bytes"; }

} // namespace

TUpdateDue PeriodicCheckDue(int32_t period, int32_t last, int32_t today) {
    // Asked before last, so a check that is switched off stays Off even when none was ever
    // recorded.
    if (period <= 0) return TUpdateDue::Off;
    if (last == 0) return TUpdateDue::FirstRun;
    // Widened to 64 bits because last + period could overflow an int32_t. With period 7 and last
    // 100, day 106 is NotYet and day 107 is Due.
    if (static_cast<int64_t>(today) < static_cast<int64_t>(last) + period) return TUpdateDue::NotYet;
    return TUpdateDue::Due;
}

const TUpdateKey& ProductUpdateKey() {
    static const TUpdateKey key = {0x71, 0x3e, 0x5f, 0xcf, 0xb2, 0x8f, 0x73, 0x70, 0xd4, 0x4e, 0x7e,
                                   0x5d, 0xfe, 0x03, 0x70, 0xfc, 0x86, 0x97, 0x16, 0x2c, 0xef, 0x92,
                                   0x3c, 0xe0, 0x6a, 0x00, 0xcc, 0xdc, 0x30, 0x87, 0x58, 0x21};
    return key;
}

// Handed out by reference to the one list of the process, so a changed list is what the next
// GetUpdateInfo verifies with.
std::vector<TUpdateKey>& TrustedUpdateKeys() {
    static std::vector<TUpdateKey> keys{ProductUpdateKey()};
    return keys;
}

// out is assigned only after every check has passed, so a refused file leaves the caller's
// manifest untouched.
bool ReadUpdateManifest(const std::string& file, const std::vector<TUpdateKey>& keys, TUpdateManifest& out,
                        std::wstring& error) {
    if (!SodiumReady()) {
        error = L"The signature library could not be started.";
        return false;
    }
    if (file.size() > kMaxVersionFile) {
        error = L"The version file is longer than " + Bytes(kMaxVersionFile) + L".";
        return false;
    }
    // The last line is the signature of every byte before it.
    std::string body = file;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    // body is the beginning of file, so a position in one holds in the other. For "a\nsignature
    // ..." lineStart is 2 and the signed part is "a\n", its LF included; changing even that line
    // end breaks the signature. A file of one line has an empty signed part.
    const size_t lineStart = body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1;
    const std::string sigLine = body.substr(lineStart);
    const std::string signedPart = file.substr(0, lineStart);
    static const std::string kSig = "signature ";
    unsigned char sig[crypto_sign_BYTES];
    // The prefix is compared first, so substr runs only on a line at least that long.
    if (sigLine.compare(0, kSig.size(), kSig) != 0 || !HexBytes(sigLine.substr(kSig.size()), sig, sizeof sig)) {
        error = L"The version file is not signed.";
        return false;
    }
    bool trusted = false;
    // One matching key is enough; an empty list accepts no file.
    for (const TUpdateKey& k : keys)
        if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                        signedPart.size(), k.data()) == 0) {
            trusted = true;
            break;
        }
    if (!trusted) {
        error = L"The version file's signature is not the product's: the file was not read.";
        return false;
    }
    const std::vector<std::string> lines = Lines(signedPart);
    TUpdateManifest m;
    // Exactly four: an extra blank line above the signature refuses the file even when it was
    // signed that way.
    if (lines.size() != 4) {
        error = L"The version file does not hold a version, an address, a size and a SHA-256.";
        return false;
    }
    if (!ParseVersion(lines[0], m.numbers)) {
        error = L"The version file's first line is no version: \"" + DecodeUtf8(lines[0]) + L"\".";
        return false;
    }
    m.version = DecodeUtf8(lines[0]);
    m.url = DecodeUtf8(lines[1]);
    if (m.url.empty()) {
        error = L"Can't find download url.";
        return false;
    }
    if (!StartsText(L"https://", m.url) || m.url.size() <= 8) {
        error = L"The setup's address \"" + m.url + L"\" is not a secure (https://) one.";
        return false;
    }
    const std::string& size = lines[2];
    // The order protects stoull: only digits get there, and 15 of them at most (999999999999999),
    // so it cannot throw.
    if (size.empty() || size.size() > 15 || size.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(size) == 0) {
        error = L"The setup's size \"" + DecodeUtf8(size) + L"\" is no number of bytes.";
        return false;
    }
    m.size = std::stoull(size);
    static const std::string kSha = "sha256 ";
    if (lines[3].compare(0, kSha.size(), kSha) != 0 ||
        !HexBytes(lines[3].substr(kSha.size()), m.sha256.data(), m.sha256.size())) {
        error = L"The version file names no SHA-256 of the setup.";
        return false;
    }
    out = std::move(m);
    return true;
}

TUpdateState CompareVersions(const TVersion3& installed, const TVersion3& available) {
    // A part decides only when those before it are equal, and as a number: 9.10.0 is above 9.9.7.
    // An available version below the installed one counts as Current.
    if (installed.major != available.major)
        return installed.major < available.major ? TUpdateState::Newer : TUpdateState::Current;
    if (installed.minor != available.minor)
        return installed.minor < available.minor ? TUpdateState::Newer : TUpdateState::Current;
    return installed.third < available.third ? TUpdateState::Newer : TUpdateState::Current;
}

std::wstring UpdateProxy(const std::wstring& proxySrv, const std::wstring& proxyPort) {
    // A port without a server gives no proxy at all.
    if (proxySrv.empty()) return {};
    return proxyPort.empty() ? proxySrv : proxySrv + L":" + proxyPort;
}

TUpdateInfo GetUpdateInfo(const TUpdateSource& source, const TVersion3& installed) {
    TUpdateInfo info;
    std::string file;
    bool tooLong = false;
    TWebGet get;
    get.url = source.url;
    get.proxy = source.proxy;
    get.caFile = source.caFile;
    get.sink = [&](const char* data, size_t n) {
        // Refused before it is appended, so memory stays bounded however much the server sends;
        // exactly kMaxVersionFile bytes still pass.
        if (file.size() + n > kMaxVersionFile) {
            tooLong = true;
            return false;
        }
        file.append(data, n);
        return true;
    };
    const TWebGetResult r = GetWebResource(get);
    // Asked before r.ok, so that a transfer stopped by the sink is reported with its real cause.
    if (tooLong) {
        info.error = L"The version file is longer than " + Bytes(kMaxVersionFile) + L".";
        return info;
    }
    if (!r.ok) {
        // A status of 0 means that no answer arrived; any other failure keeps its own text without
        // the sentence about the site.
        info.unreachable = r.status == 0;
        info.error =
            info.unreachable ? L"Unable to check for updates. Destination site is unreachable.\n\n" + r.error : r.error;
        return info;
    }
    // state is still Failed on this return as on those above; only a verified manifest gets as far
    // as the comparison.
    if (!ReadUpdateManifest(file, TrustedUpdateKeys(), info.manifest, info.error)) return info;
    info.state = CompareVersions(installed, info.manifest.numbers);
    return info;
}

std::wstring ReleaseNotesCaption(const std::wstring& version) {
    const size_t first = version.find(L'.');
    // The dots of "9.2.0" are at 1 and 3, so three characters are kept. With fewer than two dots
    // second is npos and substr takes the whole version.
    const size_t second = first == std::wstring::npos ? first : version.find(L'.', first + 1);
    return L"Release notes for Quorvane v. " + version.substr(0, second);
}

std::wstring ReleaseNotesUrl(const std::wstring& base, const std::wstring& version) {
    const size_t first = version.find(L'.');
    std::wstring b = base;
    if (!b.empty() && b.back() != L'/') b += L'/';
    return b + version.substr(0, first) + L".htm";
}

std::wstring DownloadStatus(uint64_t size) {
    // 1048576 is 1024 * 1024, so 1572864 bytes are shown as 1.5 MB with two decimals.
    return L"Downloading (" + FloatToFixed(static_cast<double>(size) / 1048576.0, 2) + L" MB)...";
}

TSetupDownload DownloadSetup(const TUpdateManifest& m, const TUpdateSource& source, const std::wstring& tempRoot,
                             const std::wstring& timeTag, const std::function<bool(uint64_t)>& progress) {
    TSetupDownload d;
    if (!SodiumReady()) {
        d.error = L"The signature library could not be started.";
        return d;
    }
    // A folder of its own, named at random and made new: nothing there was put by another.
    std::error_code ec;
    std::filesystem::path folder;
    // Eight random bytes make 16 hex digits and a closing NUL. create_directory answers true only
    // for a folder it made itself, so a name already taken leads to another draw, eight at most.
    for (int i = 0; i < 8 && folder.empty(); ++i) {
        unsigned char r[8];
        randombytes_buf(r, sizeof r);
        char hex[2 * sizeof r + 1];
        sodium_bin2hex(hex, sizeof hex, r, sizeof r);
        const std::filesystem::path p = PathOf(tempRoot) / ("quorvane-update-" + std::string(hex));
        if (std::filesystem::create_directory(p, ec)) folder = p;
    }
    if (folder.empty()) {
        d.error = L"No folder could be made for the setup under \"" + tempRoot + L"\".";
        return d;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    const std::filesystem::path file = folder / PathOf(L"quorvane_setup_" + timeTag + L".exe");
    d.file = TextOf(file);
    // d is captured by reference and returned as a copy, so flags set before the call reach the
    // caller. The file goes first because remove takes a folder only when it is empty.
    auto discard = [&](const std::wstring& why) {
        std::error_code e;
        std::filesystem::remove(file, e);
        std::filesystem::remove(folder, e);
        d.ok = false;
        d.error = L"The setup \"" + d.file + L"\" was deleted: " + why;
        return d;
    };
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        d.writeFailed = true;
        return discard(L"it could not be created.");
    }
    // Fed with the same blocks as the file while they arrive, so the setup need not be read again
    // for its digest.
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    uint64_t written = 0;
    bool over = false;
    TWebGet get;
    get.url = m.url;
    get.proxy = source.proxy;
    get.caFile = source.caFile;
    get.sink = [&](const char* data, size_t n) {
        // Tested before the write, so the file never grows past m.size. A size read by
        // ReadUpdateManifest has 15 digits at most, which keeps the sum far from overflow.
        if (written + n > m.size) {
            over = true;
            return false;
        }
        out.write(data, static_cast<std::streamsize>(n));
        if (!out) {
            d.writeFailed = true;
            return false;
        }
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(data), n);
        written += n;
        // Asked after the block is written and counted, so cancelling is possible even at the last
        // block. Without a progress function the transfer just goes on.
        if (progress && !progress(written)) {
            d.cancelled = true;
            return false;
        }
        return true;
    };
    const TWebGetResult r = GetWebResource(get);
    // Closed before any discard, since Windows does not delete a file that is still open here.
    out.close();
    // The causes noted by the sink come before r.ok; otherwise the user would read of a failed
    // transfer instead of the reason it was stopped.
    if (d.cancelled) return discard(L"the download was cancelled.");
    if (d.writeFailed) return discard(L"it could not be written.");
    if (over) return discard(L"the server sent more than the " + Bytes(m.size) + L" the version file names.");
    if (!r.ok) return discard(r.error);
    // Too many bytes were dealt with above, so this is the case of too few.
    if (written != m.size)
        return discard(L"it has " + Bytes(written) + L" of the " + Bytes(m.size) + L" the version file names.");
    std::array<unsigned char, crypto_hash_sha256_BYTES> got{};
    crypto_hash_sha256_final(&hash, got.data());
    if (sodium_memcmp(got.data(), m.sha256.data(), got.size()) != 0)
        return discard(L"its SHA-256 is not the one the version file names.");
    d.ok = true;
    return d;
}

} // namespace qv
