// The online table's client seated at 1 while the master at seat 0, the state authority of the
// match and deck objects, is hostile: from the input, it writes any of their state words to any
// value, sends any of their messages with any arguments and loads scenes; the two other scripted
// peers play cards, report seats, confirm trump, edit their lobby players and leave; the local
// player taps its cards and the table's buttons; frames pass. The client must not crash, must
// let no exception out of a step, and keeps every card's draw order in the range the table
// gives (its deal slot, its place in the fan, its place in the trick). The online-table-host
// target runs the same script with the client under test hosting at seat 0, the state authority
// that the three hostile peers' plays, reports and trump choices must get past.
#include "FuzzInput.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/SpriteRenderer.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/LobbyPlayerTemplate.h"
#include "Scenes/Prefabs/ToastAndPopups.h"
#include "Scripts/Core/CardObject.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/Multiplayer/LobbyPlayer.h"
#include "Scripts/Multiplayer/MultiplayerDeckManager.h"
#include "Scripts/Multiplayer/MultiplayerGameManager.h"
#include "Scripts/Multiplayer/MultiplayerGameMenuController.h"
#include "Session/Client/SessionRunner.h"
#include "Tests/Scenes/LobbyPeers.h"
#include "Tests/Scenes/MatchTwins.h"
#include "Tests/Session/PeerFixture.h"
#include "Tests/Support/FakeHttpTransport.h"
#include "Tests/Support/TestWorld.h"

namespace zuv {
void RegisterMultiplayerGameScene();
}

using namespace zuv;
using zuv::fuzz::FuzzInput;
using zuv::test::PeerDeck;
using zuv::test::PeerLobbyPlayer;
using zuv::test::PeerMatch;

namespace {

// The client under test's seat: 1 beside a hostile master (the default), or 0, hosting the
// table as its master among three hostile peers (the online-table-host target).
#ifndef ZUV_FUZZ_LOCAL_SEAT
#define ZUV_FUZZ_LOCAL_SEAT 1
#endif
constexpr int LOCAL_SEAT = ZUV_FUZZ_LOCAL_SEAT;

constexpr double DT = 1.0 / 30;
constexpr const char* ROOM = "ROOM42";
constexpr const char* LOBBY_SCENE = "OnlineTableLobby";
// Bounds of one input, so that every run ends: script steps, frames, and the deals the master
// may call (each puts up to 16 more cards on the table).
constexpr int MAX_STEPS = 160;
constexpr int MAX_FRAMES = 1200;
constexpr int MAX_DEALS = 6;
constexpr int SETUP_FRAME_LIMIT = 600;
// A card draws at its deal slot (0-7), its place in the fan (from 10; 100 while selected) or its
// place in the trick (100 to 104), always above the board and never above the trick's fourth.
constexpr int LOWEST_CARD_ORDER = 0;
constexpr int HIGHEST_CARD_ORDER = 104;

[[noreturn]] void Fault(const std::string& what) { zuv::fuzz::Fault("online table", what); }

using zuv::fuzz::Trace;

// ZUV_FUZZ_ALLOW="text|text": an exception whose log line holds one of these texts is traced, not
// a fault, so that a campaign can look past a fault already found.
const std::vector<std::string> allowed = [] {
    std::vector<std::string> out;
    if (const char* v = std::getenv("ZUV_FUZZ_ALLOW"))
        for (std::string rest = v; !rest.empty();) {
            const std::size_t bar = rest.find('|');
            if (bar != 0) out.push_back(rest.substr(0, bar));
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
    return out;
}();

bool Allowed(const std::string& line) {
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& a) { return line.find(a) != std::string::npos; });
}

