/*
 * Turns launch input, find choices and file bytes into the values the plain editor works with, as
 * functions that keep no state. The options built by PlainSearchOptions go into
 * PlainSearchPattern, which may rewrite a literal as a regular expression and says so through
 * asRegex. For files, DetectTextEncoding comes first and its answer goes to DecodeText and later
 * to EncodeText, so that the bytes written back carry the same mark and byte order.
 */
#include "editors/plain/PlainRules.h"

#include <algorithm>
#include <cmath>

#include "foundation/ConnInfoText.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

std::wstring Trim(const std::wstring& s) {
    const auto a = s.find_first_not_of(L" \t\r\n");
    if (a == std::wstring::npos) return {};
    return s.substr(a, s.find_last_not_of(L" \t\r\n") - a + 1);
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) { return EqualAsciiText(a, b); }

// A decimal integer, the whole text; false otherwise.
bool ParseInt(const std::wstring& s, long long& out) {
    const std::wstring t = Trim(s);
    if (t.empty()) return false;
    std::size_t i = t[0] == L'-' || t[0] == L'+' ? 1 : 0;
    if (i == t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        // The bound is tested before the next digit goes in, so v ends near 10^16 at most and
        // cannot overflow a long long.
        if (t[i] < L'0' || t[i] > L'9' || v > 1'000'000'000'000'000LL) return false;
        v = v * 10 + (t[i] - L'0');
    }
    out = t[0] == L'-' ? -v : v;
    return true;
}

} // namespace

TPlainLaunch ParsePlainLaunch(const std::vector<std::wstring>& args, const std::wstring& launchLines) {
    TPlainLaunch l;
    if (!args.empty()) {
        l.hasArgument = true;
        l.file = args[0];
        long long v = 0;
        // A number is kept as the file name too, so 1234 sets both file and parent; 0 or a
        // negative number leaves parent at 0.
        if (ParseInt(args[0], v) && v > 0) l.parent = std::uintptr_t(v);
    }
    std::wstring target;
    std::size_t pos = 0;
    while (pos <= launchLines.size()) {
        std::size_t end = launchLines.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = launchLines.size();
        const std::wstring line = launchLines.substr(pos, end - pos);
        pos = end + 1;
        const auto eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring name = Trim(line.substr(0, eq)), value = line.substr(eq + 1);
        long long v = 0;
        // Repeated lines differ by name: the first usable command and the first non-empty
        // targetname stay, while the last mode wins. A number outside the range of int counts as
        // unreadable, so it is never cut down to another command.
        if (SameNoCase(name, L"command") && l.command == -1)
            l.command = ParseInt(value, v) && v >= INT32_MIN && v <= INT32_MAX ? int(v) : -1;
        else if (SameNoCase(name, L"mode"))
            l.immediate = SameNoCase(Trim(value), L"immediate");
        else if (SameNoCase(name, L"targetname") && target.empty())
            target = value;
    }
    l.targetName = (target.empty() ? std::wstring(L"Quorvane Code Editor") : target) + L" (Standard)";
    return l;
}

std::wstring PlainEditorTitle(const std::wstring& displayName, const std::wstring& connInfo,
                              const std::wstring& fileName) {
    std::wstring title = displayName;
    if (!connInfo.empty()) {
        const TConnInfo ci = TConnInfo::Parse(connInfo);
        std::wstring conn = ci.Get(L"server");
        const std::wstring user = ci.Get(L"username");
        // A user without a server is not shown, so username=sa alone adds no brackets.
        if (!conn.empty() && !user.empty()) conn += L" / " + user;
        if (!conn.empty()) title += L" - [" + conn + L"]";
    }
    return title + L" - " + (fileName.empty() ? std::wstring(L"Untitled") : fileName);
}

int PlainGutterWidth(int lineCount, int digitWidth) {
    // log10 of 0 has no finite value, so a count of 0 is taken as one line. For 1000 lines log10
    // is 3, which gives 4 digits, and with a digit width of 6 the gutter is 34.
    const int count = std::max(1, lineCount);
    const int digits = int(std::floor(std::log10(double(count)))) + 1;
    return digits * digitWidth + 10;
}

