/*
 * Stores tweens in reusable slots and advances them once a frame. PostUpdate moves the tweens that
 * have no parent through Goto, which begins them after their delay, applies a value and runs the
 * callbacks; a sequence in turn drives its children through the same Goto. User code can kill or
 * create tweens at nearly every step, so killing just marks a slot Dead, and Compact recycles it
 * when updating_ is back to zero. Methods that call user code therefore check the state again
 * before going on. References into slots_ are kept across those calls, so its growth must not move
 * elements.
 */
#include "Engine/Core/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/World.h"

namespace zuv {
namespace {

// Ids are unique across worlds, so a handle kept from an earlier world never matches.
uint32_t g_nextId = 1;

// Zero stands for no tween, so it is skipped when the counter wraps: after 4294967295 the next id
// is 1.
uint32_t NextId() {
    if (g_nextId == 0) g_nextId = 1;
    return g_nextId++;
}

// Must be called from inside a catch block, because the bare throw rethrows the exception being
// handled to read its message.
void LogException(const char* what) {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a tween ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in a tween ") + what);
    }
}

/// The signed difference b - a of two angles, within [-180, 180].
float AngleDelta(float a, float b) { return std::remainder(b - a, 360.0f); }

}  // namespace

TweenValue TweenValue::operator+(const TweenValue& o) const {
    return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}};
}
TweenValue TweenValue::operator-(const TweenValue& o) const {
    return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]}};
}
TweenValue TweenValue::operator*(float s) const { return {{v[0] * s, v[1] * s, v[2] * s, v[3] * s}}; }

// ---- Life of the manager and of its slots ----

TweenManager::TweenManager() : world_(&World::Current()) { world_->AddSystem(this); }

TweenManager::~TweenManager() { world_->RemoveSystem(this); }

TweenManager& TweenManager::Current() { return World::Current().Service<TweenManager>(); }

TweenManager* TweenManager::CurrentOrNull() {
    World* w = World::CurrentOrNull();
    return w ? w->FindService<TweenManager>() : nullptr;
}

// A killed tween is still found here until Compact releases its slot; Find adds the check that it
// is alive.
uint32_t TweenManager::SlotOf(uint32_t id) const {
    if (id == 0) return kNoSlot;
    auto it = index_.find(id);
    return it == index_.end() ? kNoSlot : it->second;
}

TweenManager::Data* TweenManager::Find(uint32_t id) {
    const uint32_t slot = SlotOf(id);
    return slot == kNoSlot || slots_[slot].state != State::Alive ? nullptr : &slots_[slot];
}

const TweenManager::Data* TweenManager::Find(uint32_t id) const {
    const uint32_t slot = SlotOf(id);
    return slot == kNoSlot || slots_[slot].state != State::Alive ? nullptr : &slots_[slot];
}

uint32_t TweenManager::Allocate(Kind kind) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // With room for every slot reserved here, the push_back in Release never has to allocate.
        freeSlots_.reserve(slots_.size());
    }
    Data& d = slots_[slot];
    d.id = NextId();
    d.kind = kind;
    d.state = State::Alive;
    // PostUpdate skips a tween in the frame that made it, so its first step uses the next frame's
    // delta.
    d.createdFrame = world_->clock.frameCount;
    index_.emplace(d.id, slot);
    order_.push_back(slot);
    return slot;
}

// The index entry goes first, while the slot still holds its id. Assigning a fresh Data also drops
// the stored callbacks and whatever they captured.
void TweenManager::Release(uint32_t slot) {
    index_.erase(slots_[slot].id);
    slots_[slot] = Data{};
    freeSlots_.push_back(slot);
}

