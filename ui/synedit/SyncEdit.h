// Sync edit over a range of a memo's text: every word that occurs in the range more than once
// forms a group, and typing in one occurrence of a group types the same in all of them (the
// memo side is ui/synedit/win/SynMemo's sync-edit range). Offsets are UTF-8 bytes.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace qv {

struct TSyncSpan {
    std::ptrdiff_t start = 0, length = 0;
    bool operator==(const TSyncSpan&) const = default;
};

// A byte of a word: ASCII letters and digits, "_", "$", "#", "@", and every byte of a
// non-ASCII character (letters of other scripts stay whole).
bool IsSyncWordByte(unsigned char c);

// The words of text that occur at least twice (compared exactly), each group in text order,
// the groups in the order of their first occurrence; spans are offsets from base.
std::vector<std::vector<TSyncSpan>> SyncEditGroups(std::string_view text, std::ptrdiff_t base = 0);

// Whether a key at offset (0..length) of an occurrence edits the whole group: typing a word
// character anywhere in it, Backspace after its first byte, Delete before its end; a key that
// would empty the word is left to the memo (the occurrence then leaves its group).
enum class TSyncKey { Type, Back, Delete };
bool SyncKeyEditsGroup(TSyncKey key, std::ptrdiff_t offset, std::ptrdiff_t length, std::ptrdiff_t charBytes);

// Where occurrence i of a group starts once the same edit of delta bytes was made in each
// occurrence before it.
inline std::ptrdiff_t SyncShiftedStart(const TSyncSpan& s, std::size_t i, std::ptrdiff_t delta) {
    return s.start + std::ptrdiff_t(i) * delta;
}

} // namespace qv
