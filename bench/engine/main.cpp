// Engine frame cost: World::Step alone (no drawing) with 1,000 objects running a trivial
// behaviour and 500 looping tweens; median and p99 over a few thousand frames, and the heap
// allocations per frame once running, counted by the global operator new below.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Core/Tween.h"
#include "Engine/Core/World.h"

namespace {

// Replaces the global operator new and delete so that heap allocations made through them raise one
// counter, then steps a World full of objects and tweens and reads that counter around each step.
// After set-up come uncounted warm-up frames, then the measured ones, whose times are sorted for
// the percentiles. The counter is never reset: each figure is a difference between two readings,
// except the set-up count, which runs from process start.
unsigned long long g_allocations = 0;

// A request for 0 bytes becomes 1, because malloc(0) may return null and that would be taken for a
// failure.
void* Allocate(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++g_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc may require: 100 bytes
    // at alignment 64 become 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms must report failure as null, so they call malloc themselves instead of
// Allocate, which throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Memory from malloc and from aligned_alloc is both released with free, so every form of delete
// can be the same. A new form added above must keep to that.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace zuv;
using WallClock = std::chrono::steady_clock;

constexpr int kObjects = 1000;
constexpr int kTweens = 500;
// 120 frames of 1/60 s are 2 s of world time, longer than the longest tween duration of 0.79 s, so
// first loops fall outside the measurement.
constexpr int kWarmUp = 120;
constexpr double kDt = 1.0 / 60.0;

struct Spinner : Behaviour {
    float angle = 0;
    void Update() override { angle += static_cast<float>(Time::deltaTime()); }
};

/// One looping tween of each kind the game runs, in turn.
void StartTween(int i, Transform& t, float& value) {
    // Durations run from 0.30 s at i % 50 == 0 to 0.79 s at 49, which keeps the tweens from all
    // reaching their loop ends in the same frame.
    const float d = 0.3f + 0.01f * static_cast<float>(i % 50);
    switch (i % 5) {
        case 0: DOLocalMove(t, {100, 50, 0}, d).SetLoops(-1, LoopType::Yoyo); break;
        case 1: DOScale(t, 1.2f, d).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Restart); break;
        case 2: DOLocalRotate(t, {0, 0, 90}, d).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo); break;
        case 3: DOPunchScale(t, {0.1f, 0.1f, 0.1f}, d).SetLoops(-1); break;
        case 4:
            // Both lambdas keep a reference to value, so the caller's storage must stay in place
            // while the tween runs.
            DOTween::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, d)
                .SetTarget(t.gameObject())
                .SetUpdate(true)
                .SetLoops(-1, LoopType::Yoyo);
            break;
    }
}

// Expects ascending input and rounds the index down: for 5000 frames p99 reads index 4949.
double Percentile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and so ends up as the minimum of 100 frames.
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    Random::Seed(1);
    World world;
    // Sized in full before any tween starts, since growing it later would move the floats that the
    // tweens refer to.
    std::vector<float> values(kTweens);
    for (int i = 0; i < kObjects; ++i) {
        GameObject* g = GameObject::Create("Object" + std::to_string(i));
        g->AddComponent<Spinner>();
        if (i < kTweens) StartTween(i, g->transform(), values[static_cast<size_t>(i)]);
    }
    const unsigned long long setUp = g_allocations;
    for (int i = 0; i < kWarmUp; ++i) world.Step(kDt);

    std::vector<double> ms;
    // Reserved before the count begins, so that push_back never allocates between the readings and
    // adds to the world's figure.
    ms.reserve(static_cast<size_t>(frames));
    unsigned long long worst = 0;
    const unsigned long long before = g_allocations;
    for (int i = 0; i < frames; ++i) {
        const unsigned long long start = g_allocations;
        const auto t0 = WallClock::now();
        world.Step(kDt);
        const auto t1 = WallClock::now();
        // Worked out after t1 is taken, so the bookkeeping stays out of the frame time.
        worst = std::max(worst, g_allocations - start);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // Read before the sorting and printing, so only the measured loop is counted.
    const unsigned long long allocations = g_allocations - before;
    std::sort(ms.begin(), ms.end());

    std::printf("World::Step, %d objects with a behaviour, %d looping tweens (%d alive), %d frames after %d warm-up\n",
                kObjects, kTweens, DOTween::TotalPlayingTweens(), frames, kWarmUp);
    std::printf("frame cost          median %7.4f ms   p99 %7.4f ms   max %7.4f ms\n", Percentile(ms, 0.5),
                Percentile(ms, 0.99), ms.back());
    std::printf("heap allocations    %.3f per frame   (%llu in all, at most %llu in one frame; %llu while setting up)\n",
                static_cast<double>(allocations) / frames, allocations, worst, setUp);
    return 0;
}
