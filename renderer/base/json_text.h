// JSON text for other programs (a farm, scripts): a summary of a job, the files it would write.
// Objects are built member by member, in order; values are written as they are added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A string as a JSON string: quoted, with quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text);
// A number as JSON has it: the shortest text that reads back to the same double; null when it is
// not finite.
std::string jsonNumber(double value);

class JsonObject {
   public:
    JsonObject& raw(std::string_view key, const std::string& json);
    JsonObject& text(std::string_view key, std::string_view value) {
        return raw(key, jsonString(value));
    }
    JsonObject& number(std::string_view key, double value) { return raw(key, jsonNumber(value)); }
    JsonObject& integer(std::string_view key, int64_t value) {
        return raw(key, std::to_string(value));
    }
    JsonObject& boolean(std::string_view key, bool value) {
        return raw(key, value ? "true" : "false");
    }
    std::string str() const { return "{" + members_ + "}"; }

   private:
    std::string members_;
};

// An array of JSON values, each already JSON text.
std::string jsonArray(const std::vector<std::string>& items);
