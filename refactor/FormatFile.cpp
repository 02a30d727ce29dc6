/*
 * Formats SQL outside an editor. A file goes through Decode, the manager's FormatText,
 * WithLineEndsOf and Encode, and the coding that Decode finds is carried along so that the new
 * bytes have the form of the old ones. Plain texts go through the same engine with the header
 * switched off, and then either through PrefixLines or back to their own line ends.
 */
#include "refactor/FormatFile.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatManager.h"

namespace qv {

namespace {

enum TFileKind { fcUtf16Le, fcUtf8Bom, fcUtf8, fcAnsi };

bool Decode(const std::string& b, TFileKind& coding, std::wstring& text) {
    if (b.size() >= 2 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xFE) {
        // An odd length would leave half a UTF-16 unit over, so such a file is refused.
        if (b.size() % 2) return false;
        coding = fcUtf16Le;
        text = Utf16ToWide(reinterpret_cast<const char16_t*>(b.data() + 2), (b.size() - 2) / 2);
        return true;
    }
    if (b.size() >= 2 && uint8_t(b[0]) == 0xFE && uint8_t(b[1]) == 0xFF) return false; // big-endian: not written back
    if (b.size() >= 3 && uint8_t(b[0]) == 0xEF && uint8_t(b[1]) == 0xBB && uint8_t(b[2]) == 0xBF) {
        if (!IsUtf8Valid(std::string_view(b).substr(3))) return false;
        coding = fcUtf8Bom;
        text = DecodeUtf8(std::string_view(b).substr(3));
        return true;
    }
    // This test has to come before the ANSI one: plain 7-bit text passes it, and UTF-8 letters
    // would otherwise be read as several ANSI characters.
    if (IsUtf8Valid(b)) {
        coding = fcUtf8;
        text = DecodeUtf8(b);
        return true;
    }
    coding = fcAnsi;
    text = AnsiDecode(b);
    return AnsiEncode(text) == b; // what cannot be written back as it was is not touched
}

// The file's bytes in its own coding; false when its code page cannot hold the formatted text.
bool Encode(const std::wstring& text, TFileKind coding, std::string& bytes) {
    // Indexed by TFileKind, so the entries must stay in the enum's order.
    static constexpr TFileCoding kCodings[] = {{1200, true}, {65001, true}, {65001, false}, {0, false}};
    return EncodeFileText(text, kCodings[coding], bytes).empty();
}

} // namespace

TFormatFileResult FormatSqlFileWith(TFormatManager& m, const std::wstring& fileName) {
    std::string bytes;
    std::error_code ec;
    const std::filesystem::path path(fileName);
    if (fileName.empty() || !std::filesystem::is_regular_file(path, ec) || !LoadFileBytes(fileName, bytes))
        return ffNotRead;
    TFileKind coding = fcUtf8;
    std::wstring text;
    if (!Decode(bytes, coding, text)) return ffNotRead;
    TFormatRun run;
    std::string out;
    if (!Encode(WithLineEndsOf(text, m.FormatText(text, run)), coding, out)) return ffNotWritten;
    // A text that comes out byte for byte the same is a success without a write.
    if (out == bytes) return ffFormatted;
    // A failed write never leaves half a script behind, and a read-only file is not touched.
    return WriteUserFile(fileName, out).empty() ? ffFormatted : ffNotWritten;
}

std::wstring FormatSqlTextWith(TFormatManager& m, const std::wstring& sql, const wchar_t* linePrefix) {
    TFormatRun run;
    run.noHeader = true;
    return PrefixLines(m.FormatText(sql, run), linePrefix);
}

bool FormatWithStyle(TPrefRoot* root, const std::wstring& caption, const std::wstring& batchDelim, std::wstring& text,
                     TFormatManager* own) {
    TFormatRulesPref* style = FindFormatStyle(root, caption);
    if (!style) return false;
    std::unique_ptr<TFormatManager> made;
    // own serves only when it was made for this very style object; otherwise made keeps the new
    // manager alive until the function returns.
    TFormatManager* m = own && own->rules == style ? own : (made = std::make_unique<TFormatManager>(style)).get();
    TFormatRun run;
    run.noHeader = true;
    run.batchDelim = batchDelim;
    text = WithLineEndsOf(text, m->FormatText(text, run));
    return true;
}

std::wstring PrefixLines(const std::wstring& out, const wchar_t* linePrefix) {
    // The lines of the result, CR LF or LF ended.
    std::vector<std::wstring> lines;
    size_t s = 0;
    // A start equal to the size is let in and ends the loop without adding a line, so a final line
    // break yields no empty line: "a\r\nb\n" gives a and b.
    while (s <= out.size()) {
        size_t e = out.find(L'\n', s);
        if (e == std::wstring::npos) {
            if (s < out.size()) lines.push_back(out.substr(s));
            break;
        }
        size_t ce = e > s && out[e - 1] == L'\r' ? e - 1 : e;
        lines.push_back(out.substr(s, ce - s));
        s = e + 1;
    }
    std::wstring r;
    if (linePrefix) {
        // The break goes before every line but the first, so nothing follows the last one.
        for (size_t k = 0; k < lines.size(); ++k) r += (k ? L"\r\n" : L"") + std::wstring(linePrefix) + lines[k];
    } else {
        for (const auto& l : lines) r += l + L"\r\n";
    }
    return r;
}

} // namespace qv
