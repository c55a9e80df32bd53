#pragma once
// The leaderboard panel: fills its list once before its first frame (from the game API, or
// from generated rows), and scrolls it by dragging with a hard stop at the top, a half-speed
// pull past the end and an eased glide after release. Drag positions are canvas units with
// y up, so a finger moving up moves the list towards its end.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/EventInterfaces.h"

namespace zuv {

struct LeaderboardData {
    std::string username;
    int score = 0;
};

class LeaderboardController : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    bool useFakeData = true;
    int testEntryCount = 20;
    Template rowTemplate;
    /// Parent of the rows; its local y is the scroll position.
    Ref<GameObject> contentContainer;
    int rowHeight = 120;
    int visibleRows = 6;
    float scrollSpeed = 1.5f;
    float inertiaDuration = 0.5f;
    Ease inertiaEase = Ease::OutCubic;

    std::vector<Ref<GameObject>> spawnedRows;
    float minY = 0;
    float maxY = 0;
    Vec2 lastDragPosition{};
    float currentVelocityY = 0;

    static constexpr const char* FAKE_NAMES[] = {"Kamal", "Nimal", "Sunil", "Perera", "Silva",
                                                 "Bandara", "John", "Sarah", "Mike", "Bot_01"};

    void Start() override;

    void LoadData();
    void GenerateFakeData();
    /// Replaces the rows with one per record, in list order, each scaling in after the last.
    void PopulateUI(const std::vector<LeaderboardData>& data);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    void SetScrollY(float y);
};

}  // namespace zuv
