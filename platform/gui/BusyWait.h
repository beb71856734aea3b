// A long wait on the user-interface thread (a statement waiting for a
// database another workstation is writing) that keeps the windows painted
// under the wait cursor. The data layer calls it through its wait hook.
#pragma once

namespace BusyWait {

// true: the wait goes on (the first call shows the wait cursor; each call
// paints what waits to be painted). false: the wait is over (the cursor is
// back). Input, timers and the program's posted messages wait for the end:
// they are delivered afterwards, not lost, and nothing they would run
// reaches the waiting connection meanwhile.
void Tick(bool waiting);

}  // namespace BusyWait
