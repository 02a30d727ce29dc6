#include "editors/DocFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/MyFileIO.h"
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

// Every line break becomes CR LF; the first one found tells the format. CR and LF never occur
// inside a UTF-8 sequence, so the same pass serves UTF-8 bytes and UTF-16 text. The text
// between breaks is copied a run at a time (a large file goes through here whole).
template <class Ch>
std::basic_string<Ch> ToCrLf(std::basic_string_view<Ch> s, TLineFormat& format) {
    std::basic_string<Ch> out;
    out.reserve(s.size() + s.size() / 32);
    format = lfDefault;
    const Ch* p = s.data();
    const Ch* const end = p + s.size();
    // The next CR and the next LF, each found again only once passed: in bytes through memchr
    // (a file of one kind of break looks for the other kind once).
    const Ch* cr = nullptr;
    const Ch* lf = nullptr;
    const auto next = [&](const Ch*& at, Ch c) {
        if (at && at >= p) return;
        if constexpr (sizeof(Ch) == 1) {
            const void* f = std::memchr(p, c, std::size_t(end - p));
            at = f ? static_cast<const Ch*>(f) : end;
        } else {
            at = std::find(p, end, c);
        }
    };
    while (p < end) {
        const Ch* run = p;
        next(cr, Ch('\r'));
        next(lf, Ch('\n'));
        p = std::min(cr, lf);
        out.append(run, p);
        if (p == end) break;
        const bool crlf = *p == Ch('\r') && p + 1 < end && p[1] == Ch('\n');
        if (format == lfDefault) format = *p == Ch('\n') ? lfUnix : crlf ? lfWindows : lfMac;
        p += crlf ? 2 : 1;
        out += Ch('\r');
        out += Ch('\n');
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
    d.text = ToCrLf(std::wstring_view(text), d.format);
    return d;
}

TDocText DecodeDocBytesUtf8(const std::string& b, std::string& utf8, int codePage) {
    const bool bom = b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string_view body = std::string_view(b).substr(bom ? 3 : 0);
    const bool ascii = !bom && IsAscii(body);
    if (ascii || IsUtf8Valid(body)) {
        // UTF-8 (and ASCII, which reads the same in any code page) is already the memo's form.
        TDocText d;
        d.codePage = codePage;
        d.coding = ascii ? tcAnsi : tcUtf8;
        d.bom = bom;
        utf8 = ToCrLf(body, d.format);
        return d;
    }
    TDocText d = DecodeDocBytes(b, codePage);
    utf8 = EncodeUtf8(d.text);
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

bool LoadDocFileUtf8(const std::wstring& fileName, TDocText& doc, std::string& utf8, std::wstring& error,
                     int codePage) {
    std::string bytes;
    if (!ReadDocBytes(fileName, bytes, error)) return false;
    doc = DecodeDocBytesUtf8(bytes, utf8, codePage);
    return true;
}

bool SaveDocFile(const std::wstring& fileName, const TDocText& doc, std::wstring& error) {
    bool lossy = false;
    const std::string bytes = EncodeDocText(doc, lossy);
    if (lossy) {
        // Saving would replace characters the code page cannot hold: refused, nothing lost.
        const std::wstring page = doc.codePage ? L"code page " + std::to_wstring(doc.codePage) : L"ANSI code page";
        error = L"The text holds characters that the " + page + L" cannot store; choose UTF-8 or Unicode "
                L"in File Encoding (or another code page) to save " + fileName + L".";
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
