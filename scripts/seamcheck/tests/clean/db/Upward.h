// A higher floor's type named with a reason, and a nested declaration that only shares a name.
class TTargetManager; // seam-check: allow upward-decl — the host's connection hand-over record names it
class TDbThing {
    class TTargetManager;
};