// Squeezes dead slots out of order_ while keeping creation order: with slots 4, 7, 2 and 7 dead,
// the list becomes 4, 2. Nothing happens while updating_ is above zero, because callers up the
// stack still hold slot numbers and positions in order_.
void TweenManager::Compact() {
    if (!dirty_ || updating_ > 0) return;
    dirty_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        const uint32_t slot = order_[i];
        if (slots_[slot].state == State::Dead)
            Release(slot);
        else
            order_[kept++] = slot;
    }
    order_.resize(kept);
}

// ---- Creation ----

Tween TweenManager::MakeValue(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter,
                              TweenValue to, float duration) {
    // The getter is only stored here; Begin calls it later, so changes made to the value in the
    // meantime are respected. A negative duration counts as zero.
    const uint32_t slot = Allocate(Kind::Value);
    Data& d = slots_[slot];
    d.get = std::move(getter);
    d.set = std::move(setter);
    d.to = to;
    d.duration = std::max(0.0f, duration);
    return Tween(d.id);
}

Tween TweenManager::MakePunch(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter,
                              TweenValue punch, float duration, int vibrato, float elasticity) {
    Tween t = MakeValue(std::move(getter), std::move(setter), punch, duration);
    Data& d = slots_[SlotOf(t.id())];
    // The kind also picks the default ease, linear instead of OutQuad, and makes `to` an offset
    // from the start rather than a goal.
    d.kind = Kind::Punch;
    d.vibrato = static_cast<float>(std::max(0, vibrato));
    d.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return t;
}

Tween TweenManager::MakeShake(std::function<TweenValue()> getter, std::function<void(TweenValue)> setter,
                              TweenValue strength, float duration, int vibrato, float randomness, bool snapping,
                              bool fadeOut) {
    Tween t = MakeValue(std::move(getter), std::move(setter), strength, duration);
    Data& d = slots_[SlotOf(t.id())];
    d.kind = Kind::Shake;
    d.vibrato = static_cast<float>(std::max(0, vibrato));
    // The limits keep a new jolt's turn within half a circle either way of straight back.
    d.randomness = std::clamp(randomness, 0.0f, 180.0f);
    d.snapping = snapping;
    d.fadeOut = fadeOut;
    return t;
}

Tween TweenManager::MakeCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    const uint32_t slot = Allocate(Kind::Call);
    Data& d = slots_[slot];
    d.action = std::move(callback);
    // The wait is kept as the duration, not as the delay, so a later SetDelay adds to it. The
    // action then runs from ApplyFinal when that duration has passed.
    d.duration = std::max(0.0f, delay);
    d.ignoreTimeScale = ignoreTimeScale;
    return Tween(d.id);
}

Sequence TweenManager::MakeSequence() { return Sequence(slots_[Allocate(Kind::Sequence)].id); }

// ---- Settings ----

