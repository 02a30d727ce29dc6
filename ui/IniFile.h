// A text ini file in the Windows private-profile format, read whole and written back whole:
// "[section]" lines, "key=value" entries, names matched ignoring ASCII case, integers in
// decimal, Booleans as 1 or 0. Sections and entries keep their order; lines that are not
// entries (comments) stay where they were. No Win32 here.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

class EIniFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
public:
    // Reads the file; a missing file gives an empty one. EIniFile when it exists but cannot be
    // read.
    explicit TIniFile(std::wstring fileName);

    const std::wstring& FileName() const noexcept { return FFileName; }
    bool SectionExists(const std::wstring& section) const;
    bool ValueExists(const std::wstring& section, const std::wstring& key) const;
    // Values are trimmed of blanks and one pair of enclosing double quotes, as the system reads
    // them.
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) const;
    // The default for a missing value or one that is not a whole decimal 32-bit integer.
    std::int32_t ReadInteger(const std::wstring& section, const std::wstring& key, std::int32_t def) const;
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool def) const;
    std::vector<std::wstring> ReadSection(const std::wstring& section) const; // the keys

    // A value with a line break is refused (EIniFile): it would split the entry. Every value is
    // written with its passwords masked (foundation/PwdMask.h): no secret reaches this file.
    void WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void WriteInteger(const std::wstring& section, const std::wstring& key, std::int32_t value);
    void WriteBool(const std::wstring& section, const std::wstring& key, bool value);
    void EraseSection(const std::wstring& section);
    void DeleteKey(const std::wstring& section, const std::wstring& key);

    // Writes the file (UTF-16LE with its byte-order mark) through a temporary file renamed
    // over it, so a failed write leaves the old file whole. EIniFile on failure. Nothing is
    // written when nothing changed.
    void UpdateFile();
    std::wstring Text() const; // the file's text as UpdateFile writes it

private:
    struct TLine {
        std::wstring key;   // empty for a line that is not an entry
        std::wstring value; // the raw value, or the whole line when not an entry
    };
    struct TSection {
        std::wstring name;
        std::vector<TLine> lines;
    };
    const TSection* Find(const std::wstring& section) const;
    TSection& Obtain(const std::wstring& section);
    void Parse(const std::wstring& text);

    std::wstring FFileName;
    std::vector<TLine> FHead; // lines before the first section
    std::vector<TSection> FSections;
    bool FModified = false;
};

} // namespace qv
