#include "aids/coderepo/SearchWords.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

namespace {

bool IsWordChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || c == L'_' || (c >= L'a' && c <= L'z') || c >= 128;
}
bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }

const wchar_t* const kStatementWords[] = {L"SELECT", L"UPDATE", L"INSERT", L"DELETE", L"CREATE", L"ALTER", L"DROP"};

} // namespace

TBulbKeys CollectKeys(const std::vector<std::wstring>& lines, int caretCol, wchar_t typed, bool hasSelection,
                      const TBulbKeyOptions& opt, const std::function<bool(const std::wstring&)>& isSearchWord) {
    TBulbKeys out;
    if (hasSelection || lines.empty()) return out;
    std::vector<std::wstring> text = lines;
    std::wstring& caretLine = text.back();
    if (caretCol < 0 || size_t(caretCol) > caretLine.size()) return out;
    caretLine.resize(size_t(caretCol));
    // Nothing is being typed at a word's end when the caret follows a separator.
    if (caretLine.empty() || !IsWordChar(caretLine.back())) return out;
    if (IsWordChar(typed)) caretLine += typed;

    bool done = false;
    bool paneKept = false;
    std::vector<std::wstring> keys; // nearest first
    // Offers one part; true ends the collection.
    auto addKey = [&](const std::wstring& part) {
        if (part.empty()) return false;
        bool statement = false;
        for (const wchar_t* w : kStatementWords)
            if (EqualAsciiText(part, w)) statement = true;
        if (isSearchWord(part)) {
            keys.push_back(part);
            ++out.count;
        }
        return statement || out.count >= opt.maxKeys;
    };
    // Right to left, line by line up to the first line; a part is the run between two
    // boundaries: a separator, the line start, or (split on, outside a qualifier) a change from
    // lower to upper case, whose capital belongs to the part on its right.
    for (size_t li = text.size(); li-- > 0 && !done;) {
        const std::wstring& line = text[li];
        int end = int(line.size());
        bool qualifier = false; // the part being scanned stands left of a "."
        for (int i = int(line.size()) - 1; i >= -1 && !done; --i) {
            const bool separator = i < 0 || !IsWordChar(line[size_t(i)]);
            const bool caseChange = !separator && opt.split && !qualifier && i > 0 && line[size_t(i)] != L'_' &&
                                    !IsLower(line[size_t(i)]) && IsLower(line[size_t(i - 1)]);
            if (!separator && !caseChange) continue;
            const int from = separator ? i + 1 : i;
            if (!qualifier && end > from) {
                if (!paneKept && separator) {
                    int wordEnd = end;
                    while (size_t(wordEnd) < line.size() && IsWordChar(line[size_t(wordEnd)])) ++wordEnd;
                    out.paneWord = line.substr(size_t(from), size_t(wordEnd - from));
                    paneKept = true;
                }
                if (addKey(line.substr(size_t(from), size_t(end - from)))) done = true;
            }
            if (separator) qualifier = i >= 0 && line[size_t(i)] == L'.';
            end = i;
        }
    }
    for (size_t k = keys.size(); k-- > 0;) {
        if (!out.keys.empty()) out.keys += L" OR ";
        out.keys += L"\"" + keys[k] + L"\"";
    }
    return out;
}

std::wstring MakeMatchText(const std::wstring& searchText, bool autoMode) {
    if (!autoMode) return searchText;
    std::wstring t;
    for (wchar_t c : searchText) {
        const bool keep = c >= 128 || c == L'#' || c == L'$' || (c >= L'0' && c <= L'9') || (c >= L'@' && c <= L'Z') ||
                          c == L'_' || (c >= L'a' && c <= L'z');
        const wchar_t put = keep ? c : L' ';
        if (put == L' ' && (t.empty() || t.back() == L' ')) continue;
        t += put;
    }
    while (!t.empty() && t.back() == L' ') t.pop_back();
    // Every word is quoted: a word the full-text syntax reads as an operator (OR, AND, NOT, NEAR)
    // is searched for as the word it is, and no text typed here makes a malformed expression.
    if (t.find(L' ') != std::wstring::npos) {
        std::wstring quoted;
        for (size_t from = 0; from < t.size();) {
            const size_t to = std::min(t.find(L' ', from), t.size());
            quoted += (quoted.empty() ? L"\"" : L" \"") + t.substr(from, to - from) + L"\"";
            from = to + 1;
        }
        return quoted;
    }
    if (t.empty()) return t;
    std::wstring split = t;
    for (size_t i = split.size() - 1; i >= 1; --i) {
        if (split[i] == L'_')
            split[i] = L' ';
        else if (split[i] >= L'A' && split[i] <= L'Z' && IsLower(split[i - 1]))
            split.insert(i, 1, L' ');
    }
    if (split == t) return L"\"" + t + L"\"";
    return L"\"" + t + L"\" OR \"" + split + L"\"";
}

std::wstring LikeLiteral(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'%' || c == L'_' || c == L'\\') out += L'\\';
        out += c;
    }
    return out;
}

std::wstring ReuseObjectFilter(int aiKind, int dbKind, const std::wstring& db, const std::wstring& sch,
                               bool schemaToo) {
    const std::wstring kind = std::to_wstring(dbKind) + L".";
    if (aiKind == 2 || (aiKind == 3 && db.empty())) return kind + L"%";
    if (aiKind != 3) return {};
    // The server part is any quoted text; the database (and schema) part follows it exactly.
    std::wstring p = kind + L"\"%\".\"" + LikeLiteral(db) + L"\".";
    if (schemaToo) p += L"\"" + LikeLiteral(sch) + L"\".";
    return p + L"%";
}

} // namespace qv
