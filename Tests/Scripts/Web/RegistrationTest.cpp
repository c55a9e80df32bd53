// The registration form built from its scene data: the validation rules, each kind of
// answer (stored only with a usable user), the busy state, the 30 s give-up, the back key's
// double press, and a form that is gone before its answer.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scenes/Prefabs/RegistrationForm.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/UI/RegistrationController.h"
#include "Tests/Scripts/Web/WebFixture.h"

namespace zuv::test {
namespace {

const std::string kUsers = kFakeBase + "/api/users";
// The button and warning line lie inside the panel, while the overlay is its sibling and can be
// shown and hidden on its own.
constexpr const char* kPanel = "Canvas/RegistrationForm/DetailsPanel";
constexpr const char* kSubmit = "Canvas/RegistrationForm/DetailsPanel/SubmitButton";
constexpr const char* kWarning = "Canvas/RegistrationForm/DetailsPanel/WarningText";
constexpr const char* kOverlay = "Canvas/RegistrationForm/LoadingOverlay";

class RegistrationTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        // The lambda reads withEconomy when the scene loads, not when it is registered. A test can
        // therefore set the flag in its body, as long as it does so before OpenForm.
        SceneRegistry::Register("WebPractice", [this] {
            GameObject* canvas = CreateUIObject("Canvas", nullptr);
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            BuildRegistrationForm(canvas);
            if (withEconomy) GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();
        });
    }
    void TearDown() override {
        // The quit request belongs to the application and not to the scene, so it would otherwise
        // still be set when the next test looks at it.
        Application::ClearQuitRequest();
        WebTest::TearDown();
    }

    /// Loads the practice stand-in, waits past the first 2 s and opens the form.
    void OpenForm() {
        // Fetches the form and its fields from the newly loaded scene, then opens it and lets the
        // opening animation finish. The panel starts at scale 0 and must be at full size within
        // half a second, because the tests click its button and measure its position.
        w.Load("WebPractice");
        form = RegistrationController::Instance.Get();
        ASSERT_NE(form, nullptr);
        name = form->usernameInput.Get();
        phone = form->phoneInput.Get();
        EXPECT_FALSE(w.Active(kPanel)) << "hidden until opened";
        EXPECT_FALSE(w.Active(kOverlay));
        w.RunFor(2.5);
        form->OpenRegistration();
        EXPECT_EQ(w.Find(kPanel)->transform().localScale.x, 0.0f);
        w.RunFor(0.5);
        EXPECT_TRUE(w.Active(kPanel));
        EXPECT_FLOAT_EQ(w.Find(kPanel)->transform().localScale.x, 1.0f);
    }
    // Sets both fields directly instead of typing key by key.
    void Fill(const std::string& userName, const std::string& number) {
        name->SetText(userName);
        phone->SetText(number);
    }
    // True when the overlay is hidden and all three controls accept input, the opposite of the
    // busy state in every part.
    bool FormEnabled() {
        return !w.Active(kOverlay) && form->submitButton->interactable && name->interactable && phone->interactable;
    }
    Vec3 PanelPosition() { return w.Find(kPanel)->transform().localPosition; }

    FakeHttpTransport& fake = Fake();
    // Off by default, so the requests counted in most tests are the form's own and not the gem
    // store's.
    bool withEconomy = false;
    // These pointers are filled by OpenForm and refer to objects of the loaded scene, so they must
    // not be used after the form is destroyed or another scene is loaded.
    RegistrationController* form = nullptr;
    InputField* name = nullptr;
    InputField* phone = nullptr;
};

