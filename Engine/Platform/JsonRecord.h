#pragma once
// JSON records: plain structs declared with `ZUV_JSON_RECORD(Type, fields...)` (at namespace
// scope, after the struct) or `ZUV_JSON_RECORD_FIELDS(Type, fields...)` (inside its body).
// They write their members in declaration order through `nlohmann::ordered_json` and read
// members by exact name: unknown members are ignored, missing or null ones keep their
// defaults, and a member of the wrong kind (or an integer outside 32 bits) is a read error.
// A `std::optional` member tells an absent nested record or list from an empty one.
// A record declared in a widely included header gets its `ZUV_JSON_RECORD` in the source
// that reads and writes it, which keeps this header (and nlohmann-json) out of the header.
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zuv {

/// Thrown inside the readers when a body does not fit the record; caught by `ReadJson`.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class J>
void RequireObject(const J& j) {
    if (!j.is_object()) throw JsonReadError(std::string("expected an object, found ") + j.type_name());
}

/// Reads one JSON value into a field of any supported kind.
template <class J, class T>
void ReadValue(const J& v, T& out) {
    if constexpr (IsOptional<T>::value) {
        if (v.is_null()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            ReadValue(v, inner);
            out = std::move(inner);
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) throw JsonReadError(std::string("expected a boolean, found ") + v.type_name());
        out = v.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_unsigned()) {
            const auto n = v.template get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                throw JsonReadError("integer out of range: " + v.dump());
            out = static_cast<T>(n);
        } else if (v.is_number_integer()) {
            const auto n = v.template get<std::int64_t>();
            if (!std::in_range<T>(n)) throw JsonReadError("integer out of range: " + v.dump());
            out = static_cast<T>(n);
        } else {
            throw JsonReadError(std::string("expected an integer, found ") + v.type_name());
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) throw JsonReadError(std::string("expected a number, found ") + v.type_name());
        out = v.template get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) throw JsonReadError(std::string("expected a string, found ") + v.type_name());
        out = v.template get_ref<const std::string&>();
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) throw JsonReadError(std::string("expected an array, found ") + v.type_name());
        out.clear();
        out.reserve(v.size());
        for (const auto& item : v) {
            typename T::value_type element{};
            ReadValue(item, element);
            out.push_back(std::move(element));
        }
    } else {
        from_json(v, out);  // a nested record
    }
}

/// Reads member `name` when present and not null; a failure names the member.
template <class J, class T>
void ReadMember(const J& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end() || (it->is_null() && !IsOptional<T>::value)) return;
    try {
        ReadValue(*it, field);
    } catch (const JsonReadError& e) {
        throw JsonReadError(std::string("member '") + name + "': " + e.what());
    }
}

/// Writes a member; an empty optional is left out.
template <class J, class T>
void WriteMember(J& j, const char* name, const T& field) {
    if constexpr (IsOptional<T>::value) {
        if (field) j[name] = *field;
    } else {
        j[name] = field;
    }
}

}  // namespace json

#define ZUV_JSON_TO_MEMBER(field) ::zuv::json::WriteMember(zuv_json_j, #field, zuv_json_t.field);
#define ZUV_JSON_FROM_MEMBER(field) ::zuv::json::ReadMember(zuv_json_j, #field, zuv_json_t.field);

#define ZUV_JSON_RECORD_FUNCTIONS(prefix, Type, ...)                                   \
    template <class BasicJsonType>                                                     \
    prefix void to_json(BasicJsonType& zuv_json_j, const Type& zuv_json_t) {           \
        zuv_json_j = BasicJsonType::object();                                          \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ZUV_JSON_TO_MEMBER, __VA_ARGS__))     \
    }                                                                                  \
    template <class BasicJsonType>                                                     \
    prefix void from_json(const BasicJsonType& zuv_json_j, Type& zuv_json_t) {         \
        ::zuv::json::RequireObject(zuv_json_j);                                        \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ZUV_JSON_FROM_MEMBER, __VA_ARGS__))   \
    }

