#pragma once
// Stand-in builders under scene names for the life of a fixture. The registry is process-wide
// and stand-ins usually capture their fixture, so each name gets back what it held before (or
// is removed) when the fixture ends; a later test never calls into a dead fixture.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Scene.h"

namespace zuv::test {

class SceneStandIns {
public:
    SceneStandIns() = default;
    SceneStandIns(const SceneStandIns&) = delete;
    SceneStandIns& operator=(const SceneStandIns&) = delete;
    ~SceneStandIns() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                SceneRegistry::Register(it->first, *it->second);
            else
                SceneRegistry::Unregister(it->first);
        }
    }

    void Set(const std::string& name, SceneRegistry::Builder builder) {
        const SceneRegistry::Builder* old = SceneRegistry::Find(name);
        saved_.emplace_back(name, old ? std::optional<SceneRegistry::Builder>(*old) : std::nullopt);
        SceneRegistry::Register(name, std::move(builder));
    }

private:
    std::vector<std::pair<std::string, std::optional<SceneRegistry::Builder>>> saved_;
};

}  // namespace zuv::test
