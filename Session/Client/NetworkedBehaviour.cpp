/*
 * Looks up a behaviour's runner by its session client and takes its type name from
 * NetworkedObject.
 */
#include "Session/Client/NetworkedBehaviour.h"

#include "Session/Client/SessionRunner.h"

namespace zuv {

SessionRunner* NetworkedBehaviour::Runner() const { return SessionRunner::Of(Client()); }

std::string NetworkedBehaviour::TypeName() const { return session::NetworkedObject::TypeName(); }

} // namespace zuv