void TweenManager::SetShortestAngles(uint32_t id) {
    if (Data* d = Find(id)) d->shortestAngles = true;
}
void TweenManager::SetEase(uint32_t id, Ease ease) {
    if (Data* d = Find(id)) d->ease = ease;
}
void TweenManager::SetDelay(uint32_t id, float seconds) {
    if (Data* d = Find(id)) d->delay = std::max(0.0f, seconds);
}
void TweenManager::SetUpdate(uint32_t id, bool ignoreTimeScale) {
    if (Data* d = Find(id)) d->ignoreTimeScale = ignoreTimeScale;
}
void TweenManager::SetLoops(uint32_t id, int loops, LoopType type) {
    if (Data* d = Find(id)) {
        // Any negative count means endless and is stored as -1; zero is raised to one play.
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
}
void TweenManager::SetOnComplete(uint32_t id, std::function<void()> callback) {
    if (Data* d = Find(id)) d->onComplete = std::move(callback);
}
void TweenManager::SetOnUpdate(uint32_t id, std::function<void()> callback) {
    if (Data* d = Find(id)) d->onUpdate = std::move(callback);
}
void TweenManager::SetOnKill(uint32_t id, std::function<void()> callback) {
    if (Data* d = Find(id)) d->onKill = std::move(callback);
}
void TweenManager::SetTarget(uint32_t id, Object* target) {
    if (Data* d = Find(id)) {
        d->target = target;
        // Kept apart from the pointer so that TargetLost can tell a tween that never had a target
        // from one whose target is gone.
        d->hasTarget = target != nullptr;
    }
}
void TweenManager::SetRelative(uint32_t id, bool relative) {
    if (Data* d = Find(id)) d->relative = relative;
}
void TweenManager::SetPaused(uint32_t id, bool paused) {
    if (Data* d = Find(id)) d->paused = paused;
}

// ---- Queries ----

bool TweenManager::IsActive(uint32_t id) const { return Find(id) != nullptr; }

bool TweenManager::IsPlaying(uint32_t id) const {
    const Data* d = Find(id);
    return d && !d->paused;
}

float TweenManager::Elapsed(uint32_t id) const {
    const Data* d = Find(id);
    return d ? static_cast<float>(std::max(0.0, d->elapsed - d->delay)) : 0.0f;
}

float TweenManager::Duration(uint32_t id) const {
    const Data* d = Find(id);
    if (!d) return 0;
    return d->loops < 0 ? std::numeric_limits<float>::infinity() : d->duration * static_cast<float>(d->loops);
}

// Children of a sequence are left out; the sequence counts as one.
int TweenManager::PlayingCount() const {
    int n = 0;
    for (uint32_t slot : order_) {
        const Data& d = slots_[slot];
        if (d.state == State::Alive && d.parent == kNoSlot && !d.paused) ++n;
    }
    return n;
}

// Length on the tween's own clock, delay included once: delay 0.5, duration 2 and 3 loops give
// 6.5.
double TweenManager::Total(const Data& d) const {
    if (d.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(d.delay) + static_cast<double>(d.duration) * d.loops;
}

Ease TweenManager::EffectiveEase(const Data& d) const {
    if (d.ease != Ease::Unset) return d.ease;
    return d.kind == Kind::Value ? Ease::OutQuad : Ease::Linear;
}

bool TweenManager::TargetLost(const Data& d) const { return d.hasTarget && !d.target.Get(); }

// ---- Killing ----

void TweenManager::Kill(uint32_t id, bool complete) {
    if (complete) {
        Complete(id);
        return;
    }
    const uint32_t slot = SlotOf(id);
    if (slot != kNoSlot) FinishKill(slot, true);
}

// Jumps to the end state, runs onComplete if it hasn't run for this pass, then kills. An endless
// tween ends as if it had played one loop.
void TweenManager::Complete(uint32_t id) {
    const uint32_t slot = SlotOf(id);
    if (slot == kNoSlot || slots_[slot].state != State::Alive) return;
    Data& d = slots_[slot];
    if (TargetLost(d)) {
        FinishKill(slot, false);
        return;
    }
    // The final value depends on the start and end that Begin works out, so a tween still in its
    // delay has to begin first.
    if (!d.started && !Begin(slot)) return;
    ApplyFinal(slot);
    if (d.state != State::Alive) return;
    if (!d.completed) {
        // Set before the callback, so a callback that completes the same tween again doesn't run
        // itself a second time.
        d.completed = true;
        if (!Call(slot, &Data::onComplete)) return;
    }
    FinishKill(slot, true);
}

// Marks the tween dead before anything else, which ends the recursion if a callback kills it
// again. A sequence takes its children along, and their onKill runs before its own. The slot keeps
// its data until Compact.
void TweenManager::FinishKill(uint32_t slot, bool runOnKill) {
    Data& d = slots_[slot];
    if (d.state != State::Alive) return;
    d.state = State::Dead;
    dirty_ = true;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        // A child's slot may have been recycled for another tween; comparing ids avoids killing
        // that one.
        if (item.slot != kNoSlot && slots_[item.slot].id == item.id) FinishKill(item.slot, runOnKill);
    }
    if (runOnKill) Call(slot, &Data::onKill);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Completing can create tweens through callbacks; those land beyond the count and are left
    // alone.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        const Data& d = slots_[order_[i]];
        // Children inside sequences match as well, unlike in KillAll, which reaches them through
        // their parent.
        if (d.state == State::Alive && d.hasTarget && d.target.Get() == target) {
            Kill(d.id, complete);
            ++n;
        }
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        const Data& d = slots_[order_[i]];
        if (d.state == State::Alive && d.parent == kNoSlot) {
            Kill(d.id, complete);
            ++n;
        }
    }
    return n;
}

