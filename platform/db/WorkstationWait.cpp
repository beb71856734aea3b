/*
 * A busy handler installed on each connection restarts its clock when a wait begins. It then calls
 * the host between short sleeps until the time-out passes or the host declines. A scope sets the
 * time-out and, on leaving, tells the host once that a begun wait is over.
 */
#include "WorkstationWait.h"

#include "HostServices.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

void TWorkstationWait::Install(sqlite3* db) { sqlite3_busy_handler(db, Handler, this); }

int TWorkstationWait::Handler(void* self, int count)
{
    auto* w = static_cast<TWorkstationWait*>(self);
    using Clock = std::chrono::steady_clock;
    if (count == 0 || !w->FWaiting) {
        w->FStart = Clock::now();
        w->FWaiting = true;
    }
    const auto limit = std::chrono::seconds(w->FTimeout);
    const auto waited = Clock::now() - w->FStart;
    if (waited >= limit) return 0;
    bool goOn = true;
    w->FInHook = true;
    try {
        goOn = HostServices().WaitForOtherWorkstation(true);
    } catch (...) {
    }
    w->FInHook = false;
    if (!goOn) {
        w->FGaveUp = true;
        return 0;
    }
    // Five milliseconds for the first ten tries, forty after that; the sleep is cut to the time
    // left, so the wait ends close to its limit.
    const auto step = std::chrono::milliseconds(count < 10 ? 5 : 40);
    std::this_thread::sleep_for(std::min<Clock::duration>(step, limit - waited));
    return 1;
}

TWorkstationWait::TScope::TScope(TWorkstationWait& wait, int timeoutSeconds) : FWait(wait)
{
    FWait.FTimeout = std::max(1, timeoutSeconds);
    FWait.FGaveUp = false;
}

TWorkstationWait::TScope::~TScope()
{
    if (!FWait.FWaiting) return;
    FWait.FWaiting = false;
    try {
        HostServices().WaitForOtherWorkstation(false);
    } catch (...) {
    }
}
