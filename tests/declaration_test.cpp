// The declaration file beside the plug-in lays out exactly the blocks the shader reads and writes.
#include "declaration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "probe_records.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::size_t>>;  // name, offset

// Reduces each declared field to its name and offset, so that comparing whole lists also checks
// order and count; the unit flag is checked on its own below.
Fields namesAndOffsets(const std::vector<DeclaredField>& fields) {
    Fields out;
    for (const DeclaredField& f : fields) out.emplace_back(f.name, f.offset);
    return out;
}

TEST(Declaration, MatchesTheBlocksTheShaderUses) {
    // Reads the declaration file that sits beside the built plug-in, so the test fails if the
    // shipped file and the compiled structs drift apart.
    const Declaration d = readDeclaration(VANTREL_DECLARATION_PATH);
    EXPECT_EQ(d.shader, "vantrel");
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.parameterSize, sizeof(ProbeParameters));
    EXPECT_EQ(d.resultSize, sizeof(ProbeResult));
    // Listed in block order, since the comparison is of the whole list in order; the four spares
    // have no member to take an offset from, so their byte offsets are written out in 4-byte steps
    // from 8 to 20.
    const Fields parameters = {
        {"traceFront", offsetof(ProbeParameters, traceFront)},
        {"traceBack", offsetof(ProbeParameters, traceBack)},
        {"spare0", 8},
        {"spare1", 12},
        {"spare2", 16},
        {"spare3", 20},
        {"outputSpace", offsetof(ProbeParameters, outputSpace)},
        {"startOffset", offsetof(ProbeParameters, startOffset)},
        {"frontRange", offsetof(ProbeParameters, frontRange)},
        {"backRange", offsetof(ProbeParameters, backRange)},
        {"frontCutoff", offsetof(ProbeParameters, frontCutoff)},
        {"backCutoff", offsetof(ProbeParameters, backCutoff)},
        {"normalizeDistances", offsetof(ProbeParameters, normalizeDistances)},
        {"clampDistances", offsetof(ProbeParameters, clampDistances)},
        {"useCutoff", offsetof(ProbeParameters, useCutoff)},
        {"useInputPoint", offsetof(ProbeParameters, useInputPoint)},
        {"inputNormal", offsetof(ProbeParameters, inputNormal)},
        {"inputPoint", offsetof(ProbeParameters, inputPoint)},
    };
    const Fields results = {
        {"hitColor", offsetof(ProbeResult, hitColor)},
        {"frontDistance", offsetof(ProbeResult, frontDistance)},
        {"backDistance", offsetof(ProbeResult, backDistance)},
        {"signedDistance", offsetof(ProbeResult, signedDistance)},
        {"hitPoint", offsetof(ProbeResult, hitPoint)},
        {"hitVector", offsetof(ProbeResult, hitVector)},
        {"hitNormal", offsetof(ProbeResult, hitNormal)},
        {"hitDerivU", offsetof(ProbeResult, hitDerivU)},
        {"hitDerivV", offsetof(ProbeResult, hitDerivV)},
    };
    // A whole-list comparison: an extra, missing, renamed or reordered field fails here, not only
    // a wrong offset.
    EXPECT_EQ(namesAndOffsets(d.parameters), parameters);
    EXPECT_EQ(namesAndOffsets(d.results), results);
    // The vectors the shader makes unit length, and only those, are declared so.
    for (const DeclaredField& f : d.results) {
        const bool unit = f.name == "hitNormal" || f.name == "hitDerivU" || f.name == "hitDerivV";
        EXPECT_EQ(f.unit, unit) << f.name;
    }
}

// "unit" is accepted only as the last word of a result vector line; a scalar, a parameter, the
// misspelling "units" or a trailing extra word must each throw DeclarationError.
TEST(Declaration, RefusesAUnitThatIsNotAResultVector) {
    const char* head = "shader s\nversion 1\n";
    EXPECT_TRUE(
        parseDeclaration(std::string(head) + "result vector n unit\n", "t").results[0].unit);
    for (const char* line : {"result scalar d unit\n", "parameter vector n unit\n",
                             "result vector n units\n", "result vector n unit more\n"}) {
        EXPECT_THROW(parseDeclaration(std::string(head) + line, "t"), DeclarationError) << line;
    }
}

}  // namespace
