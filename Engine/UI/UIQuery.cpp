/*
 * Resolves a path to an object in the current world, then measures, reads or clicks it. The other
 * functions here start from `Find`, so a missing world ends like a missing object: null, an empty
 * optional or false.
 */
#include "Engine/UI/UIQuery.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace zuv::UI {

GameObject* Find(std::string_view path) {
    World* w = World::CurrentOrNull();
    return w ? w->Find(path) : nullptr;
}

std::optional<Vec2> ScreenCenter(std::string_view path) {
    GameObject* g = Find(path);
    auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
    if (!rt) return std::nullopt;
    return rt->screenCenter();
}

bool Click(std::string_view path) {
    GameObject* g = Find(path);
    if (!g || !g->activeInHierarchy()) {
        Log::Warning("UI click: no active object at " + std::string(path));
        return false;
    }
    const std::optional<Vec2> centre = ScreenCenter(path);
    if (!centre) {
        Log::Warning("UI click: no rect transform on " + std::string(path));
        return false;
    }
    // The move comes first, so the pointer is already at the centre when the press and release
    // arrive.
    Input::PointerMove(*centre);
    Input::PointerDown(*centre);
    Input::PointerUp(*centre);
    return true;
}

std::optional<std::string> ReadText(std::string_view path) {
    GameObject* g = Find(path);
    if (!g) return std::nullopt;
    // The field is asked first, since a label on or below it would otherwise answer in its place.
    if (auto* field = g->GetComponent<InputField>()) return field->text();
    if (auto* t = g->GetComponent<Text>()) return t->text;
    if (auto* t = g->GetComponentInChildren<Text>(true)) return t->text;
    return std::nullopt;
}

}  // namespace zuv::UI