// ---- Callbacks ----

bool TweenManager::Call(uint32_t slot, std::function<void()> Data::*callback) {
    // Runs one stored callback if there is one, and returns whether the tween is still alive; on
    // false the caller must stop. A throwing callback is logged and the tween goes on.
    Data& d = slots_[slot];
    if (d.*callback) {
        // Holds off Compact, so this slot can't be recycled while its own callback is running.
        ++updating_;
        try {
            (d.*callback)();
        } catch (...) {
            LogException("callback");
        }
        --updating_;
    }
    return d.state == State::Alive;
}

// Writes a value through the setter. Unlike a failing callback, a failing setter ends the tween,
// without onKill, so callers look at the state afterwards.
void TweenManager::Set(uint32_t slot, TweenValue v) {
    Data& d = slots_[slot];
    if (!d.set) return;
    if (d.snapping)
        for (float& c : v.v) c = std::round(c);
    ++updating_;
    try {
        d.set(v);
    } catch (...) {
        LogException("setter");
        FinishKill(slot, false);
    }
    --updating_;
}

// ---- Advancing ----

void TweenManager::PostUpdate() {
    ++updating_;
    ranThisFrame_ = false;
    const Clock& clock = world_->clock;
    // Tweens created by callbacks during this pass are not visited until the next one.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = order_[i];
        Data& d = slots_[slot];
        if (d.state != State::Alive || d.parent != kNoSlot || d.paused || d.createdFrame == clock.frameCount)
            continue;
        const double dt = d.ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
        // On a stopped clock a started tween has nothing to do. One not yet started still goes on,
        // so it can begin if it has no delay, and one whose target is lost goes on to be killed.
        if (dt <= 0 && d.started && !TargetLost(d)) continue;
        // A tween still in its start delay or a delayed call not yet due changes nothing.
        const bool waiting = !d.started && d.elapsed + dt + kTimeEpsilon < d.delay;
        const bool callPending = d.kind == Kind::Call && d.started && !d.onUpdate &&
                                 d.elapsed + dt + kTimeEpsilon < static_cast<double>(d.delay) + d.duration;
        // Tells SecondsUntilDue that something may have changed this frame, in which case it asks
        // for another frame at once.
        ranThisFrame_ = ranThisFrame_ || !(waiting || callPending);
        // Children were skipped above because their sequence sets their time from here.
        Goto(slot, d.elapsed + dt);
    }
    --updating_;
    // Must follow the decrement, or Compact would return without doing anything.
    Compact();
}

// Finds the soonest moment at which a frame is needed. A delayed call of 3 seconds with 1 played
// at time scale 0.5 is due in about 4 real seconds. Children are passed over, since their sequence
// answers for them.
double TweenManager::SecondsUntilDue(const Clock& clock) const {
    if (ranThisFrame_) return 0;
    double due = kNoDeadline;
    for (uint32_t slot : order_) {
        const Data& d = slots_[slot];
        if (d.state != State::Alive || d.parent != kNoSlot || d.paused) continue;
        if (d.createdFrame == clock.frameCount || TargetLost(d)) return 0;  // starts, or dies with its target
        const double scale = d.ignoreTimeScale ? 1.0 : clock.timeScale;
        if (!d.started) {
            const double left = d.delay - d.elapsed - kTimeEpsilon;
            if (left <= 0) return 0;  // begins in the next frame, even on a stopped clock
            due = std::min(due, RealSecondsFor(left, scale));
            continue;
        }
        if (scale <= 0) continue;                          // frozen with the scaled clock
        // A value in motion, or a call that has an onUpdate, needs each frame; only a plain
        // delayed call can be slept through.
        if (d.kind != Kind::Call || d.onUpdate) return 0;  // playing
        due =
            std::min(due, RealSecondsFor(static_cast<double>(d.delay) + d.duration - d.elapsed - kTimeEpsilon, scale));
        if (due <= 0) return 0;
    }
    return due;
}

