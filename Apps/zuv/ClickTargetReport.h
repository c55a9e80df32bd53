#pragma once
// A test aid, off unless ZUV_TEST_TARGETS names a file: at the end of every frame that changed
// what a player could press, the file is replaced by one tab-separated line per target, in
// window pixels, so a script driving the real window with real clicks knows where to aim
// whatever the layout. Lines:
//   scene  NAME
//   button X Y PATH                     a widget that reacts, topmost at its centre
//   focus  PATH                         the selected widget (the one typing goes to)
//   text   PATH CONTENT                 every label shown
//   card   X Y INDEX OWNER SELECTED
//          a face-up card of a hand that may be played, at a point where a tap reaches it
//          and no interface covers it, -1 -1 where there is none (INDEX: 8 x suit + rank - 7;
//          OWNER: its seat).
//   table  X Y INDEX                    a face-up card out of play (on the table), at its centre
#include <filesystem>
#include <string>

#include "Engine/Core/EngineSystem.h"

namespace zuv {

class ClickTargetReport : public WorldService, public EngineSystem {
public:
    ClickTargetReport();
    ~ClickTargetReport() override;

    /// Starts reporting when the environment names a file.
    static void StartFromEnvironment(World& world);

    std::filesystem::path file;

    void EndOfFrame() override;

private:
    std::string Describe();

    World* world_;
    std::string written_;
};

}  // namespace zuv
