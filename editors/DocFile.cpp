#include "editors/DocFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/MyFileIO.h"
#include "foundation/RunParts.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv {

namespace {

std::wstring Latin1Decode(const std::string& bytes, int) {
    std::wstring w;
    w.reserve(bytes.size());
    for (unsigned char c : bytes) w += static_cast<wchar_t>(c);
    return w;
}

std::string Latin1Encode(const std::wstring& text, int, bool& lossy) {
    std::string s;
    s.reserve(text.size());
    for (wchar_t c : text) {
        if (static_cast<unsigned>(c) > 0xFF) {
            lossy = true;
            s += '?';
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

TAnsiCodec& Codec() {
    static TAnsiCodec c{Latin1Decode, Latin1Encode};
    return c;
}

std::wstring Utf16Decode(const std::string& b, size_t from, bool swapped) {
    std::u16string u;
    for (size_t i = from; i + 1 < b.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(b[swapped ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(b[swapped ? i : i + 1]);
        u += static_cast<char16_t>(lo | (hi << 8));
    }
    return Utf16ToWide(u.data(), u.size());
}

// The format the first line break tells (lfDefault when there is none).
template <class Ch>
TLineFormat FirstBreakFormat(std::basic_string_view<Ch> s) {
    const Ch breaks[2] = {Ch('\r'), Ch('\n')};
    const std::size_t brk = s.find_first_of(breaks, 0, 2);
    if (brk == std::basic_string_view<Ch>::npos) return lfDefault;
    return s[brk] == Ch('\n') ? lfUnix : brk + 1 < s.size() && s[brk + 1] == Ch('\n') ? lfWindows : lfMac;
}

// Every line break of a decoded text becomes CR LF (UTF-8 bytes take Utf8ToCrLf below, the
// same rule in parts). The text between breaks is copied a run at a time.
std::wstring ToCrLf(std::wstring_view s, TLineFormat& format) {
    std::wstring out;
    out.reserve(s.size() + s.size() / 32);
    format = FirstBreakFormat(s);
    const wchar_t* p = s.data();
    const wchar_t* const end = p + s.size();
    // The next CR and the next LF, each found again only once passed (a text of one kind of
    // break looks for the other kind once).
    const wchar_t* cr = nullptr;
    const wchar_t* lf = nullptr;
    const auto next = [&](const wchar_t*& at, wchar_t c) {
        if (!at || at < p) at = std::find(p, end, c);
    };
    while (p < end) {
        const wchar_t* run = p;
        next(cr, L'\r');
        next(lf, L'\n');
        p = std::min(cr, lf);
        out.append(run, p);
        if (p == end) break;
        p += *p == L'\r' && p + 1 < end && p[1] == L'\n' ? 2 : 1;
        out += L"\r\n";
    }
    return out;
}

bool IsAscii(std::string_view b) {
    std::size_t i = 0;
    for (std::uint64_t w; i + 8 <= b.size(); i += 8) {
        std::memcpy(&w, b.data() + i, 8);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) >= 0x80) return false;
    return true;
}

// Eight bytes at a time: a byte of x is zero exactly where the high bit of
// ((x & 0x7F..) + 0x7F..) | x is clear (no carry crosses a byte). The C library of the
// Windows build searches a byte at a time, so the large-file path does not call it per line.
constexpr std::uint64_t k01 = 0x0101010101010101ull, k7F = 0x7F7F7F7F7F7F7F7Full, k80 = 0x8080808080808080ull;
constexpr std::uint64_t kLF = k01 * '\n', kCR = k01 * '\r';
inline std::uint64_t ZeroBytes(std::uint64_t x) noexcept { return ~(((x & k7F) + k7F) | x) & k80; }
inline std::uint64_t Word(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Line breaks a conversion to CR LF adds to s: one for each LF or CR that is not half of a pair.
std::size_t AddedBreaks(std::string_view s) {
    std::size_t lf = 0, cr = 0, i = 0;
    // Per-byte counts in the lanes of acc, added up before a lane can pass 255.
    const auto sum = [](std::uint64_t acc) {
        const std::uint64_t pairs = (acc & 0x00FF00FF00FF00FFull) + ((acc >> 8) & 0x00FF00FF00FF00FFull);
        return std::size_t((pairs * 0x0001000100010001ull) >> 48);
    };
    while (i + 8 <= s.size()) {
        std::uint64_t accLf = 0, accCr = 0;
        for (int k = 0; k < 255 && i + 8 <= s.size(); ++k, i += 8) {
            const std::uint64_t w = Word(s.data() + i);
            accLf += ZeroBytes(w ^ kLF) >> 7;
            accCr += ZeroBytes(w ^ kCR) >> 7;
        }
        lf += sum(accLf);
        cr += sum(accCr);
    }
    for (; i < s.size(); ++i) {
        lf += s[i] == '\n';
        cr += s[i] == '\r';
    }
    if (!lf || !cr) return lf + cr;
    std::size_t pairs = 0;
    for (std::size_t k = s.find('\r'); k != std::string_view::npos; k = s.find('\r', k + 1))
        if (k + 1 < s.size() && s[k + 1] == '\n') ++pairs;
    return lf + cr - 2 * pairs;
}

// s with CR LF breaks into out (exactly s.size() + AddedBreaks(s) bytes), as ToCrLf does.
void CopyCrLf(std::string_view s, char* out) {
    const char* const p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0, run = 0;
    while (true) {
        while (i + 8 <= n && !(ZeroBytes(Word(p + i) ^ kLF) | ZeroBytes(Word(p + i) ^ kCR))) i += 8;
        while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
        if (i >= n) break;
        std::memcpy(out, p + run, i - run);
        out += i - run;
        i += p[i] == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
        *out++ = '\r';
        *out++ = '\n';
        run = i;
    }
    std::memcpy(out, p + run, n - run);
}

// UTF-8 (or ASCII) bytes checked and given CR LF breaks, a large text in parts on several
// threads. Each part but the last ends with an LF, so no CR LF pair, UTF-8 sequence or line
// break is split between parts and each part is checked and converted on its own. False (out
// untouched) when the bytes are not valid UTF-8; ascii: no byte above 127.
bool Utf8ToCrLf(std::string_view s, bool& ascii, std::string& out, TLineFormat& format,
                const std::function<void(std::size_t)>& sized) {
    const std::vector<std::size_t> bounds = TextParts(s);
    const std::size_t parts = bounds.size() - 1;
    struct TPart {
        bool ascii = false, valid = false;
        std::size_t added = 0, at = 0; // breaks added, and where the part goes in out
    };
    std::vector<TPart> info(parts);
    const auto part = [&](std::size_t k) { return s.substr(bounds[k], bounds[k + 1] - bounds[k]); };
    RunParts(
        parts,
        [&](std::size_t k) {
            const std::string_view p = part(k);
            info[k].ascii = IsAscii(p);
            info[k].valid = info[k].ascii || IsUtf8Valid(p);
            if (info[k].valid) info[k].added = AddedBreaks(p);
        },
        [] {});
    std::size_t size = 0;
    ascii = true;
    for (TPart& p : info) {
        if (!p.valid) return false;
        ascii = ascii && p.ascii;
        p.at = size;
        size += p.added;
    }
    format = FirstBreakFormat(s);
    out.clear();
    const std::size_t total = s.size() + size;
    const auto make = [&] {
        out.resize(total);
        RunParts(parts, [&](std::size_t k) { CopyCrLf(part(k), out.data() + bounds[k] + info[k].at); });
    };
    // The memo makes room for the text (sized, on this thread: it is the memo's) while another
    // thread makes the text: both touch fresh memory a page at a time, and for a large file that
    // is most of their work.
    if (sized && parts > 1)
        RunBeside(make, [&] { sized(total); });
    else {
        make();
        if (sized) sized(total);
    }
    return true;
}

std::wstring FromCrLf(const std::wstring& s, TLineFormat format) {
    if (format == lfDefault || format == lfWindows) return s;
    const wchar_t brk = format == lfMac ? L'\r' : L'\n';
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') {
            out += brk;
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

void SetAnsiCodec(const TAnsiCodec& codec) {
    Codec().decode = codec.decode ? codec.decode : Latin1Decode;
    Codec().encode = codec.encode ? codec.encode : Latin1Encode;
}

TDocText DecodeDocBytes(const std::string& b, int codePage) {
    TDocText d;
    d.codePage = codePage;
    std::wstring text;
    auto starts = [&](const char* bom, size_t n) { return b.size() >= n && b.compare(0, n, bom, n) == 0; };
    if (starts("\xEF\xBB\xBF", 3)) {
        d.coding = tcUtf8;
        d.bom = true;
        text = DecodeUtf8(std::string_view(b).substr(3));
    } else if (starts("\xFF\xFE", 2)) {
        d.coding = tcUnicode;
        text = Utf16Decode(b, 2, false);
    } else if (starts("\xFE\xFF", 2)) {
        d.coding = tcSwappedUnicode;
        text = Utf16Decode(b, 2, true);
    } else if (!IsAscii(b) && IsUtf8Valid(b)) {
        d.coding = tcUtf8;
        text = DecodeUtf8(b);
    } else {
        // Plain ASCII reads the same either way; it stays ANSI, as the file was.
        d.coding = tcAnsi;
        text = Codec().decode(b, codePage);
    }
    d.text = ToCrLf(text, d.format);
    return d;
}

TDocText DecodeDocBytesUtf8(const std::string& b, std::string& utf8, int codePage,
                            const std::function<void(std::size_t)>& sized) {
    const bool bom = b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string_view body = std::string_view(b).substr(bom ? 3 : 0);
    TDocText d;
    bool ascii = false;
    if (Utf8ToCrLf(body, ascii, utf8, d.format, sized)) {
        // UTF-8 (and ASCII, which reads the same in any code page) is already the memo's form.
        d.codePage = codePage;
        d.coding = ascii && !bom ? tcAnsi : tcUtf8;
        d.bom = bom;
        return d;
    }
    d = DecodeDocBytes(b, codePage);
    utf8 = EncodeUtf8(d.text);
    if (sized) sized(utf8.size());
    d.text.clear();
    return d;
}

std::string EncodeDocText(const TDocText& doc, bool& lossy) {
    lossy = false;
    const std::wstring text = FromCrLf(doc.text, doc.format);
    switch (doc.coding) {
        case tcAnsi:
            return Codec().encode(text, doc.codePage, lossy);
        case tcUnicode:
        case tcSwappedUnicode: {
            const std::u16string u = WideToUtf16(text);
            const bool swapped = doc.coding == tcSwappedUnicode;
            std::string out = swapped ? "\xFE\xFF" : "\xFF\xFE";
            for (char16_t c : u) {
                const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                out += swapped ? hi : lo;
                out += swapped ? lo : hi;
            }
            return out;
        }
        default:
            return (doc.bom ? std::string("\xEF\xBB\xBF") : std::string()) + EncodeUtf8(text);
    }
}

namespace {
bool ReadDocBytes(const std::wstring& fileName, std::string& bytes, std::wstring& error) {
    if (LoadFileBytes(fileName, bytes)) return true;
    error = L"Cannot open file " + fileName;
    return false;
}
} // namespace

bool LoadDocFile(const std::wstring& fileName, TDocText& doc, std::wstring& error, int codePage) {
    std::string bytes;
    if (!ReadDocBytes(fileName, bytes, error)) return false;
    doc = DecodeDocBytes(bytes, codePage);
    return true;
}

bool LoadDocFileUtf8(const std::wstring& fileName, TDocText& doc, std::string& utf8, std::wstring& error, int codePage,
                     const std::function<void(std::size_t)>& sized) {
    std::string bytes;
    if (!ReadDocBytes(fileName, bytes, error)) return false;
    doc = DecodeDocBytesUtf8(bytes, utf8, codePage, sized);
    return true;
}

bool SaveDocFile(const std::wstring& fileName, const TDocText& doc, std::wstring& error) {
    bool lossy = false;
    const std::string bytes = EncodeDocText(doc, lossy);
    if (lossy) {
        // Saving would replace characters the code page cannot hold: refused, nothing lost.
        const std::wstring page = doc.codePage ? L"code page " + std::to_wstring(doc.codePage) : L"ANSI code page";
        error = L"The text holds characters that the " + page +
                L" cannot store; choose UTF-8 or Unicode "
                L"in File Encoding (or another code page) to save " +
                fileName + L".";
        return false;
    }
    const std::string failed = SaveFileWhole(fileName, bytes);
    if (!failed.empty()) {
        error = L"Cannot save file " + fileName + L": " + DecodeUtf8(failed);
        return false;
    }
    return true;
}

} // namespace qv
