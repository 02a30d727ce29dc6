/*
 * Adapts the SQL lexer to the interface Scintilla calls for styling and folding. Lex runs the
 * lexer over the changed range, keeps the styles in FStyles and hands the styled part to the
 * document; Fold then reads those same styles to set the fold levels, so it depends on Lex having
 * covered the range. Both keep state between calls, which lets them resume at a changed line
 * instead of the start of the text. Exceptions are caught in both, since none may pass into
 * Scintilla.
 */
#include "ui/synedit/win/SqlILexer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include "ILexer.h"
#include "Scintilla.h"
#include "foundation/Errors.h"
#include "ui/synedit/SqlFold.h"

namespace qv {

namespace {

// The lexer's view of a Scintilla document: bytes and line starts only.
class TDocLines : public ITextLines {
public:
    explicit TDocLines(Scintilla::IDocument* doc) : FDoc(doc) {}
    std::ptrdiff_t ByteLength() const override { return FDoc->Length(); }
    // The end of the text lies on the last line, so "a\nb" gives 2 and an empty document 1.
    int LineCount() const override { return int(FDoc->LineFromPosition(FDoc->Length())) + 1; }
    std::ptrdiff_t LineStartByte(int line) const override {
        // A line past the last starts at the end of the text, so line + 1 can be asked for on the
        // last line too.
        return line >= LineCount() ? FDoc->Length() : FDoc->LineStart(line);
    }
    std::ptrdiff_t LineStartUnit(int) const override { return 0; } // not needed for lexing
    int LineFromByte(std::ptrdiff_t pos) const override { return int(FDoc->LineFromPosition(pos)); }
    int LineFromUnit(std::ptrdiff_t) const override { return 0; }
    std::string_view Bytes(std::ptrdiff_t pos, std::ptrdiff_t len) const override {
        // BufferPointer gives the text in one piece; the view holds only until the document
        // changes.
        return std::string_view(FDoc->BufferPointer() + pos, std::size_t(len));
    }

private:
    // Not owned; Lex and Fold each make this view anew from the document they are given.
    Scintilla::IDocument* FDoc;
};

class TSqlILexer final : public Scintilla::ILexer5 {
public:
    explicit TSqlILexer(TSqlDialect d) : FLexer(d) {
        FName = "qvsql-";
        // Names are narrowed one character at a time, which keeps them whole only while they are
        // ASCII.
        for (const wchar_t* p = SqlDialectInfo(d).name; *p; ++p) FName.push_back(char(*p));
        for (int i = 0; i < ssCount; ++i) {
            std::string n;
            for (const wchar_t* p = SqlStyleName(i); *p; ++p) n.push_back(char(*p));
            FStyleNames.push_back(n);
        }
    }
    int SCI_METHOD Version() const override { return Scintilla::lvRelease5; }
    // The object must come from new, and nothing may touch it after this call.
    void SCI_METHOD Release() override { delete this; }
    // "fold": "0" leaves the fold levels to the memo's owner (regions of its own), else the
    // blocks of the SQL fold.
    const char* SCI_METHOD PropertyNames() override { return "fold"; }
    int SCI_METHOD PropertyType(const char*) override { return 0; }
    const char* SCI_METHOD DescribeProperty(const char*) override { return ""; }
    Sci_Position SCI_METHOD PropertySet(const char* key, const char* value) override {
        // -1 tells Scintilla that nothing has to be styled again; a position of 0 or more is where
        // it starts over.
        if (!key || std::string_view(key) != "fold") return -1;
        const bool on = !value || std::string_view(value) != "0";
        if (on == FFoldOn) return -1;
        FFoldOn = on;
        FFold.clear();
        return 0; // from the start: levels are set again, or left alone
    }
    const char* SCI_METHOD DescribeWordListSets() override { return ""; }
    Sci_Position SCI_METHOD WordListSet(int, const char*) override { return -1; }
    void SCI_METHOD Lex(Sci_PositionU startPos, Sci_Position lengthDoc, int, Scintilla::IDocument* doc) override {
        try {
            TDocLines lines(doc);
            // What the lexer knew from the changed line on no longer holds; the lines before it
            // keep their states.
            FLexer.Invalidate(lines.LineFromByte(Sci_Position(startPos)));
            const std::ptrdiff_t first =
                FLexer.Lex(lines, Sci_Position(startPos), Sci_Position(startPos) + lengthDoc, FStyles);
            const std::ptrdiff_t end = FLexer.LexedEnd();
            // The lexer itself says which bytes it styled, from first to LexedEnd, and only those
            // are handed over. None means there is nothing to set.
            if (end <= first) return;
            doc->StartStyling(first);
            doc->SetStyles(end - first, reinterpret_cast<const char*>(FStyles.data() + first));
            for (int l = lines.LineFromByte(first); l <= lines.LineFromByte(end - 1); ++l)
                doc->SetLineState(l, FLexer.LineStateHash(l + 1));
        } catch (...) {
            // Styles stay as they were; Scintilla asks again on the next change.
            ReportCaught(L"TSqlILexer.Lex");
        }
    }
    // Fold levels from the styles Lex just made: each line's level is the block depth at its
    // start, a line that opens blocks is a header.
    void SCI_METHOD Fold(Sci_PositionU startPos, Sci_Position length, int, Scintilla::IDocument* doc) override {
        if (!FFoldOn) return;
        try {
            TDocLines lines(doc);
            // Never past the styles made so far, as they are read beside the text below.
            const std::ptrdiff_t end =
                std::min<std::ptrdiff_t>(Sci_Position(startPos) + length, std::ptrdiff_t(FStyles.size()));
            // The first line starts at depth 0 and outside a comment.
            if (FFold.empty()) FFold.push_back({});
            // From the range's first line, or from the last line whose start state is known.
            int line = std::min(lines.LineFromByte(Sci_Position(startPos)), int(FFold.size()) - 1);
            const int last = lines.LineFromByte(std::max<std::ptrdiff_t>(end - 1, 0));
            FFold.resize(std::size_t(line) + 1);
            for (; line <= last; ++line) {
                const std::ptrdiff_t b0 = lines.LineStartByte(line), b1 = std::min(lines.LineStartByte(line + 1), end);
                // The styles end before this line starts, so it can't be folded yet.
                if (b1 < b0) break;
                const TFoldStart at = FFold[std::size_t(line)];
                bool commentAfter = false;
                const std::string_view text = lines.Bytes(b0, b1 - b0);
                const int delta = SqlFoldDelta(text, FStyles.data() + b0, at.comment, commentAfter);
                const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
                // At depth 1 a line opening one block gets base + 1 and the header flag, and the
                // next line base + 2. A line that closes a block keeps the depth it started with,
                // so it folds away with the block.
                doc->SetLevel(line, (SC_FOLDLEVELBASE + at.depth) | (delta > 0 ? SC_FOLDLEVELHEADERFLAG : 0) |
                                        (blank ? SC_FOLDLEVELWHITEFLAG : 0));
                // Entry line + 1, which the next round reads. A block end without a beginning
                // stops at depth 0 instead of going below the base level.
                FFold.push_back({std::max(0, at.depth + delta), commentAfter});
            }
        } catch (...) {
            // Levels stay as they were; Scintilla asks again on the next change.
            ReportCaught(L"TSqlILexer.Fold");
        }
    }
    void* SCI_METHOD PrivateCall(int, void*) override { return nullptr; }
    int SCI_METHOD LineEndTypesSupported() override { return SC_LINE_END_TYPE_DEFAULT; }
    // No substyles are offered: allocation is refused, and the two mappings below return each
    // style number unchanged.
    int SCI_METHOD AllocateSubStyles(int, int) override { return -1; }
    int SCI_METHOD SubStylesStart(int) override { return -1; }
    int SCI_METHOD SubStylesLength(int) override { return 0; }
    int SCI_METHOD StyleFromSubStyle(int subStyle) override { return subStyle; }
    int SCI_METHOD PrimaryStyleFromStyle(int style) override { return style; }
    void SCI_METHOD FreeSubStyles() override {}
    void SCI_METHOD SetIdentifiers(int, const char*) override {}
    int SCI_METHOD DistanceToSecondaryStyles() override { return 0; }
    const char* SCI_METHOD GetSubStyleBases() override { return ""; }
    int SCI_METHOD NamedStyles() override { return ssCount; }
    const char* SCI_METHOD NameOfStyle(int style) override {
        // The pointer goes into FStyleNames, which is filled in the constructor and not changed
        // later, so it holds as long as the lexer.
        return style >= 0 && style < ssCount ? FStyleNames[std::size_t(style)].c_str() : "";
    }
    const char* SCI_METHOD TagsOfStyle(int) override { return ""; }
    const char* SCI_METHOD DescriptionOfStyle(int) override { return ""; }
    const char* SCI_METHOD GetName() override { return FName.c_str(); }
    int SCI_METHOD GetIdentifier() override { return 0; }
    const char* SCI_METHOD PropertyGet(const char* key) override {
        return key && std::string_view(key) == "fold" ? (FFoldOn ? "1" : "0") : "";
    }

private:
    TSqlLexer FLexer;
    // One style per byte, indexed by position in the whole document, not in the range last lexed.
    std::vector<uint8_t> FStyles;
    struct TFoldStart {
        int depth = 0;
        bool comment = false; // inside a block comment
    };
    std::vector<TFoldStart> FFold; // FFold[i]: the fold state at line i's start, as far as folded
    bool FFoldOn = true;
    std::string FName;
    std::vector<std::string> FStyleNames;
};

} // namespace

Scintilla::ILexer5* CreateSqlILexer(TSqlDialect dialect) { return new TSqlILexer(dialect); }

} // namespace qv
