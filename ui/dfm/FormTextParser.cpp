// Lexer and parser of form text into its tree.
#include <cstdlib>
#include "ui/dfm/FormText.h"
#include "foundation/TextRules.h"
#include "ui/dfm/FormTextTree.h"
#include "foundation/MySysUtils.h"

namespace qv {

// Turns form text into a TFtObject tree in one pass. ParseFormText builds a TParser, which pulls
// tokens from its TLexer one at a time and decides by the single token in tok what comes next.
// Object, Prop and Value call one another to follow the nesting, and each leaves tok on the first
// token after what it has read. No class is looked up here, so names and values are judged by
// their form alone. A mistake in the text throws EFormTextError with the line number in front, and
// no partial tree comes back.
EFormTextError::EFormTextError(int line, const std::wstring& msg)
    : std::runtime_error(EncodeUtf8(L"Line " + std::to_wstring(line) + L": " + msg)),
      FLine(line),
      FMessage(L"Line " + std::to_wstring(line) + L": " + msg) {}

namespace {

enum TTok { tEnd, tIdent, tInteger, tFloat, tString, tSymbol, tBinary };

struct TToken {
    TTok kind = tEnd;
    int line = 1;
    std::wstring text; // identifier, string value, symbol, hex digits
    std::int64_t integer = 0;
    double number = 0;
};

bool IsAlpha(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
// The caller has to pass a hex digit. Setting bit 0x20 folds capitals to small letters: 'B' (0x42)
// becomes 'b' (0x62), and 'b' - 'a' + 10 is 11.
int HexVal(wchar_t c) { return IsAsciiDigit(c) ? c - L'0' : (c | 0x20) - L'a' + 10; }

// Position and line count move together: SkipBlanks is the one place that steps over a line feed,
// so code that lets p pass one elsewhere would have to count it too.
class TLexer {
public:
    explicit TLexer(const std::wstring& text) : s(text) {}

    TToken Next() {
        SkipBlanks();
        TToken t;
        t.line = line;
        // At the end p stays put, so further calls keep giving tEnd, the default kind of a token.
        if (p >= s.size()) return t;
        wchar_t c = s[p];
        if (IsAlpha(c)) {
            // Dots belong to the identifier, so a path such as Font.Name comes out as one token,
            // and the parser refuses dots where a plain name is wanted.
            std::size_t b = p;
            while (p < s.size() && (IsAlpha(s[p]) || IsAsciiDigit(s[p]) || s[p] == L'.')) ++p;
            t.kind = tIdent;
            t.text = s.substr(b, p - b);
            if (t.text.back() == L'.') throw EFormTextError(line, L"Identifier expected after \"" + t.text + L"\"");
            return t;
        }
        // A sign starts a number just when a digit or "$" follows at once; "- 5" ends in the
        // unexpected character error below.
        if (IsAsciiDigit(c) || c == L'$' ||
            ((c == L'-' || c == L'+') && p + 1 < s.size() && (IsAsciiDigit(s[p + 1]) || s[p + 1] == L'$')))
            return Number(t);
        if (c == L'\'' || c == L'#') return String(t);
        if (c == L'{') return Binary(t);
        // "+" is absent here because String consumes it while joining pieces.
        if (std::wstring(L"=:[](),<>").find(c) != std::wstring::npos) {
            ++p;
            t.kind = tSymbol;
            t.text = std::wstring(1, c);
            return t;
        }
        throw EFormTextError(line, std::wstring(L"Unexpected character \"") + c + L"\"");
    }

    int Line() const { return line; }

private:
    void SkipBlanks() {
        while (p < s.size()) {
            wchar_t c = s[p];
            if (c == L'\n') {
                ++line;
                ++p;
            } else if (c == L' ' || c == L'\t' || c == L'\r' || c == 0xFEFF)
                ++p;
            else
                break;
        }
    }

    TToken Number(TToken& t) {
        bool neg = false;
        if (s[p] == L'-' || s[p] == L'+') {
            neg = s[p] == L'-';
            ++p;
        }
        if (s[p] == L'$') {
            ++p;
            std::uint64_t v = 0;
            std::size_t b = p;
            while (p < s.size() && IsHexDigit(s[p])) {
                // Sixteen digits fill the 64 bits of v, so a seventeenth is refused before it can
                // push out the top ones; leading zeros count as digits.
                if (p - b >= 16) throw EFormTextError(line, L"Hexadecimal number too long");
                v = v * 16 + static_cast<std::uint64_t>(HexVal(s[p++]));
            }
            if (p == b) throw EFormTextError(line, L"Hexadecimal digits expected after \"$\"");
            t.kind = tInteger;
            // The 64 bits are taken as a signed number: $FF gives 255 and $FFFFFFFFFFFFFFFF gives
            // -1.
            t.integer = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
            return t;
        }
        std::size_t b = p;
        bool isFloat = false;
        while (p < s.size() && IsAsciiDigit(s[p])) ++p;
        if (p < s.size() && s[p] == L'.' && p + 1 < s.size() && IsAsciiDigit(s[p + 1])) {
            isFloat = true;
            ++p;
            while (p < s.size() && IsAsciiDigit(s[p])) ++p;
        }
        if (p < s.size() && (s[p] == L'e' || s[p] == L'E')) {
            // q looks ahead past the sign of the exponent, and p follows once a digit is found.
            // "1.5e3" becomes 1500, while "1e+" leaves p on the e and is refused below.
            std::size_t q = p + 1;
            if (q < s.size() && (s[q] == L'+' || s[q] == L'-')) ++q;
            if (q < s.size() && IsAsciiDigit(s[q])) {
                isFloat = true;
                p = q;
                while (p < s.size() && IsAsciiDigit(s[p])) ++p;
            }
        }
        // A number may not run straight into a letter or a dot. The message shows it up to that
        // character, so "12abc" is reported as "12a".
        if (p < s.size() && (IsAlpha(s[p]) || s[p] == L'.'))
            throw EFormTextError(line, L"Malformed number \"" + s.substr(b, p + 1 - b) + L"\"");
        std::string digits(s.begin() + static_cast<std::ptrdiff_t>(b), s.begin() + static_cast<std::ptrdiff_t>(p));
        // strtoull sets errno on overflow but does not reset it, so an old ERANGE would otherwise
        // refuse a good number.
        errno = 0;
        if (isFloat) {
            t.kind = tFloat;
            t.number = std::strtod(digits.c_str(), nullptr);
            if (neg) t.number = -t.number;
        } else {
            t.kind = tInteger;
            unsigned long long v = std::strtoull(digits.c_str(), nullptr, 10);
            // The negative side reaches one further: -9223372036854775808 passes with v at 2^63,
            // and the unsigned subtraction below avoids a signed overflow.
            if (errno == ERANGE || v > static_cast<unsigned long long>(INT64_MAX) + (neg ? 1 : 0))
                throw EFormTextError(line, L"Integer out of range");
            t.integer = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
        }
        return t;
    }

    // 'abc'#13#10'def' + 'ghi': quoted runs and character codes, joined by adjacency or '+'
    // (also across lines).
    TToken String(TToken& t) {
        t.kind = tString;
        for (;;) {
            if (p < s.size() && s[p] == L'\'') {
                ++p;
                for (;;) {
                    if (p >= s.size() || s[p] == L'\n' || s[p] == L'\r')
                        throw EFormTextError(line, L"Unterminated string");
                    if (s[p] == L'\'') {
                        // Two quotes in a row stand for one: 'it''s' gives it's.
                        if (p + 1 < s.size() && s[p + 1] == L'\'') {
                            t.text += L'\'';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    t.text += s[p++];
                }
            } else if (p < s.size() && s[p] == L'#') {
                ++p;
                std::uint32_t v = 0;
                std::size_t b = p;
                if (p < s.size() && s[p] == L'$') {
                    ++p;
                    b = p;
                    // Stopping once v passes 0xFFFF keeps it far from overflow however many digits
                    // follow; the range check below then refuses it.
                    while (p < s.size() && IsHexDigit(s[p]) && v <= 0xFFFF)
                        v = v * 16 + static_cast<std::uint32_t>(HexVal(s[p++]));
                } else {
                    while (p < s.size() && IsAsciiDigit(s[p]) && v <= 0xFFFF)
                        v = v * 10 + static_cast<std::uint32_t>(s[p++] - L'0');
                }
                if (p == b) throw EFormTextError(line, L"Character code expected after \"#\"");
                if (v > 0xFFFF) throw EFormTextError(line, L"Character code out of range");
                if constexpr (sizeof(wchar_t) == 4) {
                    // A surrogate pair written as two codes is one character here.
                    if (v >= 0xDC00 && v <= 0xDFFF && !t.text.empty() && t.text.back() >= 0xD800 &&
                        t.text.back() <= 0xDBFF) {
                        // #$D83D#$DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The first
                        // half, already appended, is taken off again and replaced by the result.
                        v = 0x10000 + ((static_cast<std::uint32_t>(t.text.back()) - 0xD800) << 10) + (v - 0xDC00);
                        t.text.pop_back();
                    }
                }
                t.text += static_cast<wchar_t>(v);
            } else {
                break;
            }
            // A '+' continues the string, possibly on the next line.
            std::size_t save = p;
            // The look past the blanks may cross lines. Going back with p alone would make the
            // next token count the same line feeds twice.
            int saveLine = line;
            SkipBlanks();
            if (p < s.size() && s[p] == L'+') {
                ++p;
                SkipBlanks();
                if (p >= s.size() || (s[p] != L'\'' && s[p] != L'#'))
                    throw EFormTextError(line, L"String expected after \"+\"");
            } else if (p < s.size() && (s[p] == L'\'' || s[p] == L'#') && line == saveLine) {
                // adjacent pieces on one line
            } else {
                // Without "+" a string on the next line is a value of its own, which keeps the
                // entries of a list written one per line apart.
                p = save;
                line = saveLine;
                break;
            }
        }
        return t;
    }

    TToken Binary(TToken& t) {
        ++p;
        t.kind = tBinary;
        for (;;) {
            // Blanks and line ends may stand between the digits, even inside a pair, since text
            // collects bare digits and the parser makes bytes of them later.
            SkipBlanks();
            if (p >= s.size()) throw EFormTextError(t.line, L"Unterminated binary data");
            if (s[p] == L'}') {
                ++p;
                break;
            }
            if (!IsHexDigit(s[p])) throw EFormTextError(line, L"Hexadecimal digit expected in binary data");
            t.text += s[p++];
        }
        // Value reads the digits two at a time and relies on this even count.
        if (t.text.size() % 2) throw EFormTextError(line, L"Binary data has an odd number of digits");
        return t;
    }

    // A reference, so the text has to outlive the lexer; ParseFormText holds it for the whole
    // parse.
    const std::wstring& s;
    std::size_t p = 0;
    int line = 1;
};

// Recursive descent with one token of lookahead. The constructor already reads the first token, so
// building a parser can throw when that token is malformed.
class TParser {
public:
    explicit TParser(const std::wstring& text) : lex(text) { Advance(); }

    TFtObject Top() {
        TFtObject obj = Object();
        if (tok.kind != tEnd) throw EFormTextError(tok.line, L"Text after the end of the top object");
        return obj;
    }

private:
    void Advance() { tok = lex.Next(); }
    bool IsSym(const wchar_t* sym) const { return tok.kind == tSymbol && tok.text == sym; }
    bool IsWord(const wchar_t* w) const { return tok.kind == tIdent && EqualText(tok.text, w); }
    [[noreturn]] void Expected(const std::wstring& what) const {
        // tok.text is empty for numbers and holds the joined value for strings, so those are named
        // by kind instead of quoted.
        std::wstring got = tok.kind == tEnd ? L"end of text" : L"\"" + tok.text + L"\"";
        if (tok.kind == tString) got = L"a string";
        if (tok.kind == tInteger || tok.kind == tFloat) got = L"a number";
        throw EFormTextError(tok.line, what + L" expected but " + got + L" found");
    }
    void Expect(const wchar_t* sym) {
        if (!IsSym(sym)) Expected(std::wstring(L"\"") + sym + L"\"");
        Advance();
    }
    std::wstring Ident(const wchar_t* what) {
        if (tok.kind != tIdent) Expected(what);
        std::wstring s = tok.text;
        Advance();
        return s;
    }
    bool AtObjectStart() const { return IsWord(L"object") || IsWord(L"inherited") || IsWord(L"inline"); }

    // Objects, lists and collections nest by recursion; a form nests a few dozen levels at
    // most, so a text nesting deeper is refused before the stack runs out.
    static constexpr int kMaxDepth = 256;
    // Held as a local by Object and Value, so the count falls again on return and on a throw
    // alike. An object takes one level, and a value inside it one more.
    struct TDepth {
        TParser& p;
        explicit TDepth(TParser& parser) : p(parser) {
            if (++p.depth > kMaxDepth) {
                // A constructor that throws gets no destructor call, so the count is put back
                // here.
                --p.depth;
                throw EFormTextError(
                    p.tok.line, L"Objects and values nest more than " + std::to_wstring(kMaxDepth) + L" levels deep");
            }
        }
        ~TDepth() { --p.depth; }
        TDepth(const TDepth&) = delete;
        TDepth& operator=(const TDepth&) = delete;
    };

    TFtObject Object() {
        TDepth nest(*this);
        TFtObject obj;
        obj.line = tok.line;
        if (IsWord(L"object"))
            obj.kind = TFtObject::okObject;
        else if (IsWord(L"inherited"))
            obj.kind = TFtObject::okInherited;
        else if (IsWord(L"inline"))
            obj.kind = TFtObject::okInline;
        else
            Expected(L"\"object\"");
        Advance();
        // The colon decides what the first identifier is: "object Button1: TButton" has a name and
        // a class, "object TButton" leaves the name empty.
        std::wstring first = Ident(L"Component name or class");
        if (IsSym(L":")) {
            Advance();
            obj.name = first;
            obj.className = Ident(L"Class name");
        } else {
            obj.className = first;
        }
        // The lexer lets dots into identifiers for property paths, so they are ruled out here.
        if (obj.name.find(L'.') != std::wstring::npos || obj.className.find(L'.') != std::wstring::npos)
            throw EFormTextError(obj.line, L"A component or class name has no \".\"");
        if (IsSym(L"[")) { // creation order index of an inherited child: order is kept as written
            Advance();
            if (tok.kind != tInteger) Expected(L"Index");
            Advance();
            Expect(L"]");
        }
        // Properties come first, then children, then "end". Once a child has been read, a further
        // property is refused.
        for (;;) {
            if (IsWord(L"end")) {
                Advance();
                break;
            }
            if (tok.kind == tEnd)
                throw EFormTextError(tok.line,
                                     L"\"end\" expected for " + (obj.name.empty() ? obj.className : obj.name));
            if (AtObjectStart()) {
                obj.children.push_back(Object());
                continue;
            }
            if (!obj.children.empty()) Expected(L"\"end\" or a child object");
            obj.props.push_back(Prop());
        }
        return obj;
    }

    TFtProp Prop() {
        TFtProp prop;
        prop.line = tok.line;
        prop.name = Ident(L"Property name");
        Expect(L"=");
        prop.value = Value();
        return prop;
    }

    TFtValue Value() {
        TDepth nest(*this);
        TFtValue v;
        v.line = tok.line;
        switch (tok.kind) {
            case tInteger:
                v.kind = TFtValue::vInteger;
                v.integer = tok.integer;
                Advance();
                return v;
            case tFloat:
                v.kind = TFtValue::vFloat;
                v.number = tok.number;
                Advance();
                return v;
            case tString:
                v.kind = TFtValue::vString;
                v.text = tok.text;
                Advance();
                return v;
            case tIdent:
                v.kind = TFtValue::vIdent;
                v.text = tok.text;
                Advance();
                return v;
            case tBinary:
                v.kind = TFtValue::vBinary;
                // The digits 0AFF become the bytes 10 and 255; with an even count i + 1 stays
                // inside the text.
                for (std::size_t i = 0; i < tok.text.size(); i += 2)
                    v.bytes.push_back(static_cast<std::uint8_t>(HexVal(tok.text[i]) * 16 + HexVal(tok.text[i + 1])));
                Advance();
                return v;
            case tSymbol:
                if (IsSym(L"[")) {
                    v.kind = TFtValue::vSet;
                    Advance();
                    if (!IsSym(L"]")) {
                        // An identifier has to follow each comma, so [a, b] is accepted and [a,]
                        // is not; [] gives an empty set.
                        for (;;) {
                            v.members.push_back(Ident(L"Set member"));
                            if (IsSym(L"]")) break;
                            Expect(L",");
                        }
                    }
                    Advance();
                    return v;
                }
                if (IsSym(L"(")) {
                    v.kind = TFtValue::vList;
                    Advance();
                    // Entries follow one another without commas and may be lists themselves.
                    // Testing for the end of the text here lets the error name the missing
                    // bracket.
                    while (!IsSym(L")")) {
                        if (tok.kind == tEnd) Expected(L"\")\"");
                        v.list.push_back(Value());
                    }
                    Advance();
                    return v;
                }
                if (IsSym(L"<")) {
                    v.kind = TFtValue::vCollection;
                    Advance();
                    while (!IsSym(L">")) {
                        if (!IsWord(L"item")) Expected(L"\"item\" or \">\"");
                        TFtItem item;
                        item.line = tok.line;
                        Advance();
                        // An item has properties but no name, class or children, and its own "end"
                        // closes it.
                        while (!IsWord(L"end")) {
                            if (tok.kind == tEnd) Expected(L"\"end\"");
                            item.props.push_back(Prop());
                        }
                        Advance();
                        v.items.push_back(std::move(item));
                    }
                    Advance();
                    return v;
                }
                // A symbol that opens no value drops out to the shared error below the switch.
                break;
            case tEnd:
                break;
        }
        Expected(L"Property value");
    }

    TLexer lex;
    TToken tok;
    int depth = 0;
};

} // namespace

TFtObject ParseFormText(const std::wstring& text) {
    TParser parser(text);
    return parser.Top();
}

} // namespace qv
