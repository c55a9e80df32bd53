#include "Engine/Platform/JsonRecord.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace zuv {

namespace {

using Json = nlohmann::ordered_json;

std::string TooDeep() { return "JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"; }
std::string TooManyMembers() { return "JSON object with more than " + std::to_string(MAX_JSON_MEMBERS) + " members"; }

// Splits a text's events between a reader and nlohmann's own tree builder: the reader sees
// the events outside the values it wants whole, and each container it asks for is built
// alone and handed over when it closes. Every container counts towards the depth limit,
// built or not; one that would open deeper is never built. An object being built takes at
// most `MAX_JSON_MEMBERS` members (each new member is looked up among the earlier ones).
// (The library's callback parser could check the depth too, but it searches a container's
// members each time one of them ends, which makes a long list cost the square of its length.)
//
// A reader provides Open(depth, kind) (true: build this container whole), Plain(depth,
// value, kind), Key(depth, key), Close(depth), Whole(value), and Refused(reason) (true:
// skip the value being built and go on; false: refuse the text).
template <class Reader>
class ValueSplitter {
public:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    bool null() { return skipping_ || (builder_ ? builder_->null() : Plain(nullptr, "null")); }
    bool boolean(bool v) { return skipping_ || (builder_ ? builder_->boolean(v) : Plain(v, "boolean")); }
    bool number_integer(Json::number_integer_t v) {
        return skipping_ || (builder_ ? builder_->number_integer(v) : Plain(v, "number"));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return skipping_ || (builder_ ? builder_->number_unsigned(v) : Plain(v, "number"));
    }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return skipping_ || (builder_ ? builder_->number_float(v, text) : Plain(v, "number"));
    }
    bool string(Json::string_t& v) { return skipping_ || (builder_ ? builder_->string(v) : Plain(v, "string")); }
    bool binary(Json::binary_t&) { return true; }
    bool key(Json::string_t& k) {
        if (skipping_) return true;
        if (!builder_) {
            Self().Key(depth_, k);
            return true;
        }
        if (++members_[static_cast<size_t>(depth_)] > MAX_JSON_MEMBERS) return Refuse(TooManyMembers());
        return builder_->key(k);
    }
    bool start_object(std::size_t len) { return Start(len, "object", &Builder::start_object); }
    bool start_array(std::size_t len) { return Start(len, "array", &Builder::start_array); }
    bool end_object() { return End(&Builder::end_object); }
    bool end_array() { return End(&Builder::end_array); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw JsonReadError(e.what());
    }

private:
    Reader& Self() { return static_cast<Reader&>(*this); }

    template <class V>
    bool Plain(V&& v, const char* kind) {
        Self().Plain(depth_, Json(std::forward<V>(v)), kind);
        return true;
    }
    bool Start(std::size_t len, const char* kind, bool (Builder::*start)(std::size_t)) {
        ++depth_;
        if (skipping_) return true;
        if (depth_ > MAX_JSON_DEPTH) return Refuse(TooDeep());
        members_[static_cast<size_t>(depth_)] = 0;
        if (!builder_) {
            if (!Self().Open(depth_, kind)) return true;
            value_ = Json();
            builder_.emplace(value_);
            unitDepth_ = depth_;
        }
        return ((*builder_).*start)(len);
    }
    bool End(bool (Builder::*end)()) {
        const int closing = depth_--;
        if (skipping_) {
            skipping_ = closing != unitDepth_;
            return true;
        }
        if (!builder_) {
            Self().Close(closing);
            return true;
        }
        ((*builder_).*end)();
        if (closing == unitDepth_) {
            builder_.reset();
            Self().Whole(std::move(value_));
        }
        return true;
    }

    // Drops the value being built and skips the rest of it, or refuses the text.
    bool Refuse(const std::string& reason) {
        if (!builder_ || !Self().Refused(reason)) throw JsonReadError(reason);
        builder_.reset();
        skipping_ = true;
        return true;
    }

    int depth_ = 0;
    int unitDepth_ = 0;
    bool skipping_ = false;
    std::array<int, MAX_JSON_DEPTH + 1> members_{};
    Json value_;
    std::optional<Builder> builder_;
};

