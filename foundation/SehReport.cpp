#include "foundation/SehReport.h"

#include <cwchar>

namespace qv {

namespace {

std::wstring Hex(uint64_t v, int bits) {
    wchar_t b[24];
    if (bits == 64)
        std::swprintf(b, 24, L"%016llX", static_cast<unsigned long long>(v));
    else
        std::swprintf(b, 24, L"%08X", static_cast<unsigned>(v & 0xFFFFFFFFu));
    return b;
}

} // namespace

std::wstring DumpPointer(uint64_t value, int bits, const TReadWord& read) {
    if (value <= 0x10000 || !read) return {};
    const uint64_t step = bits == 64 ? 8 : 4;
    std::wstring out;
    for (int i = 0; i < 8; ++i) {
        uint64_t w = 0;
        if (!read(value + uint64_t(i) * step, w)) break;
        out += (i ? L"," : L" -> ") + Hex(w, bits);
    }
    return out;
}

std::wstring GetSehReport(const TCpuState* s, uint64_t module, const TReadWord& read) {
    if (!s) return L"\n\n(no seh)";
    const int bits = s->bits;
    const uint64_t step = bits == 64 ? 8 : 4;
    std::wstring out = L"\n\nCall stack:\n" + Hex(s->ip, bits);
    // The frame chain: each frame holds the caller's frame and, one word above, the return address.
    uint64_t frame = s->bp;
    for (int i = 0; i < 30 && frame > 0x10000 && read; ++i) {
        uint64_t ret = 0, next = 0;
        if (!read(frame + step, ret) || ret == 0 || !read(frame, next)) break;
        out += L"\n" + Hex(ret, bits);
        if (next <= frame) break; // a chain runs up the stack; anything else is no chain
        frame = next;
    }
    out += L"\n\nStack:";
    if (s->sp > 0x10000 && read)
        for (int i = 0; i < 10; ++i) {
            uint64_t w = 0;
            if (!read(s->sp + uint64_t(i) * step, w)) break;
            out += L"\n" + Hex(w, bits) + DumpPointer(w, bits, read);
        }
    const bool wide = bits == 64;
    auto reg = [&](const wchar_t* n32, const wchar_t* n64, uint64_t v, bool dump) {
        out +=
            std::wstring(L"\n") + (wide ? n64 : n32) + L"=" + Hex(v, bits) + (dump ? DumpPointer(v, bits, read) : L"");
    };
    out += L"\n\nContext:";
    reg(L"eax", L"rax", s->ax, true);
    reg(L"ecx", L"rcx", s->cx, true);
    reg(L"edx", L"rdx", s->dx, true);
    reg(L"ebx", L"rbx", s->bx, true);
    reg(L"esp", L"rsp", s->sp, false);
    reg(L"ebp", L"rbp", s->bp, true);
    reg(L"esi", L"rsi", s->si, true);
    reg(L"edi", L"rdi", s->di, true);
    reg(L"eip", L"rip", s->ip, false);
    out += L"\nflags=" + Hex(s->flags, 32) + L"\nhmod=" + Hex(module, bits);
    return out;
}

} // namespace qv
