#pragma once
#include "Session/Protocol/Messages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zuv::session {

class SessionClient;
class NetworkedObject;

// Thrown when a networked property is read or written while its object is not spawned.
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A player of a session; ids start at 1 and are never reused within a session.
struct PlayerRef {
    PlayerId id = NO_PLAYER;
    bool IsValid() const { return id != NO_PLAYER; }
    std::string ToString() const { return std::to_string(id); }
    bool operator==(const PlayerRef&) const = default;
    auto operator<=>(const PlayerRef&) const = default;
};

// What a remote call's body knows about the call it runs for.
struct RpcInfo {
    PlayerRef source;
    bool isLocal = false;
    std::uint32_t tick = 0;
};

// How a call reached this peer, as returned to the caller.
enum class CallOutcome { Refused, RanHere, Sent, RanHereAndSent };

// One networked property: a run of state words at a fixed offset in its object's state,
// with a backing value used while the object is not spawned.
class PropertyBase {
public:
    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;
    const char* Name() const { return name; }
    std::uint16_t Offset() const { return offset; }
    std::uint16_t Words() const { return words; }

protected:
    PropertyBase(NetworkedObject* owner, const char* name, std::uint16_t words, std::function<void()> onChanged);
    virtual ~PropertyBase() = default;
    // The state words; throws InvalidOperationError naming class and property when not spawned.
    std::int32_t* State() const;
    // Between the backing value and the state words, at spawn and at despawn.
    virtual void CopyBackingTo(std::int32_t* state) const = 0;
    virtual void CopyStateToBacking(const std::int32_t* state) = 0;

private:
    friend class NetworkedObject;
    friend class SessionClient;
    NetworkedObject* owner;
    const char* name;
    std::uint16_t offset = 0;
    std::uint16_t words;
    std::function<void()> onChanged;
};

// A single-word property: int32_t, bool (0 or 1) or an enumeration (by value).
template <typename T>
class Networked : public PropertyBase {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);

public:
    Networked(NetworkedObject* owner, const char* name, T initial = T{}, std::function<void()> onChanged = {})
        : PropertyBase(owner, name, 1, std::move(onChanged)), backing(initial)
    {
    }
    T Get() const { return FromWord(*State()); }
    void Set(T v) { *State() = ToWord(v); }
    operator T() const { return Get(); }
    Networked& operator=(T v)
    {
        Set(v);
        return *this;
    }
    // The backing value, as the scene sets it; copied into the state when the object is spawned.
    T backing;

private:
    static std::int32_t ToWord(T v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v ? 1 : 0;
        else
            return static_cast<std::int32_t>(v);
    }
    static T FromWord(std::int32_t w)
    {
        if constexpr (std::is_same_v<T, bool>)
            return w != 0;
        else
            return static_cast<T>(w);
    }
    void CopyBackingTo(std::int32_t* state) const override { *state = ToWord(backing); }
    void CopyStateToBacking(const std::int32_t* state) override { backing = FromWord(*state); }
};

// A string of at most MAX_CHARS characters: word 0 the length, then one code point per word.
class NetworkedString : public PropertyBase {
public:
    static constexpr std::size_t MAX_CHARS = 16;
    NetworkedString(NetworkedObject* owner, const char* name, std::function<void()> onChanged = {});
    std::string Get() const;
    // Stores at most the first MAX_CHARS characters.
    void Set(const std::string& utf8);
    operator std::string() const { return Get(); }
    NetworkedString& operator=(const std::string& v)
    {
        Set(v);
        return *this;
    }
    std::string backing;

private:
    void CopyBackingTo(std::int32_t* state) const override;
    void CopyStateToBacking(const std::int32_t* state) override;
};

// A fixed array of N int32 words.
template <std::size_t N>
class NetworkedArray : public PropertyBase {
public:
    NetworkedArray(NetworkedObject* owner, const char* name, std::function<void()> onChanged = {})
        : PropertyBase(owner, name, static_cast<std::uint16_t>(N), std::move(onChanged))
    {
    }
    std::int32_t Get(std::size_t i) const { return State()[Checked(i)]; }
    void Set(std::size_t i, std::int32_t v) { State()[Checked(i)] = v; }
    std::size_t Length() const { return N; }
    std::array<std::int32_t, N> backing{};

private:
    std::size_t Checked(std::size_t i) const
    {
        if (i >= N)
            throw std::out_of_range(std::string(Name()) + ": index " + std::to_string(i) + " out of range");
        return i;
    }
    void CopyBackingTo(std::int32_t* state) const override { std::copy(backing.begin(), backing.end(), state); }
    void CopyStateToBacking(const std::int32_t* state) override { std::copy(state, state + N, backing.begin()); }
};

// Encoding of remote-call parameters: int32 words (bools 0/1, enums by value), strings as a
// byte count and UTF-8, int arrays as a count and the elements.
namespace rpc {
void Put(std::vector<std::uint8_t>& out, std::int32_t v);
void Put(std::vector<std::uint8_t>& out, const std::string& s);
void Put(std::vector<std::uint8_t>& out, const std::vector<std::int32_t>& v);
template <typename T>
    requires(std::is_enum_v<T> || std::is_same_v<T, bool>)
void Put(std::vector<std::uint8_t>& out, T v) { Put(out, static_cast<std::int32_t>(v)); }

template <typename T>
T Take(WireReader& r)
{
    if constexpr (std::is_same_v<T, std::string>) {
        auto bytes = r.Bytes(static_cast<std::size_t>(r.I32()));
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        std::int32_t n = r.I32();
        if (n < 0 || static_cast<std::size_t>(n) > r.Remaining() / 4) {
            r.Fail();
            return {};
        }
        std::vector<std::int32_t> v(static_cast<std::size_t>(n));
        for (auto& e : v)
            e = r.I32();
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        return r.I32() != 0;
    } else {
        return static_cast<T>(r.I32());
    }
}

template <typename T>
constexpr ParamType TypeOf()
{
    if constexpr (std::is_same_v<T, std::string>)
        return ParamType::String;
    else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
        return ParamType::IntArray;
    else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "unsupported remote-call parameter type");
        return ParamType::Int;
    }
}

