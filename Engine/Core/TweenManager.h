#pragma once
// The world's tween manager: owns every tween in a pool of stable slots, advances the
// top-level ones after the sequences of each frame, and drives each sequence's children.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Engine/Core/EngineSystem.h"
#include "Engine/Core/Tween.h"

namespace zuv {

/// Up to four components of a tweened value (float, Vec2, Vec3 or Color).
struct TweenValue {
    float v[4] = {0, 0, 0, 0};

    TweenValue operator+(const TweenValue& o) const;
    TweenValue operator-(const TweenValue& o) const;
    TweenValue operator*(float s) const;
};

class TweenManager : public WorldService, public EngineSystem {
public:
    TweenManager();
    ~TweenManager() override;

    /// The current world's manager, made on first use.
    static TweenManager& Current();
    /// The current world's manager if it exists.
    static TweenManager* CurrentOrNull();

    void PostUpdate() override;
    /// 0 while a tween plays or one ran in this frame; the end of the first start delay or
    /// delayed call otherwise (on its clock); `kNoDeadline` when every tween is paused or none lives.
    double SecondsUntilDue(const Clock& clock) const override;

    // Creation: every tween starts in the frame after the one that made it.
    Tween MakeValue(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter, TweenValue to,
                    float duration);
    Tween MakePunch(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter, TweenValue punch,
                    float duration, int vibrato, float elasticity);
    Tween MakeShake(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter, TweenValue strength,
                    float duration, int vibrato, float randomness, bool snapping, bool fadeOut);
    Tween MakeCall(float delay, std::function<void()> callback, bool ignoreTimeScale);
    Sequence MakeSequence();

    /// Rotations take the shortest way on each axis (ends are wrapped into +-180 of the start).
    void SetShortestAngles(uint32_t id);

    // Handle operations; each is a no-op on a dead tween.
    void SetEase(uint32_t id, Ease ease);
    void SetDelay(uint32_t id, float seconds);
    void SetUpdate(uint32_t id, bool ignoreTimeScale);
    void SetLoops(uint32_t id, int loops, LoopType type);
    void SetOnComplete(uint32_t id, std::function<void()> callback);
    void SetOnUpdate(uint32_t id, std::function<void()> callback);
    void SetOnKill(uint32_t id, std::function<void()> callback);
    void SetTarget(uint32_t id, Object* target);
    void SetRelative(uint32_t id, bool relative);
    void Kill(uint32_t id, bool complete);
    void Complete(uint32_t id);
    void SetPaused(uint32_t id, bool paused);
    bool IsActive(uint32_t id) const;
    bool IsPlaying(uint32_t id) const;
    float Elapsed(uint32_t id) const;
    float Duration(uint32_t id) const;

    // Sequence building.
    void Append(uint32_t seq, uint32_t child);
    void Join(uint32_t seq, uint32_t child);
    void Insert(uint32_t seq, float at, uint32_t child);
    void AppendInterval(uint32_t seq, float seconds);
    void AppendCallback(uint32_t seq, std::function<void()> callback);
    void InsertCallback(uint32_t seq, float at, std::function<void()> callback);

    int KillTarget(const Object* target, bool complete);
    int KillAll(bool complete);
    /// Top-level tweens and sequences that are alive and not paused.
    int PlayingCount() const;

private:
    static constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();

    enum class Kind : uint8_t { Value, Punch, Shake, Call, Sequence };
    enum class State : uint8_t { Free, Alive, Dead };

    struct Item {
        double at = 0;
        uint32_t slot = kNoSlot;  // kNoSlot: a callback
        uint32_t id = 0;
        std::function<void()> callback;
    };

    struct Data {
        uint32_t id = 0;
        Kind kind = Kind::Value;
        State state = State::Free;
        Ease ease = Ease::Unset;
        LoopType loopType = LoopType::Restart;
        bool paused = false;
        bool started = false;
        bool completed = false;
        bool ignoreTimeScale = false;
        bool relative = false;
        bool shortestAngles = false;
        bool hasTarget = false;
        bool snapping = false;
        bool fadeOut = true;
        int loops = 1;
        float delay = 0;
        float duration = 0;
        double elapsed = 0;  // since it first advanced, its delay included
        uint64_t createdFrame = 0;
        uint32_t parent = kNoSlot;
        Ref<Object> target;
        TweenValue start, end, to;
        float vibrato = 10, elasticity = 1, randomness = 90;
        int joltIndex = -1;
        TweenValue joltFrom, joltTo;
        float joltAngle = 0;
        std::function<TweenValue()> get;
        std::function<void(TweenValue)> set;
        std::function<void()> action;  // a delayed call's callback
        std::function<void()> onComplete, onUpdate, onKill;
        // Sequences: items by position, the last placement for Join, the position last driven.
        std::vector<Item> items;
        double joinAt = 0;
        double position = -1;
        int loopIndex = 0;
    };

    Data* Find(uint32_t id);
    const Data* Find(uint32_t id) const;
    uint32_t SlotOf(uint32_t id) const;
    uint32_t Allocate(Kind kind);
    void Release(uint32_t slot);
    void Compact();

    bool Call(uint32_t slot, std::function<void()> Data::*callback);
    bool TargetLost(const Data& d) const;
    double Total(const Data& d) const;
    Ease EffectiveEase(const Data& d) const;

    void Goto(uint32_t slot, double elapsed);
    bool Begin(uint32_t slot);
    void ApplyAt(uint32_t slot, double local);
    void ApplyFinal(uint32_t slot);
    void ApplyProgress(uint32_t slot, int loop, double within);
    void DriveSequence(uint32_t slot, int loop, double position);
    void DriveItems(uint32_t slot, double position);
    void Set(uint32_t slot, TweenValue v);
    TweenValue ShakeOffset(Data& d, float fraction);
    void FinishKill(uint32_t slot, bool runOnKill);
    Data* Building(uint32_t seq);
    void PlaceItem(Data& seq, Item item);
    void Adopt(uint32_t seqSlot, uint32_t childSlot, double at);

    World* world_;
    std::deque<Data> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;
    std::unordered_map<uint32_t, uint32_t> index_;
    bool dirty_ = false;
    int updating_ = 0;
    bool ranThisFrame_ = false;
};

}  // namespace zuv
