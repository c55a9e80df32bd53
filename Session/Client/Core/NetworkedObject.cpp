/*
 * Keeps an object's networked values in one block of 32-bit words and its remote calls in a table.
 * Each property registers with its owner on construction and receives an offset, which State()
 * turns into a pointer while the object is spawned. InvokeRemote hands an encoded call to the
 * client, and RunCall decodes one and runs it. Offsets and call numbers come from the order of
 * registration, so changing that order changes the layout that peers must share.
 */
#include "Session/Client/Core/NetworkedObject.h"

#include "Session/Client/Core/SessionClient.h"

#include "Engine/Core/Utf8.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zuv::session {

PropertyBase::PropertyBase(NetworkedObject* owner, const char* name, std::uint16_t words, std::function<void()> onChanged)
    : owner(owner), name(name), words(words), onChanged(std::move(onChanged))
{
    // The owner stores this pointer, so the property must stay at its address. AddProperty reads
    // `words`, which is already set by now.
    offset = owner->AddProperty(this);
}

std::int32_t* PropertyBase::State() const
{
    if (!owner->spawned)
        throw InvalidOperationError(owner->TypeName() + "." + name +
                                    ": networked property accessed while the object is not spawned");
    // Worked out anew at each access; a caller should not keep the pointer, as it dangles once the
    // block is reallocated.
    return owner->state.data() + offset;
}

namespace {

void StoreString(std::int32_t* state, const std::string& text)
{
    // A malformed byte is stored as U+FFFD.
    std::size_t n = 0;
    // Counts characters, not bytes, and `at` is moved on by Next. "héy" is stored as 3, 0x68,
    // 0xE9, 0x79; a text over MAX_CHARS is cut between characters.
    for (std::size_t at = 0; at < text.size() && n < NetworkedString::MAX_CHARS; ++n) {
        char32_t c;
        utf8::Next(text, at, c);
        state[1 + n] = static_cast<std::int32_t>(c);
    }
    state[0] = static_cast<std::int32_t>(n);
    // Clears what a longer text left behind, so equal texts give equal blocks.
    for (std::size_t i = n; i < NetworkedString::MAX_CHARS; ++i)
        state[1 + i] = 0;
}

std::string LoadString(const std::int32_t* state)
{
    // A length from a peer is clamped to the block; the characters are made valid UTF-8.
    std::size_t n = static_cast<std::size_t>(std::clamp<std::int32_t>(state[0], 0, NetworkedString::MAX_CHARS));
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        utf8::Append(out, static_cast<char32_t>(static_cast<std::uint32_t>(state[1 + i])));
    return out;
}

} // namespace

NetworkedString::NetworkedString(NetworkedObject* owner, const char* name, std::function<void()> onChanged)
    : PropertyBase(owner, name, 1 + MAX_CHARS, std::move(onChanged))
{
}

std::string NetworkedString::Get() const { return LoadString(State()); }
void NetworkedString::Set(const std::string& utf8) { StoreString(State(), utf8); }
// This and the next method work on a block passed in, so they do not need the object to be spawned
// as State() does.
void NetworkedString::CopyBackingTo(std::int32_t* state) const { StoreString(state, backing); }
void NetworkedString::CopyStateToBacking(const std::int32_t* state) { backing = LoadString(state); }

namespace rpc {

void Put(std::vector<std::uint8_t>& out, std::int32_t v) { WireWriter(out).I32(v); }

void Put(std::vector<std::uint8_t>& out, const std::string& s)
{
    WireWriter w(out);
    // The length is in bytes here, unlike in the state block: "héy" is sent as 4 and then its four
    // UTF-8 bytes, with no terminator.
    w.I32(static_cast<std::int32_t>(s.size()));
    w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

void Put(std::vector<std::uint8_t>& out, const std::vector<std::int32_t>& v)
{
    WireWriter w(out);
    w.I32(static_cast<std::int32_t>(v.size()));
    for (std::int32_t e : v)
        w.I32(e);
}

} // namespace rpc

NetworkedObject::NetworkedObject() = default;

NetworkedObject::~NetworkedObject()
{
    // The derived part is already destroyed at this point, so TypeName() would now give
    // "NetworkedObject".
    if (client)
        client->Forget(*this);
}

std::string NetworkedObject::TypeName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    auto colon = name.rfind("::");
    // "zuv::session::NetworkedObject" becomes "NetworkedObject", so types that differ only in
    // their namespace share a name.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool NetworkedObject::HasStateAuthority() const { return client && spawned && client->LocalPlayer().id == stateAuthority; }
bool NetworkedObject::HasInputAuthority() const { return client && spawned && client->LocalPlayer().id == inputAuthority; }

std::uint16_t NetworkedObject::AddProperty(PropertyBase* p)
{
    // Properties of 2, 5 and 1 words get the offsets 0, 2 and 7, and stateWords ends at 8.
    std::uint16_t offset = stateWords;
    stateWords = static_cast<std::uint16_t>(stateWords + p->words);
    properties.push_back(p);
    return offset;
}

std::uint16_t NetworkedObject::AddCall(CallEntry entry)
{
    calls.push_back(std::move(entry));
    // Returned after the push, so call numbers start at 1; this is why lookups use calls[index -
    // 1].
    return static_cast<std::uint16_t>(calls.size());
}

TypeDecl NetworkedObject::Declaration() const
{
    TypeDecl d{TypeName().substr(0, MAX_TYPE_NAME_BYTES), stateWords, {}};
    for (const CallEntry& c : calls)
        d.calls.push_back({c.options.sources, c.options.targets, c.options.runOnArrival, c.params});
    return d;
}

CallOutcome NetworkedObject::InvokeRemote(std::uint16_t index, std::vector<std::uint8_t> payload)
{
    if (!client || !spawned) {
        SessionClient::LogDetached(TypeName() + "." + calls[index - 1].name + " refused: the object is not spawned");
        return CallOutcome::Refused;
    }
    return client->SubmitCall(*this, index, std::move(payload));
}

void NetworkedObject::RunCall(std::uint16_t index, std::span<const std::uint8_t> payload, const RpcInfo& info)
{
    // A call may run inside another one; the outer call gets its own info back afterwards, also
    // when the inner one throws.
    RpcInfo saved = currentRpc;
    currentRpc = info;
    WireReader r(payload);
    try {
        calls[index - 1].run(r);
    } catch (...) {
        currentRpc = saved;
        throw;
    }
    currentRpc = saved;
}

} // namespace zuv::session