// Reads the start value and fixes the end. Callers check `started` first, so later loops reuse the
// same start. Returns false when the getter threw or killed the tween.
bool TweenManager::Begin(uint32_t slot) {
    Data& d = slots_[slot];
    d.started = true;
    if (d.get) {
        ++updating_;
        try {
            d.start = d.get();
        } catch (...) {
            LogException("getter");
            --updating_;
            FinishKill(slot, false);
            return false;
        }
        --updating_;
    }
    if (d.kind == Kind::Value) {
        d.end = d.relative ? d.start + d.to : d.to;
        // Moves the end to the equivalent angle nearest the start: from 350 to 10 the difference
        // is 20, so the end becomes 370 and the turn doesn't go back through 180. A relative turn
        // keeps the amount asked for.
        if (d.shortestAngles && !d.relative)
            for (int i = 0; i < 3; ++i) d.end.v[i] = d.start.v[i] + AngleDelta(d.start.v[i], d.end.v[i]);
    }
    d.joltIndex = -1;
    return d.state == State::Alive;
}

// Puts a tween at an absolute time on its own clock, delay included. PostUpdate passes growing
// times, while a sequence may also pass smaller ones to rewind a child.
void TweenManager::Goto(uint32_t slot, double elapsed) {
    Data& d = slots_[slot];
    if (TargetLost(d)) {
        FinishKill(slot, false);
        return;
    }
    d.elapsed = elapsed;
    const double local = elapsed - d.delay;
    if (local + kTimeEpsilon < 0) {
        if (d.started) ApplyAt(slot, 0);  // rewound into its delay by its sequence
        return;
    }
    if (!d.started && !Begin(slot)) return;
    // With duration 0.5 and 3 loops the tween is done at 1.5 past its delay, give or take the
    // tolerance. An endless one is never done here.
    const bool done = d.loops >= 0 && local + kTimeEpsilon >= static_cast<double>(d.duration) * d.loops;
    if (done) {
        ApplyFinal(slot);
    } else {
        // Being short of the end again re-arms onComplete, so a child in a looping sequence
        // completes once more in the next loop.
        d.completed = false;
        ApplyAt(slot, std::max(0.0, local));
    }
    if (d.state != State::Alive || !Call(slot, &Data::onUpdate)) return;
    if (done && !d.completed) {
        d.completed = true;
        if (!Call(slot, &Data::onComplete)) return;
        // A child stays alive after completing, because its sequence may loop or run backward over
        // it; it dies with the sequence.
        if (d.parent == kNoSlot) FinishKill(slot, true);
    }
}

void TweenManager::ApplyAt(uint32_t slot, double local) {
    const Data& d = slots_[slot];
    // A delayed call shows nothing on the way; its action belongs to ApplyFinal.
    if (d.kind == Kind::Call) return;
    const double length = d.duration;
    if (length <= 0) {
        ApplyProgress(slot, 0, 0);
        return;
    }
    // Splits the time into whole loops and a rest: 1.25 with length 0.5 is loop 2 with 0.25
    // played.
    const double loops = std::floor(local / length);
    // The cap keeps the conversion to int in range for endless tweens with tiny durations.
    ApplyProgress(slot, static_cast<int>(std::min(loops, 1e9)), local - loops * length);
}

