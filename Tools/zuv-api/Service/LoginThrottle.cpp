/*
 * Runs each login attempt under one lock, so that the check for a wait, the attempt and the record
 * of its outcome form a single step, whatever the name.
 */
#include "Tools/zuv-api/Service/LoginThrottle.h"

#include <algorithm>

namespace ZuvApi {

LoginThrottle::LoginThrottle(std::function<Clock::time_point()> now) : now(std::move(now)) {}

std::chrono::seconds LoginThrottle::Attempt(const std::string& name, const std::function<bool()>& attempt) {
    std::lock_guard lock(mutex);
    const Clock::time_point at = now();
    auto found = failures.find(name);
    if (found != failures.end() && at - found->second.last > FAILURE_WINDOW) {
        failures.erase(found);
        found = failures.end();
    }
    if (found != failures.end() && at < found->second.blockedUntil) {
        return std::max(std::chrono::ceil<std::chrono::seconds>(found->second.blockedUntil - at),
                        std::chrono::seconds(1));
    }
    if (attempt()) {
        failures.erase(name);
        return std::chrono::seconds(0);
    }
    Failures& entry = failures[name];
    ++entry.count;
    entry.last = at;
    if (entry.count >= FREE_FAILURES) {
        // The fifth failure gives 1 s, the sixth 2 s and the fourteenth 512 s; the fifteenth would
        // give 1024 s and is held to 900. Capping the exponent at 20 keeps the shift within an int
        // however far the count grows.
        const int doublings = std::min(entry.count - FREE_FAILURES, 20);
        entry.blockedUntil = at + std::min<std::chrono::seconds>(FIRST_DELAY * (1 << doublings), MAX_DELAY);
    }
    return std::chrono::seconds(0);
}

}  // namespace ZuvApi
