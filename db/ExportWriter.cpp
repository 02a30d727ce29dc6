// The export writer over a C-runtime file or a string. Truncation for RestoreSize needs the
// descriptor of the open file (the file is held exclusively, so it cannot be reopened by name).
#include "db/ExportWriter.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qv {

namespace {

bool TruncateFile(std::FILE* f, int64_t size) {
    // Bytes still in the stream buffer would otherwise be written after the cut and make the file
    // grow again.
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _chsize_s(_fileno(f), size) == 0;
#else
    return ::ftruncate(fileno(f), off_t(size)) == 0;
#endif
}

std::string Utf16Bytes(const std::u16string& u, bool bigEndian) {
    std::string b(u.size() * 2, '\0');
    for (size_t i = 0; i < u.size(); ++i) {
        // Splitting by value makes the result independent of the machine's byte order: U+20AC
        // gives AC 20, or 20 AC when bigEndian is set.
        const char lo = char(u[i] & 0xFF), hi = char(u[i] >> 8);
        b[2 * i] = bigEndian ? hi : lo;
        b[2 * i + 1] = bigEndian ? lo : hi;
    }
    return b;
}

// Names the first character the code page lacks, so the user sees what to change.
std::wstring LossText(const std::wstring& s, int cp) {
    std::wstring what;
    // Steps by whole code points, with adv set by CodePointAt, so that a surrogate pair is tested
    // and shown as one character. If no single character proves lossy, the message simply leaves
    // out the detail.
    for (std::size_t i = 0; i < s.size();) {
        std::size_t adv = 1;
        const std::uint32_t c = CodePointAt(s, i, adv);
        bool lossy = false;
        WideToCodePage(s.substr(i, adv), unsigned(cp), lossy);
        if (lossy) {
            wchar_t hex[16];
            std::swprintf(hex, 16, L"U+%04X", unsigned(c));
            what = L" (\"" + s.substr(i, adv) + L"\", " + hex + L")";
            break;
        }
        i += adv;
    }
    const std::wstring page = cp ? L"code page " + std::to_wstring(cp) : L"the ANSI code page";
    return L"The data holds a character" + what + L" that " + page +
           L" cannot store; choose UTF-8 or Unicode to keep every character.";
}

} // namespace

// cp must be set before Open runs, because Open chooses the signature by it.
TExportWriter::TExportWriter(const std::wstring& fileName, int codePage) : cp(codePage) { Open(fileName); }

TExportWriter::~TExportWriter() = default; // out_ abandons a file not committed

bool TExportWriter::IsUnicode() { return cp == 1200 || cp == 1201 || cp == 65001; }

// The write methods all end here. The stream is checked before the length, so even an empty write
// after Commit raises an error.
void TExportWriter::Raw(const void* data, size_t bytes) {
    if (!hasStream_) throw EExportFileError("The export writer has no open stream");
    if (bytes == 0) return;
    if (file_) {
        if (std::fwrite(data, 1, bytes, file_) != bytes) throw EExportFileError("Cannot write to the export file");
    } else {
        mem_.append(static_cast<const char*>(data), bytes);
    }
}

int64_t TExportWriter::StreamSize() const {
    if (!file_) return int64_t(mem_.size());
    std::fflush(file_);
    // The position equals the size only while the stream stands at its end; Body and RestoreSize
    // seek back there for this reason.
    const long pos = std::ftell(file_); // writes always happen at the end
    return pos < 0 ? 0 : int64_t(pos);
}

// The bytes are taken as text in the system ANSI code page. A Unicode target gets them converted,
// while other code pages get them unchanged.
void TExportWriter::WriteStr(const std::string& s) {
    if (IsUnicode())
        WriteWideStr(SysSeams().ansiToWide(s));
    else
        Raw(s.data(), s.size());
}

// The buffer is treated as text too: with a Unicode code page its bytes are re-encoded, not
// copied.
void TExportWriter::WriteBuf(const void* data, size_t bytes) {
    if (IsUnicode())
        WriteStr(std::string(static_cast<const char*>(data), bytes));
    else
        Raw(data, bytes);
}

void TExportWriter::WriteWideStr(const std::wstring& s) {
    switch (cp) {
        case 1200:
        case 1201: {
            const std::string b = Utf16Bytes(WideToUtf16(s), cp == 1201);
            Raw(b.data(), b.size());
            break;
        }
        case 65001: {
            const std::string b = EncodeUtf8(s);
            Raw(b.data(), b.size());
            break;
        }
        default: { // 0: the system ANSI code page
            bool lossy = false;
            const std::string b = WideToCodePage(s, unsigned(cp), lossy);
            // Raised before Raw, so nothing of the failing string reaches the stream.
            if (lossy) throw EExportFileError(EncodeUtf8(LossText(s, cp)));
            Raw(b.data(), b.size());
        }
    }
}

void TExportWriter::WriteWideBuf(const char16_t* units, size_t count) {
    if (cp == 1200) {
        const std::string b = Utf16Bytes(std::u16string(units, count), false);
        Raw(b.data(), b.size());
    } else {
        WriteWideStr(Utf16ToWide(units, count));
    }
}