// Once per process: headless drivers, the scenes the table can lead to, the lobby player template.
void SetUpProcess() {
    static const bool done = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The client's log is read from its capture (and traced from there).
        Log::SetEcho(false);
        RegisterMultiplayerGameScene();
        SceneRegistry::Register(LOBBY_SCENE, [] { GameObject::Create("Lobby"); });
        SceneRegistry::Register(SceneNames::BOOTSTRAP, [] { GameObject::Create("BootstrapStandIn"); });
        SceneRegistry::Register(SceneNames::MAIN_MENU, [] {
            GameObject::Create("MainMenuStandIn");
            GameObject* canvas = GameObject::Create("Canvas");
            RectTransform::Of(canvas);
            canvas->AddComponent<Canvas>();
            BuildToast(canvas);
        });
        LobbyPlayerTemplate();
        return true;
    }();
    (void)done;
}

// A word a hostile peer might write or send: mostly a small number (a seat, a suit, a state, a
// count), a card index, or an edge value; else four raw bytes.
std::int32_t Word(FuzzInput& in) {
    static constexpr std::array<std::int32_t, 14> edges = {-1, 4, 8, 32, INT_MAX, INT_MIN,     31,
                                                           16, 5, 9, -2, 33,      INT_MAX - 1, 100};
    const std::uint8_t how = in.Byte();
    if (how < 96) return how % 8;
    if (how < 160) return (how - 96) % 32;
    if (how < 244) return edges[(how - 160) % edges.size()];
    return static_cast<std::int32_t>(in.U32());
}

std::string Reason(FuzzInput& in) {
    switch (in.Below(5)) {
        case 0:
            return MultiplayerGameMenuController::HOST_CLOSED_REASON;
        case 1:
            return "";
        case 2:
            return "Session invalidated: Player left.";
        case 3:
            return std::string(300, 'x');
        default:
            return in.Text(40);
    }
}

