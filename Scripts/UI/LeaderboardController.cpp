/*
 * Fetched entries and generated rows both end in PopulateUI, which rebuilds the list and sets the
 * scroll range from minY to maxY. The drag handlers then work within that range: pointer travel
 * becomes a new local y of the content object, the latest step is kept in currentVelocityY, and
 * release turns that step into a glide.
 */
#include "Scripts/UI/LeaderboardController.h"

#include <algorithm>
#include <iterator>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Scripts/Core/LeaderboardAPI.h"
#include "Scripts/UI/LeaderboardRowUI.h"

namespace zuv {

void LeaderboardController::Start() { LoadData(); }

void LeaderboardController::LoadData() {
    if (useFakeData) {
        GenerateFakeData();
        return;
    }
    // The rows appear only once the fetch answers. On failure a warning is logged and the list
    // stays as it was.
    StartCoroutine(LeaderboardAPI::FetchLeaderboard(
        [this](const std::vector<LeaderboardAPI::LeaderboardEntryAPI>& entries) {
            std::vector<LeaderboardData> data;
            data.reserve(entries.size());
            for (const auto& entry : entries) data.push_back({entry.username, entry.points});
            PopulateUI(data);
        },
        [](const std::string&) { Log::Warning("Failed to load leaderboard. Showing cached/fake data?"); }));
}

void LeaderboardController::GenerateFakeData() {
    std::vector<LeaderboardData> data;
    for (int i = 0; i < testEntryCount; ++i) {
        const char* name = FAKE_NAMES[Random::Range(0, static_cast<int>(std::size(FAKE_NAMES)))];
        data.push_back({std::string(name) + " " + std::to_string(Random::Range(10, 99)), Random::Range(100, 10000)});
    }
    // Highest score first, because PopulateUI ranks by position; equal scores keep the order they
    // were generated in.
    std::stable_sort(data.begin(), data.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    PopulateUI(data);
}

void LeaderboardController::PopulateUI(const std::vector<LeaderboardData>& data) {
    GameObject* content = contentContainer.Get();
    if (!content) return;
    // Stops a glide that would otherwise carry the new list away from its top.
    DOTween::Kill(content);
    for (size_t i = 0; i < content->childCount(); ++i) Destroy(content->GetChild(i));
    spawnedRows.clear();
    content->transform().localPosition = {0, 0, 0};

    minY = 0;
    // The distance the list can scroll: 20 rows of 120 with 6 visible give 120 * 14 = 1680. Four
    // rows would give -240, which is raised to 0 so that the range stays valid for the clamp in
    // OnEndDrag.
    maxY = std::max(0.0f, static_cast<float>(rowHeight) * (static_cast<float>(data.size()) - visibleRows));

    for (size_t i = 0; i < data.size(); ++i) {
        GameObject* row = Instantiate(rowTemplate, content);
        if (!row) continue;
        if (auto* ui = row->GetComponent<LeaderboardRowUI>()) ui->Setup(static_cast<int>(i) + 1, data[i].username, data[i].score);
        spawnedRows.emplace_back(row);
        row->transform().localScale = {0, 0, 0};
        // Row 0 starts at once and row 10 after 0.5 s; until then a row stays at scale 0.
        DOScale(row->transform(), 1.0f, 0.4f).SetEase(Ease::OutBack).SetDelay(0.05f * static_cast<float>(i));
    }
}

void LeaderboardController::OnBeginDrag(PointerEventData& e) {
    // The finger takes over from a glide that is still running.
    if (GameObject* content = contentContainer.Get()) DOTween::Kill(content);
    lastDragPosition = e.canvasPosition;
}

void LeaderboardController::OnDrag(PointerEventData& e) {
    GameObject* content = contentContainer.Get();
    if (!content) return;
    const float delta = (e.canvasPosition.y - lastDragPosition.y) * scrollSpeed;
    lastDragPosition = e.canvasPosition;
    const float candidate = content->transform().localPosition.y + delta;
    // Past the end only half the step counts: at 1680 with a step of 20, the candidate 1700
    // becomes 1690. Above the top there is no give.
    if (candidate < minY)
        SetScrollY(minY);
    else if (candidate > maxY)
        SetScrollY(candidate - 0.5f * delta);
    else
        SetScrollY(candidate);
    currentVelocityY = delta;
}

void LeaderboardController::OnEndDrag(PointerEventData&) {
    GameObject* content = contentContainer.Get();
    if (!content) return;
    // The glide aims 15 times the last step ahead: from 1000 with a step of 20 it heads for 1300.
    // The clamp also brings a list pulled past its end back to maxY.
    const float target = std::clamp(content->transform().localPosition.y + 15.0f * currentVelocityY, minY, maxY);
    DOLocalMoveY(content->transform(), target, inertiaDuration).SetEase(inertiaEase);
}

void LeaderboardController::SetScrollY(float y) {
    if (GameObject* content = contentContainer.Get()) content->transform().localPosition.y = y;
}

}  // namespace zuv
