// The processor's state at an exception as text for the log: the call stack from the frame
// chain, the words on the stack, and the registers, each number in upper-case hexadecimal of
// the register's width, with what a register or stack word points at when that memory is
// readable. Memory is read only through the caller's reader, which refuses what cannot be read
// (the report then stops that part early and goes on).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The registers as the context record holds them (32-bit programs fill the low halves).
struct TCpuState {
    int bits = 32; // 32: eax..., 8 hex digits; 64: rax..., 16
    uint64_t ax = 0, cx = 0, dx = 0, bx = 0, sp = 0, bp = 0, si = 0, di = 0, ip = 0, flags = 0;
};
// Reads the machine word (4 or 8 bytes, as bits says) at an address; false when it cannot.
using TReadWord = std::function<bool(uint64_t address, uint64_t& word)>;

// " -> " and the eight words at value, comma-separated; empty for a value up to 0x10000 or
// when the first word cannot be read (a word that cannot be read ends the list).
std::wstring DumpPointer(uint64_t value, int bits, const TReadWord& read);
// "\n\nCall stack:\n" + ip, then the return addresses of at most 30 frames from bp; "\n\nStack:"
// and ten words from sp, each with what it points at; "\n\nContext:" and the registers, flags
// and the module handle. Without a state: "\n\n(no seh)".
std::wstring GetSehReport(const TCpuState* state, uint64_t module, const TReadWord& read);

} // namespace qv
