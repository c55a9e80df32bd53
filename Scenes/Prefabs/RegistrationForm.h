#pragma once
// The registration form's scene data: a board with the user name and mobile number inputs,
// the warning line and the submit button, and the form's own busy overlay.
#include "Engine/Core/GameObject.h"

namespace zuv {

/// Builds the form under `canvas` (a full-screen canvas object at the 1080 x 1920 reference)
/// and returns its root "RegistrationForm", which carries the wired `RegistrationController`.
/// The board ("RegistrationForm/DetailsPanel") stays hidden until `OpenRegistration`.
GameObject* BuildRegistrationForm(GameObject* canvas);

}  // namespace zuv
