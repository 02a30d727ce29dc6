// The parsed shape of form text, before any object is touched: the reader checks and applies
// it, so malformed text never reaches a component.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TFtItem;

struct TFtValue {
    enum Kind { vInteger, vFloat, vString, vIdent, vSet, vList, vCollection, vBinary };
    Kind kind = vInteger;
    int line = 0;
    std::int64_t integer = 0;
    double number = 0;
    std::wstring text;                 // vString, vIdent
    std::vector<std::wstring> members; // vSet
    std::vector<TFtValue> list;        // vList
    std::vector<TFtItem> items;        // vCollection
    std::vector<std::uint8_t> bytes;   // vBinary
};

struct TFtProp {
    std::wstring name; // may be dotted: Font.Name, Items.Strings
    TFtValue value;
    int line = 0;
};

struct TFtItem {
    std::vector<TFtProp> props;
    int line = 0;
};

struct TFtObject {
    enum Kind { okObject, okInherited, okInline };
    Kind kind = okObject;
    std::wstring name; // may be empty
    std::wstring className;
    int line = 0;
    std::vector<TFtProp> props;
    std::vector<TFtObject> children;
};

// Throws EFormTextError naming the line for anything malformed, including text after the
// top object's end.
TFtObject ParseFormText(const std::wstring& text);
// The text of a parsed tree (the writer's layout: two blanks a level, strings quoted with
// codes for other characters, CR LF line ends).
std::wstring WriteFormTree(const TFtObject& top);

} // namespace qv
