// Lists of names as messages give them: "hitColor, frontDistance, backDistance".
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