void TweenManager::ApplyProgress(uint32_t slot, int loop, double within) {
    Data& d = slots_[slot];
    const bool backward = d.loopType == LoopType::Yoyo && loop % 2 == 1;
    const double length = d.duration;
    // Odd yoyo loops run the same curve in reverse: 0.1 into a loop of 0.5 reads the curve at 0.4.
    const double played = backward ? length - within : within;
    const float fraction = length > 0 ? static_cast<float>(played / length) : 1.0f;
    const Ease ease = EffectiveEase(d);
    const float eased = Evaluate(ease, fraction);
    switch (d.kind) {
        case Kind::Value: {
            const TweenValue change = d.end - d.start;
            // Each incremental loop starts where the last one ended: from 0 to 10, loop 2 at half
            // way gives 20 + 5 = 25.
            const TweenValue base = d.loopType == LoopType::Incremental ? d.start + change * static_cast<float>(loop) : d.start;
            Set(slot, base + change * eased);
            break;
        }
        case Kind::Punch: {
            // A sine of `vibrato` cycles a second under a linear decay; swings past the start are
            // scaled by the elasticity.
            const float cycles = std::max(0.5f, d.vibrato * d.duration);
            // With vibrato 10 and duration 0.5 there are 5 cycles; at 0.05 of the way the sine
            // peaks at 1 and the decay leaves 0.95 of the punch.
            float wave = std::sin(2 * kPi * cycles * eased);
            if (wave < 0) wave *= d.elasticity;
            Set(slot, d.start + d.to * (wave * (1 - eased)));
            break;
        }
        case Kind::Shake: Set(slot, d.start + ShakeOffset(d, eased)); break;
        case Kind::Sequence:
            // Linear timelines keep the clock's double precision, so children end on the right frame.
            DriveSequence(slot, loop, ease == Ease::Linear ? played : static_cast<double>(eased) * length);
            break;
        case Kind::Call: break;
    }
}

// Sets the exact end state without going through the ease, so no rounding is left over. A yoyo
// with an even loop count ends at its start, and an incremental one with 3 loops ends three
// changes away from it.
void TweenManager::ApplyFinal(uint32_t slot) {
    Data& d = slots_[slot];
    const int last = d.loops > 0 ? d.loops - 1 : 0;
    const bool endsBackward = d.loopType == LoopType::Yoyo && last % 2 == 1;
    switch (d.kind) {
        case Kind::Value:
            if (d.loopType == LoopType::Incremental)
                Set(slot, d.start + (d.end - d.start) * static_cast<float>(last + 1));
            else if (endsBackward)
                Set(slot, d.start);
            else
                Set(slot, d.shortestAngles && !d.relative ? d.to : d.end);  // the angles as asked
            break;
        case Kind::Punch:
        case Kind::Shake: Set(slot, d.start); break;
        // The timeline is driven to its edge, so children and callbacks near the end aren't missed
        // when the last frame overshoots.
        case Kind::Sequence: DriveSequence(slot, last, endsBackward ? 0.0 : static_cast<double>(d.duration)); break;
        case Kind::Call: Call(slot, &Data::action); break;
    }
}

