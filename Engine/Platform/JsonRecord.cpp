#include "Engine/Platform/JsonRecord.h"

#include <charconv>
#include <optional>
#include <utility>

namespace zuv {

namespace {

// nlohmann's own tree builder with a count of the open containers: one that would open
// deeper than the limit stops the parse before it is made. (The library's callback parser
// could do the same, but it searches a container's members each time one of them ends,
// which makes a long list cost the square of its length.)
[[noreturn]] void RefuseDepth() {
    throw JsonReadError("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
}

class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool start_object(std::size_t len) { return Open() && json_sax_dom_parser::start_object(len); }
    bool start_array(std::size_t len) { return Open() && json_sax_dom_parser::start_array(len); }
    bool end_object() {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    bool Open() {
        if (++depth_ > MAX_JSON_DEPTH) RefuseDepth();
        return true;
    }

    int depth_ = 0;
};

// Events of a top-level object: its list member's elements are built one at a time and
// handed on; everything else is only counted through, within the depth limit.
class ListStreamer {
public:
    using Json = nlohmann::ordered_json;
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    ListStreamer(std::string_view member, const std::function<void(const Json&)>& onElement)
        : member_(member), onElement_(onElement), builder_(element_) {}

    bool null() { return building_ ? builder_.null() : Value(nullptr, "null"); }
    bool boolean(bool v) { return building_ ? builder_.boolean(v) : Value(v, "boolean"); }
    bool number_integer(Json::number_integer_t v) {
        return building_ ? builder_.number_integer(v) : Value(v, "number");
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return building_ ? builder_.number_unsigned(v) : Value(v, "number");
    }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return building_ ? builder_.number_float(v, text) : Value(v, "number");
    }
    bool string(Json::string_t& v) { return building_ ? builder_.string(v) : Value(v, "string"); }
    bool binary(Json::binary_t&) { return true; }
    bool key(Json::string_t& k) {
        if (building_) return builder_.key(k);
        if (depth_ == 1) atMember_ = k == member_;
        return true;
    }
    bool start_object(std::size_t len) {
        Open("object");
        if (building_) return builder_.start_object(len);
        return true;
    }
    bool start_array(std::size_t len) {
        Open("array");
        if (building_) return builder_.start_array(len);
        if (depth_ == 2 && atMember_) inList_ = true;
        return true;
    }
    bool end_object() { return Close(&Builder::end_object); }
    bool end_array() {
        if (!building_ && depth_ == 2) inList_ = false;
        return Close(&Builder::end_array);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw JsonReadError(e.what());
    }

private:
    // A plain value outside any element being built.
    template <class V>
    bool Value(V&& v, const char* kind) {
        if (depth_ == 0) throw JsonReadError(std::string("expected an object, found ") + kind);
        if (depth_ == 2 && inList_) {
            onElement_(Json(std::forward<V>(v)));
        } else if (depth_ == 1 && atMember_ && std::string_view(kind) != "null") {
            throw JsonReadError("member '" + member_ + "': expected an array, found " + kind);
        }
        return true;
    }
    void Open(const char* kind) {
        if (++depth_ > MAX_JSON_DEPTH) RefuseDepth();
        if (building_) return;
        if (depth_ == 1 && std::string_view(kind) != "object")
            throw JsonReadError(std::string("expected an object, found ") + kind);
        if (depth_ == 2 && atMember_ && std::string_view(kind) != "array")
            throw JsonReadError("member '" + member_ + "': expected an array, found " + kind);
        if (depth_ == 3 && inList_) building_ = true;
    }
    bool Close(bool (Builder::*end)()) {
        const int closing = depth_--;
        if (!building_) return true;
        (builder_.*end)();
        if (closing == 3) {
            building_ = false;
            onElement_(element_);
        }
        return true;
    }

    std::string member_;
    const std::function<void(const Json&)>& onElement_;
    int depth_ = 0;
    bool atMember_ = false;
    bool inList_ = false;
    Json element_;
    // One builder for every element: each element's first event replaces its root.
    Builder builder_;
    bool building_ = false;
};

}  // namespace

std::string StreamJsonList(std::string_view body, const char* member,
                           const std::function<void(const nlohmann::ordered_json&)>& onElement) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    try {
        ListStreamer streamer(member, onElement);
        nlohmann::ordered_json::sax_parse(body, &streamer);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

nlohmann::ordered_json ParseJson(std::string_view text) {
    nlohmann::ordered_json result;
    DepthLimitedBuilder builder(result);
    nlohmann::ordered_json::sax_parse(text, &builder);
    return result;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Parse the magnitude wide, so that the lowest value keeps its sign.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (!std::in_range<std::int32_t>(value)) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace zuv
