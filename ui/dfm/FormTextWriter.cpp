// Writes a component tree as form text.
#include <charconv>
#include <cmath>
#include <cstdint>
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"

namespace qv {

namespace {

// Appends form text to one growing string, starting from either of two sources: live components,
// read through their class's property information, or a parsed tree. Component and Tree write the
// opening line and the closing "end" and recurse with a depth that becomes two blanks a level.
// Props and TreeValue pick a spelling for each kind of value, and both hand strings, bytes and
// finished lines to the same three helpers, so the two sources come out in one layout. Closing
// brackets are inserted two characters before the end of the text, which relies on the last line
// having just ended in CR LF.
const int kStringWrap = 64; // characters of a string per line before it continues with '+'
// Counts bytes, not digits: a full row is 64 hex digits.
const int kBytesPerLine = 32;

class TWriter {
public:
    std::wstring Out;

    // The order is fixed: opening line, properties, children, "end". Depth is that of the opening
    // line; properties and children go one level deeper.
    void Component(const TComponent& c, const TComponent& root, int depth) {
        std::wstring pad(static_cast<std::size_t>(depth) * 2, L' ');
        const TComponentState& st = c.ComponentState();
        // The inline state is tested first, so a component that is both inline and from an
        // ancestor is written as "inline".
        Out += pad + (st.Contains(csInline) ? L"inline " : st.Contains(csAncestor) ? L"inherited " : L"object ");
        // The + binds tighter than the ?:, so an unnamed component gives its class name alone,
        // without a colon.
        Out += c.Name().empty() ? c.ClassName() : c.Name() + L": " + c.ClassName();
        Out += L"\r\n";
        Props(c, L"", depth + 1);
        // An inline component acts as the root for what lies inside it, so its children are asked
        // for, and written, relative to it and not to the outer form.
        const TComponent& childRoot = st.Contains(csInline) ? c : root;
        c.GetChildren([&](TComponent* child) { Component(*child, childRoot, depth + 1); },
                      const_cast<TComponent*>(&childRoot));
        Out += pad + L"end\r\n";
    }

    // A parsed tree as text, as the components it describes would be written.
    void Tree(const TFtObject& o, int depth) {
        std::wstring pad(static_cast<std::size_t>(depth) * 2, L' ');
        Out += pad + (o.kind == TFtObject::okInline      ? L"inline "
                      : o.kind == TFtObject::okInherited ? L"inherited "
                                                         : L"object ");
        Out += o.name.empty() ? o.className : o.name + L": " + o.className;
        Out += L"\r\n";
        for (const TFtProp& p : o.props) TreeProp(p, depth + 1);
        for (const TFtObject& c : o.children) Tree(c, depth + 1);
        Out += pad + L"end\r\n";
    }

private:
    void TreeProp(const TFtProp& p, int depth) { TreeValue(p.value, p.name + L" = ", depth); }

    // The head is what precedes the value on its line: "Name = " for a property, empty for an
    // element of a list.
    void TreeValue(const TFtValue& v, const std::wstring& head, int depth) {
        switch (v.kind) {
            case TFtValue::vInteger:
                Line(depth, head + std::to_wstring(v.integer));
                break;
            case TFtValue::vFloat: {
                if (!std::isfinite(v.number)) throw EReflectError(L"Property holds no finite number");
                char buf[64];
                // With no precision given, to_chars yields the shortest digits that read back as
                // the same double, whatever the locale. That is well under 64 characters.
                auto res = std::to_chars(buf, buf + sizeof buf, v.number);
                std::string s(buf, res.ptr);
                // Keeps a whole number a float when read back: 3 becomes "3.0", while 1.25 and
                // 1e+22 already show what they are.
                if (s.find_first_of(".e") == std::string::npos) s += ".0";
                Line(depth, head + std::wstring(s.begin(), s.end()));
                break;
            }
            case TFtValue::vString:
                String(depth, head, v.text);
                break;
            case TFtValue::vIdent:
                Line(depth, head + v.text);
                break;
            case TFtValue::vSet: {
                std::wstring s = L"[";
                for (std::size_t i = 0; i < v.members.size(); ++i) s += (i ? L", " : L"") + v.members[i];
                Line(depth, head + s + L"]");
                break;
            }
            case TFtValue::vList: {
                Line(depth, head + L"(");
                for (const TFtValue& e : v.list) {
                    if (e.kind == TFtValue::vString)
                        String(depth + 1, L"", e.text);
                    else
                        TreeValue(e, L"", depth + 1);
                }
                // Puts the bracket before the final CR LF, so it closes on the last element's
                // line. With no elements the last line is the opening one, which then ends in
                // "()".
                Out.insert(Out.size() - 2, L")");
                break;
            }
            case TFtValue::vCollection: {
                Line(depth, head + L"<");
                for (std::size_t i = 0; i < v.items.size(); ++i) {
                    Line(depth + 1, L"item");
                    for (const TFtProp& p : v.items[i].props) TreeProp(p, depth + 2);
                    // The last item carries the closing ">" on its own "end" line. An empty
                    // collection never gets here, so its ">" is inserted after the loop and gives
                    // "<>".
                    Line(depth + 1, i + 1 == v.items.size() ? L"end>" : L"end");
                }
                if (v.items.empty()) Out.insert(Out.size() - 2, L">");
                break;
            }
            case TFtValue::vBinary:
                Binary(depth, head, v.bytes);
                break;
        }
    }

