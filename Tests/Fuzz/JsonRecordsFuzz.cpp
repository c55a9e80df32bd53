// The JSON readers against any text, checked against the JSON library's own parser and a plain
// reading of the limits: the whole-text parse, the member by member and the list element by
// element streams, records read whole and read as a streamed list (which must agree), a record
// written and read back, and the 32-bit integer reader against a digit by digit one.
#include "Engine/Platform/JsonRecord.h"
#include "FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

using namespace zuv;
using Json = nlohmann::ordered_json;

namespace {

// Puts the target's name in front, so a finding prints as "json records fuzz: WHAT: DETAIL". It
// never returns, which lets each check below go on as if the tested condition held.
[[noreturn]] void Fault(const char* what, const std::string& detail = {}) { fuzz::Fault("json records", what, detail); }

// Serves both as the nested "data" record and as the element of "assets". The defaulted comparison
// covers every field, so CheckRecords notices a change in any one of them.
struct Item {
    int id = 0;
    std::string assetId;
    bool owned = false;
    double ratio = 0;
    std::optional<std::vector<int>> tags;
    bool operator==(const Item&) const = default;
};

struct Answer {
    bool success = false;
    std::int64_t big = 0;
    unsigned count = 0;
    std::string name;
    std::optional<Item> data;
    std::optional<std::vector<Item>> assets;
    bool operator==(const Answer&) const = default;
};

// Holds the list alone, so that CheckRecords can compare a whole read of it with the stream
// without the other fields of Answer having a say.
struct AssetsOnly {
    std::optional<std::vector<Item>> assets;
};

ZUV_JSON_RECORD(Item, id, assetId, owned, ratio, tags)
ZUV_JSON_RECORD(Answer, success, big, count, name, data, assets)
ZUV_JSON_RECORD(AssetsOnly, assets)

// What the limits say of a text, read with the library's parser: how deep its containers go and
// how many members (each key, repeated ones too) its widest object gets, for the whole text, for
// each top-level member's value, and for the elements of top-level "assets" lists.
class LimitScan {
public:
    // Depth counts from the outermost container, not from the value: in {"a":[1]} the list under
    // "a" has depth 2, while a plain value stays at 0. Width covers the objects inside the value,
    // not the top object that holds the key.
    struct Member {
        std::string key;
        int depth = 0;
        int width = 0;
    };

    bool valid = true;
    int depth = 0;  // of the deepest container
    int width = 0;  // of the widest object
    bool topObject = false;
    std::vector<Member> members;     // top-level members in order, repeats included
    bool assetsOfOtherKind = false;  // a top-level "assets" member neither a list nor null
    bool wideAssetsElement = false;  // an element of such a list with an object over the limit

