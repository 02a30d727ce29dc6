// The home of an exception's text.
std::wstring ExceptionText(const std::exception& e) noexcept { return DecodeUtf8(e.what()); }
