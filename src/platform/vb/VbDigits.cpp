/*
 * Takes a double apart into decimal digits and a power of ten, then rounds on the digit text, so
 * binary arithmetic adds no error.
 */
#include "platform/vb/VbDigits.h"

#include <charconv>
#include <string_view>

namespace vb {

bool ShortestDigits(double magnitude, std::string* digits, int* exponent) {
    char text[40];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    const std::string_view shortest(text, size_t(end - text)); // d.ddde±x
    const size_t e = shortest.find('e');
    if (e == std::string_view::npos) return false;
    digits->assign(1, text[0]);
    // Skips the point at index 1; a single digit has none, as in 5e+00, where e is 1.
    if (e > 2) digits->append(text + 2, e - 2);
    int power = 0;
    const char* from = shortest.data() + e + 1;
    // from_chars accepts a minus sign but not a plus.
    if (*from == '+') ++from;
    if (std::from_chars(from, end, power).ec != std::errc()) return false;
    *exponent = power - int(digits->size() - 1);
    return true;
}

bool RoundDigits(std::string& digits, int keep) {
    if (keep < 0) {
        digits.clear();
        return false;
    }
    const size_t kept = size_t(keep);
    if (digits.size() <= kept) {
        digits.append(kept - digits.size(), '0');
        return false;
    }
    const bool up = digits[kept] >= '5';
    digits.resize(kept);
    if (!up) return false;
    for (size_t i = kept; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    // Every kept digit was 9, or none was kept: "996" cut to 2 becomes "100", "7" cut to 0 becomes
    // "1".
    digits.insert(digits.begin(), '1');
    return true;
}

} // namespace vb