// The whole text as one value.
class WholeReader : public ValueSplitter<WholeReader> {
public:
    Json result;

    bool Open(int, const char*) { return true; }
    void Plain(int, Json v, const char*) { result = std::move(v); }
    void Key(int, const std::string&) {}
    void Close(int) {}
    void Whole(Json v) { result = std::move(v); }
    bool Refused(const std::string&) { return false; }
};

[[noreturn]] void RefuseKind(const std::string& where, const char* kind, const char* expected) {
    throw JsonReadError(where + "expected " + expected + ", found " + kind);
}

// A top-level object's members, each value handed over whole; one refused (nested too deep,
// too many members) is reported and skipped.
class MemberReader : public ValueSplitter<MemberReader> {
public:
    MemberReader(const std::function<void(const std::string&, Json&&)>& onMember,
                 const std::function<void(const std::string&, const std::string&)>& onRefused)
        : onMember_(onMember), onRefused_(onRefused) {}

    bool Open(int depth, const char* kind) {
        if (depth == 1 && std::string_view(kind) != "object") RefuseKind("", kind, "an object");
        return depth == 2;
    }
    void Plain(int depth, Json v, const char* kind) {
        if (depth == 0) RefuseKind("", kind, "an object");
        onMember_(key_, std::move(v));
    }
    void Key(int, const std::string& k) { key_ = k; }
    void Close(int) {}
    void Whole(Json v) { onMember_(key_, std::move(v)); }
    bool Refused(const std::string& reason) {
        onRefused_(key_, reason);
        return true;
    }

private:
    const std::function<void(const std::string&, Json&&)>& onMember_;
    const std::function<void(const std::string&, const std::string&)>& onRefused_;
    std::string key_;
};

// A top-level object's list member, its elements handed over one at a time; the other
// members are only counted through.
class ListReader : public ValueSplitter<ListReader> {
public:
    ListReader(std::string_view member, const std::function<void(const Json&)>& onElement)
        : member_(member), onElement_(onElement) {}

    bool Open(int depth, const char* kind) {
        if (depth == 1 && std::string_view(kind) != "object") RefuseKind("", kind, "an object");
        if (depth == 2 && atMember_) {
            if (std::string_view(kind) != "array") RefuseKind("member '" + member_ + "': ", kind, "an array");
            inList_ = true;
        }
        return depth == 3 && inList_;
    }
    void Plain(int depth, const Json& v, const char* kind) {
        if (depth == 0) RefuseKind("", kind, "an object");
        if (depth == 2 && inList_)
            onElement_(v);
        else if (depth == 1 && atMember_ && !v.is_null())
            RefuseKind("member '" + member_ + "': ", kind, "an array");
    }
    void Key(int depth, const std::string& k) {
        if (depth == 1) atMember_ = k == member_;
    }
    void Close(int depth) {
        if (depth == 2) inList_ = false;
    }
    void Whole(const Json& v) { onElement_(v); }
    bool Refused(const std::string&) { return false; }

private:
    std::string member_;
    const std::function<void(const Json&)>& onElement_;
    bool atMember_ = false;
    bool inList_ = false;
};

template <class Reader>
std::string Run(std::string_view text, Reader& reader) {
    try {
        Json::sax_parse(text, &reader);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

std::string StreamJsonList(std::string_view body, const char* member,
                           const std::function<void(const nlohmann::ordered_json&)>& onElement) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    ListReader reader(member, onElement);
    return Run(body, reader);
}

std::string StreamJsonMembers(std::string_view text,
                              const std::function<void(const std::string&, nlohmann::ordered_json&&)>& onMember,
                              const std::function<void(const std::string&, const std::string&)>& onRefused) {
    MemberReader reader(onMember, onRefused);
    return Run(text, reader);
}

nlohmann::ordered_json ParseJson(std::string_view text) {
    WholeReader reader;
    Json::sax_parse(text, &reader);
    return std::move(reader.result);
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
    // `from_chars` accepts a minus sign itself, so without this digit test "--5" would read as 5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Parse the magnitude wide, so that the lowest value keeps its sign.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Stopping early also fails: "12x" parses 12 but leaves `end` at the x.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (!std::in_range<std::int32_t>(value)) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace zuv
