/*
 * Builds a text snapshot of what can be pressed or read on screen and writes it out when it
 * differs from the last one written. The constructor registers the object with the world, whose
 * frame end then runs EndOfFrame, which calls Describe. Describe walks the widgets, labels and
 * cards and keeps a widget only if a raycast at its centre lands on it. For a playable card,
 * TapPoint tries a grid of pixels against the interface and then against CardUnder. The last text
 * written is kept in written_, so an unchanged screen costs no file access.
 */
#include "Apps/zuv/ClickTargetReport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Physics2D.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/CardObject.h"

namespace zuv {
namespace {

// Climbs from the object to its root, putting each parent's name in front, so a Label in a Panel
// in a Menu gives "Menu/Panel/Label".
std::string PathOf(const GameObject* g) {
    std::string path = g->name;
    for (const GameObject* p = g->parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

// Tabs and line breaks are the report's own separators, so a label that contains them would split
// into extra fields or lines. Each becomes one space.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// One report line: the fields joined by tabs.
void AddLine(std::string& out, std::initializer_list<std::string> fields) {
    const char* gap = "";
    for (const std::string& f : fields) {
        out += gap;
        out += f;
        gap = "\t";
    }
    out += '\n';
}

// Rounds to the nearest whole pixel, halves away from zero: 12.5 gives "13".
std::string Number(float v) { return std::to_string(std::lround(v)); }

// The object itself counts as within, so a ray that hits a button's own graphic or a child label
// both match. A null g gives false.
bool IsWithin(const GameObject* g, const GameObject* ancestor) {
    for (; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

struct Pixel {
    int x = 0, y = 0;
};

// The card a tap at `at` reaches, as the table's tap handling picks it: of the playable cards of
// the same hand under the point, the one drawn on top.
const CardObject* CardUnder(Vec2 at, int owner) {
    const CardObject* best = nullptr;
    int bestOrder = -9999;
    for (BoxCollider2D* hit : Physics2D::OverlapPointAll(at)) {
        const CardObject* card = hit->gameObject()->GetComponent<CardObject>();
        // Filtering comes before the order is compared, so an unplayable card or one of another
        // hand lying on top does not hide the card beneath it.
        if (!card || card->ownerIndex != owner || !card->isPlayable) continue;
        // The comparison is strict: of two cards with the same order, the one the query returned
        // first stays.
        if (const int order = card->SortingOrder(); order > bestOrder) {
            best = card;
            bestOrder = order;
        }
    }
    return best;
}

// The pixel of the card's box that lies deepest inside the part a tap reaches (the part the
// next cards of the fan and the interface leave free); none when no part does.
std::optional<Pixel> TapPoint(const CardObject& card, const BoxCollider2D& box, const Camera& camera, Vec2 screen,
                              const EventSystem& events) {
    // Both counts are odd, so one sample falls on the box's exact centre: column 10 gives (10 +
    // 0.5) / 21 - 0.5 = 0.
    constexpr int COLUMNS = 21, ROWS = 11;
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    std::vector<std::optional<Pixel>> free(COLUMNS * ROWS);
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) {
            const float u = (static_cast<float>(c) + 0.5f) / COLUMNS - 0.5f;
            const float v = (static_cast<float>(r) + 0.5f) / ROWS - 0.5f;
            const Vec3 local{box.offset.x + u * box.size.x, box.offset.y + v * box.size.y, 0};
            // The grid is laid out in the card's local space and carried through its transform, so
            // the samples follow the card as it is placed in the fan.
            const Vec3 s = camera.WorldToScreenPoint(card.transform().TransformPoint(local), w, h);
            const Pixel p{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
            if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) continue;
            const Vec2 at{static_cast<float>(p.x), static_cast<float>(p.y)};
            if (events.Raycast(at).graphic) continue;
            // Goes back from the rounded pixel rather than reusing the sample's own position, so
            // the test is made for the very pixel that would be reported.
            const Vec3 world = camera.ScreenToWorldPoint(Vec3{at.x, at.y, 0}, w, h);
            if (CardUnder(Vec2{world.x, world.y}, card.ownerIndex) == &card) free[r * COLUMNS + c] = p;
        }
    // Depth: grid steps to the nearest sample a tap would not reach (or the box's edge).
    std::optional<Pixel> best;
    int bestDepth = 0;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c) {
            if (!free[r * COLUMNS + c]) continue;
            // Starts with the distance to the box's edge, counting the outermost samples as 1. The
            // centre, row 5 and column 10, gets min(6, 11, 6, 11) = 6, the largest depth possible.
            int depth = std::min({r + 1, c + 1, ROWS - r, COLUMNS - c});
            // Distance is the larger of the row and column gaps, so an unreachable sample 2 rows
            // and 5 columns away limits the depth to 5.
            for (int r2 = 0; r2 < ROWS; ++r2)
                for (int c2 = 0; c2 < COLUMNS; ++c2)
                    if (!free[r2 * COLUMNS + c2]) depth = std::min(depth, std::max(std::abs(r2 - r), std::abs(c2 - c)));
            // A free sample has a depth of at least 1, so the starting 0 loses to the first one
            // found. Equal depths keep the earlier sample in row order.
            if (depth > bestDepth) {
                bestDepth = depth;
                best = free[r * COLUMNS + c];
            }
        }
    return best;
}

}  // namespace

// The world is remembered, so the destructor unregisters from the same one even if another has
// become current by then.
ClickTargetReport::ClickTargetReport() : world_(&World::Current()) { world_->AddSystem(this); }

ClickTargetReport::~ClickTargetReport() { world_->RemoveSystem(this); }

void ClickTargetReport::StartFromEnvironment(World& world) {
    const char* target = std::getenv("ZUV_TEST_TARGETS");
    if (!target || !*target) return;
    world.Service<ClickTargetReport>().file = target;
    Log::Info(std::string("Test aid: reporting click targets to ") + target);
}

std::string ClickTargetReport::Describe() {
    std::string out;
    AddLine(out, {"scene", world_->ActiveScene().name()});
    const EventSystem& events = EventSystem::current();
    const Vec2 screen = UIScreen::Size();
    for (const Selectable* s : world_->FindObjectsOfType<Selectable>()) {
        const auto* rect = s->gameObject()->GetComponent<RectTransform>();
        if (!s->isActiveAndEnabled() || !s->IsInteractable() || !rect) continue;
        const Vec2 c = rect->screenCenter();
        if (c.x < 0 || c.y < 0 || c.x >= screen.x || c.y >= screen.y) continue;
        // Leaves out a widget whose centre is covered by something else, since a click there would
        // not reach it.
        if (!IsWithin(events.Raycast(c).gameObject(), s->gameObject())) continue;
        AddLine(out, {"button", Number(c.x), Number(c.y), PathOf(s->gameObject())});
    }
    if (const GameObject* focus = events.currentSelectedGameObject()) AddLine(out, {"focus", PathOf(focus)});
    for (const Text* t : world_->FindObjectsOfType<Text>())
        if (t->isActiveAndEnabled() && !t->text.empty())
            AddLine(out, {"text", PathOf(t->gameObject()), OneLine(t->text)});

    if (const Camera* camera = Camera::main()) {
        for (const CardObject* card : world_->FindObjectsOfType<CardObject>()) {
            const auto* box = card->gameObject()->GetComponent<BoxCollider2D>();
            if (!card->isFaceUp || !card->myData || !box || card->gameObject()->isDestroying()) continue;
            const std::string index = std::to_string(CardIndex(card->myData->suit, card->myData->rank));
            // Cards that cannot be played are listed by position alone, without a test of whether
            // a tap reaches them.
            if (!card->isPlayable) {
                const Vec3 at = camera->WorldToScreenPoint(card->transform().position(), static_cast<int>(screen.x),
                                                           static_cast<int>(screen.y));
                AddLine(out, {"table", Number(at.x), Number(at.y), index});
                continue;
            }
            const Pixel p = TapPoint(*card, *box, *camera, screen, events).value_or(Pixel{-1, -1});
            AddLine(out, {"card", std::to_string(p.x), std::to_string(p.y), index, std::to_string(card->ownerIndex),
                          card->isSelected ? "1" : "0"});
        }
    }
    return out;
}

void ClickTargetReport::EndOfFrame() {
    // An empty path means reporting is off; returning here spares the frame the whole scan.
    if (file.empty()) return;
    std::string now = Describe();
    if (now == written_) return;
    // Replaced by a rename, so a reader never sees half a report.
    const std::filesystem::path partial = file.string() + ".tmp";
    {
        // The enclosing block destroys the stream, which closes the file before the rename below.
        std::ofstream out(partial, std::ios::trunc);
        out << now;
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    // Remembered only after the rename succeeded, so a failed one is tried again at the end of the
    // next frame. The error_code overload reports failure without throwing.
    if (!ec) written_ = std::move(now);
}

}  // namespace zuv
