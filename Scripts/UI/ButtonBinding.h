#pragma once
// Binds a button's click to a handler of a behaviour; the listener does nothing once the
// behaviour is gone, and a missing button is skipped.
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"

namespace zuv {

template <class T>
void BindClick(const Ref<Button>& button, T* owner, void (T::*handler)()) {
    if (Button* b = button.Get())
        b->onClick.AddListener([self = Ref<T>(owner), handler] {
            if (T* o = self.Get()) (o->*handler)();
        });
}

}  // namespace zuv
