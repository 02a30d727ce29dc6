// The SQL lexer over a generated 10 MB script: MB/s of a whole run (p50/p99 of 7 runs), and
// the same script read through a memo window line by line with EM_GETLINE and with
// EM_GETTEXTRANGE (Windows only: seconds for the whole script). Goals: the lexer at 100 MB/s
// or more; reading 10 MB in under 0.5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/TextModel.h"
#ifdef _WIN32
#include <windows.h>
#include <richedit.h>
#include "ui/synedit/win/SynMemo.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::string Script(std::size_t bytes) {
  static const char* const lines[] = {
      "select o.id, c.name, sum(l.qty * l.price) as total -- per order\r\n",
      "from dbo.orders o join dbo.customers c on c.id = o.customer_id\r\n",
      "where o.created >= @since and c.name like N'M\xC3\xBCller%' and x in (1, 2.5e3, 0x1F)\r\n",
      "/* a block comment over\r\n   two lines */ update t set a = case when b > 1 then 2 else 3 end;\r\n",
      "insert into [my table] values ('it''s', \"q\", \xE5\x90\x8D\xE5\x89\x8D);\r\n",
      "go\r\n",
  };
  std::string s;
  s.reserve(bytes + 200);
  for (std::size_t i = 0; s.size() < bytes; ++i) s += lines[i % 6];
  return s;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main() {
  const std::string text = Script(10u << 20);
  const TTextModel doc(text);
  const double mb = double(text.size()) / (1 << 20);
  std::vector<double> rates;
  std::vector<uint8_t> styles;
  for (int run = 0; run < 7; ++run) {
    TSqlLexer lexer(sdTSql);
    const auto t0 = Clock::now();
    lexer.Lex(doc, 0, doc.ByteLength(), styles);
    rates.push_back(mb / Seconds(t0, Clock::now()));
  }
  std::sort(rates.begin(), rates.end());
  std::printf("lexer: %.1f MB, p50 %.0f MB/s, p99 %.0f MB/s (slowest run)\n", mb, rates[3], rates[0]);
  {
    const auto t0 = Clock::now();
    const auto st = TSqlLexer::Statements(sdTSql, doc, styles);
    std::printf("statements: %zu in %.3f s\n", st.size(), Seconds(t0, Clock::now()));
  }
#ifdef _WIN32
  RegisterSynMemoClasses();
  HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  const std::u16string w = synedit::Utf8ToUtf16(text);
  ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
  const int lines = int(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
  std::vector<wchar_t> buf(1 << 16);
  std::size_t units = 0;
  auto t0 = Clock::now();
  for (int l = 0; l < lines; ++l) {
    *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
    units += std::size_t(::SendMessageW(memo, EM_GETLINE, WPARAM(l), reinterpret_cast<LPARAM>(buf.data())));
  }
  std::printf("EM_GETLINE: %d lines, %zu units in %.3f s\n", lines, units, Seconds(t0, Clock::now()));
  units = 0;
  t0 = Clock::now();
  for (int l = 0; l < lines; ++l) {
    const LRESULT a = ::SendMessageW(memo, EM_LINEINDEX, WPARAM(l), 0);
    const LRESULT n = ::SendMessageW(memo, EM_LINELENGTH, WPARAM(a), 0);
    TEXTRANGEW r{{LONG(a), LONG(a + n)}, buf.data()};
    units += std::size_t(::SendMessageW(memo, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&r)));
  }
  std::printf("EM_GETTEXTRANGE: %d lines, %zu units in %.3f s\n", lines, units, Seconds(t0, Clock::now()));
  ::DestroyWindow(memo);
#endif
  return 0;
}
