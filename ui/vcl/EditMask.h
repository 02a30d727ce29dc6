// The input mask of a masked edit box, portable: "mask;save;blank". In the mask 0 is a digit,
// 9 an optional digit, # an optional digit or sign, L a letter, l an optional letter, A a letter
// or digit, a an optional one, C any character, c an optional one; > makes what follows upper
// case, < lower case, <> leaves it; \ takes the next character literally, and every other
// character is a literal the box shows and the user cannot change. The second field, 0 or 1
// (1 when left out), says whether the value keeps the literals; the third is the character that
// shows an empty place ("_" when left out).
#pragma once
#include <string>
#include <vector>

namespace qv {

class TEditMask {
public:
    explicit TEditMask(const std::wstring& mask = {});
    bool Empty() const { return FSlots.empty(); }
    // The text the box shows: the literals, the typed characters and the blanks.
    const std::wstring& EditText() const { return FText; }
    // The value: the typed characters (blanks as spaces), with the literals when the mask keeps
    // them; trailing optional blanks dropped.
    std::wstring Value() const;
    // Fills the places from a value (with or without the literals, as the mask keeps them);
    // characters a place does not take leave it blank.
    void SetValue(const std::wstring& value);
    // Types ch at or after place pos: true when a place took it; pos moves past it (and past
    // the literals that follow). A literal's own character is taken too, at the literal or
    // right after the caret stepped over it.
    bool Type(int& pos, wchar_t ch);
    // Blanks the editable places in [from, to).
    void Clear(int from, int to);
    // The first editable place at or after pos (the length when none), or before it.
    int NextEditable(int pos) const;
    int PriorEditable(int pos) const;
    bool Editable(int pos) const;
    // Every required place filled.
    bool Complete() const;

private:
    enum TKind { kLiteral, kDigit, kDigitOpt, kDigitSign, kLetter, kLetterOpt, kAlnum, kAlnumOpt, kAny, kAnyOpt };
    struct TSlot {
        TKind kind;
        wchar_t literal;
        int caseMode; // 0 as typed, 1 upper, 2 lower
    };
    bool Takes(const TSlot& s, wchar_t& ch) const;
    std::vector<TSlot> FSlots;
    std::wstring FText;
    bool FSaveLiterals = true;
    wchar_t FBlank = L'_';
};

} // namespace qv
