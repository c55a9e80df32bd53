#pragma once
// Hostile JSON for the readers' tests: values nested far deeper, and objects far wider,
// than any reader accepts.
#include <string>

namespace zuv::test {

/// An array holding an array ... `depth` levels deep.
inline std::string NestedArrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

/// An object of `before`, a member "x" nested `depth` levels deep, then `after` (each a list
/// of members without braces, or empty).
inline std::string ObjectWithNested(int depth, const std::string& before, const std::string& after) {
    std::string out = "{" + before + (before.empty() ? "" : ",") + "\"x\":" + NestedArrays(depth);
    if (!after.empty()) out += "," + after;
    return out + "}";
}

/// The members "k0":1, "k1":1 ... of an object, `count` of them, without braces.
inline std::string ManyMembers(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return out;
}

}  // namespace zuv::test
