#pragma once
// Why a match was torn down, told in the next scene: the teardown loads the main menu at once, so
// the reason waits on an object that outlives the match scene and shows on that menu's toast. It
// stays while the toast shows, so a main menu loaded again in that time (the runner's shutdown
// loads it too) shows the toast again.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class ToastManager;

class MatchEndNotice : public Behaviour {
public:
    /// How long a notice waits for a scene with a toast before it gives up, in real seconds.
    static constexpr double GIVE_UP_SECONDS = 30;

    /// Shows `message` on the toast of the next scene that has one; while a notice waits, a later one is dropped.
    static void Post(const std::string& message);

    void Update() override;

    std::string message;

private:
    std::string postedIn_;
    double waited_ = 0;
    Ref<ToastManager> shownOn_;
    double shownFor_ = 0;
};

}  // namespace zuv
