#include "extensions/ExtSqlParser.h"

#include "script/ScriptValue.h"

namespace qv {

QV_IMPLEMENT_CLASS(TSQLParser);
void TSQLParser::DefineProps(TClassBuilder<TSQLParser>& b) {
    b.Prop(L"Position", &TSQLParser::GetPosition, &TSQLParser::SetPosition);
}

namespace {

bool WordStart(char16_t c) {
    return c == '#' || c == '$' || c == '@' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 1026 && c <= 1103);
}
bool WordChar(char16_t c) {
    return c >= 128 || c == '#' || c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 'a' && c <= 'z');
}
bool LineEnd(char16_t c) { return c == 0 || c == 10 || c == 13; }
bool HexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

} // namespace

TSQLParser::TSQLParser(const std::wstring& text, TDbType dbType, bool skipComments)
    : FText(fs::ToU(text)), FSkipComments(skipComments) {
    // the text ends at its first zero character, as the original's terminated string did
    std::size_t z = FText.find(char16_t(0));
    if (z != std::u16string::npos) FText.resize(z);
    switch (dbType) {
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
        case dbAccess:
        case dbSqlite:
            FDelim = '[';
            break;
        case dbMySql:
            FDelim = '`';
            break;
        default:
            FDelim = '"';
            break;
    }
}

void TSQLParser::SetPosition(int p) {
    if (p < 0) p = 0;
    if (std::size_t(p) > FText.size()) p = int(FText.size());
    FCur = std::size_t(p);
}

std::wstring TSQLParser::GetToken() {
    for (;;) {
        while (At(FCur) >= 1 && At(FCur) <= 32) ++FCur;
        std::size_t start = FCur;
        char16_t c = At(FCur);
        if (c == 'N' && At(FCur + 1) == '\'') {
            ++FCur;
            c = '\'';
        }
        bool comment = false;
        if (c == 0) return L"";
        if (c == FDelim || (FDelim == '[' && c == '"')) {
            char16_t close = c == '[' ? ']' : c;
            ++FCur;
            while (At(FCur) != 0 && At(FCur) != close) ++FCur;
            if (At(FCur) == close) ++FCur;
        } else if (c == '!' || c == '<' || c == '>') {
            ++FCur;
            if (At(FCur) == '=')
                ++FCur;
            else if (At(FCur) == '>' && c == '<')
                ++FCur;
        } else if (c == '|') {
            ++FCur;
            if (At(FCur) == '|') ++FCur;
        } else if (WordStart(c)) {
            ++FCur;
            while (WordChar(At(FCur))) ++FCur;
            if (At(FCur) == ':' && At(FCur + 1) != ':') ++FCur;
        } else if (c == '\'') {
            ++FCur;
            for (;;) {
                char16_t x = At(FCur);
                if (x == 0) break;
                if (FDelim == '`' && x == '\\' && (At(FCur + 1) == '\'' || At(FCur + 1) == '\\')) {
                    FCur += 2;
                    continue;
                }
                if (x == '\'') {
                    if (FDelim != '`' && At(FCur + 1) == '\'') {
                        FCur += 2;
                        continue;
                    }
                    ++FCur;
                    break;
                }
                ++FCur;
            }
        } else if (c == '-') {
            ++FCur;
            if (At(FCur) == '-') {
                while (!LineEnd(At(FCur))) ++FCur;
                comment = true;
            }
        } else if (c == '/') {
            ++FCur;
            if (At(FCur) == '*') {
                ++FCur;
                while (At(FCur) != 0 && !(At(FCur) == '*' && At(FCur + 1) == '/')) ++FCur;
                if (At(FCur) != 0) FCur += 2;
                comment = true;
            }
        } else if (c >= '0' && c <= '9') {
            if (c == '0' && (At(FCur + 1) == 'x' || At(FCur + 1) == 'X')) {
                FCur += 2;
                while (HexDigit(At(FCur))) ++FCur;
            } else {
                ++FCur;
                bool dot = false;
                for (;;) {
                    char16_t x = At(FCur);
                    if (x >= '0' && x <= '9') {
                        ++FCur;
                    } else if (x == '.' && !dot) {
                        dot = true;
                        ++FCur;
                    } else {
                        break;
                    }
                }
            }
        } else {
            ++FCur;
        }
        if (comment && FSkipComments) continue;
        return fs::FromU(std::u16string_view(FText).substr(start, FCur - start));
    }
}

std::wstring TSQLParser::GetFragment(int startPos, int endPos) const {
    int len = int(FText.size());
    if (startPos < 0) startPos = 0;
    if (endPos >= len || endPos < 0) endPos = len;
    if (startPos < len && startPos < endPos)
        return fs::FromU(std::u16string_view(FText).substr(std::size_t(startPos), std::size_t(endPos - startPos)));
    return L"";
}

std::wstring TSQLParser::GetViewBody() {
    for (;;) {
        std::wstring t = GetToken();
        if (t.empty()) return L"";
        if (t.size() == 2 && (t[0] == 'A' || t[0] == 'a') && (t[1] == 'S' || t[1] == 's')) break;
    }
    std::wstring next = GetToken();
    return GetFragment(GetPosition() - int(fs::ToU(next).size()), -1);
}

} // namespace qv
