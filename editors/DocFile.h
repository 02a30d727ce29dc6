// A document's file bytes and its text: the encoding and line format found on load and
// written again on save. Text in the editor always breaks lines with CR LF.
//   codings (the File Encoding menu's tags): 0 ANSI, 1 Unicode (UTF-16LE with BOM),
//   2 Swapped Unicode (UTF-16BE with BOM), 3 UTF-8 (with a BOM when the file had one)
//   line formats: 0 Default (as Windows), 1 Windows CR LF, 2 Macintosh CR, 3 Unix LF
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace qv {

enum TTextCoding { tcAnsi = 0, tcUnicode = 1, tcSwappedUnicode = 2, tcUtf8 = 3 };
enum TLineFormat { lfDefault = 0, lfWindows = 1, lfMac = 2, lfUnix = 3 };

// ANSI text in a code page (0: the system's ANSI code page). The portable default knows only
// Latin-1 and reads every code page as it; Windows installs its own over the system's tables.
// encode sets lossy when the code page cannot hold a character (never a best-fit stand-in).
struct TAnsiCodec {
    std::wstring (*decode)(const std::string& bytes, int codePage) = nullptr;
    std::string (*encode)(const std::wstring& text, int codePage, bool& lossy) = nullptr;
};
void SetAnsiCodec(const TAnsiCodec& codec);

struct TDocText {
    std::wstring text; // CR LF line breaks
    TTextCoding coding = tcUtf8;
    bool bom = false; // UTF-8 only: write the byte-order mark
    TLineFormat format = lfDefault;
    int codePage = 0; // ANSI only: the code page the text is read and written in (0: the system's)
};

// A BOM decides; else text that is valid UTF-8 with a non-ASCII byte is UTF-8; else ANSI. The
// line format is the first line break's (none: Default).
// codePage: the one ANSI text is read in.
TDocText DecodeDocBytes(const std::string& bytes, int codePage = 0);
// The same decision with the text as UTF-8 (CR LF line breaks) in utf8 and doc.text left empty:
// a UTF-8 or ASCII file keeps its bytes, only its line breaks are rewritten (the memo's own form,
// so a large file never passes through UTF-16).
// sized(n), when given, is called on this thread with the text's final size in bytes while the
// text is still being made (so the memo can make room for it at the same time).
TDocText DecodeDocBytesUtf8(const std::string& bytes, std::string& utf8, int codePage = 0,
                            const std::function<void(std::size_t)>& sized = {});
// The bytes of the text in its coding and line format. lossy: ANSI could not hold a character.
std::string EncodeDocText(const TDocText& doc, bool& lossy);

// The file read whole (ANSI in codePage); false with the reason when it cannot be read.
bool LoadDocFile(const std::wstring& fileName, TDocText& doc, std::wstring& error, int codePage = 0);
bool LoadDocFileUtf8(const std::wstring& fileName, TDocText& doc, std::string& utf8, std::wstring& error,
                     int codePage = 0, const std::function<void(std::size_t)>& sized = {});
// The file replaced whole (never half-written); false with the reason, the old file kept. ANSI
// text that its code page cannot hold is refused, never written with stand-ins.
bool SaveDocFile(const std::wstring& fileName, const TDocText& doc, std::wstring& error);

} // namespace qv
