// A document's file bytes and its text: the encoding and line format found on load and
// written again on save. Text in the editor always breaks lines with CR LF.
//   codings (the File Encoding menu's tags): 0 ANSI, 1 Unicode (UTF-16LE with BOM),
//   2 Swapped Unicode (UTF-16BE with BOM), 3 UTF-8 (with a BOM when the file had one)
//   line formats: 0 Default (as Windows), 1 Windows CR LF, 2 Macintosh CR, 3 Unix LF
#pragma once
#include <string>

namespace qv {

enum TTextCoding { tcAnsi = 0, tcUnicode = 1, tcSwappedUnicode = 2, tcUtf8 = 3 };
enum TLineFormat { lfDefault = 0, lfWindows = 1, lfMac = 2, lfUnix = 3 };

// ANSI in the system's code page; the portable default is Latin-1 (Windows installs its own).
struct TAnsiCodec {
    std::wstring (*decode)(const std::string& bytes) = nullptr;
    std::string (*encode)(const std::wstring& text, bool& lossy) = nullptr;
};
void SetAnsiCodec(const TAnsiCodec& codec);

struct TDocText {
    std::wstring text; // CR LF line breaks
    TTextCoding coding = tcUtf8;
    bool bom = false;  // UTF-8 only: write the byte-order mark
    TLineFormat format = lfDefault;
};

// A BOM decides; else text that is valid UTF-8 with a non-ASCII byte is UTF-8; else ANSI. The
// line format is the first line break's (none: Default).
TDocText DecodeDocBytes(const std::string& bytes);
// The bytes of the text in its coding and line format. lossy: ANSI could not hold a character.
std::string EncodeDocText(const TDocText& doc, bool& lossy);

// The file read whole; false with the reason when it cannot be read.
bool LoadDocFile(const std::wstring& fileName, TDocText& doc, std::wstring& error);
// The file replaced whole (never half-written); false with the reason, the old file kept.
bool SaveDocFile(const std::wstring& fileName, const TDocText& doc, std::wstring& error);

} // namespace qv
