#include "Engine/Core/Object.h"

#include <vector>

namespace zuv {
namespace {

// One table for the whole process: a slot's generation only ever grows, so a handle
// kept from an earlier world or scene can never match a newer object.
struct HandleTable {
    std::vector<uint32_t> generations{0};
    std::vector<uint8_t> live{0};
    std::vector<uint32_t> freeSlots;
};

HandleTable& Table() {
    static HandleTable t;
    return t;
}

}  // namespace

namespace detail {
bool HandleAlive(uint32_t slot, uint32_t generation) {
    const HandleTable& t = Table();
    return slot < t.generations.size() && t.live[slot] && t.generations[slot] == generation;
}
}  // namespace detail

Object::Object() {
    HandleTable& t = Table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(0);
        t.live.push_back(0);
    }
    generation_ = ++t.generations[slot_];
    t.live[slot_] = 1;
}

Object::~Object() {
    HandleTable& t = Table();
    t.live[slot_] = 0;
    ++t.generations[slot_];
    t.freeSlots.push_back(slot_);
}

}  // namespace zuv
