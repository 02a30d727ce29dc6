// The small SQL tokenizer scripts get from Connection.ParseSQL: one token per GetToken call
// over a copy of the text, with the identifier quoting of the database kind, SQL strings (the N
// prefix; MySQL's backslash escapes), both comment forms, numbers and the two-character
// operators that matter. It does not classify tokens and never fails: at the end of the text
// every call returns the empty string. A script class (published Position).
#pragma once
#include <string>

#include "foundation/Kinds.h"
#include "ui/rtti/Classes.h"

namespace qv {

class TSQLParser : public TPersistent {
    QV_CLASS(TSQLParser, TPersistent)
public:
    TSQLParser(const std::wstring& text, TDbType dbType, bool skipComments);
    TSQLParser() : TSQLParser(L"", dbOracle, true) {}
    std::wstring GetToken();
    // Characters [start, end) (0-based, clamped: start below 0 is 0, end past the text or
    // below 0 is the text's length); empty when start is not below both.
    std::wstring GetFragment(int startPos = 0, int endPos = -1) const;
    // The text from the first token after the next AS to the end; empty without an AS.
    std::wstring GetViewBody();
    int GetPosition() const { return int(FCur); }
    // Clamped to the text (the read position never leaves it).
    void SetPosition(int p);

private:
    std::u16string FText; // UTF-16, as scripts count characters; a zero ends it
    char16_t FDelim;
    bool FSkipComments;
    std::size_t FCur = 0;
    char16_t At(std::size_t i) const { return i < FText.size() ? FText[i] : char16_t(0); }
};

} // namespace qv