TEST_F(RegistrationTest, ValidationRules) {
    OpenForm();
    // The scene's phone field takes digits only; the rules below also hold for any other content type.
    phone->contentType = InputField::ContentType::Standard;
    // With the limit lifted, padded and eleven-digit entries reach the validation whole instead of
    // being cut while the field is filled.
    phone->characterLimit = 0;
    struct Case {
        const char* name;
        std::string typedName, typedNumber;
        std::string warning;  // empty: sent
        std::string sentName, sentNumber;
    };
    constexpr const char* kFill = "Please fill in all fields";
    constexpr const char* kDigits = "Enter valid 10-digit number (e.g. 077...)";
    // Trimming comes before the checks, so a field of spaces counts as empty and a padded number
    // passes. Nine digits starting with 7 become ten: 771234567 is sent as 0771234567. Inner
    // spaces are not removed, so 077 123 4567 has twelve characters and is refused.
    const Case cases[] = {
        {"a ten-digit number", "Kasun", "0771234567", "", "Kasun", "0771234567"},
        {"surrounding spaces trimmed", "  Kasun Perera \t", " 0771234567  ", "", "Kasun Perera", "0771234567"},
        {"nine digits get the leading zero", "Kasun", "771234567", "", "Kasun", "0771234567"},
        {"a name of spaces", "   ", "0771234567", kFill, "", ""},
        {"a number of spaces", "Kasun", "    ", kFill, "", ""},
        {"both empty", "", "", kFill, "", ""},
        {"spaces inside the number are kept", "Kasun", "077 123 4567", kDigits, "", ""},
        {"five characters", "Kasun", "07712", kDigits, "", ""},
        {"ten digits of another pair", "Kasun", "0812345678", kDigits, "", ""},
        {"nine digits of another pair", "Kasun", "812345678", kDigits, "", ""},
        {"eleven digits", "Kasun", "07712345678", kDigits, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case stores Mobile. Without clearing it, the later refused cases would find
        // the key and fail their check that nothing was stored.
        PlayerPrefs::DeleteAll();
        w.log.Clear();
        // The transport keeps its list of requests across the cases, so each case compares with
        // the count before its own click.
        const size_t sent = fake.Sent().size();
        Fill(c.typedName, c.typedNumber);
        // A server error is enough here: the request can be examined, and the form stays open for
        // the next case instead of moving to the menu.
        fake.Answer(kUsers, 500, "");
        ASSERT_TRUE(w.Click(kSubmit));
        if (c.warning.empty()) {
            ASSERT_EQ(fake.Sent().size(), sent + 1);
            const std::string body = fake.Sent().back().body;
            // The closing quote is part of the search, so a name or number sent with trailing
            // spaces would not match.
            EXPECT_NE(body.find("\"username\":\"" + c.sentName + "\""), std::string::npos) << body;
            EXPECT_NE(body.find("\"phoneNumber\":\"" + c.sentNumber + "\""), std::string::npos) << body;
            // Checked before Settle: the number is stored when the form is submitted, in its
            // corrected ten-digit form, whatever the answer turns out to be.
            EXPECT_EQ(PlayerPrefs::GetString("Mobile"), c.sentNumber);
            EXPECT_EQ(w.Text(kWarning), "");
            // Lets the answer arrive and the busy state end, so that the next case can click the
            // button.
            Settle();
        } else {
            EXPECT_EQ(fake.Sent().size(), sent) << "nothing is sent";
            EXPECT_EQ(w.Text(kWarning), c.warning);
            EXPECT_TRUE(Logged(LogLevel::Info, "[WARNING] " + c.warning));
            EXPECT_FALSE(PlayerPrefs::HasKey("Mobile"));
            // The warning line shakes and comes back to rest.
            const Vec3 rest = w.Find(kWarning)->transform().localPosition;
            // At 0.1 s the line must be off its place, and at 0.5 s exactly back on it. Comparing
            // with the position taken before the shake would expose any drift left behind.
            w.RunFor(0.1);
            EXPECT_NE(w.Find(kWarning)->transform().localPosition, rest);
            w.RunFor(0.4);
            EXPECT_EQ(w.Find(kWarning)->transform().localPosition, rest);
        }
    }
}

TEST_F(RegistrationTest, AnswersWithoutAUsableUserStoreNothing) {
    OpenForm();
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        std::string toast;
        std::string errorLine;  // a prefix; empty when none
    };
    // The toast depends on how far the answer gets. Readable JSON without a positive id and a
    // token that is not empty is an invalid response; text that cannot be parsed, a list instead
    // of an object, or an id of the wrong type is a login error; an HTTP or connection failure is
    // reported as a failed login. The last two also log an error line, for HTTP failures the
    // status line, a bar and the body.
    const Case cases[] = {
        {"no user", {200, R"({"message":"ok"})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"empty body", {200, "", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"null user", {200, R"({"user":null})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"empty token", {200, R"({"user":{"id":12,"username":"A","authToken":""}})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"no token", {200, R"({"user":{"id":12,"username":"A"}})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"id 0", {200, R"({"user":{"id":0,"username":"A","authToken":"tok-1234"}})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"negative id", {200, R"({"user":{"id":-4,"username":"A","authToken":"tok-1234"}})", {}, 1, 0}, "Login Failed: Invalid Response", ""},
        {"not JSON", {200, "<html>", {}, 1, 0}, "Login Error", "JSON Parse Error: "},
        {"a bare list", {200, "[1]", {}, 1, 0}, "Login Error", "JSON Parse Error: "},
        {"an id that is not a number", {200, R"({"user":{"id":"12","authToken":"t"}})", {}, 1, 0}, "Login Error", "JSON Parse Error: "},
        {"name taken", {409, R"({"error":"username is taken"})", {}, 1, 0}, "Failed to login to Game Server.",
         R"(Game API Error: HTTP/1.1 409 Conflict | {"error":"username is taken"})"},
        {"no connection", {0, {}, "Couldn't connect to server", 1, 0}, "Failed to login to Game Server.",
         "Game API Error: Couldn't connect to server | "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Mobile could be left from the previous case and the check on it below
        // would prove nothing.
        PlayerPrefs::DeleteAll();
        w.log.Clear();
        Fill("Kasun", "0771234567");
        fake.Queue(kUsers, c.answer);
        // Taken before the click, since the shake that follows a failure moves the panel away from
        // it.
        const Vec3 rest = PanelPosition();
        ASSERT_TRUE(w.Click(kSubmit));
        Settle();
        EXPECT_TRUE(Logged(LogLevel::Info, "[TOAST] " + c.toast));
        if (!c.errorLine.empty()) {
            EXPECT_EQ(LinesStartingWith(c.errorLine).size(), 1u);
            EXPECT_EQ(w.log.Lines().back().text, "[TOAST] " + c.toast) << "the toast follows the error";
        }
        // The response line is logged for each 200, even when its body turns out to be unusable,
        // and not for failures.
        EXPECT_EQ(Logged(LogLevel::Info, "Game API Login Response: "), c.answer.status == 200);
        EXPECT_NE(PanelPosition(), rest) << "the form shakes";
        // None of the identity keys may exist, not even where the answer held a good name or id. A
        // partly stored user could later be taken for a registered one.
        for (const char* key : {"AccessToken", "UserId", "Username", "IsRegisteredUser"})
            EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        // The number was stored on submission and stays there, and both fields keep their text, so
        // the player can simply try again.
        EXPECT_EQ(PlayerPrefs::GetString("Mobile"), "0771234567");
        EXPECT_TRUE(FormEnabled());
        EXPECT_EQ(name->text(), "Kasun");
        EXPECT_EQ(phone->text(), "0771234567");
        EXPECT_EQ(menuLoads, 0);
        w.RunFor(0.4);
        EXPECT_EQ(PanelPosition(), rest);
    }
}

TEST_F(RegistrationTest, AUsableAnswerStoresTheServersIdentityRefreshesTheGemsAndLoadsTheMenu) {
    withEconomy = true;
    OpenForm();
    ASSERT_NE(GameEconomy::Instance.Get(), nullptr);
    // Lets the gem store's first synchronisation finish, so that its requests are already in the
    // count taken next.
    Settle();
    const size_t before = fake.Sent().size();
    // The typed name differs from the server's on purpose, which shows below that the server's one
    // is stored. The stored number comes from the form instead, with its leading zero added.
    Fill("Typed Name", "771234567");
    fake.Answer(kUsers, 200, R"({"user":{"id":12,"username":"Server Name","authToken":"tok-9f8e7d6c"},"extra":1})");
    w.log.Clear();
    ASSERT_TRUE(w.Click(kSubmit));
    // A single frame delivers the answer and stores the identity. The menu is checked after one
    // more frame, further down.
    w.Step();
    EXPECT_EQ(PlayerPrefs::GetString("AccessToken"), "tok-9f8e7d6c");
    EXPECT_EQ(PlayerPrefs::GetInt("UserId"), 12);
    EXPECT_EQ(PlayerPrefs::GetString("Username"), "Server Name");
    EXPECT_EQ(PlayerPrefs::GetInt("IsRegisteredUser"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("Mobile"), "0771234567");
    EXPECT_TRUE(Logged(LogLevel::Info, "Game API Login Response: "));
    EXPECT_TRUE(Logged(LogLevel::Info, "Token Received: "));
    // The token must not appear in any log line, although both the response and the receipt of the
    // token are logged.
    for (const LogLine& l : w.log.Lines()) EXPECT_EQ(l.text.find("tok-9f8e7d6c"), std::string::npos) << l.text;

    // The gem store synchronises again, now with the token.
    ASSERT_EQ(fake.Sent().size(), before + 4);
    // Starts one past the old count to skip the registration, which was sent before there was a
    // token.
    for (size_t i = before + 1; i < fake.Sent().size(); ++i)
        EXPECT_EQ(*fake.Sent()[i].Header("Authorization"), "Bearer tok-9f8e7d6c");
    w.Step();
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");

    // Saved to the file.
    PlayerPrefs::Close();
    // Opening again from the data directory shows that the identity was written out and not merely
    // held in memory.
    PlayerPrefs::Open(w.dataDir());
    EXPECT_EQ(PlayerPrefs::GetString("Username"), "Server Name");
}

TEST_F(RegistrationTest, WithoutAGemStoreTheRegistrationStillLoadsTheMenu) {
    OpenForm();
    Fill("Kasun", "0771234567");
    fake.Answer(kUsers, 200, R"({"user":{"id":3,"username":"Kasun","authToken":"tok-abcdef"}})");
    ASSERT_TRUE(w.Click(kSubmit));
    w.RunFor(0.1);
    EXPECT_EQ(menuLoads, 1);
    // One request in total: with no gem store in the scene, nothing synchronises after the
    // registration.
    EXPECT_EQ(fake.Sent().size(), 1u);
}

TEST_F(RegistrationTest, WhileBusyTheFormIsInertAndTheBackKeyIgnoredUntilTheAnswerOrThe30sGiveUp) {
    OpenForm();
    Fill("Kasun", "0771234567");
    ASSERT_TRUE(w.Click(kSubmit));  // no answer queued: it waits for the time-out
    EXPECT_TRUE(w.Active(kOverlay));
    EXPECT_GT(w.Find(kOverlay)->GetSiblingIndex(), w.Find(kPanel)->GetSiblingIndex()) << "drawn over the board";
    EXPECT_FALSE(form->submitButton->interactable);
    EXPECT_FALSE(name->interactable);
    EXPECT_FALSE(phone->interactable);
    EXPECT_FALSE(fake.Sent().back().Header("Authorization")) << "the registration sends no bearer header";
    w.log.Clear();
    // Two presses half a second apart would quit on an idle form. Here the first must not even
    // show the hint, hence the empty log.
    w.PressKey(KeyCode::Escape);
    w.RunFor(0.5);
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(w.log.Lines().empty());
    EXPECT_FALSE(Application::quitRequested());

    // With the half second above, about 29.5 s have passed since the click, so the form must still
    // be busy. The next 0.6 s carry it past 30 s.
    w.RunFor(29.0);
    EXPECT_TRUE(w.Active(kOverlay));
    w.RunFor(0.6);
    EXPECT_TRUE(FormEnabled());
    // The time-out takes the same path as other failed requests. Nothing follows the bar because
    // no body arrived.
    EXPECT_TRUE(Logged(LogLevel::Error, "Game API Error: Request timeout | "));
    EXPECT_TRUE(Logged(LogLevel::Info, "[TOAST] Failed to login to Game Server."));

    // A new attempt is a new request.
    fake.Answer(kUsers, 500, "");
    ASSERT_TRUE(w.Click(kSubmit));
    // Two requests for two clicks, so nothing was sent again by itself while the first one waited.
    EXPECT_EQ(fake.Sent().size(), 2u);
}

TEST_F(RegistrationTest, TwoBackPressesWithin2sQuit) {
    w.Load("WebPractice");
    // Past the first 2 s, so the silence on the next key press is due to the closed form and not
    // to the early moments of the scene.
    w.RunFor(2.5);
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(w.log.Lines().empty()) << "nothing before the form opens";

    RegistrationController::Instance->OpenRegistration();
    w.RunFor(0.5);
    const Vec3 rest = PanelPosition();
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(Logged(LogLevel::Info, "[TOAST] Tap again to exit"));
    w.Step();
    EXPECT_NE(PanelPosition(), rest) << "the form shakes";
    // Longer than the 2 s window, so the next press counts as a first one again: it repeats the
    // hint and does not quit.
    w.RunFor(2.1);
    w.log.Clear();
    w.PressKey(KeyCode::Escape);  // more than 2 s later: the window starts again
    EXPECT_TRUE(Logged(LogLevel::Info, "[TOAST] Tap again to exit"));
    EXPECT_FALSE(Application::quitRequested());
    // Measured from the second press, which opened a new window. After 1.9 s that window is still
    // open, so this press quits.
    w.RunFor(1.9);
    w.PressKey(KeyCode::Escape);
    EXPECT_TRUE(Logged(LogLevel::Info, "Exiting Application..."));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(RegistrationTest, AnAnswerForAFormThatIsGoneIsNeverHandled) {
    OpenForm();
    Fill("Kasun", "0771234567");
    // The answer is a usable one and is delayed, so the form can be destroyed while the request is
    // still pending. If it were handled after all, the token would be stored and the menu loaded.
    fake.Queue(kUsers, {200, R"({"user":{"id":3,"username":"Kasun","authToken":"tok-abcdef"}})", {}, 10, 0});
    ASSERT_TRUE(w.Click(kSubmit));
    Destroy(form->gameObject());
    w.RunFor(0.5);
    // Destroying the form's object cancels its request, so the answer is dropped at the transport.
    EXPECT_EQ(fake.Cancelled(), 1u);
    EXPECT_FALSE(PlayerPrefs::HasKey("AccessToken"));
    EXPECT_EQ(menuLoads, 0);
}

}  // namespace
}  // namespace zuv::test