    bool null() { return true; }  // a null "assets" reads as an empty list
    bool boolean(bool) { return Plain(); }
    bool number_integer(Json::number_integer_t) { return Plain(); }
    bool number_unsigned(Json::number_unsigned_t) { return Plain(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Plain(); }
    bool string(Json::string_t&) { return Plain(); }
    bool binary(Json::binary_t&) { return Plain(); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    // A key belongs to the innermost open container, whose count it raises; repeats count again.
    // With one container open it is a top-level key and starts a new Member. Under a top-level
    // list no Member exists, so for [{"a":1}] only the overall width changes.
    bool key(Json::string_t& k) {
        int& keys = open_.back();
        ++keys;
        width = std::max(width, keys);
        if (open_.size() == 1) {
            members.push_back({k, 0, 0});
            atAssets_ = k == "assets";
        } else if (!members.empty()) {
            members.back().width = std::max(members.back().width, keys);
            // The top object and the list are the first two open containers, so an element that is
            // an object is the third: in {"assets":[{"id":1}]} the key "id" arrives with three
            // open. Objects nested deeper in an element count too.
            if (inAssets_ && open_.size() >= 3 && keys > MAX_JSON_MEMBERS) wideAssetsElement = true;
        }
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // Returning false ends the scan; the other handlers return true to keep it going. What was
    // gathered before the error stays, so users of the scan must look at valid first.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        valid = false;
        return false;
    }

private:
    // One open container means the value sits directly under a top-level key. Plain values inside
    // the list arrive with two or more open and are fine.
    bool Plain() {
        if (open_.size() == 1 && atAssets_) assetsOfOtherKind = true;
        return true;
    }
    bool Open(bool object) {
        if (open_.empty()) topObject = object;
        // Must be asked before the push below, while one open container still means a value
        // directly under "assets".
        if (open_.size() == 1 && atAssets_) {
            if (object)
                assetsOfOtherKind = true;
            else
                inAssets_ = true;
        }
        // Lists get an entry too, which stays 0, so that the size of the stack is the depth. The
        // new container counts itself: {"a":{"b":[]}} reaches 3, and a text that is a bare number
        // stays at 0.
        open_.push_back(0);
        const int d = static_cast<int>(open_.size());
        depth = std::max(depth, d);
        if (d >= 2 && !members.empty()) members.back().depth = std::max(members.back().depth, d);
        return true;
    }
    bool Close() {
        open_.pop_back();
        // Back at one open container, the top-level member's value has ended. Closing a list or
        // object inside an element leaves at least two open, so the flag holds to the end of the
        // list.
        if (open_.size() == 1) inAssets_ = false;
        return true;
    }

    std::vector<int> open_;  // the member count of each open container
    bool atAssets_ = false;
    bool inAssets_ = false;
};

bool Within(int depth, int width) { return depth <= MAX_JSON_DEPTH && width <= MAX_JSON_MEMBERS; }

// Takes surrounding white space, one optional sign and at least one digit: " +7 " gives 7, while
// "", "-" and "+ 7" give nothing.
std::optional<std::int32_t> DigitByDigit(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    while (!text.empty() && kSpace.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && kSpace.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping here keeps the next multiplication by ten far inside 64 bits, however long the
        // text. 2147483648 itself must pass, since a minus sign may make it the lowest 32-bit
        // value.
        if (value > std::int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A refusal must come as JsonReadError, which leaves parsed empty; any other standard exception is
// a finding. The verdict is then compared in both directions.
void CheckParse(std::string_view text, const LimitScan& scan, const Json& reference) {
    std::optional<Json> parsed;
    try {
        parsed = ParseJson(text);
    } catch (const JsonReadError&) {
    } catch (const std::exception& e) {
        Fault("ParseJson threw something other than JsonReadError", std::string(typeid(e).name()) + " " + e.what());
    }
    const bool accept = scan.valid && Within(scan.depth, scan.width);
    if (parsed.has_value() != accept)
        Fault(accept ? "ParseJson refused a text within the limits" : "ParseJson took a text it must refuse");
    if (parsed && *parsed != reference) Fault("ParseJson read a value other than the library's parser");
}

// Limits apply to each member here: one beyond them goes to the second callback and the stream
// carries on without an error. The number of top-level members is not held against the text.
void CheckMembers(std::string_view text, const LimitScan& scan, const Json& reference) {
    std::vector<std::pair<std::string, Json>> delivered;
    std::vector<std::string> refused;
    const std::string error = StreamJsonMembers(
        text, [&](const std::string& key, Json&& value) { delivered.emplace_back(key, std::move(value)); },
        [&](const std::string& key, const std::string&) { refused.push_back(key); });
    const bool accept = scan.valid && scan.topObject;
    if (error.empty() != accept)
        Fault(accept ? "StreamJsonMembers refused an object" : "StreamJsonMembers took a text that is no object");
    // For a refused text, the members handed over before the error are not compared.
    if (!accept) return;
    std::vector<std::string> expectRefused;
    std::vector<std::string> expectDelivered;
    for (const auto& m : scan.members) (Within(m.depth, m.width) ? expectDelivered : expectRefused).push_back(m.key);
    if (refused != expectRefused) Fault("StreamJsonMembers refused other members than those beyond the limits");
    if (delivered.size() != expectDelivered.size())
        Fault("StreamJsonMembers handed over other members than those within the limits");
    for (std::size_t i = 0; i < delivered.size(); ++i)
        if (delivered[i].first != expectDelivered[i])
            Fault("StreamJsonMembers named a member wrongly", delivered[i].first);
    // Without repeated keys each member's value is the library's.
    if (scan.members.size() == reference.size())
        for (const auto& [key, value] : delivered)
            if (reference.at(key) != value)
                Fault("StreamJsonMembers handed over a value other than the library's", key);
}

void CheckList(std::string_view text, const LimitScan& scan, const Json& reference) {
    std::vector<Json> elements;
    const std::string error = StreamJsonList(text, "assets", [&](const Json& e) { elements.push_back(e); });
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // Depth is judged over the whole text but width only inside the elements, so a too wide object
    // under another key is no reason to refuse. An object without "assets" is accepted as well.
    const bool accept = blank || (scan.valid && scan.topObject && scan.depth <= MAX_JSON_DEPTH &&
                                  !scan.wideAssetsElement && !scan.assetsOfOtherKind);
    if (error.empty() != accept)
        Fault(accept ? "StreamJsonList refused a list within the limits" : "StreamJsonList took a text it must refuse",
              error);
    if (!error.empty() || blank) return;
    std::size_t assetsMembers = 0;
    for (const auto& m : scan.members) assetsMembers += m.key == "assets";
    if (assetsMembers > 1) return;
    // A missing or null "assets" must have streamed no elements.
    const Json expected =
        reference.contains("assets") && reference.at("assets").is_array() ? reference.at("assets") : Json::array();
    if (elements.size() != expected.size())
        Fault("StreamJsonList handed over another number of elements than the list holds");
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i] != expected[i]) Fault("StreamJsonList handed over an element other than the library's");
}

void CheckRecords(std::string_view text, const LimitScan& scan) {
    const JsonRead<Answer> whole = ReadJson<Answer>(text);
    if (whole.record) {
        // Whatever was read must survive writing: the written text has to read without failure and
        // give an equal record.
        const JsonRead<Answer> again = ReadJson<Answer>(ToJson(*whole.record));
        if (again.failed() || !again.record || !(*again.record == *whole.record))
            Fault("a record written and read back changed", again.error);
    }
    std::size_t assetsMembers = 0;
    for (const auto& m : scan.members) assetsMembers += m.key == "assets";
    if (assetsMembers > 1) return;  // the whole read keeps the last list, the stream hands over each
    std::vector<Item> streamed;
    const std::string listError =
        ReadJsonList<Item>(text, "assets", [&](Item&& i) { streamed.push_back(std::move(i)); });
    const JsonRead<AssetsOnly> listOnly = ReadJson<AssetsOnly>(text);
    if (whole.record && !listError.empty()) Fault("a record read whole, but its list did not stream", listError);
    const bool withinWhole = scan.valid && Within(scan.depth, scan.width);
    // The reverse of the check above holds only within the limits of the whole text, because the
    // list stream tolerates wide objects elsewhere. Blank text also streams without error but is
    // not valid here, so nothing is asked of it.
    if (withinWhole && listError.empty() && listOnly.failed())
        Fault("a list streamed, but its record did not read whole", listOnly.error);
    if (listOnly.record && listError.empty()) {
        // A record without a list counts as an empty one, to match a stream that handed over
        // nothing.
        const std::vector<Item> read = listOnly.record->assets.value_or(std::vector<Item>{});
        if (read != streamed) Fault("a list read whole and streamed differ");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    LimitScan scan;
    // The scan comes first because Json::parse throws on invalid text. When it fails, reference
    // stays null and the checks rely on the scan's verdict before they use it.
    Json::sax_parse(text, &scan);
    const Json reference = scan.valid ? Json::parse(text) : Json();

    CheckParse(text, scan, reference);
    CheckMembers(text, scan, reference);
    CheckList(text, scan, reference);
    CheckRecords(text, scan);

    // The integer readers get the same raw bytes, whether or not they are JSON. The detail is cut
    // to 40 bytes to keep the printed line short.
    if (ParseInt32(text) != DigitByDigit(text))
        Fault("ParseInt32 and the digit by digit reading differ", std::string(text.substr(0, 40)));
    return 0;
}
