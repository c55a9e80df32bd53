// Input fields (typing, limits, content types, change events, focus), drop-downs, toggles
// and the path-based queries a harness drives the UI with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Dropdown.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/Toggle.h"
#include "Engine/UI/UIQuery.h"
#include "Tests/Engine/UI/UIFixture.h"

using namespace zuv;
using namespace zuv::test;

namespace {

// Widgets are driven by taps, keys and typing from UIFixture, or directly through calls such as
// Select, SetText and SetValue. Each field from MakeField appends its changes to one shared list
// as name=value, so a test can check which field reported, what it held and in which order.
class Widgets : public UIFixture {
protected:
    // The label is a child of the box and becomes the text that shows the field's value. The
    // listener holds its own copy of name, as it runs after this call has returned.
    InputField* MakeField(const std::string& name, Vec2 pos) {
        GameObject* g = MakeImageBox(name, canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {600, 120}});
        auto* field = g->AddComponent<InputField>();
        GameObject* label = MakeBox("Text", g);
        field->textComponent = label->AddComponent<Text>();
        field->onValueChanged.AddListener([this, name](const std::string& v) { changes.push_back(name + "=" + v); });
        return field;
    }
    static Vec2 ScreenOf(Component* c) { return RT(c->gameObject())->screenCenter(); }

    std::vector<std::string> changes;
};

}  // namespace

TEST_F(Widgets, TypingIntoAFocusedFieldAppendsAndReportsEachChange) {
    InputField* field = MakeField("Name", {});
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");

    Tap(ScreenOf(field));
    ASSERT_TRUE(field->isFocused());
    Type("ab");
    Type("c");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->textComponent->text, "abc");
    EXPECT_EQ(changes, (std::vector<std::string>{"Name=a", "Name=ab", "Name=abc"}));

    // Left puts the caret between b and c, Backspace takes the b before it, and X goes in at that
    // place: abc, ac, aXc.
    Key(KeyCode::Left);
    Key(KeyCode::Backspace);
    Type("X");
    EXPECT_EQ(field->text(), "aXc");
}

TEST_F(Widgets, TheCharacterLimitCountsCharactersNotBytes) {
    InputField* field = MakeField("Code", {});
    field->characterLimit = 3;
    field->Select();
    // Six bytes but two characters, so both fit the limit of three. A limit in bytes would have
    // stopped after the first letter.
    Type("අආ");  // two Sinhala letters, three bytes each
    Type("ඉඊඋ");
    EXPECT_EQ(field->text(), "අආඉ");
    // Of the three letters typed second only the first fits; the two refused ones change nothing
    // and report nothing.
    EXPECT_EQ(changes.size(), 3u);

    // A set in code is cut the same way, and reported.
    field->SetText("abcdef");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(changes.back(), "Code=abc");
}

TEST_F(Widgets, ContentTypesFilterTypedAndAssignedTextAlike) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    // A minus is kept only at the start of a number, and a decimal keeps only its first point, so
    // -1.2.3 becomes -1.23. Pin keeps digits alone. Standard keeps spaces and punctuation but
    // loses line breaks and tabs.
    const Case cases[] = {
        {InputField::ContentType::Standard, "a1-. b", "a1-. b"},
        {InputField::ContentType::IntegerNumber, "-12-3a", "-123"},
        {InputField::ContentType::DecimalNumber, "-1.2.3", "-1.23"},
        {InputField::ContentType::Pin, "077 12a3-4", "077123" "4"},
        {InputField::ContentType::Alphanumeric, "ab_c 1!", "abc1"},
        {InputField::ContentType::Standard, "line\none\ttab", "lineonetab"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InputField* typedInto = MakeField("T" + std::to_string(i), {0, 600.f - 150.f * i});
        typedInto->contentType = c.type;
        typedInto->Select();
        Type(c.typed);
        EXPECT_EQ(typedInto->text(), c.kept);

        InputField* assigned = MakeField("S" + std::to_string(i), {0, -600});
        assigned->contentType = c.type;
        assigned->SetText(c.typed);
        EXPECT_EQ(assigned->text(), c.kept);
        ++i;
    }
}

TEST_F(Widgets, PasswordsShowAsterisks) {
    InputField* field = MakeField("Secret", {});
    field->contentType = InputField::ContentType::Password;
    field->SetText("hunter2");
    EXPECT_EQ(field->text(), "hunter2");
    // One asterisk for each of the seven characters. The masking is in the label alone; text()
    // still gives the real value.
    EXPECT_EQ(field->textComponent->text, "*******");
}

TEST_F(Widgets, ValueChangedFiresForCodeChangesUnlessToldNot) {
    InputField* field = MakeField("Hidden", {});
    field->SetText("123");
    field->SetText("123");  // unchanged: no event
    field->SetTextWithoutNotify("456");
    // Reported because it differs from 456, the value set silently just above. That 456 must not
    // appear in the list itself.
    field->SetText("");
    EXPECT_EQ(changes, (std::vector<std::string>{"Hidden=123", "Hidden="}));
    EXPECT_EQ(field->text(), "");
}

