// The plain editor's rules that need no window: its launch input, its title, the line-number
// gutter's width, the search options its find dialog gives, and the text of its files, read
// and written back in the encoding the file had.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// What the program was started with: argument 1 and the launch lines of standard input (read
// only when it is a redirected file).
struct TPlainLaunch {
    std::uintptr_t parent = 0; // argument 1 as a decimal number; 0 when none or not a number
    std::wstring file;         // argument 1 as it stands (opened in the normal start)
    bool hasArgument = false;
    int command = -1;        // "command": the engine command of the immediate mode
    bool immediate = false;  // "mode" is "immediate" (any case)
    std::wstring targetName; // "targetname" or "Quorvane Code Editor", then " (Standard)"
};
TPlainLaunch ParsePlainLaunch(const std::vector<std::wstring>& args, const std::wstring& launchLines);

// The window title: the display name, " - [" server (" / " user) "]" when a connection is
// known (from the engine's connection text, "server=..;username=.."), then " - " and the file
// name or "Untitled".
std::wstring PlainEditorTitle(const std::wstring& displayName, const std::wstring& connInfo,
                              const std::wstring& fileName);

// The gutter's width for a line count: its digits times the digit width, plus 10.
int PlainGutterWidth(int lineCount, int digitWidth);

// The find dialog's choices and the search options they give.
enum TPlainSearchOption : uint16_t {
    soBackwards = 1 << 0,
    soEntireScope = 1 << 1,
    soIgnoreNonSpacing = 1 << 2,
    soMatchCase = 1 << 3,
    soPrompt = 1 << 4,
    soRegularExpression = 1 << 5,
    soReplace = 1 << 6,
    soReplaceAll = 1 << 7,
    soSelectedOnly = 1 << 8,
    soSpaceCompress = 1 << 9,
    soWholeWord = 1 << 10,
};
using TPlainSearchOptions = uint16_t;
struct TPlainSearchChoice {
    bool matchCase = false, wholeWord = false, backward = false, fromHome = true, selectedOnly = false;
    bool ignoreNonSpacing = false, spaceCompress = false, regex = false, prompt = false;
    bool replace = false, all = false; // "Search and replace"; ended by "Replace all"
};
TPlainSearchOptions PlainSearchOptions(const TPlainSearchChoice& c);
// Find Next: the last options, on from the caret over the whole text.
inline TPlainSearchOptions PlainFindNextOptions(TPlainSearchOptions last) {
    return TPlainSearchOptions(last & ~(soEntireScope | soSelectedOnly));
}
// The text a search looks for as a regular expression, when space compression or the options
// need one: a literal is escaped, and with space compression every run of blanks matches any
// run of blanks. Empty `asRegex` means the text is searched as it stands.
std::wstring PlainSearchPattern(const std::wstring& text, TPlainSearchOptions o, bool& asRegex);

// The encodings a text file can have; a file is written back in the one it was read in.
enum TTextEncoding : uint8_t { teAnsi, teUtf8, teUtf8Bom, teUtf16LE, teUtf16BE };
// By the byte-order mark, else UTF-8 when the bytes are valid UTF-8 with a character above
// 127, else the ANSI code page.
TTextEncoding DetectTextEncoding(const std::string& bytes);
// decodeAnsi / encodeAnsi convert the ANSI code page (the system's; tests pass their own).
using TAnsiDecode = std::wstring (*)(const std::string&);
using TAnsiEncode = std::string (*)(const std::wstring&, bool& lossy);
std::wstring DecodeText(const std::string& bytes, TTextEncoding enc, TAnsiDecode decodeAnsi);
// False (nothing written to `out`) when the text has characters the encoding cannot hold: an
// ANSI file with such characters is then saved as UTF-8 with a mark instead (see the caller).
bool EncodeText(const std::wstring& text, TTextEncoding enc, TAnsiEncode encodeAnsi, std::string& out);

} // namespace qv
