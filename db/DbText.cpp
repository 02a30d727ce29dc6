// Conversions between the engine's wide text and the clients' UTF-8 / UTF-16.
#include "db/DbText.h"
#include "db/DbKinds.h"

#include <cwctype>

namespace {
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) out += char(c);
  else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
  }
}
// Decodes one code point; malformed bytes become U+FFFD so bad server text never throws.
char32_t NextUtf8(const unsigned char*& p, const unsigned char* e) {
  unsigned c = *p++;
  if (c < 0x80) return c;
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (n < 0 || e - p < n) return 0xFFFD;
  char32_t v = c & (0x3F >> n);
  for (int i = 0; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) { return 0xFFFD; }
    v = (v << 6) | (p[i] & 0x3F);
  }
  p += n;
  return v;
}
template <class Out> void PutWide(Out& out, char32_t c) {
  if constexpr (sizeof(typename Out::value_type) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out += typename Out::value_type(0xD800 + (c >> 10));
      out += typename Out::value_type(0xDC00 + (c & 0x3FF));
      return;
    }
  }
  out += typename Out::value_type(c);
}
template <class Ch> char32_t NextWide(const Ch*& p, const Ch* e) {
  char32_t c = char32_t(*p++);
  if constexpr (sizeof(Ch) == 2) {
    if (c >= 0xD800 && c < 0xDC00 && p < e && char32_t(*p) >= 0xDC00 && char32_t(*p) < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
  }
  return c;
}
}  // namespace

std::string WideToUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  const wchar_t* p = s.data();
  const wchar_t* e = p + s.size();
  while (p < e) PutUtf8(out, NextWide(p, e));
  return out;
}

std::wstring Utf8ToWide(const char* s, size_t len) {
  std::wstring out;
  out.reserve(len);
  auto p = reinterpret_cast<const unsigned char*>(s);
  auto e = p + len;
  while (p < e) PutWide(out, NextUtf8(p, e));
  return out;
}

std::u16string WideToUtf16(const std::wstring& s) {
  std::u16string out;
  const wchar_t* p = s.data();
  const wchar_t* e = p + s.size();
  while (p < e) PutWide(out, NextWide(p, e));
  return out;
}

std::wstring Utf16ToWide(const char16_t* s, size_t len) {
  std::wstring out;
  const char16_t* e = s + len;
  while (s < e) PutWide(out, NextWide(s, e));
  return out;
}

std::u16string Utf8ToUtf16(const char* s, size_t len) {
  std::u16string out;
  auto p = reinterpret_cast<const unsigned char*>(s);
  auto e = p + len;
  while (p < e) PutWide(out, NextUtf8(p, e));
  return out;
}

size_t Utf16Len(const std::wstring& s) {
  size_t n = s.size();
  if constexpr (sizeof(wchar_t) > 2)
    for (wchar_t c : s) n += (uint32_t(c) >> 16) != 0 ? 1 : 0;
  return n;
}

std::wstring UpperW(std::wstring s) {
  for (auto& c : s) c = wchar_t(std::towupper(c));
  return s;
}

bool EqualTextW(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && UpperW(a) == UpperW(b);
}

size_t PosTextW(const std::wstring& sub, const std::wstring& s, size_t start) {
  if (start < 1) start = 1;
  size_t p = UpperW(s).find(UpperW(sub), start - 1);
  return p == std::wstring::npos ? 0 : p + 1;
}

std::wstring IntToW(long long v) { return std::to_wstring(v); }

std::wstring MaskPasswords(const std::wstring& text) {
  // Keys whose values are secrets in connection strings and statements. A value in braces or
  // quotes is masked to its closing delimiter (doubled delimiters stay inside), else to ";".
  // Key words of pairs allow blanks before the "=" ("PWD = x").
  static const struct { const wchar_t* key; bool pair; } keys[] = {
      {L"PWD", true}, {L"PASSWORD", true}, {L"IDENTIFIED BY ", false}};
  std::wstring out = text;
  const std::wstring up = UpperW(text);
  for (const auto& k : keys) {
    const std::wstring key = k.key;
    size_t from = 0;
    for (;;) {
      size_t p = up.find(key, from);
      if (p == std::wstring::npos) break;
      size_t v = p + key.size();
      if (k.pair) {
        while (v < out.size() && out[v] == L' ') ++v;
        if (v >= out.size() || out[v] != L'=') { from = p + 1; continue; }
        ++v;
      }
      while (v < out.size() && out[v] == L' ') ++v;
      size_t e = v;
      wchar_t open = v < out.size() ? out[v] : 0;
      wchar_t close = open == L'{' ? L'}' : (open == L'\'' || open == L'"') ? open : 0;
      if (close) {
        e = v + 1;
        while (e < out.size()) {
          if (out[e] == L'\\' && open == L'\'' && e + 1 < out.size()) { e += 2; continue; }
          if (out[e] == close) {
            if (e + 1 < out.size() && out[e + 1] == close) { e += 2; continue; }
            break;
          }
          ++e;
        }
        for (size_t i = v + 1; i < e && i < out.size(); ++i) out[i] = L'*';
      } else {
        while (e < out.size() && out[e] != L';' && out[e] >= 32) out[e++] = L'*';
      }
      from = e > p ? e : p + 1;
    }
  }
  return out;
}

const wchar_t* DcTypeName(TDcType t) noexcept {
  static const wchar_t* names[] = {L"ODBC", L"OCI", L"ADO.NET", L"MySQL Native", L"PostgreSQL Native"};
  return unsigned(t) < 5 ? names[t] : L"";
}

void RawAppendCell(TRawData& raw, const void* data, int32_t len) {
  uint32_t l = uint32_t(len);
  for (int i = 0; i < 4; ++i) raw.push_back(uint8_t(l >> (8 * i)));
  if (len > 0) {
    auto p = static_cast<const uint8_t*>(data);
    raw.insert(raw.end(), p, p + len);
  }
}

bool RawReadCell(const TRawData& raw, size_t& pos, const uint8_t*& data, int32_t& len) {
  if (pos + 4 > raw.size()) return false;
  uint32_t l = 0;
  for (int i = 0; i < 4; ++i) l |= uint32_t(raw[pos + i]) << (8 * i);
  len = int32_t(l);
  pos += 4;
  data = raw.data() + pos;
  if (len > 0) {
    if (pos + size_t(len) > raw.size()) return false;
    pos += size_t(len);
  }
  return true;
}
