// A UTF-8 document in memory with its line table in bytes and UTF-16 units: the document of
// the portable tests and tools, and the reference the window's Scintilla document is held to.
#pragma once
#include <string>
#include <vector>
#include "ui/synedit/Utf16Index.h"

namespace qv {

class TTextModel : public ITextLines {
public:
    TTextModel() { Rebuild(); }
    explicit TTextModel(std::string utf8) : FText(std::move(utf8)) { Rebuild(); }

    const std::string& Text() const noexcept { return FText; }
    void SetText(std::string utf8);
    // Byte edits; positions are clamped to the text and moved out of a character.
    void Insert(std::ptrdiff_t pos, std::string_view utf8);
    void Delete(std::ptrdiff_t pos, std::ptrdiff_t len);

    std::ptrdiff_t ByteLength() const override { return std::ptrdiff_t(FText.size()); }
    int LineCount() const override { return int(FLineBytes.size()) - 1; }
    std::ptrdiff_t LineStartByte(int line) const override;
    std::ptrdiff_t LineStartUnit(int line) const override;
    int LineFromByte(std::ptrdiff_t pos) const override;
    int LineFromUnit(std::ptrdiff_t units) const override;
    std::string_view Bytes(std::ptrdiff_t pos, std::ptrdiff_t len) const override;

private:
    std::string FText;
    std::vector<std::ptrdiff_t> FLineBytes; // line starts, then the end of the text
    std::vector<std::ptrdiff_t> FLineUnits; // the same in UTF-16 units
    void Rebuild();
};

} // namespace qv