void TExportWriter::WriteWideBuf(const wchar_t* units, size_t count) {
    // Where wchar_t has two bytes, as on Windows, the units already are UTF-16 and can be passed
    // on directly; a four-byte wchar_t needs the conversion below.
    if (cp == 1200 && sizeof(wchar_t) == 2) {
        WriteWideBuf(reinterpret_cast<const char16_t*>(units), count);
    } else {
        WriteWideStr(std::wstring(units, count));
    }
}

void TExportWriter::NewLine(int count) {
    // Goes through WriteStr so that the line break is encoded like the text: in code page 1200 it
    // takes four bytes, 0D 00 0A 00.
    for (int i = 0; i < count; ++i) WriteStr("\r\n");
}

// There is one mark, which a later call replaces. RestoreSize does not clear it, so the same point
// can be restored repeatedly.
void TExportWriter::SaveSize() { FSaveSize = StreamSize(); }

void TExportWriter::RestoreSize() {
    if (!hasStream_) throw EExportFileError("The export writer has no open stream");
    if (file_) {
        if (!TruncateFile(file_, FSaveSize)) throw EExportFileError("Cannot cut back the export file");
        // Truncation does not move the file position; a write from the old position would leave a
        // gap of zero bytes.
        std::fseek(file_, 0, SEEK_END);
    } else if (mem_.size() > size_t(FSaveSize)) {
        mem_.resize(size_t(FSaveSize));
    }
}

void TExportWriter::Open(const std::wstring& fileName) {
    out_.Abandon();
    file_ = nullptr;
    mem_.clear();
    hasStream_ = false;
    sgn = 0;
    if (!fileName.empty()) {
        // The new version beside the file, readable for GetText; the file itself stays as it was
        // until Commit.
        const std::wstring error = out_.Open(fileName);
        if (!error.empty()) throw EExportFileError(EncodeUtf8(error));
        file_ = out_.File();
        // Exports write a line at a time: a larger stream buffer saves most of the system calls.
        std::setvbuf(file_, nullptr, _IOFBF, size_t(1) << 18);
        // Set before the signature, since Raw refuses to write without a stream.
        hasStream_ = true;
        // Only files get a signature. sgn holds its length in bytes, which Body skips; in memory
        // it stays 0.
        switch (cp) {
            case 1200:
                Raw("\xFF\xFE", 2), sgn = 2;
                break;
            case 1201:
                Raw("\xFE\xFF", 2), sgn = 2;
                break;
            case 65001:
                Raw("\xEF\xBB\xBF", 3), sgn = 3;
                break;
            default:
                break;
        }
    } else {
        hasStream_ = true;
    }
    // The first mark lies just behind the signature, so RestoreSize without an earlier SaveSize
    // empties the text but keeps the signature.
    FSaveSize = StreamSize();
}

void TExportWriter::Commit() {
    if (!file_) return;
    // Cleared before the commit, so that after success or failure further writes and reads raise
    // an error and a second Commit does nothing. Text needed from GetText must be fetched earlier.
    file_ = nullptr;
    hasStream_ = false;
    const std::wstring error = out_.Commit();
    if (!error.empty()) throw EExportFileError(EncodeUtf8(error));
}

std::string TExportWriter::Body() {
    if (!hasStream_) throw EExportFileError("The export writer has no open stream");
    // StreamSize also flushes, which the C library requires between writing and reading on one
    // stream; the seek after the read serves the way back to writing.
    const int64_t size = StreamSize() - sgn;
    if (size <= 0) return {};
    if (!file_) return mem_.substr(sgn);
    std::string b(size_t(size), '\0');
    std::fseek(file_, sgn, SEEK_SET);
    const size_t got = std::fread(b.data(), 1, b.size(), file_);
    b.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return b;
}

std::string TExportWriter::GetAnsiText() {
    // GetText and GetAnsiText call each other, but for different code pages: this direction is for
    // UTF-16 only, the other for code pages that are not Unicode. Changing one condition alone
    // could make them recurse without end.
    if (cp == 1200 || cp == 1201) return SysSeams().wideToAnsi(GetText());
    std::string b = Body();
    if (cp == 65001) return SysSeams().wideToAnsi(DecodeUtf8(b));
    return b;
}

std::wstring TExportWriter::GetText() {
    if (cp == 1200 || cp == 1201) {
        const std::string b = Body();
        if (b.size() < 2) return {};
        // An odd last byte is dropped by the division.
        std::u16string u(b.size() / 2, u'\0');
        for (size_t i = 0; i < u.size(); ++i) {
            // Without the unsigned casts, bytes from 80 up could be negative where char is signed
            // and would spoil the upper half of the unit. In code page 1201 the bytes 20 AC give
            // 0x20AC.
            const auto b0 = uint8_t(b[2 * i]), b1 = uint8_t(b[2 * i + 1]);
            u[i] = cp == 1201 ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        }
        return Utf16ToWide(u.data(), u.size());
    }
    if (cp == 65001) return DecodeUtf8(Body());
    return SysSeams().ansiToWide(GetAnsiText());
}

// An empty fileName gives a writer that collects in memory, where Commit has no effect.
PExportWriter MakeExportWriter(const std::wstring& fileName, int cp) {
    return std::make_shared<TExportWriter>(fileName, cp);
}

} // namespace qv