/// Declares the JSON members of a record, at namespace scope in the record's namespace.
#define ZUV_JSON_RECORD(Type, ...) ZUV_JSON_RECORD_FUNCTIONS(inline, Type, __VA_ARGS__)
/// Declares the JSON members of a record from inside its own body.
#define ZUV_JSON_RECORD_FIELDS(Type, ...) ZUV_JSON_RECORD_FUNCTIONS(friend, Type, __VA_ARGS__)

/// How deep objects and arrays may nest in a text from outside; deeper is refused.
inline constexpr int MAX_JSON_DEPTH = 64;
/// How many members an object read from outside may have; more is refused (each member is
/// looked up among the earlier ones, so the cost grows with the square of the count).
inline constexpr int MAX_JSON_MEMBERS = 1000;

/// Parses a text from outside (a web answer, a stored or configured file). Throws the
/// parser's error for broken JSON and `JsonReadError` as soon as a container would open
/// deeper than `MAX_JSON_DEPTH`, before anything deeper is built, or when an object would
/// get more than `MAX_JSON_MEMBERS` members.
nlohmann::ordered_json ParseJson(std::string_view text);

/// The outcome of reading a body: a record, nothing (an empty body), or an error text.
template <class T>
struct JsonRead {
    std::optional<T> record;
    std::string error;

    bool failed() const { return !error.empty(); }
};

/// Reads a whole body as a record without throwing. An empty (or all white space) body
/// gives no record and no error; broken JSON, nesting deeper than `MAX_JSON_DEPTH`, a body
/// that is not an object and members of the wrong kind give an error.
template <class T>
JsonRead<T> ReadJson(std::string_view body) {
    JsonRead<T> out;
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return out;
    try {
        const auto parsed = ParseJson(body);
        T record{};
        from_json(parsed, record);
        out.record = std::move(record);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

/// Reads a body holding an object with a list member `member` (other members are skipped
/// unread), handing each element of the list to `onElement` as soon as it has been read, so
/// that a long list is never held as JSON whole. Returns the error text (empty when the
/// body read); an empty body, a missing or null member read as an empty list.
std::string StreamJsonList(std::string_view body, const char* member,
                           const std::function<void(const nlohmann::ordered_json&)>& onElement);

/// Reads a text holding an object member by member, handing each member's value to
/// `onMember` as soon as it has been read; the object itself may have any number of members.
/// A member whose value is nested deeper than `MAX_JSON_DEPTH` or holds an object of more
/// than `MAX_JSON_MEMBERS` members is skipped unbuilt and named to `onRefused` with the
/// reason, and reading goes on. Returns the error text (broken JSON, not an object; empty
/// when the text read).
std::string StreamJsonMembers(std::string_view text,
                              const std::function<void(const std::string&, nlohmann::ordered_json&&)>& onMember,
                              const std::function<void(const std::string&, const std::string&)>& onRefused);

/// `StreamJsonList` with each element read as a `T`, as a list member of records reads in
/// `ReadJson`: the same errors, the member named in them.
template <class T>
std::string ReadJsonList(std::string_view body, const char* member, const std::function<void(T&&)>& onRecord) {
    return StreamJsonList(body, member, [&](const nlohmann::ordered_json& element) {
        T record{};
        try {
            json::ReadValue(element, record);
        } catch (const JsonReadError& e) {
            throw JsonReadError(std::string("member '") + member + "': " + e.what());
        }
        onRecord(std::move(record));
    });
}

/// A record as compact JSON in UTF-8, members in declaration order (invalid UTF-8 in a
/// string is replaced rather than thrown).
template <class T>
std::string ToJson(const T& record) {
    nlohmann::ordered_json j;
    to_json(j, record);
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

/// The whole text as a signed 32-bit decimal integer: surrounding white space and one
/// leading sign allowed; anything else, or a value out of range, gives nothing.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace zuv