TPlainSearchOptions PlainSearchOptions(const TPlainSearchChoice& c) {
    TPlainSearchOptions o = 0;
    if (c.matchCase) o |= soMatchCase;
    if (c.wholeWord) o |= soWholeWord;
    if (c.backward) o |= soBackwards;
    if (c.fromHome) o |= soEntireScope;
    if (c.selectedOnly) o |= soSelectedOnly;
    if (c.ignoreNonSpacing) o |= soIgnoreNonSpacing;
    if (c.spaceCompress) o |= soSpaceCompress;
    if (c.regex) o |= soRegularExpression;
    if (c.prompt) o |= soPrompt;
    if (c.replace) o |= soReplace | (c.all ? soReplaceAll : 0);
    return o;
}

std::wstring PlainSearchPattern(const std::wstring& text, TPlainSearchOptions o, bool& asRegex) {
    asRegex = (o & soRegularExpression) != 0;
    // A pattern typed as a regular expression is passed on unchanged, even with the other two
    // options on.
    if (asRegex || !(o & (soSpaceCompress | soIgnoreNonSpacing))) return text;
    asRegex = true;
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A whole run of blanks becomes one class, so the pattern accepts a run of another length.
        // The continue also keeps the mark pattern from following it.
        if ((o & soSpaceCompress) && (c == L' ' || c == L'\t')) {
            while (i + 1 < text.size() && (text[i + 1] == L' ' || text[i + 1] == L'\t')) ++i;
            out += L"[ \\t]+";
            continue;
        }
        // wcschr also finds the terminating null of its list, so c is tested to keep a null
        // character from being escaped.
        if (std::wcschr(L"\\^$.|?*+()[]{}", c) && c) out += L'\\';
        out += c;
        // Marks that take no space of their own may follow any character.
        if (o & soIgnoreNonSpacing) out += L"\\p{Mn}*";
    }
    return out;
}

TTextEncoding DetectTextEncoding(const std::string& b) {
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return teUtf8Bom;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return teUtf16LE;
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') return teUtf16BE;
    // Plain ASCII is valid UTF-8 too but has no byte above 127, so it counts as ANSI. The cast is
    // needed where char is signed.
    const bool high = std::any_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
    return high && IsUtf8Valid(b) ? teUtf8 : teAnsi;
}

std::wstring DecodeText(const std::string& bytes, TTextEncoding enc, TAnsiDecode decodeAnsi) {
    switch (enc) {
        case teUtf8Bom:
            // The three bytes of the mark are skipped without a look, so enc must be what
            // DetectTextEncoding gave for these bytes; substr throws on a shorter text.
            return DecodeUtf8(std::string_view(bytes).substr(3));
        case teUtf8:
            return DecodeUtf8(bytes);
        case teUtf16LE:
        case teUtf16BE: {
            std::u16string u;
            // Starts after the mark and takes whole pairs, so an odd last byte is left out. In
            // little-endian order E9 00 gives 0x00E9.
            for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
                const auto lo = static_cast<unsigned char>(bytes[enc == teUtf16LE ? i : i + 1]);
                const auto hi = static_cast<unsigned char>(bytes[enc == teUtf16LE ? i + 1 : i]);
                u += char16_t(lo | hi << 8);
            }
            return Utf16ToWide(u.data(), u.size());
        }
        case teAnsi:
            break;
    }
    return decodeAnsi(bytes);
}

bool EncodeText(const std::wstring& text, TTextEncoding enc, TAnsiEncode encodeAnsi, std::string& out) {
    switch (enc) {
        case teUtf8Bom:
            out = "\xEF\xBB\xBF" + EncodeUtf8(text);
            return true;
        case teUtf8:
            out = EncodeUtf8(text);
            return true;
        case teUtf16LE:
        case teUtf16BE: {
            const std::u16string u = WideToUtf16(text);
            std::string s = enc == teUtf16LE ? "\xFF\xFE" : "\xFE\xFF";
            s.reserve(2 + u.size() * 2);
            for (char16_t c : u) {
                const char lo = char(c & 0xFF), hi = char(c >> 8);
                s += enc == teUtf16LE ? lo : hi;
                s += enc == teUtf16LE ? hi : lo;
            }
            out = std::move(s);
            return true;
        }
        case teAnsi:
            break;
    }
    // The result is built apart and moved to out only when nothing was lost, so on false the
    // caller still has the old contents.
    bool lossy = false;
    std::string s = encodeAnsi(text, lossy);
    if (lossy) return false;
    out = std::move(s);
    return true;
}

} // namespace qv
