// Lists of names and numbers as messages give them: "hitColor, frontDistance, backDistance",
// "0.028".
#pragma once

#include <string>
#include <vector>

std::string joinedNames(const std::vector<std::string>& names);

// The names `nameOf` gives the items, joined.
template <class Items, class NameOf>
std::string joinedNames(const Items& items, NameOf nameOf) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(nameOf(item));
    return joinedNames(names);
}

// Alternatives as a sentence gives them: "none, rle, zips, zip or piz".
std::string alternatives(const std::vector<std::string>& names);

// A number as messages and help texts write it: the shortest of %g, "0.028", "1e+06".
std::string messageNumber(double v);
