/*
 * Keeps one line of text as UTF-8 and edits it as code points, decoding, changing and encoding it
 * again. Text set in code and typed text pass the same Accepts test and character limit. Focus
 * starts with a selection or a click and ends through DeactivateInputField, which reports the end
 * of the edit. Listeners can call back into the field, so state is updated before they are invoked
 * and read again afterwards.
 */
#include "Engine/UI/InputField.h"

#include <SDL.h>

#include <algorithm>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Text.h"
#include "Engine/Core/Utf8.h"

namespace zuv {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

void SetPlatformTextInput(bool on) {
    // Without SDL's video subsystem running there is no text input to switch, so focus still works
    // without a window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

}  // namespace

bool InputField::Accepts(char32_t c, size_t at, const std::u32string& cur) const {
    if (c < 0x20 || c == 0x7F) return false;  // one line, no control characters
    const bool hasMinus = !cur.empty() && cur[0] == U'-';
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Pin: return IsDigit(c);
        case ContentType::IntegerNumber:
            // With "-5" in the field, a digit at position 0 is refused because it would land
            // before the minus. A minus itself is taken only at position 0, and only once.
            if (IsDigit(c)) return !(hasMinus && at == 0);
            return c == U'-' && at == 0 && !hasMinus;
        case ContentType::DecimalNumber:
            if (IsDigit(c)) return !(hasMinus && at == 0);
            if (c == U'-') return at == 0 && !hasMinus;
            return c == U'.' && cur.find(U'.') == std::u32string::npos && !(hasMinus && at == 0);
    }
    return false;
}

std::string InputField::Filter(const std::string& value) const {
    std::u32string in, out;
    utf8::Decode(value, in);
    for (char32_t c : in) {
        if (characterLimit > 0 && out.size() >= static_cast<size_t>(characterLimit)) break;
        // Each character is judged against what has been kept so far, so "1-2" in an integer field
        // becomes "12". Refused characters do not count towards the limit.
        if (Accepts(c, out.size(), out)) out.push_back(c);
    }
    return utf8::Encode(out);
}

void InputField::SetText(const std::string& value) { Assign(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Assign(value, false); }

void InputField::Assign(std::string value, bool notify) {
    std::string filtered = Filter(value);
    if (filtered == text_) {
        // Nothing is reported and the caret stays, but the display is still brought in line with
        // the text.
        Refresh();
        return;
    }
    text_ = std::move(filtered);
    std::u32string cps;
    utf8::Decode(text_, cps);
    caret_ = static_cast<int>(cps.size());
    Refresh();
    if (notify) {
        // Listeners get a copy, since one that sets the text again would change text_ under the
        // reference it was given.
        const std::string copy = text_;
        onValueChanged.Invoke(copy);
    }
}

void InputField::SetCaretPosition(int position) {
    std::u32string cps;
    utf8::Decode(text_, cps);
    caret_ = std::clamp(position, 0, static_cast<int>(cps.size()));
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    // Set before selecting, so that an OnSelect arriving during the selection returns at the first
    // test instead of activating a second time.
    focused_ = true;
    if (EventSystem::current().currentSelectedGameObject() != gameObject()) Select();
    if (!focused_) return;  // the selection change took the focus away again
    // A number beyond the text's length; the clamp puts the caret at the end.
    SetCaretPosition(1 << 30);
    SetPlatformTextInput(true);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the listeners run, so a nested call returns at once and onEndEdit is reported
    // once per edit.
    focused_ = false;
    SetPlatformTextInput(false);
    const std::string copy = text_;
    onEndEdit.Invoke(copy);
}

void InputField::ProcessKeyboard() {
    if (!focused_ || readOnly || !isActiveAndEnabled() || !IsInteractable()) return;
    std::u32string cps;
    utf8::Decode(text_, cps);
    auto commit = [&] {
        text_ = utf8::Encode(cps);
        Refresh();
        const std::string copy = text_;
        onValueChanged.Invoke(copy);
        // A listener may have changed the text or moved the focus.
        cps.clear();
        utf8::Decode(text_, cps);
        caret_ = std::clamp(caret_, 0, static_cast<int>(cps.size()));
    };

    const std::string& typed = Input::inputString();
    if (!typed.empty()) {
        std::u32string in;
        if (!utf8::Decode(typed, in)) Log::Warning("Dropped malformed UTF-8 from typed text");
        for (char32_t c : in) {
            // Each accepted character is committed and reported on its own, so a listener may have
            // ended the edit; the rest of the typed text is then dropped.
            if (!focused_) return;
            if (characterLimit > 0 && cps.size() >= static_cast<size_t>(characterLimit)) break;
            const size_t at = static_cast<size_t>(caret_);
            if (!Accepts(c, at, cps)) continue;
            cps.insert(cps.begin() + static_cast<long>(at), c);
            ++caret_;
            commit();
        }
    }
    if (!focused_) return;
    const int len = static_cast<int>(cps.size());
    if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0) {
        // The caret sits between characters, so Backspace removes the one before it and moves it
        // back, while Delete below removes the one after it and leaves it in place.
        cps.erase(cps.begin() + (caret_ - 1));
        --caret_;
        commit();
    }
    if (focused_ && Input::GetKeyDown(KeyCode::Delete) && caret_ < static_cast<int>(cps.size())) {
        cps.erase(cps.begin() + caret_);
        commit();
    }
    if (Input::GetKeyDown(KeyCode::Left)) caret_ = std::max(0, caret_ - 1);
    if (Input::GetKeyDown(KeyCode::Right)) caret_ = std::min(static_cast<int>(cps.size()), caret_ + 1);
    if (Input::GetKeyDown(KeyCode::Home)) caret_ = 0;
    if (Input::GetKeyDown(KeyCode::End)) caret_ = len;
    if (focused_ && Input::GetKeyDown(KeyCode::Return)) {
        // Return reports onSubmit first and onEndEdit second, the latter through the deactivation.
        const std::string copy = text_;
        onSubmit.Invoke(copy);
        DeactivateInputField();
    }
}

void InputField::Refresh() {
    if (textComponent) {
        if (contentType == ContentType::Password) {
            std::u32string cps;
            utf8::Decode(text_, cps);
            // One asterisk per code point, not per byte: "é" takes two bytes in UTF-8 but shows as
            // one.
            textComponent->text.assign(cps.size(), '*');
        } else {
            textComponent->text = text_;
        }
    }
    if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::Awake() {
    Selectable::Awake();
    Refresh();
}

void InputField::OnDisable() {
    // Disabling a focused field ends its edit, so onEndEdit is reported and the platform's text
    // input stops.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    // Needed besides OnSelect: after Return the field can still be selected but unfocused, and
    // selecting the same object again sends no OnSelect.
    ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

}  // namespace zuv
