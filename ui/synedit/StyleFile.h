// The user's colour styles ("scrivlet.clr"): named styles with colours and font, shared by
// every SQL lexer (styles of equal name take the common look). Text form, one section a style:
//   [Keyword]
//   Fore=#0000FF
//   Back=#FFFFFF
//   Bold=1
//   Italic=0
//   Font=Courier New
//   Size=10
// Loading is all or nothing: a malformed file raises EStyleFile and changes nothing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

class EStyleFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TStyleLook {
    std::wstring name; // "Keyword", as SqlStyleName gives them
    uint32_t fore = 0; // 0xRRGGBB
    uint32_t back = 0xFFFFFF;
    bool bold = false, italic = false;
    std::wstring font; // empty: the memo's default font
    int size = 0;      // points; 0: the default size
    bool operator==(const TStyleLook&) const = default;
};

class TStyleSet {
public:
    const std::vector<TStyleLook>& Styles() const noexcept { return FStyles; }
    const TStyleLook* Find(const std::wstring& name) const noexcept;
    void Put(const TStyleLook& look); // replaces the style of that name, or adds it

    // Parses the text form (UTF-8); on error EStyleFile names the line and the fault.
    static TStyleSet Parse(const std::string& utf8);
    std::string Format() const;
    // Replaces this set with the file's styles only when the whole file is valid.
    void LoadFile(const std::filesystem::path& file);
    // Writes beside the target and renames over it, so a reader never sees half a file.
    void SaveFile(const std::filesystem::path& file) const;

private:
    std::vector<TStyleLook> FStyles;
};

// The styles every SQL lexer has before the user's file is loaded (the T-SQL lexer's look):
// one entry per named style of SqlStyleName, "Marked block" included.
TStyleSet DesignSqlStyles();

} // namespace qv