template <typename F>
struct Traits;
template <typename C, typename... A>
struct Traits<void (C::*)(A...)> {
    using Owner = C;
    using Args = std::tuple<std::decay_t<A>...>;
};
} // namespace rpc

// Options of one remote call: who may send it, where it runs, and whether it runs on arrival.
struct RpcOptions {
    std::uint8_t sources = RPC_FROM_ANY_PEER;
    RpcTargets targets = RpcTargets::AllPeers;
    bool runOnArrival = false;
};

// The base of everything networked: a state block of property words, remote calls numbered
// from 1 in declaration order, authority and the steps the client runs.
class NetworkedObject {
public:
    NetworkedObject();
    virtual ~NetworkedObject();
    NetworkedObject(const NetworkedObject&) = delete;
    NetworkedObject& operator=(const NetworkedObject&) = delete;

    // The class name used in error and log lines (the dynamic type without its namespace).
    virtual std::string TypeName() const;

    // Steps: when spawned, when despawned, every network tick and every rendered frame.
    virtual void Spawned() {}
    virtual void Despawned() {}
    // A tick where nothing arrives and nothing is to be sent runs no object's step while every
    // spawned object says it needs none there (`StepsOnQuietTicks`); such ticks are only counted,
    // and a quiet session lets the frame loop sleep. This empty step is such an object's.
    virtual void NetworkUpdate() { stepIsEmpty = true; }
    virtual void NetworkRender() {}
    // Whether NetworkUpdate must run on quiet ticks too. An object whose step only follows what
    // the session's traffic changes (who is master) answers no; without a step of its own, none.
    virtual bool StepsOnQuietTicks() const { return !stepIsEmpty; }

    bool IsSpawned() const { return spawned; }
    ObjectId Id() const { return id; }
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    PlayerRef StateAuthority() const { return {stateAuthority}; }
    PlayerRef InputAuthority() const { return {inputAuthority}; }
    // The client this object is spawned in; nullptr when not spawned.
    SessionClient* Client() const { return client; }
    // While a remote call's body runs: the call's sender and tick.
    const RpcInfo& CurrentRpc() const { return currentRpc; }

    TypeDecl Declaration() const;

protected:
    // Sends or runs remote call `index` (from 1) with an encoded payload, by the delivery rules.
    CallOutcome InvokeRemote(std::uint16_t index, std::vector<std::uint8_t> payload);

private:
    friend class PropertyBase;
    friend class SessionClient;
    template <auto>
    friend class RemoteCall;

    struct CallEntry {
        const char* name;
        RpcOptions options;
        std::vector<ParamType> params;
        std::function<void(WireReader&)> run;
    };
    std::uint16_t AddProperty(PropertyBase* p);
    std::uint16_t AddCall(CallEntry entry);
    void RunCall(std::uint16_t index, std::span<const std::uint8_t> payload, const RpcInfo& info);

    std::vector<PropertyBase*> properties;
    std::vector<CallEntry> calls;
    std::uint16_t stateWords = 0;
    std::vector<std::int32_t> state;
    std::vector<std::int32_t> sentBaseline;
    std::vector<std::int32_t> renderBaseline;
    SessionClient* client = nullptr;
    ObjectId id = 0;
    PlayerId stateAuthority = NO_PLAYER;
    PlayerId inputAuthority = NO_PLAYER;
    std::string prefab;
    bool spawned = false;
    bool announced = false;
    bool stepIsEmpty = false;  // learned at the first tick
    RpcInfo currentRpc;
};

// A remote call declared as a member next to its body:
// `RemoteCall<&Probe::RPC_Hit> Hit{this, "RPC_Hit", {RPC_FROM_ANY_PEER, RpcTargets::StateAuthority}};`
// then `Hit(3)` sends or runs RPC_Hit(3) by the delivery rules; the body reads CurrentRpc().
template <auto Handler>
class RemoteCall {
    using Traits = rpc::Traits<decltype(Handler)>;
    using Owner = typename Traits::Owner;

public:
    RemoteCall(Owner* owner, const char* name, RpcOptions options) : owner(owner)
    {
        NetworkedObject::CallEntry entry{name, options, {}, {}};
        std::apply([&](auto... a) { (entry.params.push_back(rpc::TypeOf<decltype(a)>()), ...); }, typename Traits::Args{});
        entry.run = [owner](WireReader& r) {
            typename Traits::Args args;
            std::apply([&](auto&... a) { ((a = rpc::Take<std::decay_t<decltype(a)>>(r)), ...); }, args);
            if (r.Ok())
                std::apply([&](auto&... a) { (owner->*Handler)(a...); }, args);
        };
        index = static_cast<NetworkedObject*>(owner)->AddCall(std::move(entry));
    }

    template <typename... A>
    CallOutcome operator()(const A&... args)
    {
        std::vector<std::uint8_t> payload;
        typename Traits::Args typed{args...};
        std::apply([&](const auto&... a) { (rpc::Put(payload, a), ...); }, typed);
        return static_cast<NetworkedObject*>(owner)->InvokeRemote(index, std::move(payload));
    }

    std::uint16_t Index() const { return index; }

private:
    Owner* owner;
    std::uint16_t index = 0;
};

} // namespace zuv::session
