#pragma once
// The terms panel: a board over a dimmed backdrop with the terms text ("Terms/terms.txt")
// in a clipped, draggable viewport, a bobbing arrow and a close button that unlocks once
// the text has been read to its end.
#include "Engine/Core/GameObject.h"

namespace zuv {

class TermsPanelController;

/// Builds the panel, hidden, filling `parent` (an object inside a canvas); returns its controller.
TermsPanelController* BuildTermsPanel(GameObject* parent);

}  // namespace zuv
