// Samples of command numbers outside the command table: each marked line must be found.
bool IsFormat(unsigned id) { return id == 60915; } // expect: command-number
const unsigned kFirst = 60892, kLast = 61085; // expect: command-number
void Run(Target& t) { t.DoCmd(60894u, 0); } // expect: command-number
int Pick(int id) {
    switch (id) {
        case 61000: // expect: command-number
            return 1;
    }
    return In(id, {60897, 60915}) ? 2 : 0; // expect: command-number
}
