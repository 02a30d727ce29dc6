#include "ui/vcl/EditMask.h"

#include <cwctype>

#include "foundation/TextRules.h"

namespace qv {

TEditMask::TEditMask(const std::wstring& mask) {
    // the mask ends at the first ";" that is not escaped
    std::size_t end = mask.size();
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == L'\\') {
            ++i;
            continue;
        }
        if (mask[i] == L';') {
            end = i;
            break;
        }
    }
    if (end < mask.size()) {
        const std::wstring rest = mask.substr(end + 1);
        const std::size_t semi = rest.find(L';');
        const std::wstring save = rest.substr(0, semi);
        if (save == L"0") FSaveLiterals = false;
        if (semi != std::wstring::npos && semi + 1 < rest.size()) FBlank = rest[semi + 1];
    }
    int caseMode = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const wchar_t c = mask[i];
        TKind k = kLiteral;
        wchar_t lit = 0;
        switch (c) {
            case L'>':
                caseMode = 1;
                continue;
            case L'<':
                if (i + 1 < end && mask[i + 1] == L'>') {
                    ++i;
                    caseMode = 0;
                } else {
                    caseMode = 2;
                }
                continue;
            case L'\\':
                if (i + 1 >= end) continue;
                lit = mask[++i];
                break;
            case L'0':
                k = kDigit;
                break;
            case L'9':
                k = kDigitOpt;
                break;
            case L'#':
                k = kDigitSign;
                break;
            case L'L':
                k = kLetter;
                break;
            case L'l':
                k = kLetterOpt;
                break;
            case L'A':
                k = kAlnum;
                break;
            case L'a':
                k = kAlnumOpt;
                break;
            case L'C':
                k = kAny;
                break;
            case L'c':
                k = kAnyOpt;
                break;
            default:
                lit = c;
                break;
        }
        FSlots.push_back({k, lit, caseMode});
        FText += k == kLiteral ? lit : FBlank;
    }
}

bool TEditMask::Editable(int pos) const {
    return pos >= 0 && pos < int(FSlots.size()) && FSlots[std::size_t(pos)].kind != kLiteral;
}

int TEditMask::NextEditable(int pos) const {
    while (pos < int(FSlots.size()) && !Editable(pos)) ++pos;
    return pos;
}

int TEditMask::PriorEditable(int pos) const {
    while (pos >= 0 && !Editable(pos)) --pos;
    return pos;
}

bool TEditMask::Takes(const TSlot& s, wchar_t& ch) const {
    bool ok = false;
    switch (s.kind) {
        case kLiteral:
            return false;
        case kDigit:
        case kDigitOpt:
            ok = std::iswdigit(ch);
            break;
        case kDigitSign:
            ok = std::iswdigit(ch) || ch == L'+' || ch == L'-';
            break;
        case kLetter:
        case kLetterOpt:
            ok = std::iswalpha(ch);
            break;
        case kAlnum:
        case kAlnumOpt:
            ok = std::iswalnum(ch);
            break;
        case kAny:
        case kAnyOpt:
            ok = ch >= L' ';
            break;
    }
    if (ok && s.caseMode == 1) ch = TextUpper(ch);
    if (ok && s.caseMode == 2) ch = TextLower(ch);
    return ok;
}

bool TEditMask::Type(int& pos, wchar_t ch) {
    // a literal's character typed at it, or just after the caret stepped over it, is taken
    const int at = NextEditable(pos);
    for (int i = PriorEditable(pos - 1) + 1; i < at && i < int(FSlots.size()); ++i)
        if (FText[std::size_t(i)] == ch) {
            if (i >= pos) pos = NextEditable(i + 1);
            return true;
        }
    if (at >= int(FSlots.size())) return false;
    if (!Takes(FSlots[std::size_t(at)], ch)) return false;
    FText[std::size_t(at)] = ch;
    pos = NextEditable(at + 1);
    return true;
}

void TEditMask::Clear(int from, int to) {
    for (int i = std::max(0, from); i < to && i < int(FSlots.size()); ++i)
        if (Editable(i)) FText[std::size_t(i)] = FBlank;
}

bool TEditMask::Complete() const {
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        const TKind k = FSlots[i].kind;
        if ((k == kDigit || k == kLetter || k == kAlnum || k == kAny) && FText[i] == FBlank) return false;
    }
    return true;
}

std::wstring TEditMask::Value() const {
    std::wstring v;
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        if (FSlots[i].kind == kLiteral) {
            if (FSaveLiterals) v += FText[i];
            continue;
        }
        v += FText[i] == FBlank ? L' ' : FText[i];
    }
    while (!v.empty() && v.back() == L' ') v.pop_back();
    return v;
}

void TEditMask::SetValue(const std::wstring& value) {
    Clear(0, int(FSlots.size()));
    std::size_t k = 0;
    for (std::size_t i = 0; i < FSlots.size() && k < value.size(); ++i) {
        if (FSlots[i].kind == kLiteral) {
            if (FSaveLiterals) ++k; // the value holds the literal here
            continue;
        }
        wchar_t ch = value[k++];
        if (ch != L' ' && Takes(FSlots[i], ch)) FText[i] = ch;
    }
}

} // namespace qv
