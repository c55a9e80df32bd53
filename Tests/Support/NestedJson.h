#pragma once
// Hostile JSON for the readers' tests: values nested far deeper than any reader accepts.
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

}  // namespace zuv::test
