// Samples of the empty catch-all: each marked line must be found.
void Close(Client* c) {
    try {
        c->Close();
    } catch (...) {} // expect: empty-catch
    // Blanks and line breaks in the braces: the mark goes on the line before (a comment in
    // the braces would be the catch's reason).
    try {
        c->Free();
        // expect next line: empty-catch
    } catch (...) {
    }
    try {
        c->Drop();
        // expect next line: empty-catch
    } catch( ... ){

    }
    try { c->Reset(); } catch (...) {} try { c->Clear(); } catch (...) {	} // expect: empty-catch, empty-catch
    // An exception for another rule excuses nothing here.
    try { c->Stop(); } catch (...) {} // seam-check: allow case-fold — not this rule; expect: empty-catch
    // An exception without a reason is none.
    try { c->Stop(); } catch (...) {} // seam-check: allow empty-catch; expect: empty-catch
}
