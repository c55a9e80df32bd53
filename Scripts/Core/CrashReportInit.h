#pragma once
// Checks the crash-reporting service's dependencies and, when they are in order, has
// uncaught exceptions and fatal signals reported as crashes for the rest of the run.
#include "Engine/Core/Component.h"

namespace zuv {

class CrashReportInit : public Behaviour {
public:
    void Start() override;

private:
    Task Initialise();
};

}  // namespace zuv
