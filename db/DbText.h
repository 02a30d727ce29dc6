// Text conversions of the database layer: the clients speak UTF-8 and UTF-16, the engine
// std::wstring (UTF-16 on Windows, UTF-32 elsewhere), so every conversion goes through here.
#pragma once
#include <cstdint>
#include <string>

std::string WideToUtf8(const std::wstring& s);
std::wstring Utf8ToWide(const char* s, size_t len);
inline std::wstring Utf8ToWide(const std::string& s) { return Utf8ToWide(s.data(), s.size()); }
std::u16string WideToUtf16(const std::wstring& s);
std::wstring Utf16ToWide(const char16_t* s, size_t len);
std::u16string Utf8ToUtf16(const char* s, size_t len);
// UTF-16 code units of a text (positions the host editors report).
size_t Utf16Len(const std::wstring& s);

bool EqualTextW(const std::wstring& a, const std::wstring& b);
std::wstring UpperW(std::wstring s);
// 1-based position of sub in s ignoring case, 0 when absent.
size_t PosTextW(const std::wstring& sub, const std::wstring& s, size_t start = 1);
std::wstring IntToW(long long v);

// Every password value in a text (after PWD=, PASSWORD=, IDENTIFIED BY, password=' ... ) is
// replaced by asterisks, so no error text or log line carries one.
std::wstring MaskPasswords(const std::wstring& text);
