/*
 * Prints floats as label text and reads them back. The formatters send NaN and infinities through
 * floatText first, so the rounding helpers see finite values alone. std::to_chars and
 * std::from_chars never consult the locale, and the snprintf calls print no decimals, so no
 * locale's separator can appear.
 */
#include "platform/core/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cy {

namespace {

// The value as the nearest 7-significant-digit decimal.
double sevenDigits(float v) {
    char buf[32];
    // Precision 6 means six digits after the leading one, seven in all. The float just below 2.5
    // (2.49999976) becomes 2.500000 here, so noDecimals prints "3" where rounding the raw value
    // would give "2".
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::scientific, 6);
    double out = 0;
    std::from_chars(buf, r.ptr, out);
    return out;
}

std::string wholeText(double v) {
    double r = std::round(v);  // half away from zero
    if (r == 0) return "0";    // no "-0"
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

}  // namespace

std::string floatText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Catches -0 too, which to_chars would write as "-0".
    if (v == 0) return "0";
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 7);
    std::string s(buf, r.ptr);
    auto e = s.find('e');
    if (e != std::string::npos) {
        s[e] = 'E';
        // to_chars writes e-05 / e+07 already with at least two exponent digits.
    }
    return s;
}

std::string noDecimals(float v) {
    if (!std::isfinite(v)) return floatText(v);
    return wholeText(sevenDigits(v));
}

std::string twoDigits(float v) {
    if (!std::isfinite(v)) return floatText(v);
    double r = std::round(static_cast<double>(v));
    if (r == 0) return "00";
    char buf[48];
    // The sign is kept out of the padded width: -7 gives "-07", while "%02.0f" on -7 itself would
    // give "-7".
    std::snprintf(buf, sizeof buf, r < 0 ? "-%02.0f" : "%02.0f", std::fabs(r));
    return buf;
}

bool parseFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars rejects a leading plus.
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    // Empty, overflowing or partly numeric text fails. For "1.5x" `out` already holds 1.5 although
    // the result is false.
    return r.ec == std::errc() && r.ptr == e;
}

}  // namespace cy
