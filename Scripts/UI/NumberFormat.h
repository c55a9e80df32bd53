#pragma once
// Number styles of the labels.
#include <string>

namespace zuv {

/// Thousands grouped with the display locale's separator (a comma), no decimals: 1,234,567.
std::string FormatN0(int value);

}  // namespace zuv
