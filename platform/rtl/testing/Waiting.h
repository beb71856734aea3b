// Waiting in a test for what happens outside its own thread: another
// process, a file that process writes, the window system, a timer. A test
// waits for the thing itself, looking again and again, up to a bound far
// beyond what it takes on a loaded two-core machine; it never sleeps a fixed
// time and hopes that was enough. Only a fault reaches the bound, so a
// generous one costs nothing while all is well.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace TestWait {

// The bound of a wait: a minute, where the thing waited for takes
// milliseconds on a quiet machine and seconds at worst on a loaded one.
inline constexpr std::chrono::milliseconds kBound{60000};

// Looks at done() until it holds or the bound has passed, running between()
// (the window system's events, say) before each new look; whether it held.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound,
                  const std::function<void()>& between = {})
{
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace TestWait
