/*
 * Translates one SDL event per Handle call into a call on the engine's static Input functions.
 * Mouse positions pass through ToView and keys through MapKey, while event types without a case
 * are ignored. Only SDL_QUIT returns false, which makes the frame loop stop before stepping
 * another frame.
 */
#include "Apps/zuv/SdlInputPump.h"

#include <SDL.h>

#include "Engine/Core/Input.h"
#include "Engine/Gfx/Graphics.h"

namespace zuv {
namespace {
KeyCode MapKey(SDL_Keycode k, SDL_Scancode sc) {
    // The scancode is tested first, so the back button maps to Escape whatever key code comes with
    // it.
    if (sc == SDL_SCANCODE_AC_BACK) return KeyCode::Escape;
    switch (k) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_SPACE: return KeyCode::Space;
        // None keeps a key from being forwarded. Letters and digits end here, as typed characters
        // arrive through SDL_TEXTINPUT instead.
        default: return KeyCode::None;
    }
}
}  // namespace

Vec2 SdlInputPump::ToView(int x, int y) const {
    return graphics_.ViewPointFromWindow({static_cast<float>(x), static_cast<float>(y)});
}

bool SdlInputPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_MOUSEMOTION:
            Input::PointerMove(ToView(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) Input::PointerDown(ToView(e.button.x, e.button.y), 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) Input::PointerUp(ToView(e.button.x, e.button.y), 0);
            break;
        case SDL_KEYDOWN:
            // Repeats from a held key are dropped except for Backspace, so holding it keeps
            // deleting while a held Return counts once.
            if (!e.key.repeat || MapKey(e.key.keysym.sym, e.key.keysym.scancode) == KeyCode::Backspace) {
                const KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
                if (k != KeyCode::None) Input::KeyDown(k);
            }
            break;
        case SDL_KEYUP: {
            const KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (k != KeyCode::None) Input::KeyUp(k);
            break;
        }
        case SDL_TEXTINPUT: Input::Text(e.text.text); break;
        default: break;
    }
    return true;
}

}  // namespace zuv
