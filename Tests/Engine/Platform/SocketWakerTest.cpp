// The socket waker: while armed, a socket that is (or becomes) ready calls back once from the
// waker's thread; once disarmed, the sockets are no longer looked at, so the frame loop may close
// or reuse them.
#include "Engine/Platform/SocketWaker.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

using namespace zuv;

namespace {

/// A connected pair of local sockets: what is written to one end is readable at the other.
struct Pair {
    int ends[2] = {-1, -1};
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~Pair() {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    void Write() { ASSERT_EQ(::write(ends[1], "x", 1), 1); }
    int reader() const { return ends[0]; }
};

/// Counts the waker's callbacks and lets a test wait for one.
struct Calls {
    std::mutex mutex;
    std::condition_variable came;
    int count = 0;
    void Note() {
        std::lock_guard lock(mutex);
        ++count;
        came.notify_all();
    }
    bool WaitForOne() {
        std::unique_lock lock(mutex);
        return came.wait_for(lock, std::chrono::seconds(5), [this] { return count > 0; });
    }
    int Count() {
        std::lock_guard lock(mutex);
        return count;
    }
};

}  // namespace

TEST(SocketWaker, CallsBackOnceWhenAWatchedSocketIsReadyAndNeverForOneNoLongerWatched) {
    struct Case {
        const char* what;
        std::function<std::vector<WatchedSocket>(Pair&)> watch;
        std::function<void(Pair&)> beforeArm, afterArm;
        bool ready;
    } cases[] = {
        {"data arrives while armed",
         [](Pair& p) {
             return std::vector<WatchedSocket>{{p.reader(), false}};
         },
         [](Pair&) {}, [](Pair& p) { p.Write(); }, true},
        {"data was there before",
         [](Pair& p) {
             return std::vector<WatchedSocket>{{p.reader(), false}};
         },
         [](Pair& p) { p.Write(); }, [](Pair&) {}, true},
        {"a socket that can be written to",
         [](Pair& p) {
             return std::vector<WatchedSocket>{{p.reader(), true}};
         },
         [](Pair&) {}, [](Pair&) {}, true},
        {"nothing arrives",
         [](Pair& p) {
             return std::vector<WatchedSocket>{{p.reader(), false}};
         },
         [](Pair&) {}, [](Pair&) {}, false},
        {"only one of several is ready",
         [](Pair& p) {
             return std::vector<WatchedSocket>{{p.ends[1], false}, {p.reader(), false}};
         },
         [](Pair&) {}, [](Pair& p) { p.Write(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        SocketWaker waker([&calls] { calls.Note(); });
        Pair pair;
        const std::vector<WatchedSocket> sockets = c.watch(pair);
        c.beforeArm(pair);
        waker.Arm(sockets);
        c.afterArm(pair);
        if (c.ready) {
            ASSERT_TRUE(calls.WaitForOne());
        }
        // Disarming ends a poll in progress: it returns at once when nothing is ready.
        EXPECT_EQ(waker.Disarm(), c.ready);
        EXPECT_EQ(calls.Count(), c.ready ? 1 : 0) << "a callback comes before Disarm returns, or not at all";
        EXPECT_EQ(waker.wakes(), c.ready ? 1u : 0u);
    }
}

TEST(SocketWaker, SocketsOfAnEarlierWaitAreNotLookedAtOnceDisarmed) {
    Calls calls;
    SocketWaker waker([&calls] { calls.Note(); });
    Pair first, second;
    waker.Arm(std::vector<WatchedSocket>{{first.reader(), false}});
    EXPECT_FALSE(waker.Disarm());
    first.Write();
    waker.Arm(std::vector<WatchedSocket>{{second.reader(), false}});
    EXPECT_FALSE(waker.Disarm()) << "the first socket's data belongs to no wait";
    EXPECT_EQ(calls.Count(), 0);

    // Many short waits in a row, as frames go: each ends cleanly and the next one sees new data.
    for (int i = 0; i < 200; ++i) {
        waker.Arm(std::vector<WatchedSocket>{{second.reader(), false}});
        ASSERT_FALSE(waker.Disarm());
    }
    waker.Arm(std::vector<WatchedSocket>{{second.reader(), false}});
    second.Write();
    ASSERT_TRUE(calls.WaitForOne());
    EXPECT_TRUE(waker.Disarm());
    EXPECT_EQ(calls.Count(), 1);
}
