// Samples of an exception's text decoded by hand: each marked line must be found.
void Log(const std::exception& e) { Trace(DecodeUtf8(e.what())); } // expect: what-text
void Show(const std::exception* ex) {
    ShowError(L"Failed: " + DecodeUtf8(ex->what())); // expect: what-text
}