// The real client with its runner in a test world, three scripted peers with twins of the match
// and deck objects, and the in-process session server between them, opened at the table with
// the client under test at seat 1 and the first scripted peer the master at seat 0.
class Table {
public:
    Table() : server({}, [](session::LogLevel, std::string_view line) { Trace("server: " + std::string(line)); }) {
        SessionRunner::SetTransportFactory([this] { return server.Connect(); });
        UseFakeTransport(w.world.Service<HttpClient>());
    }
    ~Table() { SessionRunner::SetTransportFactory(nullptr); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // What OpenTable(3, LOCAL_SEAT) of the scene tests does. At seat 1 the master creates the
    // room, the client under test joins second and the last peer is the master's partner; at
    // seat 0 the client under test hosts, the three peers join and the last is its partner.
    // Then the master loads the table.
    bool Open() {
        w.Load(LOBBY_SCENE);
        const bool host = LOCAL_SEAT == 0;
        if (!host && !Join("Asha", true)) return false;
        runner = Instantiate<SessionRunner>(LobbyRunnerTemplate());
        if (!runner) return false;
        SessionOperation start = runner->StartGame({ROOM, 4, host, false});
        if (!Until([&] { return start.Done(); }) || !start.Outcome().ok) return false;
        runner->Spawn(LobbyPlayerTemplate(), runner->LocalPlayer());
        Frames(3);
        if (host && !Join("Asha", false)) return false;
        if (!Join("Bimal", false) || !Join("Chathu", false)) return false;
        own[2]->IsPartner = true;
        if (!Until([&] { return LocalPlayers() == 4; })) return false;
        Frames(3);
        session::SessionClient& master = host ? runner->Client() : peers[0]->client;
        if (!master.LoadScene(SceneNames::MULTIPLAYER_GAME_SCENE)) return false;
        if (!Until([&] {
                MultiplayerGameManager* g = Game();
                return g && g->IsSpawned() && Match(0) && Match(1) && Match(2) && g->SeatMapping.size() == 4;
            }))
            return false;
        Trace("the table is open after " + std::to_string(frames) + " frames");
        return Game()->GetLocalPlayerSeatIndex() == LOCAL_SEAT;
    }

    // One frame of the client under test, then one of the server and the scripted peers.
    void Frames(int n) {
        for (int i = 0; i < n && frames < MAX_FRAMES; ++i, ++frames) {
            w.world.Step(DT);
            now += DT;
            server.SetTime(now);
            for (auto& p : peers) {
                p->client.Update(DT);
                p->client.Render();
                p->host.EndFrame();
            }
            Check();
        }
    }
    bool FramesLeft() const { return frames < MAX_FRAMES; }

    MultiplayerGameManager* Game() { return MultiplayerGameManager::Instance.Get(); }
    // A scripted peer's twins while they are spawned (a peer that left or loads a scene has none).
    PeerMatch* Match(std::size_t peer) { return Spawned(dynamic_cast<PeerMatch*>(peers[peer]->host.SceneObject(0))); }
    PeerDeck* DeckOf(std::size_t peer) { return Spawned(dynamic_cast<PeerDeck*>(peers[peer]->host.SceneObject(1))); }
    session::SessionClient& ClientOf(std::size_t peer) { return peers[peer]->client; }
    PeerLobbyPlayer* LobbyPlayerOf(std::size_t peer) { return peer < own.size() ? own[peer].get() : nullptr; }

    // The client's log lines so far, checked for exceptions a step let out (the engine's and the
    // session client's guards log them), and every card's draw order.
    void Check() {
        const auto& lines = w.log.Lines();
        for (; logged < lines.size(); ++logged) {
            const LogLine& line = lines[logged];
            Trace("client: " + line.text);
            if (line.text.find("Exception in") != std::string::npos ||
                (line.level == LogLevel::Error && line.text.find(" failed: ") != std::string::npos)) {
                if (!Allowed(line.text)) Fault("an exception left a step: " + line.text);
                Trace("allowed: " + line.text);
            }
        }
        for (CardObject* card : w.world.FindObjectsOfType<CardObject>(true)) {
            const SpriteRenderer* r = card->spriteRenderer.Get();
            if (r && (r->sortingOrder < LOWEST_CARD_ORDER || r->sortingOrder > HIGHEST_CARD_ORDER))
                Fault("card " + card->gameObject()->name + " of seat " + std::to_string(card->ownerIndex) +
                      " draws at " + std::to_string(r->sortingOrder));
        }
    }

    // The world of the client under test.
    test::TestWorld& Local() { return w; }

private:
    template <typename T>
    static T* Spawned(T* o) {
        return o && o->IsSpawned() ? o : nullptr;
    }
    bool Join(const std::string& name, bool create) {
        peers.push_back(std::make_unique<session::test::Peer>(
            [this] { return server.Connect(); },
            [](session::LogLevel, std::string_view line) { Trace("peer: " + std::string(line)); },
            session::ClientLimits{}));
        session::test::Peer& p = *peers.back();
        p.host.factories["LobbyPlayer"] = [] { return std::make_unique<PeerLobbyPlayer>(); };
        p.host.sceneBuilder = [](const std::string& scene) {
            std::vector<std::unique_ptr<session::NetworkedObject>> objects;
            if (scene == SceneNames::MULTIPLAYER_GAME_SCENE) {
                objects.push_back(std::make_unique<PeerMatch>());
                objects.push_back(std::make_unique<PeerDeck>());
            }
            return objects;
        };
        p.client.StartGame({ROOM, 4, create, false}, [&p](const StartOutcome& o) { p.outcome = o; });
        if (!Until([&] { return p.outcome.has_value(); }) || !p.outcome->ok) return false;
        own.push_back(std::make_unique<PeerLobbyPlayer>());
        if (!p.client.Spawn(*own.back(), "LobbyPlayer", p.client.LocalPlayer())) return false;
        own.back()->Nickname = name;
        Frames(3);
        return true;
    }
    template <typename F>
    bool Until(F done) {
        for (int i = 0; i < SETUP_FRAME_LIMIT && !done(); ++i) Frames(1);
        return done();
    }
    std::size_t LocalPlayers() {
        std::size_t n = 0;
        if (runner)
            for (auto& o : runner->Objects()) n += dynamic_cast<LobbyPlayer*>(o.Get()) != nullptr;
        return n;
    }

    session::LoopbackServer server;
    std::vector<std::unique_ptr<session::test::Peer>> peers;
    test::TestWorld w;
    std::vector<std::unique_ptr<PeerLobbyPlayer>> own;
    SessionRunner* runner = nullptr;
    double now = 0;
    int frames = 0;
    std::size_t logged = 0;
};

// The first scripted peer most of the time (the master while it stays), else one of the others.
std::size_t PickPeer(FuzzInput& in) {
    const std::uint8_t b = in.Byte();
    return b < 160 ? 0 : 1 + b % 2;
}

void WriteMatchWord(PeerMatch& m, std::size_t field, std::int32_t v) {
    switch (field) {
        case 0:
            m.CurrentState = static_cast<GameState>(v);
            break;
        case 1:
            m.CurrentPlayerTurn = v;
            break;
        case 2:
            m.TrumpSelectorIndex = v;
            break;
        case 3:
            m.CurrentTrumpSuit = static_cast<Suit>(v);
            break;
        case 4:
            m.CurrentLeadSuit = static_cast<Suit>(v);
            break;
        case 5:
            m.CardsPlayedInTrick = v;
            break;
        case 6:
            m.Team1Score = v;
            break;
        case 7:
            m.Team2Score = v;
            break;
        case 8:
            m.Team1Tokens = v;
            break;
        case 9:
            m.Team2Tokens = v;
            break;
        case 10:
            m.PlayersReadyCount = v;
            break;
        default:
            m.SessionKillSignal = v != 0;
            break;
    }
}

void CallMatch(PeerMatch& m, FuzzInput& in) {
    // The forced shutdown ends the session, so it is the rarest.
    const std::uint8_t pick = in.Byte();
    const std::size_t call = pick < 240 ? 1 + pick % 8 : 0;
    Trace("match call " + std::to_string(call));
    switch (call) {
        case 0:
            m.ForceAllShutdown(Reason(in));
            break;
        case 1:
            m.NotifySceneLoaded();
            break;
        case 2:
            m.ConfirmTrump(static_cast<Suit>(Word(in)));
            break;
        case 3:
            m.OnTrumpChosen(static_cast<Suit>(Word(in)));
            break;
        case 4: {
            const int card = Word(in);
            m.PlayCard(card, Word(in));
            break;
        }
        case 5: {
            const int card = Word(in);
            const int seat = Word(in);
            m.ShowCardPlayed(card, seat, Word(in));
            break;
        }
        case 6: {
            const int winner = Word(in);
            std::vector<std::int32_t> cards(in.Below(7));
            for (auto& c : cards) c = in.Byte() < 64 ? -1 : Word(in);
            m.TrickFinished(winner, cards);
            break;
        }
        case 7: {
            const int t1 = Word(in);
            const int t2 = Word(in);
            const int tokens = Word(in);
            const std::uint8_t flags = in.Byte();
            m.RoundOver(t1, t2, tokens, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0);
            break;
        }
        default:
            m.GameOver((in.Byte() & 1) != 0);
            break;
    }
}

// A shared order: a permutation of the 32 cards from a seed, now and then with one entry spoiled.
void WriteDeckOrder(PeerDeck& d, FuzzInput& in) {
    std::array<std::int32_t, 32> order{};
    std::iota(order.begin(), order.end(), 0);
    std::minstd_rand rng(in.Byte() + 1u);
    std::shuffle(order.begin(), order.end(), rng);
    if (in.Byte() < 48) order[in.Below(32)] = Word(in);
    for (std::size_t i = 0; i < order.size(); ++i) d.ShuffledDeckIndices.Set(i, order[i]);
}

void WriteLobbyPlayer(PeerLobbyPlayer& p, FuzzInput& in) {
    switch (in.Below(5)) {
        case 0:
            p.Nickname = in.Text(24);
            break;
        case 1:
            p.AvatarIndex = Word(in);
            break;
        case 2:
            p.ProvinceIndex = Word(in);
            break;
        case 3:
            p.IsPartner = (in.Byte() & 1) != 0;
            break;
        default:
            p.IsMaster = (in.Byte() & 1) != 0;
            break;
    }
}

// The local player's own cards on the table, in a stable order.
std::vector<CardObject*> LocalCards(test::TestWorld& w) {
    std::vector<CardObject*> mine;
    MultiplayerGameManager* game = MultiplayerGameManager::Instance.Get();
    const int seat = game ? game->GetLocalPlayerSeatIndex() : -1;
    for (CardObject* card : w.world.FindObjectsOfType<CardObject>())
        if (card->ownerIndex == seat) mine.push_back(card);
    return mine;
}

// A press and release at a screen point, handled by the next frame.
void Press(Vec2 at) {
    Input::PointerMove(at);
    Input::PointerDown(at);
    Input::PointerUp(at);
}

void LocalTaps(Table& t, FuzzInput& in) {
    std::vector<CardObject*> mine = LocalCards(t.Local());
    if (mine.empty()) return;
    CardObject* card = mine[in.Below(mine.size())];
    const std::uint8_t how = in.Byte();
    Trace("tap " + card->gameObject()->name + (how & 1 ? " on the screen" : ""));
    if (how & 1) {
        const Camera* camera = Camera::main();
        if (!camera) return;
        const Vec2 screen = UIScreen::Size();
        const Vec3 at = camera->WorldToScreenPoint(card->transform().position(), static_cast<int>(screen.x),
                                                   static_cast<int>(screen.y));
        Press({at.x, at.y});
        t.Frames(1);
        return;
    }
    card->OnClicked();
    if (how & 2) card->OnClicked();
}

// The local player presses one of the table's buttons, the back key or any point of the screen,
// or picks a trump as the trump panel's buttons do (any suit number, to be checked).
void LocalUi(Table& t, FuzzInput& in) {
    switch (in.Below(4)) {
        case 3:
            if (MultiplayerGameManager* game = t.Game()) game->PlayerSelectedTrump(static_cast<int>(in.Below(6)) - 1);
            break;
        case 0: {
            std::vector<Button*> buttons;
            for (Button* b : t.Local().world.FindObjectsOfType<Button>())
                if (b->interactable && b->gameObject()->GetComponent<RectTransform>()) buttons.push_back(b);
            if (buttons.empty()) return;
            Button* b = buttons[in.Below(buttons.size())];
            Trace("press " + b->gameObject()->name);
            Press(b->gameObject()->GetComponent<RectTransform>()->screenCenter());
            break;
        }
        case 1:
            Input::KeyDown(KeyCode::Escape);
            t.Frames(1);
            Input::KeyUp(KeyCode::Escape);
            break;
        default: {
            const Vec2 screen = UIScreen::Size();
            Press({static_cast<float>(in.Below(static_cast<std::size_t>(screen.x))),
                   static_cast<float>(in.Below(static_cast<std::size_t>(screen.y)))});
            break;
        }
    }
    t.Frames(1);
}

// A scripted peer's own messages: what an honest peer sends at the table, with any arguments,
// or a card its seat holds as the client under test's referee knows the hands (when it hosts),
// so that play gets past the checks of who holds what.
void PeerSends(PeerMatch& m, FuzzInput& in, const MultiplayerGameManager* game) {
    if (in.Byte() < 96 && game && m.Client()) {
        for (int seat = 0; seat < 4; ++seat) {
            if (game->PlayerAtSeat(seat) != static_cast<int>(m.Client()->LocalPlayer().id)) continue;
            const std::vector<int> hand = game->Referee().Hand(seat);
            if (hand.empty()) break;  // not dealt, or not known here: any message instead
            m.PlayCard(hand[in.Below(hand.size())], seat);
            return;
        }
    }
    switch (in.Below(4)) {
        case 0: {
            const int card = Word(in);
            m.PlayCard(card, Word(in));
            break;
        }
        case 1:
            m.NotifySceneLoaded();
            break;
        case 2:
            m.ConfirmTrump(static_cast<Suit>(Word(in)));
            break;
        default:
            m.ForceAllShutdown(Reason(in));
            break;
    }
}

void Run(Table& t, FuzzInput& in) {
    static constexpr std::array<int, 6> spans = {1, 2, 4, 10, 30, 60};
    static constexpr std::array<const char*, 5> scenes = {SceneNames::MULTIPLAYER_GAME_SCENE, SceneNames::MAIN_MENU,
                                                          LOBBY_SCENE, SceneNames::GAME_SCENE, "Nowhere"};
    int deals = 0;
    for (int step = 0; step < MAX_STEPS && !in.Empty() && t.FramesLeft(); ++step) {
        const std::uint8_t op = in.Byte() % 16;
        Trace("op " + std::to_string(op));
        switch (op) {
            case 0:
            case 1:
                if (PeerMatch* m = t.Match(PickPeer(in))) {
                    const std::size_t field = in.Below(12);
                    const std::int32_t v = Word(in);
                    Trace("match word " + std::to_string(field) + " = " + std::to_string(v));
                    WriteMatchWord(*m, field, v);
                }
                break;
            case 2:
                if (PeerDeck* d = t.DeckOf(PickPeer(in))) {
                    const std::size_t i = in.Below(32);
                    d->ShuffledDeckIndices.Set(i, Word(in));
                }
                break;
            case 3:
                if (PeerDeck* d = t.DeckOf(PickPeer(in))) WriteDeckOrder(*d, in);
                break;
            case 4:
            case 5:
                if (PeerMatch* m = t.Match(PickPeer(in))) CallMatch(*m, in);
                break;
            case 6:
                if (PeerDeck* d = t.DeckOf(PickPeer(in))) {
                    if (in.Byte() < 64) {
                        d->ResetDeckVisuals();
                    } else if (deals < MAX_DEALS) {
                        ++deals;
                        d->DealBatch((in.Byte() & 1) != 0);
                    }
                }
                break;
            case 7:
                // Beside a hostile master the other two peers; around a hosting client all three.
                if (PeerMatch* m = t.Match(LOCAL_SEAT == 0 ? in.Below(3) : 1 + in.Below(2)))
                    PeerSends(*m, in, t.Game());
                break;
            case 8:
                LocalTaps(t, in);
                break;
            case 9:
                LocalUi(t, in);
                break;
            case 10:
            case 11:
            case 12:
                t.Frames(spans[in.Below(spans.size())]);
                break;
            case 13: {
                const std::size_t p = in.Below(3);
                Trace("peer " + std::to_string(p) + " leaves");
                t.ClientOf(p).Shutdown();
                break;
            }
            case 14: {
                session::SessionClient& c = t.ClientOf(PickPeer(in));
                if (in.Byte() < 200)
                    c.LoadScene(scenes[in.Below(scenes.size())]);
                else
                    c.SetSessionFlags((in.Byte() & 1) != 0, (in.Byte() & 1) != 0);
                break;
            }
            default:
                if (PeerLobbyPlayer* p = t.LobbyPlayerOf(in.Below(3)); p && p->IsSpawned()) WriteLobbyPlayer(*p, in);
                break;
        }
        t.Check();
    }
    // Whatever was written or sent last reaches the client.
    t.Frames(10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUpProcess();
    FuzzInput in(data, size);
    Table table;
    if (!table.Open()) Fault("the table did not open with the client under test at its seat");
    Run(table, in);
    return 0;
}
