#pragma once
// A one-line text entry. Selecting it takes the keyboard focus (and starts the platform's
// text input); typed text arrives through `Input::inputString()` and is filtered by the
// content type and cut at the character limit. Every change of the text, typed or set in
// code, reports the new value; leaving the field or pressing Return ends the edit.
#include <string>

#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace zuv {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType {
        Standard,
        /// Digits with an optional leading minus.
        IntegerNumber,
        /// Digits with an optional leading minus and one decimal point.
        DecimalNumber,
        /// Letters and digits.
        Alphanumeric,
        /// Digits only: phone numbers and codes.
        Pin,
        /// Any printable text, shown as asterisks.
        Password,
    };

    /// Shows the text (or the asterisks of a password).
    Text* textComponent = nullptr;
    /// Shown while the text is empty.
    Graphic* placeholder = nullptr;
    ContentType contentType = ContentType::Standard;
    /// Most characters (code points) the text may hold; 0: no limit.
    int characterLimit = 0;
    bool readOnly = false;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    /// Sets the text (filtered and cut as typing would be); reports it when it changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool isFocused() const { return focused_; }
    /// The caret, as a count of characters from the start.
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int position);

    /// Takes the keyboard focus (selecting the field when it is not selected).
    void ActivateInputField();
    /// Gives the focus up, ending the edit.
    void DeactivateInputField();

    /// Applies this frame's typed text and editing keys; the event system calls it on the focused field.
    void ProcessKeyboard();

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

private:
    /// Whether code point `c` may go at position `at` of the current text.
    bool Accepts(char32_t c, size_t at, const std::u32string& current) const;
    std::string Filter(const std::string& value) const;
    void Assign(std::string value, bool notify);
    void Refresh();

    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
};

}  // namespace zuv