    void Line(int depth, const std::wstring& text) {
        Out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + text + L"\r\n";
    }

    // Walks the properties of one object and leaves out what need not be written. The prefix is
    // the dotted path so far: for a Font property the nested call gets "Font." and writes lines
    // such as "Font.Name = ".
    void Props(const TPersistent& obj, const std::wstring& prefix, int depth) {
        for (const TPropInfo* p : obj.ClassInfo().AllProps()) {
            // A component's own name already stands in its opening line. A Name inside a nested
            // object, or in an item that is no component, is still written.
            if (prefix.empty() && p->name == L"Name" && dynamic_cast<const TComponent*>(&obj)) continue;
            // Asked before the value is fetched, so a property that is not stored is never read
            // here.
            if (p->stored && !p->stored(&obj)) continue;
            std::wstring head = prefix + p->name + L" = ";
            switch (p->kind) {
                case tkInteger:
                case tkEnumeration:
                case tkSet: {
                    std::int64_t v = p->getOrd(&obj);
                    // Without a recorded default the value is written whatever it is, zero
                    // included.
                    if (p->defaultOrd && *p->defaultOrd == v) break;
                    Line(depth, head + Ordinal(*p, v));
                    break;
                }
                case tkString: {
                    std::wstring s = p->getStr(&obj);
                    // Strings, bytes and event names are not compared with a recorded default
                    // here; being empty is what leaves them out.
                    if (!s.empty()) String(depth, head, s);
                    break;
                }
                case tkFloat: {
                    double v = p->getFlt(&obj);
                    // NaN compares unequal to zero, so it reaches Float and is refused there
                    // instead of being dropped silently.
                    if (v != 0) Line(depth, head + Float(*p, v));
                    break;
                }
                case tkBinary: {
                    std::vector<std::uint8_t> b = p->getBin(&obj);
                    if (!b.empty()) Binary(depth, head, b);
                    break;
                }
                case tkMethod: {
                    std::wstring name = p->getEvtName(&obj);
                    if (!name.empty()) Line(depth, head + name);
                    break;
                }
                case tkClass: {
                    TPersistent* sub = p->getObj(&obj);
                    if (!sub) break;
                    // A component held by a property is a reference and is written by name, or
                    // left out if it has none. Another object belongs to the property and is
                    // spelled out in place, at the same depth, under a longer prefix.
                    if (auto* ref = dynamic_cast<TComponent*>(sub)) {
                        if (!ref->Name().empty()) Line(depth, head + ref->Name());
                    } else {
                        Props(*sub, prefix + p->name + L".", depth);
                    }
                    break;
                }
                case tkStrings: {
                    // The cast gives null both for a null object and for one of another class, so
                    // one test covers both.
                    auto* lines = dynamic_cast<TStrings*>(p->getObj(&obj));
                    if (!lines || lines->Count() == 0) break;
                    Line(depth, prefix + p->name + L".Strings = (");
                    for (int i = 0; i < lines->Count(); ++i) String(depth + 1, L"", lines->Get(i));
                    Out.insert(Out.size() - 2, L")");
                    break;
                }
                case tkCollection: {
                    auto* coll = dynamic_cast<TCollection*>(p->getObj(&obj));
                    // An empty collection is normally left out; writeEmpty asks for an explicit
                    // "<>".
                    if (!coll || (coll->Count() == 0 && !p->writeEmpty)) break;
                    if (coll->Count() == 0) {
                        Line(depth, head + L"<>");
                        break;
                    }
                    Line(depth, head + L"<");
                    for (int i = 0; i < coll->Count(); ++i) {
                        Line(depth + 1, L"item");
                        // The prefix starts empty again, because names inside an item are relative
                        // to that item.
                        Props(*coll->Items(i), L"", depth + 2);
                        Line(depth + 1, i + 1 == coll->Count() ? L"end>" : L"end");
                    }
                    break;
                }
            }
        }
    }

