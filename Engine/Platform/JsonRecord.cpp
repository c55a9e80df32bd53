#include "Engine/Platform/JsonRecord.h"

#include <charconv>

namespace zuv {

nlohmann::ordered_json ParseJson(std::string_view text) {
    using Event = nlohmann::ordered_json::parse_event_t;
    // `depth` counts the containers already open around the one that starts.
    const auto refuseDeep = [](int depth, Event event, const nlohmann::ordered_json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= MAX_JSON_DEPTH)
            throw JsonReadError("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
        return true;
    };
    return nlohmann::ordered_json::parse(text, refuseDeep);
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
