#pragma once
#include "Engine/Core/Component.h"
#include "Session/Client/Core/NetworkedObject.h"

namespace zuv {

class SessionRunner;

// A behaviour that is also a networked object: its properties, remote calls and the four
// network steps (Spawned, Despawned, NetworkUpdate per tick, NetworkRender per rendered frame).
class NetworkedBehaviour : public Behaviour, public session::NetworkedObject {
public:
    // The runner this object is spawned in, or nullptr.
    SessionRunner* Runner() const;
    std::string TypeName() const override;
};

} // namespace zuv
