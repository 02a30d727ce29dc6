#include "foundation/RegexFind.h"

#include <cwchar>

#if WCHAR_MAX > 0xFFFF
#define PCRE2_CODE_UNIT_WIDTH 32
#else
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>

namespace qv {

struct TRegexFind::TCode {
    pcre2_code* re = nullptr;
    pcre2_match_data* md = nullptr;
    ~TCode() {
        if (md) pcre2_match_data_free(md);
        if (re) pcre2_code_free(re);
    }
};

TRegexFind::TRegexFind() = default;
TRegexFind::~TRegexFind() = default;
TRegexFind::TRegexFind(TRegexFind&&) noexcept = default;
TRegexFind& TRegexFind::operator=(TRegexFind&&) noexcept = default;

std::wstring TRegexFind::Compile(const std::wstring& pattern, bool caseless) {
    code_.reset();
    int err = 0;
    PCRE2_SIZE at = 0;
    // A lone surrogate or a code point out of range in the text is no match, never an error.
    const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (caseless ? PCRE2_CASELESS | PCRE2_UCP : 0);
    pcre2_code* re =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &err, &at, nullptr);
    if (!re) {
        PCRE2_UCHAR buf[256] = {};
        pcre2_get_error_message(err, buf, 256);
        std::wstring why;
        for (const PCRE2_UCHAR* p = buf; *p; ++p) why += wchar_t(*p);
        return why + L" at offset " + std::to_wstring(at);
    }
    auto c = std::make_unique<TCode>();
    c->re = re;
    c->md = pcre2_match_data_create_from_pattern(re, nullptr);
    if (!c->md) return L"out of memory";
    code_ = std::move(c);
    return {};
}

void TRegexFind::ForEach(const std::wstring& text,
                         const std::function<bool(std::size_t pos, std::size_t len)>& at) const {
    if (!code_) return;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.c_str());
    std::size_t start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(code_->re, subject, text.size(), start, 0, code_->md, nullptr);
        if (rc < 0) return; // no match, or a limit reached: nothing more is found
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(code_->md);
        const std::size_t b = ov[0], e = ov[1];
        if (e > b) {
            if (!at(b, e - b)) return;
            start = e;
        } else {
            start = e + 1; // an empty match: go on after it
        }
    }
}

bool TRegexFind::First(const std::wstring& text, std::size_t& pos, std::size_t& len) const {
    bool found = false;
    ForEach(text, [&](std::size_t p, std::size_t l) {
        pos = p;
        len = l;
        found = true;
        return false;
    });
    return found;
}

} // namespace qv
