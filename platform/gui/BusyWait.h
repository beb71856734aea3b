// A long wait on the user-interface thread that keeps the windows painted
// under the busy cursor: a long export walking its records, and a statement
// waiting for a database another workstation is writing (the window
// system's host answers the data layer's wait through it).
#pragma once

namespace BusyWait {

// true: the wait goes on (the first call shows the busy cursor, sent to
// the display at once; each call paints what waits to be painted). false:
// the wait is over (the cursor is back). Input, timers and the program's
// posted messages wait for the end: they are delivered afterwards, not
// lost, and nothing they would run reaches the waiting connection meanwhile.
void Tick(bool waiting);

// A wait for another workstation: Tick, and once the wait has lasted the
// window's delay a small window that says the program waits for another
// workstation to finish saving, with 取消. While that window is up it alone
// takes input. Returns false once the operator pressed 取消 (or closed the
// window): the caller gives up. false ends the wait and takes the window down.
bool ForOtherWorkstation(bool waiting);

// How long a wait lasts before its window comes up (3 seconds; tests
// shorten it).
void SetWindowDelay(int milliseconds);
int WindowDelay();

// The caption and the 取消 button's text of the wait window.
inline constexpr const char* WindowCaption = "请稍候";
inline constexpr const char* CancelCaption = "取消";

}  // namespace BusyWait
