/*
 * Converts between parameter text, plain numbers and the block bytes of a declared field type.
 * writeParameterValue parses command-line text, writeNumberAs stores a connected shader's number,
 * and parameterValueText prints stored bytes back. Booleans and integers take one 32-bit integer,
 * and the other types one 32-bit float per component. Every write goes through memcpy, so the
 * destination needs no particular alignment.
 */
#include "hosting/parameter_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vantrel_host.h"

namespace {

// Accepts from minimum to maximum comma-separated numbers. out must hold maximum floats, and slots
// past count keep their earlier values; that is how a colour's default alpha survives.
bool parseFloats(std::string_view text, std::size_t minimum, std::size_t maximum, float* out,
                 std::size_t& count) {
    const std::vector<std::string_view> parts = splitOn(text, ',');
    if (parts.size() < minimum || parts.size() > maximum) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        double v;
        if (!parseNumber(parts[i], v)) return false;
        out[i] = float(v);
    }
    count = parts.size();
    return true;
}

}  // namespace

void writeParameterValue(const DeclaredField& field, std::string_view text, void* destination) {
    // Builds the error rather than throwing it, so each case throws it with its own hint; "an"
    // goes only before the integer type's name.
    const auto fail = [&](const std::string& expected) {
        return RequestError("parameter '" + field.name + "' is " +
                            (field.type == FieldType::kInteger ? "an " : "a ") +
                            nameOf(field.type) + ": '" + std::string(text) + "' is not one (" +
                            expected + ")");
    };
    switch (field.type) {
        case FieldType::kBoolean: {
            int32_t v;
            // Matching is exact and case-sensitive: "True" or " 1" is rejected.
            if (text == "1" || text == "true" || text == "on" || text == "yes") {
                v = 1;
            } else if (text == "0" || text == "false" || text == "off" || text == "no") {
                v = 0;
            } else {
                throw fail("use true/false, on/off, yes/no or 1/0");
            }
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kInteger: {
            std::string_view digits = text;
            // from_chars takes no leading plus, so one is dropped here: "+12" gives 12, while
            // "++12" or "+-1" still fail.
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            int32_t v = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // An out-of-range value sets an error, and trailing text leaves end short, so
            // "3000000000" and "12a" both fail.
            if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
                throw fail("a whole number between -2147483648 and 2147483647");
            }
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kScalar: {
            double v;
            if (!parseNumber(text, v)) throw fail("a number");
            const float f = float(v);
            std::memcpy(destination, &f, sizeof f);
            return;
        }
        case FieldType::kVector: {
            float v[3];
            std::size_t count;
            if (!parseFloats(text, 3, 3, v, count)) throw fail("three numbers X,Y,Z");
            std::memcpy(destination, v, sizeof v);
            return;
        }
        case FieldType::kColor: {
            float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            std::size_t count;
            // Three numbers leave alpha at the 1 it starts with: "1,0.5,0" stores 1, 0.5, 0, 1.
            if (!parseFloats(text, 3, 4, v, count)) throw fail("R,G,B or R,G,B,A");
            std::memcpy(destination, v, sizeof v);
            return;
        }
    }
}

void writeNumberAs(FieldType type, double value, void* destination) {
    switch (type) {
        case FieldType::kBoolean: {
            // NaN compares unequal to 0, so it becomes true.
            const int32_t v = value != 0.0 ? 1 : 0;
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kInteger: {
            // nearbyint uses the current rounding mode, by default ties to even, so 2.5 gives 2.
            // Clamping before the cast keeps out-of-range values defined, so 3e9 gives INT32_MAX;
            // r == r fails only for NaN, which becomes 0.
            const double r = std::nearbyint(value);
            const int32_t v = r >= 2147483647.0    ? INT32_MAX
                              : r <= -2147483648.0 ? INT32_MIN
                              : r == r             ? int32_t(r)
                                                   : 0;
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kScalar: {
            const float v = float(value);
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kVector: {
            const Vector v{float(value), float(value), float(value)};
            std::memcpy(destination, &v, sizeof v);
            return;
        }
        case FieldType::kColor: {
            const Color v{float(value), float(value), float(value), 1.0f};
            std::memcpy(destination, &v, sizeof v);
            return;
        }
    }
}

std::string parameterValueText(FieldType type, const void* source) {
    const auto* bytes = static_cast<const char*>(source);
    if (type == FieldType::kBoolean || type == FieldType::kInteger) {
        int32_t v;
        std::memcpy(&v, bytes, sizeof v);
        return std::to_string(v);
    }
    std::string text;
    // The floats lie one after another, 4 bytes apart, componentCount(type) of them.
    for (int c = 0; c < componentCount(type); ++c) {
        float v;
        std::memcpy(&v, bytes + 4 * c, sizeof v);
        char number[32];
        // to_chars with no precision writes the shortest text that reads back to the same float;
        // 32 characters hold any float.
        char* end = std::to_chars(number, number + sizeof number, v).ptr;  // the shortest
        if (c) text += ',';
        text.append(number, std::size_t(end - number));
    }
    return text;
}
