// Forward declarations of lower floors' types, of types defined here, of foreign types, and
// nested ones: nothing here is found.
class TEditCtrl;
class TForeignThing;
class TTargetManager;
struct TNested;

class TTargetManager {
    struct TState;
    int code = 0;
};