TweenValue TweenManager::ShakeOffset(Data& d, float fraction) {
    // Jolts, `vibrato` a second: each leg runs straight from the last jolt to a new random one,
    // turned about half a circle give or take `randomness`; the last leg returns to zero.
    const int jolts = std::max(1, static_cast<int>(std::lround(d.vibrato * d.duration)));
    // With 5 jolts, fraction 0.5 gives leg 2; the limit keeps fraction 1 in the last leg, 4.
    const int leg = std::min(jolts - 1, static_cast<int>(fraction * static_cast<float>(jolts)));
    // A lower leg means the shake was restarted or rewound, so a new random path is built from the
    // first jolt.
    if (leg < d.joltIndex) d.joltIndex = -1;
    // Builds each leg passed over as well, since a leg begins where the one before it ended.
    while (d.joltIndex < leg) {
        ++d.joltIndex;
        d.joltFrom = d.joltIndex == 0 ? TweenValue{} : d.joltTo;
        if (d.joltIndex == jolts - 1) {
            d.joltTo = TweenValue{};
            continue;
        }
        if (d.joltIndex == 0)
            d.joltAngle = Random::Range(0.0f, 360.0f);
        else
            d.joltAngle += 180.0f + Random::Range(-d.randomness, d.randomness);
        // The strength falls from leg to leg: with 5 jolts, leg 2 reaches 1 - 2/5 = 0.6 of it.
        const float fade = d.fadeOut ? 1 - static_cast<float>(d.joltIndex) / static_cast<float>(jolts) : 1;
        const float a = d.joltAngle * kDeg2Rad;
        d.joltTo = {{std::cos(a) * d.to.v[0] * fade, std::sin(a) * d.to.v[1] * fade,
                     Random::Range(-1.0f, 1.0f) * d.to.v[2] * fade, 0}};
    }
    // Position inside the leg: 0.5 of 5 jolts is 2.5, half way through leg 2. The clamp holds the
    // offset on the leg when an ease overshoots.
    const float within = fraction * static_cast<float>(jolts) - static_cast<float>(leg);
    return d.joltFrom + (d.joltTo - d.joltFrom) * std::clamp(within, 0.0f, 1.0f);
}

// ---- Sequences ----

void TweenManager::DriveSequence(uint32_t slot, int loop, double position) {
    Data& s = slots_[slot];
    if (loop != s.loopIndex) {
        // Finish the loop that was playing, then start the new one from its own beginning.
        const bool wasBackward = s.loopType == LoopType::Yoyo && s.loopIndex % 2 == 1;
        DriveItems(slot, wasBackward ? 0.0 : static_cast<double>(s.duration));
        if (s.state != State::Alive) return;
        s.loopIndex = loop;
        if (!(s.loopType == LoopType::Yoyo && loop % 2 == 1)) {
            // Driving back to 0 visits the items in reverse, so where several children change one
            // value, the earliest resets it last.
            DriveItems(slot, 0);
            if (s.state != State::Alive) return;
            // A position before zero lets callbacks placed at 0 fire again in the new loop.
            s.position = -1;
        }
    }
    DriveItems(slot, position);
}

// Moves the items from the previous position to p, in time order going forward and in reverse
// going back. The new position is stored before user code runs. After each callback or child the
// sequence's state is checked, as either may have killed it.
void TweenManager::DriveItems(uint32_t slot, double p) {
    Data& s = slots_[slot];
    const double prev = s.position;
    s.position = p;
    const bool forward = p >= prev;
    const size_t n = s.items.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = forward ? k : n - 1 - k;
        const Item& item = s.items[i];
        const double at = item.at;
        if (item.slot == kNoSlot) {
            // Callbacks fire on the way forward only, when their time lies after prev and up to p:
            // one at 0.5 fires in the step from 0.4 to 0.5, not in the step that starts at 0.5.
            if (forward && at > prev + kTimeEpsilon && at <= p + kTimeEpsilon) {
                ++updating_;
                try {
                    s.items[i].callback();
                } catch (...) {
                    LogException("callback");
                }
                --updating_;
                if (s.state != State::Alive) return;
            }
            continue;
        }
        Data& c = slots_[item.slot];
        if (c.id != item.id || c.state != State::Alive) continue;
        const double local = p - at;
        // Going forward, skips a child whose time hasn't come; going back, one that never started
        // and so has nothing to undo.
        if (forward ? local + kTimeEpsilon < 0 : !c.started) continue;
        // A long frame can pass a child entirely; a child at 1 lasting 0.5 with p at 1.8 is put at
        // 0.5, exactly its end.
        const double clamped = std::clamp(local, 0.0, Total(c));
        // Without this a finished child would be applied again in each step, and a delayed call
        // would repeat its action.
        if (c.started && clamped == c.elapsed) continue;
        Goto(item.slot, clamped);
        if (s.state != State::Alive) return;
    }
}

