// "PracticeScene": the one-trick table that every new player plays before registering.
#include "Engine/Core/Scene.h"
#include "Scenes/Prefabs/RegistrationForm.h"
#include "Scenes/Prefabs/Table.h"
#include "Scenes/Prefabs/TableScenes.h"
#include "Scenes/Prefabs/TableServices.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

void RegisterPracticeScene() {
    SceneRegistry::Register(SceneNames::PRACTICE_SCENE, [] {
        BuildTableServices();
        BuildRegistrationForm(BuildTable({.practice = true}));
    });
}

}  // namespace zuv
