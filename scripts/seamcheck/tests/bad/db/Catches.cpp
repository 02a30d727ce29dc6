// Samples of the empty catch, whatever it catches and whatever comment it holds: each marked
// line must be found.
void Close(Client* c) {
    try {
        c->Close();
    } catch (...) {} // expect: empty-catch
    // Blanks and line breaks in the braces: the mark goes on the line before.
    try {
        c->Free();
        // expect next line: empty-catch
    } catch (...) {}
    try {
        c->Drop();
        // expect next line: empty-catch
    } catch (const EDbError&) {}
    try {
        c->Reset();
    } catch (const std::exception& e) {} // expect: empty-catch
    // A comment is no handling: its reason belongs in a marker on the catch's line.
    try {
        c->Clear();
        // expect next line: empty-catch
    } catch (...) {
        // Clearing a lost connection has nothing left to tell.
    }
    try {
        c->Clear();
        // expect next line: empty-catch
    } catch (const EAbort&) { /* the silent abort */
    }
    // An exception for another rule excuses nothing here.
    try {
        c->Stop();
    } catch (...) {} // seam-check: allow case-fold — not this rule; expect: empty-catch
    // An exception without a reason is none.
    try {
        c->Stop();
    } catch (...) {} // seam-check: allow empty-catch; expect: empty-catch
}