void TweenManager::PlaceItem(Data& seq, Item item) {
    const double at = item.at;
    // upper_bound puts an item after those with the same time, so equal times play in the order
    // they were added.
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                                [](double a, const Item& it) { return a < it.at; });
    seq.items.insert(pos, std::move(item));
    seq.duration = std::max(seq.duration, static_cast<float>(at));
}

// Hands a tween over to a sequence. Setting the parent takes it out of PostUpdate's own pass, and
// its clock and pause are reset, as the sequence decides its time from now on.
void TweenManager::Adopt(uint32_t seqSlot, uint32_t childSlot, double at) {
    Data& s = slots_[seqSlot];
    Data& c = slots_[childSlot];
    if (&s == &c || c.parent != kNoSlot) {
        Log::Warning("A tween can be added to one sequence only");
        return;
    }
    if (c.loops < 0) {
        Log::Warning("An infinitely looping tween in a sequence plays once");
        c.loops = 1;
    }
    c.parent = seqSlot;
    c.elapsed = 0;
    c.paused = false;
    Item item;
    item.at = at;
    item.slot = childSlot;
    item.id = c.id;
    // The length is taken now: a child placed at 1 with delay 0.5 and duration 2 stretches the
    // sequence to 3.5.
    const double end = at + Total(c);
    PlaceItem(s, std::move(item));
    s.duration = std::max(s.duration, static_cast<float>(end));
    s.joinAt = at;
}

// Gives the sequence for editing, or null if it is dead, not a sequence or already started. The
// building methods then do nothing.
TweenManager::Data* TweenManager::Building(uint32_t seq) {
    Data* s = Find(seq);
    if (!s || s->kind != Kind::Sequence) return nullptr;
    if (s->started) {
        Log::Warning("A sequence can't be changed once it has started");
        return nullptr;
    }
    return s;
}

void TweenManager::Append(uint32_t seq, uint32_t child) {
    Data* s = Building(seq);
    Data* c = Find(child);
    if (s && c) Adopt(SlotOf(seq), SlotOf(child), s->duration);
}

void TweenManager::Join(uint32_t seq, uint32_t child) {
    Data* s = Building(seq);
    Data* c = Find(child);
    if (s && c) Adopt(SlotOf(seq), SlotOf(child), s->joinAt);
}

// Adopt records the time of each tween it places, so a Join that follows an Insert starts with the
// inserted tween.
void TweenManager::Insert(uint32_t seq, float at, uint32_t child) {
    Data* s = Building(seq);
    Data* c = Find(child);
    if (s && c) Adopt(SlotOf(seq), SlotOf(child), std::max(0.0f, at));
}

void TweenManager::AppendInterval(uint32_t seq, float seconds) {
    // A gap is just extra length with no item, so the next Append starts after it and a trailing
    // one delays completion.
    if (Data* s = Building(seq)) s->duration += std::max(0.0f, seconds);
}

void TweenManager::AppendCallback(uint32_t seq, std::function<void()> callback) {
    // Sits at the current end and leaves joinAt alone, so a following Join still lines up with the
    // last tween added.
    if (Data* s = Building(seq)) InsertCallback(seq, s->duration, std::move(callback));
}

void TweenManager::InsertCallback(uint32_t seq, float at, std::function<void()> callback) {
    Data* s = Building(seq);
    if (!s || !callback) return;
    Item item;
    item.at = std::max(0.0f, at);
    item.callback = std::move(callback);
    PlaceItem(*s, std::move(item));
}

}  // namespace zuv
