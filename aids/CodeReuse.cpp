/*
 * Decides when the code-reuse bulb blinks, sits and hides and when the reminder is due, from plain
 * values alone.
 */
#include "aids/CodeReuse.h"

namespace qv {

TBulbBlink::TStep TBulbBlink::Tick() {
    ++animState;
    if (animState <= 9) {
        lit = !lit;
        return bsRepaint;
    }
    if (animState <= 100) {
        if (!lit) return bsNone;
        lit = false;
        return bsRepaint;
    }
    return bsHide;
}

TBulbPlace PlaceBulb(int lineX, int lineTop, int bulbW, int bulbH, int clientLeft, int clientTop, int clientBottom) {
    TBulbPlace p;
    p.left = lineX - 2 - bulbW;
    if (p.left < clientLeft) p.left = clientLeft;
    p.top = lineTop;
    p.visible = p.top >= clientTop && p.top + bulbH <= clientBottom;
    return p;
}

bool ReminderDue(bool fileExists, double fileAgeDays, double now, int32_t lastCheck) {
    // The negated compare also turns away an age that is not a number, since comparing NaN with
    // 30.0 gives false.
    if (!fileExists || !(fileAgeDays > 30.0)) return false;
    return lastCheck == 0 || now > double(lastCheck) + 1.0;
}

} // namespace qv
