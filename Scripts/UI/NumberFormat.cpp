/*
 * Prints an int through a stream with its own grouping locale, so the result doesn't depend on the
 * program's global locale.
 */
#include "Scripts/UI/NumberFormat.h"

#include <locale>
#include <sstream>

namespace zuv {
namespace {

class ThousandsGrouping : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    // The character's value 3, not the digit, is the group size, and it repeats leftwards.
    std::string do_grouping() const override { return "\3"; }
};

const std::locale& DisplayLocale() {
    // The locale takes ownership of the facet and deletes it.
    static const std::locale locale(std::locale::classic(), new ThousandsGrouping);
    return locale;
}

}  // namespace

std::string FormatN0(int value) {
    std::ostringstream out;
    out.imbue(DisplayLocale());
    out << value;
    return out.str();
}

}  // namespace zuv