TEST_F(Widgets, FocusFollowsSelectionAndEndsOnReturnOrAPressElsewhere) {
    InputField* first = MakeField("First", {0, 200});
    InputField* second = MakeField("Second", {0, -200});
    std::vector<std::string> ended;
    first->onEndEdit.AddListener([&](const std::string& v) { ended.push_back("end:" + v); });
    first->onSubmit.AddListener([&](const std::string& v) { ended.push_back("submit:" + v); });

    Tap(ScreenOf(first));
    Type("hi");
    Key(KeyCode::Return);
    EXPECT_FALSE(first->isFocused());
    // Return reports the submit first and the end of editing after it.
    EXPECT_EQ(ended, (std::vector<std::string>{"submit:hi", "end:hi"}));

    Tap(ScreenOf(first));
    EXPECT_TRUE(first->isFocused());
    Tap(ScreenOf(second));
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    // With y counted down a 1920-high screen, the second field ends at 960 + 200 + 60 = 1220, so a
    // press at 1900 is well clear of it.
    Tap({540, 1900});  // on nothing
    EXPECT_FALSE(second->isFocused());
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);

    // A field that is not interactable takes no focus and no text.
    second->interactable = false;
    Tap(ScreenOf(second));
    Type("x");
    EXPECT_FALSE(second->isFocused());
    EXPECT_EQ(second->text(), "");
}

TEST_F(Widgets, MovingTheFocusFromAChangeListenerSendsTheRestOfTheFrameNowhere) {
    InputField* first = MakeField("First", {0, 200});
    InputField* second = MakeField("Second", {0, -200});
    first->characterLimit = 1;
    first->onValueChanged.AddListener([&](const std::string& v) {
        if (!v.empty()) second->Select();
    });
    first->Select();
    // Both characters arrive in one frame. The 7 fires the listener, which moves the focus; the 8
    // is then dropped, not passed on to the second field, and the limit of 1 would keep it out of
    // the first anyway. The 9 comes in a later frame and goes to the field now focused.
    Type("78");
    EXPECT_EQ(first->text(), "7");
    EXPECT_EQ(second->text(), "");
    EXPECT_TRUE(second->isFocused());
    Type("9");
    EXPECT_EQ(second->text(), "9");
}

TEST_F(Widgets, MalformedTypedTextIsDroppedWithALogLine) {
    InputField* field = MakeField("Name", {});
    field->Select();
    LogCapture logs;
    // C3 opens a two-byte sequence that FF cannot complete, and FF is valid nowhere in UTF-8. Both
    // go, while the good characters on either side stay.
    Type(std::string("ok\xC3") + "\xFF!");
    EXPECT_EQ(field->text(), "ok!");
    EXPECT_TRUE(logs.Contains("malformed UTF-8"));
}

TEST_F(Widgets, DropdownReportsValueChangesFromCodeAndFromItsList) {
    GameObject* g = MakeImageBox("Language", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 100}});
    auto* dd = g->AddComponent<Dropdown>();
    dd->captionText = MakeBox("Label", g)->AddComponent<Text>();
    std::vector<int> values;
    dd->SetValue(1);  // no options yet: nothing happens
    dd->AddOptions({"Eng", "Sin"});
    dd->SetValueWithoutNotify(0);
    dd->onValueChanged.AddListener([&](int v) { values.push_back(v); });
    EXPECT_EQ(dd->captionText->text, "Eng");

    dd->SetValue(5);  // clamped to the last option
    EXPECT_EQ(dd->value(), 1);
    EXPECT_EQ(dd->captionText->text, "Sin");
    dd->SetValue(1);  // unchanged
    // Two SetValue calls give one event: 5 was clamped and reported as 1, and setting 1 again
    // changed nothing.
    EXPECT_EQ(values, std::vector<int>{1});

    // Open the list and pick the first item.
    Tap(ScreenOf(dd));
    ASSERT_TRUE(dd->IsExpanded());
    GameObject* item = dd->list()->GetChild(0);
    Tap(RT(item)->screenCenter());
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(dd->value(), 0);
    EXPECT_EQ(values, (std::vector<int>{1, 0}));

    // A press beside the open list closes it without a change, and reaches nothing below.
    Button* below = MakeImageBox("Below", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {400, 100}})
                        ->AddComponent<Button>();
    int belowClicks = 0;
    below->onClick.AddListener([&] { ++belowClicks; });
    Tap(ScreenOf(dd));
    ASSERT_TRUE(dd->IsExpanded());
    // The button lies far below the two-item list, so the press lands squarely on it. The open
    // list must still take that press, or belowClicks would be 1.
    Tap(ScreenOf(below));
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(belowClicks, 0);
    EXPECT_EQ(values.size(), 2u);

    dd->interactable = false;
    Tap(ScreenOf(dd));
    EXPECT_FALSE(dd->IsExpanded());
}

