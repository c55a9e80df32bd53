#pragma once
// The one ordered list of provinces that every screen shares. A province's index is its
// position in `allProvinces`; the list may be empty.
#include <string>
#include <vector>

#include "Scripts/Core/ProvinceData.h"

namespace zuv {

class ProvinceLibrary {
public:
    std::vector<ProvinceData> allProvinces;

    /// Every province's name, in list order; a new list on each call.
    std::vector<std::string> GetProvinceNames() const;

    /// The index of the first province whose name equals `name` ignoring letter case, or -1.
    int FindProvinceIndex(const std::string& name) const;
    /// Whether two names are equal ignoring the case of ASCII letters (other bytes must match).
    static bool NamesMatch(const std::string& a, const std::string& b);
};

}  // namespace zuv
