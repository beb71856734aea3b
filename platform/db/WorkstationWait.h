// The wait of a connection to the school's database file for another
// workstation that holds it (a save being written, a long read). Every
// connection the program opens on that file waits the same way, whether it
// runs a statement, copies the file for a backup or writes a backup over it:
// up to the connection's time-out, a few dozen milliseconds at a time,
// telling the host in between (the window system shows the busy cursor at
// once, keeps the windows painted and, after a few seconds, a small window
// whose 取消 gives the work up).
#pragma once

#include <chrono>

struct sqlite3;

class TWorkstationWait {
public:
    // The connection waits through this object, which must outlive its use.
    void Install(sqlite3* db);

    // One piece of work's wait, up to `timeoutSeconds` (at least one); when
    // it ends the host hears that the wait is over.
    class TScope {
    public:
        TScope(TWorkstationWait& wait, int timeoutSeconds);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TWorkstationWait& FWait;
    };

    // The time-out of the work going on or last done.
    int Timeout() const { return FTimeout; }
    // The operator gave the wait up (the work's failure is then his choice,
    // not a time-out).
    bool GaveUp() const { return FGaveUp; }
    // The host is being told of the wait just now: what it runs then (the
    // window system repainting) must not reach the waiting connection.
    bool InHook() const { return FInHook; }

private:
    static int Handler(void* self, int count);

    int FTimeout = 30;
    bool FWaiting = false;
    bool FInHook = false;
    bool FGaveUp = false;
    std::chrono::steady_clock::time_point FStart;
};
