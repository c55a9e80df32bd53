/*
 * Answers name lookups by a linear scan over the shared list, so with duplicate names the lowest
 * index wins.
 */
#include "Scripts/Core/ProvinceLibrary.h"

#include <cctype>

namespace zuv {

std::vector<std::string> ProvinceLibrary::GetProvinceNames() const {
    std::vector<std::string> names;
    names.reserve(allProvinces.size());
    for (const ProvinceData& p : allProvinces) names.push_back(p.provinceName);
    return names;
}

int ProvinceLibrary::FindProvinceIndex(const std::string& name) const {
    for (size_t i = 0; i < allProvinces.size(); ++i)
        if (NamesMatch(allProvinces[i].provinceName, name)) return static_cast<int>(i);
    return -1;
}

bool ProvinceLibrary::NamesMatch(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Bytes that differ match only if both are ASCII and equal in lower case, as "A" and "a"
        // are. The 0x80 tests come first, so `tolower` never sees part of a multi-byte character.
        if (x != y && (x >= 0x80 || y >= 0x80 || std::tolower(x) != std::tolower(y))) return false;
    }
    return true;
}

}  // namespace zuv
