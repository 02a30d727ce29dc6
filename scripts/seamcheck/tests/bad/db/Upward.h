// Samples of lower floors naming a higher floor's type: each marked line must be found.
namespace qv {

class TTargetManager;   // expect: upward-decl
struct TSyntaxCheckRec; // expect: upward-decl

bool Intercept(TTargetManager* trm);

} // namespace qv
