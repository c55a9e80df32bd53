// Throughput of the table's rules: trick resolutions, token-rule applications and
// follow-suit tests with a full table of 32 cards, each a bounded run, figures on stdout.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/ScoreManager.h"

using namespace zuv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RUN_TIME = std::chrono::milliseconds(700);

/// Calls `op(i)` in batches until the run time is used up; returns operations per second.
template <class F>
double Rate(F&& op) {
    const auto start = Clock::now();
    size_t done = 0;
    for (;;) {
        for (int i = 0; i < 4096; ++i) op(done + i);
        done += 4096;
        const std::chrono::duration<double> spent = Clock::now() - start;
        if (spent >= RUN_TIME) return static_cast<double>(done) / spent.count();
    }
}

void Report(const char* what, double perSecond) { std::printf("%-48s %14.0f /s\n", what, perSecond); }

}  // namespace

int main() {
    std::mt19937 rng(12345);
    std::vector<CardData> deck;
    for (Suit s : kAllSuits)
        for (Rank r : kAllRanks) deck.emplace_back(s, r, nullptr);

    // Tricks of four different cards, each with a random trump.
    constexpr size_t TRICKS = 1 << 14;
    std::vector<std::array<rules::Play, 4>> tricks(TRICKS);
    std::vector<Suit> trumps(TRICKS);
    for (size_t t = 0; t < TRICKS; ++t) {
        std::vector<int> pool(deck.size());
        std::iota(pool.begin(), pool.end(), 0);
        std::shuffle(pool.begin(), pool.end(), rng);
        for (int i = 0; i < 4; ++i) tricks[t][i] = {i, pool[i]};
        trumps[t] = static_cast<Suit>(rng() % 4);
    }
    size_t checksum = 0;
    Report("trick resolutions (winner of four cards)", Rate([&](size_t i) {
               const size_t t = i % TRICKS;
               checksum += rules::WinningPlay(tricks[t], trumps[t]);
           }));

    World world;
    auto* tally = GameObject::Create("Score")->AddComponent<ScoreManager>();
    tally->SetupGame(10);
    struct Round {
        int t1, selector;
    };
    std::vector<Round> rounds(TRICKS);
    for (Round& r : rounds) r = {static_cast<int>(rng() % 9), static_cast<int>(rng() % 4)};
    Report("token-rule applications (one round each)", Rate([&](size_t i) {
               const Round& r = rounds[i % TRICKS];
               checksum += static_cast<size_t>(tally->ResolveRound(r.t1, 8 - r.t1, r.selector) + 3);
               if (tally->team1Tokens <= 0 || tally->team2Tokens <= 0) tally->ResetGame();
           }));

    // A full table: four hands of eight, one card led by seat 1, seat 0 to play.
    auto* table = GameObject::Create("GameManager")->AddComponent<GameManager>();
    std::vector<CardObject*> cards;
    for (size_t i = 0; i < deck.size(); ++i) {
        auto* card = GameObject::Create("Card")->AddComponent<CardObject>();
        card->myData = std::make_shared<CardData>(deck[i]);
        card->ownerIndex = static_cast<int>(i % 4);
        card->isPlayable = card->ownerIndex == 0;
        table->TakeIntoHand(card);
        cards.push_back(card);
    }
    table->AddToTrick(cards[1]);
    table->currentPlayerIndex = 0;
    Log::SetEcho(false);  // refused moves log a warning each
    Report("follow-suit tests (32 cards on the table)", Rate([&](size_t i) {
               checksum += table->IsValidMove(cards[(i % 8) * 4]) ? 1 : 0;
           }));
    Log::SetEcho(true);
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}
