#pragma once
// The long-lived services every scene that can open first carries: the scene loader with
// its loading overlay, the language manager with both fonts, the sound service with its
// clips and music, and the token tally. Each is a root object of its own; the copies that
// later scenes make remove themselves, so the first set lives on across every load.

namespace zuv {

/// Sorting order of the loading overlay's canvas: above every scene canvas and an open
/// dropdown's list (30000), below only the no-internet panel.
constexpr int kLoadingOverlayOrder = 31000;

void BuildServices();

}  // namespace zuv
