/*
 * Turns --channels names into the channels to write. A name selects every channel whose own name
 * or group matches, so a field name picks all of its components. The selection is then read back
 * in frame order, so repeated names add nothing.
 */
#include "frames/output_channels.h"

#include "base/names.h"
#include "base/request_error.h"

std::vector<OutputChannel> outputChannels(const std::vector<FrameChannel>& channels,
                                          const std::vector<std::string>& names, bool half) {
    // With no names every channel starts chosen; otherwise none is until a name matches it.
    std::vector<bool> chosen(channels.size(), names.empty());
    for (const std::string& name : names) {
        bool known = false;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].name == name || channels[c].group == name) {
                chosen[c] = true;
                known = true;
            }
        }
        if (!known) {
            std::vector<std::string> groups;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                // The channels of one group lie next to each other, so listing a group only where
                // it changes names each one once.
                if (c == 0 || channels[c].group != channels[c - 1].group)
                    groups.push_back(channels[c].group);
            }
            throw RequestError("--channels: there is no channel or result '" + name +
                               "' (the results and the renderer's own: " + joinedNames(groups) +
                               ")");
        }
    }
    std::vector<OutputChannel> out;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (chosen[c]) out.push_back({c, half && channels[c].halfIsEnough});
    }
    return out;
}