    static std::wstring Ordinal(const TPropInfo& p, std::int64_t v) {
        if (p.kind == tkEnumeration) return p.enumInfo->NameOf(v);
        if (p.kind == tkSet) {
            std::wstring s = L"[";
            // Bit i stands for the member with ordinal i: a value of 5 names members 0 and 2. The
            // unsigned copy keeps the shift free of sign extension when bit 63 is set.
            auto bits = static_cast<std::uint64_t>(v);
            for (unsigned i = 0; i < 64; ++i) {
                if (!((bits >> i) & 1u)) continue;
                if (s.size() > 1) s += L", ";
                s += p.enumInfo->NameOf(i);
            }
            return s + L"]";
        }
        // An integer with a table of names is written by name when the table has one for it, and
        // as digits otherwise.
        if (p.idents)
            if (const std::wstring* name = p.idents->NameOf(v)) return *name;
        return std::to_wstring(v);
    }

    static std::wstring Float(const TPropInfo& p, double v) {
        // Form text has no spelling for these; writing one would give text that cannot be read.
        if (!std::isfinite(v)) throw EReflectError(L"Property " + p.name + L" holds no finite number");
        // The same spelling as for floats in TreeValue; the two must change together, or live and
        // parsed forms would print a number differently.
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        std::string s(buf, res.ptr);
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return std::wstring(s.begin(), s.end());
    }

    // Printable ASCII in quotes, everything else as #code; long strings go on over several
    // lines joined by '+'.
    void String(int depth, const std::wstring& head, const std::wstring& s) {
        std::vector<std::wstring> pieces;
        std::wstring cur;
        bool inQuote = false;
        // Counts characters of the source, not of the output: a doubled quote or a #code counts as
        // one, so a written line can be longer than the wrap length.
        int count = 0;
        for (wchar_t ch : s) {
            // Tested before a character is added, so 64 characters stay in one piece and 80 give
            // pieces of 64 and 16. An open quote is closed first, which makes each piece a
            // complete literal.
            if (count >= kStringWrap) {
                if (inQuote) cur += L'\'';
                pieces.push_back(cur);
                cur.clear();
                inQuote = false;
                count = 0;
            }
            if (ch >= 32 && ch < 127) {
                if (!inQuote) {
                    cur += L'\'';
                    inQuote = true;
                }
                cur += ch;
                if (ch == L'\'') cur += L'\'';
            } else {
                // A code must stand outside the quotes, or it would be read as plain text.
                if (inQuote) {
                    cur += L'\'';
                    inQuote = false;
                }
                // Codes are UTF-16 units: where wchar_t holds a whole code point, a character
                // past the BMP is written as its surrogate pair.
                const auto code = static_cast<std::uint32_t>(ch);
                if (code > 0x10FFFF) {
                    cur += L"#65533";
                } else if (code > 0xFFFF) {
                    // Worked for U+1F600: less 0x10000 it is 0xF600; the upper bits are 61 and the
                    // lower ten 512, which gives #55357#56832.
                    cur += L'#' + std::to_wstring(0xD800 + ((code - 0x10000) >> 10));
                    cur += L'#' + std::to_wstring(0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    cur += L'#' + std::to_wstring(code);
                }
            }
            ++count;
        }
        if (inQuote) cur += L'\'';
        // An empty string still needs a literal; otherwise an empty line in a string list would
        // vanish.
        if (cur.empty()) cur = L"''";
        pieces.push_back(cur);
        if (pieces.size() == 1) {
            Line(depth, head + pieces[0]);
            return;
        }
        // A string of several pieces starts below its property, so the head's trailing blank is
        // dropped and the line ends in "=". A list element has no head and gets no such line.
        if (!head.empty()) Line(depth, head.substr(0, head.size() - 1));
        for (std::size_t i = 0; i < pieces.size(); ++i)
            Line(depth + 1, pieces[i] + (i + 1 < pieces.size() ? L" +" : L""));
    }

    void Binary(int depth, const std::wstring& head, const std::vector<std::uint8_t>& b) {
        static const wchar_t hex[] = L"0123456789ABCDEF";
        if (b.empty()) { // "{" alone would leave the text unreadable
            Line(depth, head + L"{}");
            return;
        }
        Line(depth, head + L"{");
        for (std::size_t i = 0; i < b.size(); i += kBytesPerLine) {
            std::wstring row;
            for (std::size_t j = i; j < b.size() && j < i + kBytesPerLine; ++j) {
                row += hex[b[j] >> 4];
                row += hex[b[j] & 15];
            }
            // The brace closes on the last row: 40 bytes give a row of 32 and a row of 8 followed
            // by "}".
            if (i + kBytesPerLine >= b.size()) row += L'}';
            Line(depth + 1, row);
        }
    }
};

} // namespace

std::wstring WriteForm(const TComponent& root) {
    TWriter w;
    w.Component(root, root, 0);
    return w.Out;
}

// Unlike WriteForm, this leaves no property out: the tree carries no defaults to compare with.
std::wstring WriteFormTree(const TFtObject& top) {
    TWriter w;
    w.Tree(top, 0);
    return w.Out;
}

} // namespace qv
