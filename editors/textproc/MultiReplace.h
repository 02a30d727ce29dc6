// The text processor of the editors: named groups of find-and-replace rules that run over an
// editor's text in one go, and their rule file (".mrt", XML in UTF-8):
//
//   <advtextprocessor>
//     <group displayname=".." category=".." target="0..3" shortcut="n" notes=".." groupindex="n">
//       <rule findtext=".." replacetext=".." passnumber="n" flags="n"> <rule .. /> </rule>
//     </group>
//   </advtextprocessor>
//
// A rule's flags are bits 0 to 5 (TReplaceFlag); higher bits are ignored when read. A group's
// text-evaluation condition is not stored. Reading and writing fail with EMultiReplaceFile; so
// does a file whose rules nest deeper than kMaxRuleDepth levels (the written file's indentation
// is bounded by the same depth).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

enum TReplaceFlag : uint8_t {
    rfRegularExpr = 1 << 0,
    rfReplaceTemplate = 1 << 1,
    rfKeepPosition = 1 << 2,
    rfCaseSensitive = 1 << 3,
    rfWordBreakBound = 1 << 4,
    rfNoReplace = 1 << 5,
};
constexpr uint8_t kReplaceFlagsMask = 0x3F;
// Rules inside rules, counted from a group's own rules (level 1).
constexpr int kMaxRuleDepth = 100;

// Where a group works: 0 the selection or else the whole text, 1 only the whole text, 2 only
// the selection, 3 the selected lines.
enum TReplaceTarget : int { rtSelectionOrText, rtWholeText, rtSelection, rtSelectedLines };

struct TReplaceItem {
    std::wstring findText, replaceText;
    uint8_t flags = 0;
    int passNumber = 0;
    std::vector<TReplaceItem> subRules;
    bool operator==(const TReplaceItem&) const = default;
};

struct TReplaceGroup {
    std::wstring displayName, category;
    int target = rtSelectionOrText;
    int shortcut = 0;   // virtual key with the Shift, Ctrl and Alt bits
    std::wstring notes; // lines joined by CR LF
    int groupIndex = 0;
    std::wstring condition; // a regular expression; kept only while the program runs
    std::vector<TReplaceItem> rules;
    bool operator==(const TReplaceGroup&) const = default;
};

struct TMultiReplace {
    std::vector<TReplaceGroup> groups;
    bool operator==(const TMultiReplace&) const = default;
};

class EMultiReplaceFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the groups with those of the file. The groups go first, also when the file then
// turns out to be unusable; a root other than "advtextprocessor" (any case) leaves none. A
// group without "target" or "shortcut" ends the reading with the error: the groups read
// before it, and that group, stay.
void LoadMultiReplaceFile(TMultiReplace& mr, const std::wstring& fileName);
void LoadMultiReplaceText(TMultiReplace& mr, const std::string& xml);
// Writes the groups to the file, replacing it whole (the old file stays when writing fails).
void SaveMultiReplaceFile(const TMultiReplace& mr, const std::wstring& fileName);
std::string MultiReplaceText(const TMultiReplace& mr);

// The distinct categories of the groups, in group order (for the category list).
std::vector<std::wstring> MultiReplaceCategories(const TMultiReplace& mr);

} // namespace qv
