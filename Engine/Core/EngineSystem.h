#pragma once
// The two ways a part of the platform hooks into a world: as a system that runs at fixed points
// of every frame, and as a per-world service. Kept apart from World.h so that a system's or a
// service's header names `World` by a forward declaration only.
#include <vector>

#include "Engine/Core/Time.h"

namespace zuv {

class World;

/// A socket whose readiness is a reason for a frame: between frames the loop sleeps until one of
/// these is ready to read (or write), a deadline comes or input arrives.
struct WatchedSocket {
    int fd = -1;
    bool write = false;  // ready to write (a connection completing) rather than to read
};

/// A part of the platform that runs at fixed points of every frame (input, web, network,
/// tweens, rendering, capture). Lower `order` runs first within a phase.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; }
    /// Before any behaviour's Update: input, web and network polling.
    virtual void PreUpdate() {}
    /// After Update and the sequences, before LateUpdate: tweens.
    virtual void PostUpdate() {}
    /// After LateUpdate: network render steps, then drawing.
    virtual void Render() {}
    /// After the end-of-frame sequences: screen capture.
    virtual void EndOfFrame() {}
    /// Real seconds from the clock's present until this system next needs a frame: 0 for the
    /// next frame (I/O in flight, something moving), `kNoDeadline` while it waits for nothing.
    virtual double SecondsUntilDue(const Clock& /*clock*/) const { return kNoDeadline; }
    /// Sockets whose readiness makes this system due sooner than `SecondsUntilDue` says (an
    /// answer arriving); appended to `out`, asked just before the loop sleeps.
    virtual void WatchSockets(std::vector<WatchedSocket>& /*out*/) const {}
};

/// Per-world singletons created on first use and destroyed with the world.
class WorldService {
public:
    virtual ~WorldService() = default;
};

}  // namespace zuv
