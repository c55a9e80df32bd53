#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZuvApi {

// Slows down guessing the mobile number that goes with a user name. After FREE_FAILURES
// failed logins for one name (none of them further apart than FAILURE_WINDOW), the next
// attempt must wait a delay that starts at FIRST_DELAY and doubles with every further
// failure, up to MAX_DELAY; attempts during the wait are refused and not counted. A
// successful login forgets the name's failures. Attempts run one at a time, so that
// attempts racing each other cannot slip past a wait.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int FREE_FAILURES = 5;
    static constexpr std::chrono::seconds FIRST_DELAY{1};
    static constexpr std::chrono::seconds MAX_DELAY{15 * 60};
    static constexpr std::chrono::seconds FAILURE_WINDOW{60 * 60};

    explicit LoginThrottle(std::function<Clock::time_point()> now);

    // Runs `attempt` (true when it succeeded) unless `name` must wait; returns zero when it
    // ran, else the whole seconds left until an attempt may run.
    std::chrono::seconds Attempt(const std::string& name, const std::function<bool()>& attempt);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };

    std::function<Clock::time_point()> now;
    std::mutex mutex;
    std::unordered_map<std::string, Failures> failures;
};

}  // namespace ZuvApi
