#include "Engine/Platform/JsonRecord.h"

#include <charconv>

namespace zuv {

namespace {

// nlohmann's own tree builder with a count of the open containers: one that would open
// deeper than the limit stops the parse before it is made. (The library's callback parser
// could do the same, but it searches a container's members each time one of them ends,
// which makes a long list cost the square of its length.)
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
        if (++depth_ > MAX_JSON_DEPTH)
            throw JsonReadError("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
        return true;
    }

    int depth_ = 0;
};

}  // namespace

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
