// A type of the top floor that lower floors must not name.
class TTargetManager {
public:
    int code = 0;
};
struct TSyntaxCheckRec {
    int line = 0;
};
