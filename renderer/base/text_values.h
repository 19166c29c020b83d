// Numbers and lists as the user writes them on the command line or in a setting.
#pragma once

#include <string_view>
#include <vector>

// Reads a number that is the whole text and nothing else (a leading + allowed; also nan, inf,
// -0); false otherwise.
bool parseNumber(std::string_view text, double& value);

// The pieces of `text` between `separator`s, empty ones included.
std::vector<std::string_view> splitOn(std::string_view text, char separator);
