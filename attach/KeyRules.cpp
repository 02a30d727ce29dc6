#include "attach/KeyRules.h"

#include "foundation/CommandTable.h"
#include "foundation/TextRules.h"

namespace qv {

TKeyUpDecision DecideKeyUp(unsigned key, unsigned mods, bool listOpen, const std::array<int32_t, 37>& keys) {
    TKeyUpDecision d;
    d.word = HotKeyWordOf(mods, key);
    if (d.word <= 1 || key > 255) return d;
    if (d.word == vk::Tab || d.word == vk::Return || d.word == vk::Escape) {
        d.action = TKeyUpAction::ToList;
        return d;
    }
    if (key == vk::F5 && listOpen) {
        d.action = TKeyUpAction::Swallow;
        return d;
    }
    if (key >= vk::Numpad0 && key <= vk::Numpad9) {
        for (int slot : {kBmAddSlot, kBmJumpSlot}) {
            uint32_t w = static_cast<uint32_t>(keys[static_cast<size_t>(slot)]);
            if (w > 1 && ((w >> 8) & 0xFF) == mods) {
                d.action = TKeyUpAction::RunCommand;
                d.slot = slot;
                d.command = HotKeyCommands[slot];
                d.param = key;
                d.altUsed = (mods & 4) != 0;
                return d;
            }
        }
    }
    for (int slot = 0; slot < 37; ++slot) {
        if (static_cast<uint32_t>(keys[static_cast<size_t>(slot)]) != d.word) continue;
        d.action = TKeyUpAction::RunCommand;
        d.slot = slot;
        d.command = HotKeyCommands[slot];
        return d;
    }
    return d;
}

bool KeyUpReadsModifiers(unsigned key, const std::array<int32_t, 37>& keys) {
    if (key == vk::Tab || key == vk::Return || key == vk::Escape) return true;
    if (key >= vk::Numpad0 && key <= vk::Numpad9) return true;
    for (int32_t w : keys)
        if (w > 1 && (static_cast<uint32_t>(w) & 0xFF) == key) return true;
    return false;
}

bool IsAssistChar(unsigned ch, unsigned mods, int32_t assistWord) {
    // The character a hot key produced is reported by its own code: Ctrl+Space gives a blank.
    return assistWord > 1 && MatchesWord(ch, mods, static_cast<uint32_t>(assistWord));
}

TEditFieldAction EditFieldRule(const std::wstring& cls, unsigned key, unsigned mods, intptr_t keyLParam) {
    TEditFieldAction a;
    if (!EqualAsciiText(cls, L"Edit") && !EqualAsciiText(cls, L"TEdit") && !EqualAsciiText(cls, L"TInplaceEditList"))
        return a;
    constexpr unsigned wmChar = 0x0102, wmCopy = 0x0301, wmPaste = 0x0302, wmCut = 0x0300, emSetSel = 0x00B1;
    const bool ctrlOnly = mods == 2, shiftOnly = mods == 1;
    switch (key) {
        case vk::Back:
            a = {true, wmChar, 8, keyLParam};
            break;
        case vk::Insert:
            a.taken = true;
            if (ctrlOnly)
                a.msg = wmCopy;
            else if (shiftOnly)
                a.msg = wmPaste;
            break;
        case 'A':
            a.taken = true;
            if (ctrlOnly) a = {true, emSetSel, 0, -1};
            break;
        case 'C':
            a.taken = true;
            if (ctrlOnly) a.msg = wmCopy;
            break;
        case 'V':
            a.taken = true;
            if (ctrlOnly) a.msg = wmPaste;
            break;
        case 'X':
            a.taken = true;
            if (ctrlOnly) a.msg = wmCut;
            break;
        default:
            break;
    }
    return a;
}

} // namespace qv
