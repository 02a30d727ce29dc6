// Small validating readers for the grid's XML and JSON output: they accept only well-formed
// text (XML 1.0 names, characters and references; RFC 8259 JSON) and give back what a reader
// would see, so a test can check both validity and the values. Errors come back as text.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::markup {

// ---- XML: a declaration, then one element of elements or text (no attributes in our output).
struct TXmlElem {
    std::string name;
    // Joins all text directly inside the element; where it stood between child elements is not
    // kept.
    std::string text; // UTF-8, references resolved
    std::vector<TXmlElem> kids;
};

// A recursive descent reader with one cursor, p_. Each parsing step starts at the cursor and
// leaves it just past what it took, or throws through Fail. The text is held by reference, so the
// string must outlive the reader.
class TXmlReader {
public:
    explicit TXmlReader(const std::string& s) : s_(s) {}
    // The root, or an error in err.
    TXmlElem Read(std::string& encoding, std::string& err) {
        try {
            Expect("<?xml version=\"1.0\" encoding=\"");
            const size_t q = s_.find('"', p_);
            if (q == std::string::npos) Fail("declaration");
            encoding = s_.substr(p_, q - p_);
            p_ = q + 1;
            Expect("?>");
            Blanks();
            TXmlElem root = Element();
            Blanks();
            if (p_ != s_.size()) Fail("text after the root");
            return root;
        } catch (const std::string& e) {
            err = e;
            return {};
        }
    }

private:
    // Throws a std::string, the type that Read catches. The byte named is where the cursor stands,
    // which can be just past the offending character.
    [[noreturn]] void Fail(const std::string& what) { throw what + " at byte " + std::to_string(p_); }
    void Expect(const char* t) {
        if (s_.compare(p_, std::char_traits<char>::length(t), t) != 0) Fail(std::string("expected ") + t);
        p_ += std::char_traits<char>::length(t);
    }
    void Blanks() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }
    // One UTF-8 character; throws on bad UTF-8 or a character XML 1.0 forbids.
    uint32_t Char() {
        const auto b = static_cast<unsigned char>(s_[p_]);
        // The lead byte tells how many continuation bytes follow, from 0 to 3; -1 marks a byte
        // that cannot start a character.
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // The last continuation byte must still lie inside the text. A two-byte lead as the final
        // byte gives p_ + 1 == size and fails here, before the loop reads on.
        if (n < 0 || p_ + size_t(n) >= s_.size() + (n == 0 ? 1 : 0)) Fail("bad UTF-8");
        uint32_t cp = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        for (int i = 1; i <= n; ++i) {
            const auto c = static_cast<unsigned char>(s_[p_ + size_t(i)]);
            if ((c & 0xC0) != 0x80) Fail("bad UTF-8");
            // Each continuation byte adds six bits: C3 BC gives (3 << 6) | 0x3C = 0xFC, the letter
            // ü.
            cp = (cp << 6) | (c & 0x3F);
        }
        p_ += size_t(n) + 1;
        Allowed(cp);
        return cp;
    }
    // Used for raw characters and for numeric references alike, so writing a forbidden character
    // as &#0; does not get it through. The gaps between the ranges leave out the surrogates as
    // well as FFFE and FFFF.
    void Allowed(uint32_t cp) {
        const bool ok = cp == 9 || cp == 10 || cp == 13 || (cp >= 0x20 && cp <= 0xD7FF) ||
                        (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!ok) Fail("character " + std::to_string(cp) + " is not allowed");
    }
    // Encodes a code point as UTF-8: 0x20AC becomes E2 82 AC. It checks nothing itself, so both
    // callers pass the value through Allowed first.
    static void Put(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    // Takes ASCII names only, and digits, '-' and '.' not in first place: "a1" is a name, "1a" is
    // not. It stops at the first other character and leaves that for the caller to judge.
    std::string Name() {
        const size_t start = p_;
        while (p_ < s_.size()) {
            const char c = s_[p_];
            const bool first = p_ == start;
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
            if (!(letter || (!first && more))) break;
            ++p_;
        }
        if (p_ == start) Fail("expected a name");
        return s_.substr(start, p_ - start);
    }
    TXmlElem Element() {
        Expect("<");
        TXmlElem e;
        e.name = Name();
        // The name must be followed directly by '>', so attributes and the short form <a/> are
        // errors.
        Expect(">");
        for (;;) {
            if (p_ >= s_.size()) Fail("unclosed element " + e.name);
            // This has to come before the test for a lone '<', or an end tag would be taken for
            // the start of a child.
            if (s_.compare(p_, 2, "</") == 0) {
                p_ += 2;
                if (Name() != e.name) Fail("mismatched end of " + e.name);
                Expect(">");
                return e;
            }
            if (s_[p_] == '<') {
                // Comments and CDATA sections end up here too and fail, since '!' cannot start a
                // name.
                e.kids.push_back(Element());
            } else if (s_[p_] == '&') {
                ++p_;
                if (s_[p_] == '#') {
                    ++p_;
                    const bool hex = s_[p_] == 'x';
                    if (hex) ++p_;
                    const size_t end = s_.find(';', p_);
                    if (end == std::string::npos || end == p_) Fail("bad reference");
                    const uint32_t cp = uint32_t(std::stoul(s_.substr(p_, end - p_), nullptr, hex ? 16 : 10));
                    Allowed(cp);
                    // A carriage return written as &#13; is kept as it is, while a raw one becomes
                    // a line feed below. A test can thus see whether the writer escaped it.
                    Put(e.text, cp);
                    p_ = end + 1;
                } else {
                    static const std::map<std::string, char> ents = {
                        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
                    const size_t end = s_.find(';', p_);
                    // Without a ';' there is no name to look up, so the result is set to "not
                    // found" and both cases fail on the next line.
                    auto it = end == std::string::npos ? ents.end() : ents.find(s_.substr(p_, end - p_));
                    if (it == ents.end()) Fail("unknown entity");
                    e.text += it->second;
                    p_ = end + 1;
                }
            } else if (s_[p_] == '\r') {
                // Parsing turns a raw CR (and CR LF) into LF.
                ++p_;
                if (p_ < s_.size() && s_[p_] == '\n') ++p_;
                e.text += '\n';
            } else {
                Put(e.text, Char());
            }
        }
    }
    const std::string& s_;
    size_t p_ = 0;
};

// ---- JSON
struct TJson {
    // A default TJson is a null; the reader relies on this for the null literal and for its result
    // after an error.
    enum TKind { jNull, jBool, jNumber, jString, jArray, jObject } kind = jNull;
    bool b = false;
    // Numbers are not converted, so a test can compare the exact digits: 1.50 stays "1.50".
    std::string text; // number as written, string as UTF-8
    std::vector<TJson> items;
    // A list and not a map, so that the order of the members and repeated keys both survive.
    std::vector<std::pair<std::string, TJson>> members;
    // Gives the first member with the key. A missing key, or a value that is not an object, gives
    // a null, so lookups can be chained; a missing member and an explicit null look the same here.
    const TJson& operator[](const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return m.second;
        // Static, because the function returns a reference that must stay valid after the call.
        static const TJson none;
        return none;
    }
};

// Built like the XML reader: one cursor, steps that throw a std::string through Fail, and a text
// held by reference that must outlive the reader.
class TJsonReader {
public:
    explicit TJsonReader(const std::string& s) : s_(s) {}
    // Accepts exactly one value with blanks around it. As err is written only on failure, it
    // should be empty beforehand.
    TJson Read(std::string& err) {
        try {
            Ws();
            TJson v = Value();
            Ws();
            if (p_ != s_.size()) Fail("text after the value");
            return v;
        } catch (const std::string& e) {
            err = e;
            return {};
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw what + " at byte " + std::to_string(p_); }
    void Ws() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }
    // Moves the cursor only on a match, so callers can try one literal after another from the same
    // place.
    bool Lit(const char* t) {
        const size_t n = std::char_traits<char>::length(t);
        if (s_.compare(p_, n, t) != 0) return false;
        p_ += n;
        return true;
    }
    uint32_t Hex4() {
        if (p_ + 4 > s_.size()) Fail("short \\u");
        const std::string h = s_.substr(p_, 4);
        // The digits are checked first because std::stoul alone would also accept blanks, a sign,
        // or a number that stops early.
        for (char c : h)
            if (!isxdigit(static_cast<unsigned char>(c))) Fail("bad \\u");
        p_ += 4;
        return uint32_t(std::stoul(h, nullptr, 16));
    }
    // Starts on the opening quote and ends just past the closing one. Object keys and string
    // values both come through here.
    std::string String() {
        if (s_[p_] != '"') Fail("expected a string");
        ++p_;
        std::string out;
        for (;;) {
            if (p_ >= s_.size()) Fail("unclosed string");
            const auto c = static_cast<unsigned char>(s_[p_++]);
            if (c == '"') return out;
            // Control characters below 0x20 are valid only in escaped form, so a raw line break
            // inside a string is an error.
            if (c < 0x20) Fail("raw control character");
            if (c != '\\') {
                out += char(c);
                continue;
            }
            const char e = s_[p_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = Hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!Lit("\\u")) Fail("lone surrogate");
                        const uint32_t lo = Hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) Fail("lone surrogate");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("lone surrogate");
                    }
                    if (cp < 0x80) {
                        out += char(cp);
                    } else if (cp < 0x800) {
                        out += char(0xC0 | (cp >> 6));
                        out += char(0x80 | (cp & 0x3F));
                    } else if (cp < 0x10000) {
                        out += char(0xE0 | (cp >> 12));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xF0 | (cp >> 18));
                        out += char(0x80 | ((cp >> 12) & 0x3F));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }
    TJson Value() {
        TJson v;
        if (p_ >= s_.size()) Fail("expected a value");
        const char c = s_[p_];
        if (Lit("null")) return v;
        if (Lit("true") || Lit("false")) {
            v.kind = TJson::jBool;
            // The cursor is already past the literal, so this looks back at its last two letters:
            // "ue" is true, "se" is false.
            v.b = s_[p_ - 1] == 'e' && s_[p_ - 2] == 'u';
            return v;
        }
        if (c == '"') {
            v.kind = TJson::jString;
            v.text = String();
            return v;
        }
        if (c == '[' || c == '{') {
            const bool obj = c == '{';
            v.kind = obj ? TJson::jObject : TJson::jArray;
            ++p_;
            Ws();
            // An empty array or object is settled before the loop. Inside the loop an element is
            // required, so a comma before the closing bracket is an error.
            if (s_[p_] == (obj ? '}' : ']')) {
                ++p_;
                return v;
            }
            for (;;) {
                Ws();
                if (obj) {
                    std::string k = String();
                    Ws();
                    if (s_[p_++] != ':') Fail("expected ':'");
                    Ws();
                    v.members.emplace_back(k, Value());
                } else {
                    v.items.push_back(Value());
                }
                Ws();
                const char d = s_[p_++];
                if (d == ',') continue;
                if (d == (obj ? '}' : ']')) return v;
                Fail("expected ',' or the end");
            }
        }
        // number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE][+-]?[0-9]+)?
        const size_t start = p_;
        if (s_[p_] == '-') ++p_;
        // Skips a run of digits and returns its length, so that each caller can decide whether an
        // empty run is an error.
        auto digits = [&] {
            const size_t d = p_;
            while (p_ < s_.size() && isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
            return p_ - d;
        };
        // A leading zero stands alone. For "01" the number ends after the 0, and the 1 then fails
        // in the caller, which expects a comma, a bracket or the end.
        if (s_[p_] == '0')
            ++p_;
        else if (digits() == 0)
            Fail("expected a value");
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            if (digits() == 0) Fail("bad fraction");
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            ++p_;
            if (s_[p_] == '+' || s_[p_] == '-') ++p_;
            if (digits() == 0) Fail("bad exponent");
        }
        v.kind = TJson::jNumber;
        // The text runs from the sign to the last digit, exponent included, exactly as written.
        v.text = s_.substr(start, p_ - start);
        return v;
    }
    const std::string& s_;
    size_t p_ = 0;
};

} // namespace qv::markup
