// "PracticeScene": the one-trick table that every new player plays before registering.
#include "Engine/Core/Scene.h"
#include "Scenes/Prefabs/Table.h"
#include "Scenes/Prefabs/TableScenes.h"
#include "Scenes/Prefabs/TableServices.h"
#if __has_include("Scenes/Prefabs/RegistrationForm.h")
#include "Scenes/Prefabs/RegistrationForm.h"
#define ZUV_PRACTICE_HAS_REGISTRATION 1
#endif

namespace zuv {

void RegisterPracticeScene() {
    SceneRegistry::Register("PracticeScene", [] {
        BuildTableServices();
        [[maybe_unused]] GameObject* canvas = BuildTable({.practice = true});
#ifdef ZUV_PRACTICE_HAS_REGISTRATION
        BuildRegistrationForm(canvas);
#endif
    });
}

}  // namespace zuv
