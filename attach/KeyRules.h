// What a target does with a key released in its window, and what the thread's message hook
// does with a key meant for an edit field of a product form or pane: decisions over plain
// values, so the window procedure and the hook only carry them out.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "attach/TargetTypes.h"

namespace qv {

// Virtual-key codes used by the rules (the Win32 values).
namespace vk {
constexpr unsigned Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12, Escape = 0x1B,
                   Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
                   Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E, Numpad0 = 0x60, Numpad9 = 0x69,
                   Multiply = 0x6A, F1 = 0x70, F3 = 0x72, F5 = 0x74, F12 = 0x7B, F24 = 0x87;
}

constexpr int kExecSlot = 8, kBmAddSlot = 20, kBmJumpSlot = 21, kSearchWebSlot = 25, kClosePanesSlot = 35,
              kTargetSlot = 36;

enum class TKeyUpAction : uint8_t {
    None,      // nothing for the product; the host sees the key
    ToList,    // Tab, Enter or Escape handed to the open list (cpKeyUp); the host sees it too
    Swallow,   // F5 while the list is open: not a hot key, and hidden from the host
    RunCommand // `command` with `param` runs; the message is swallowed
};

struct TKeyUpDecision {
    TKeyUpAction action = TKeyUpAction::None;
    int slot = -1;        // the hot-key slot that matched
    uint16_t command = 0; // its command (HotKeyCommands)
    unsigned param = 0;   // the key for the bookmark slots, else 0
    bool altUsed = false; // Alt was part of the word: the WM_CHAR that follows is swallowed
    unsigned word = 0;    // the hot-key word of the key
};

// A key released: key (virtual key), mods (hkShift | hkCtrl | hkAlt), listOpen (the completion
// list of the target is shown), keys (the target's 37 hot-key words).
TKeyUpDecision DecideKeyUp(unsigned key, unsigned mods, bool listOpen, const std::array<int32_t, 37>& keys);
// Whether DecideKeyUp's answer for key can depend on the modifiers: the list keys, the keypad
// digits of the bookmarks and the keys some hot key uses. Otherwise it answers the same as with
// no modifiers, and the key state need not be read.
bool KeyUpReadsModifiers(unsigned key, const std::array<int32_t, 37>& keys);

// True when the typed character is the one the slot-0 hot key produced (the `assist` word with
// the modifiers held now).
bool IsAssistChar(unsigned ch, unsigned mods, int32_t assistWord);

// The edit-field rule of product forms and panes: what a key-down in a window of class cls
// becomes. taken false: the rule does not take the key. msg 0 with taken: the key is eaten.
struct TEditFieldAction {
    bool taken = false;
    unsigned msg = 0; // WM_CHAR, WM_COPY, WM_PASTE, WM_CUT or EM_SETSEL
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
};
TEditFieldAction EditFieldRule(const std::wstring& cls, unsigned key, unsigned mods, intptr_t keyLParam);

// The words a key matches: the key equals the low byte and the modifiers the high byte.
inline bool MatchesWord(unsigned key, unsigned mods, uint32_t word) {
    return word > 1 && (word & 0xFF) == key && ((word >> 8) & 0xFF) == mods;
}
// The web-search key of a target: slot 25, VK_F12 when that is 0 or 1.
inline uint16_t WebSearchWord(int32_t slot25) {
    uint16_t w = static_cast<uint16_t>(slot25 & 0xFFFF);
    return w <= 1 ? static_cast<uint16_t>(vk::F12) : w;
}

} // namespace qv
