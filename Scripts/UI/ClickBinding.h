#pragma once
// Binds a button's click to a handler of a behaviour, called only while that behaviour lives.
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"

namespace zuv {

template <class T>
void BindClick(const Ref<Button>& button, T* owner, void (T::*handler)()) {
    if (Button* b = button.Get())
        b->onClick.AddListener([self = Ref<T>(owner), handler] {
            if (T* target = self.Get()) (target->*handler)();
        });
}

}  // namespace zuv
