// Interception of one function of a loaded module, either by its slot in one module's import
// table (only that module's calls are diverted) or by a jump written over the function's entry
// (every caller is diverted). Switching off restores the saved slot or bytes.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

class TImgIntercept {
public:
    // hProc nullptr = the current process. Nothing is read or written yet.
    TImgIntercept(HANDLE hProc, HMODULE hMod, void* newFunc);
    // Switches the interception off and frees the trampoline.
    virtual ~TImgIntercept();
    TImgIntercept(const TImgIntercept&) = delete;
    TImgIntercept& operator=(const TImgIntercept&) = delete;

    // Import-slot mode on a known slot: saves the slot's value as the real function.
    virtual bool Init(void* slotAddr);
    // Import-slot mode: the slot of procName ("Ord: N" for an ordinal import) imported from
    // dllName by hMod. False when not found or the image cannot be read; never throws.
    virtual bool Init(const std::string& dllName, const std::string& procName);
    // Code mode: saves the entry bytes and builds the trampoline. False when the entry cannot
    // be moved safely (an instruction it does not know, a short branch, or a function that
    // ends before the jump does).
    virtual bool InitCode(void* funcAddr);
    // Code mode on an export of an already loaded module (the module is not loaded here).
    virtual bool InitCode(const std::string& dllName, const std::string& procName);

    bool Enabled() const noexcept { return _enabled; }
    // Does nothing before a successful initialisation; a failed write leaves Enabled as it was.
    void SetEnabled(bool value);

    // How a replacement calls the real function while the interception stays on: the slot's
    // old value, or in code mode the trampoline (the moved entry, then a jump back into the
    // function). nullptr before a successful initialisation.
    void* Original() const noexcept;
    template <class F>
    F OriginalAs() const noexcept {
        return reinterpret_cast<F>(Original());
    }

    // Bytes of the jump written in code mode: 12 on x86-64, 5 on x86.
    static constexpr std::size_t PatchSize = sizeof(void*) == 8 ? 12 : 5;

    bool _enabled = false;
    bool _inited = false;
    int _initType = 0; // 0 none, 1 import slot, 2 code
    HANDLE hProc;
    HMODULE hMod;
    void* val_addr = nullptr;
    void* val_new;
    void* val_real = nullptr;
    std::uint8_t val_prev[16] = {};
    std::intptr_t tag = 0;

private:
    std::uint8_t* FTrampoline = nullptr;
};

// The value of the import slot of procName ("Ord: N" for ordinals) that the image mapped at
// imageBase in this process imports from dllName (both ignoring case), nullptr when absent;
// the last matching descriptor wins. slotAddr receives the slot's address; newProc, when
// given, is written into the slot. Reads are checked against the image's size.
void* FindImportSlot(HANDLE process, const void* imageBase, const std::string& dllName, const std::string& procName,
                     void* newProc, void** slotAddr);

// Bytes of the whole instructions at code that cover patchSize bytes, decoded as x86-64 or as
// x86; 0 when they cannot be moved into a trampoline. code must hold at least 32 bytes.
std::size_t MovableEntryLength(const std::uint8_t* code, std::size_t patchSize, bool x64);

// Writes into another process's or this one's memory, with the protection made writable for
// the write only and put back afterwards; code pages get their instruction cache flushed.
bool WriteProcMem(HANDLE process, void* address, const void* buffer, std::size_t size);
bool WriteProcPointer(HANDLE process, void* address, void* value);

} // namespace qv