// An open list lies whole inside the canvas, each item where a tap picks it: below the
// dropdown where it fits, above where only that side has room, and with smaller items on the
// roomier side where neither has.
TEST_F(Widgets, ADropdownsListOpensWholeInsideTheCanvas) {
    struct Case {
        const char* where;
        float y;  // the dropdown's centre from the canvas's, in a 1920-high canvas
        int options;
        bool opensUp;
        float itemHeight;  // as laid out
    };
    // The box is 100 high. Near the top, nine items of 100 fit in the space below; near the bottom
    // only 110 is left there, so the list goes up. At 0 the box covers 910..1010, leaving 910 on
    // both sides: the tie goes down, and 910 / 20 = 45.5. At -100 it covers 1010..1110, so above
    // is roomier, and 1010 / 20 = 50.5.
    for (const Case c : {Case{"near the top", 800, 9, false, 100}, Case{"near the bottom", -800, 9, true, 100},
                         Case{"in the middle, too long for either side", 0, 20, false, 45.5f},
                         Case{"a little below the middle, too long", -100, 20, true, 50.5f}}) {
        SCOPED_TRACE(c.where);
        Clear();
        GameObject* g =
            MakeImageBox("Choice", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, c.y}, {400, 100}});
        auto* dd = g->AddComponent<Dropdown>();
        for (int i = 0; i < c.options; ++i) dd->AddOptions({"Option " + std::to_string(i)});
        Tap(ScreenOf(dd));
        ASSERT_TRUE(dd->IsExpanded());
        const UIRect view{0, 0, 1080, 1920};  // the canvas in screen pixels at the reference size
        const UIRect box = RT(g)->screenRect();
        const UIRect list = RT(dd->list())->screenRect();
        // Screen y grows downward, so a list that opens up must end at the box's top edge, and one
        // that opens down must start at its bottom edge.
        EXPECT_NEAR(c.opensUp ? list.yMax() : list.y, c.opensUp ? box.y : box.yMax(), 0.5f);
        EXPECT_GE(list.y, view.y - 0.5f);
        EXPECT_LE(list.yMax(), view.yMax() + 0.5f);
        ASSERT_EQ(dd->list()->childCount(), static_cast<size_t>(c.options));
        for (int i = 0; i < c.options; ++i) {
            const UIRect item = RT(dd->list()->GetChild(static_cast<size_t>(i)))->screenRect();
            EXPECT_NEAR(item.height, c.itemHeight, 0.01f) << i;
            // The order does not flip when the list opens upward: item 0 is then the one farthest
            // from the dropdown.
            EXPECT_NEAR(item.y, list.y + c.itemHeight * static_cast<float>(i), 0.5f) << i;  // first at the top
        }
        Tap(RT(dd->list()->GetChild(static_cast<size_t>(c.options - 1)))->screenCenter());
        EXPECT_FALSE(dd->IsExpanded());
        EXPECT_EQ(dd->value(), c.options - 1);
    }
}

TEST_F(Widgets, ToggleFlipsOnClickAndShowsItsCheckWhileOn) {
    GameObject* g = MakeImageBox("Music", canvas);
    auto* toggle = g->AddComponent<Toggle>();
    toggle->graphic = MakeImageBox("Check", g)->GetComponent<Image>();
    std::vector<bool> states;
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    // Nothing has set the toggle yet, so the first tap turning it off shows that a new one starts
    // on.
    Tap(ScreenOf(toggle));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(toggle->graphic->enabled());
    Tap(ScreenOf(toggle));
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
}

TEST_F(Widgets, PathQueriesClickButtonsAndReadLabels) {
    GameObject* panel = MakeBox("Panel", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    GameObject* ok = MakeImageBox("OK", panel, {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 80}});
    int clicks = 0;
    ok->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    MakeBox("Label", ok)->AddComponent<Text>()->text = "Okay";

    EXPECT_TRUE(UI::Click("Canvas/Panel/OK"));
    Step();
    EXPECT_EQ(clicks, 1);
    // The path names the button, although the text is on its child Label.
    EXPECT_EQ(UI::ReadText("Canvas/Panel/OK"), "Okay");
    EXPECT_EQ(UI::Find<Button>("Canvas/Panel/OK"), ok->GetComponent<Button>());

    LogCapture logs;
    // An inactive object cannot be clicked, just like a path that does not exist: both calls
    // return false and each logs a line, which makes the two counted. Reading text at a missing
    // path gives no value at all, which a caller can tell from an empty label.
    ok->SetActive(false);
    EXPECT_FALSE(UI::Click("Canvas/Panel/OK"));
    EXPECT_FALSE(UI::Click("Canvas/Nowhere"));
    EXPECT_EQ(logs.Count("UI click"), 2);
    EXPECT_FALSE(UI::ReadText("Canvas/Nowhere").has_value());
}
