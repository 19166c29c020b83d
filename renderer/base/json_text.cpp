/*
 * Writes JSON text by hand: strings are quoted and escaped, numbers take their shortest round-trip
 * form, and objects and arrays are joined from values that are already JSON text.
 */
#include "base/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    // NaN and the infinities have no JSON form, so they become null.
    if (!std::isfinite(value)) return "null";
    char out[32];
    // std::to_chars with no format gives the shortest text that reads back to the same double; 32
    // characters are enough for any double.
    return std::string(out, std::to_chars(out, out + sizeof out, value).ptr);
}

JsonObject& JsonObject::raw(std::string_view key, const std::string& json) {
    // A comma goes before every member except the first, so str() never holds a trailing or
    // leading comma.
    if (!members_.empty()) members_ += ", ";
    members_ += jsonString(key) + ": " + json;
    return *this;
}

std::string jsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
}
