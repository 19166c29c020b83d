/*
 * Replays the order in which the shader must read its parameters and call the host, and checks
 * that order against the logged host calls one event at a time. OrderCheck::run takes each branch
 * from the value the shader would have read, so the expected sequence follows the host's own
 * answers. Every step goes through take, which consumes the next event and compares its call,
 * parameter offset, current primitive and intersection point with a StateAtCall. Only the first
 * failure is kept; after it take consumes nothing, and leftover events are reported only when
 * nothing failed earlier.
 */
#include "call_order_check.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <sstream>

namespace {

using fuzzhost::Call;
using fuzzhost::Event;

// Compares bytes, not values, so a NaN matches the same NaN bits while 0 and -0 differ.
bool sameBytes(const Vector& a, const Vector& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
Vector negated(const Vector& v) {
    return {-v.x, -v.y, -v.z};
}

std::string describe(const Event& event) {
    std::ostringstream text;
    text << fuzzhost::nameOf(event.call);
    // Appends the offset the same way take builds its wanted name, so the two sides of a mismatch
    // message read alike.
    if (event.call == Call::mi_phen_eval) text << "@" << event.parameterOffset;
    return text.str();
}

// What the render state must look like at one host call.
struct StateAtCall {
    // True: the host must see a null primitive at this call; false: it must see the entry state's
    // primitive.
    bool primitiveCleared;
    const Vector* point;  // null: not fixed here (a ray's origin)
};

class OrderCheck {
   public:
    OrderCheck(const Scenario& scenario, const RenderState& entry, const std::vector<Event>& log)
        : scenario_(scenario), entry_(entry), log_(log) {}

    std::string run() {
        // Before any trace the state must be exactly as the shader received it.
        const StateAtCall asReceived{false, &entry_.point};
        const bool useInputPoint =
            read<int32_t>(offsetof(ProbeParameters, useInputPoint), asReceived) != 0;
        if (useInputPoint) {
            read<Vector>(offsetof(ProbeParameters, inputNormal), asReceived);
            read<Vector>(offsetof(ProbeParameters, inputPoint), asReceived);
            call(Call::mi_point_from_camera, asReceived);
            call(Call::mi_normal_from_camera, asReceived);
        }
        const float offset = read<float>(offsetof(ProbeParameters, startOffset), asReceived);
        const bool applied = std::fabs(offset) > 0.0f;  // zero of either sign and NaN: not applied

        const Vector* frontOrigin = &entry_.point;
        const Event* frontTrace = nullptr;
        if (read<int32_t>(offsetof(ProbeParameters, traceFront), {applied, &entry_.point})) {
            frontTrace =
                call(Call::mi_trace_reflection, {applied, applied ? nullptr : &entry_.point});
            // The traceBack read must then see the same point the front trace was made from.
            if (frontTrace && applied) frontOrigin = &frontTrace->statePoint;
        }
        if (read<int32_t>(offsetof(ProbeParameters, traceBack), {applied, frontOrigin})) {
            const Event* backTrace =
                call(Call::mi_trace_reflection, {applied, applied ? nullptr : &entry_.point});
            // Checked only when both traces matched; the back direction must be the byte-exact
            // negation, sign bits included.
            if (frontTrace && backTrace &&
                !sameBytes(backTrace->direction, negated(frontTrace->direction))) {
                fail("the back ray is not cast against the front ray's direction");
            }
        }

        // After the traces the point must be back at its entry value, while the primitive stays
        // cleared whenever the offset was applied.
        const StateAtCall afterTraces{applied, &entry_.point};
        if (read<int32_t>(offsetof(ProbeParameters, useCutoff), afterTraces)) {
            read<float>(offsetof(ProbeParameters, frontCutoff), afterTraces);
            read<float>(offsetof(ProbeParameters, backCutoff), afterTraces);
        }
        const bool normalize =
            read<int32_t>(offsetof(ProbeParameters, normalizeDistances), afterTraces) != 0;
        const bool clamp =
            read<int32_t>(offsetof(ProbeParameters, clampDistances), afterTraces) != 0;
        if (normalize || clamp) {
            read<float>(offsetof(ProbeParameters, frontRange), afterTraces);
            read<float>(offsetof(ProbeParameters, backRange), afterTraces);
        }
        const int32_t space = read<int32_t>(offsetof(ProbeParameters, outputSpace), afterTraces);
        if (isNamedOutputSpace(space)) {
            const ByTransformKind<Call> t = transformFunctionsInto(space);
            // Five transforms in this order: point, vector, normal, then vector twice.
            for (Call c : {t.point, t.vector, t.normal, t.vector, t.vector}) call(c, afterTraces);
        }

        // Skipped after a failure, because take stops consuming events once one is recorded.
        if (failure_.empty() && next_ < log_.size()) {
            fail("a host call after the last one: " + describe(log_[next_]));
        }
        return failure_;
    }

   private:
    // The value the shader reads for the field at `offset`: through mi_phen_eval when the field
    // is connected (the block's own value when the host gives no address), else from the block.
    template <class T>
    T read(std::size_t offset, StateAtCall expected) {
        T value;
        std::memcpy(&value, scenario_.fieldBytes(offset), sizeof value);
        // An unconnected field is read straight from the block and consumes no log event.
        if (!scenario_.connected(offset)) return value;
        const Event* event = take(Call::mi_phen_eval, expected, offset);
        // On a mismatch take returns null and the block's value is kept, so run can go on.
        if (event && !event->answeredNoAddress) std::memcpy(&value, event->answer, sizeof value);
        return value;
    }

    // Offset -1 matches the default parameterOffset of events that are not mi_phen_eval.
    const Event* call(Call expected, StateAtCall state) { return take(expected, state, -1); }

    const Event* take(Call expected, StateAtCall state, std::ptrdiff_t offset) {
        if (!failure_.empty()) return nullptr;
        std::ostringstream wanted;
        wanted << fuzzhost::nameOf(expected);
        if (offset >= 0) wanted << "@" << offset;
        if (next_ >= log_.size()) {
            fail("missing host call " + wanted.str());
            return nullptr;
        }
        // The event is consumed even when it turns out not to match.
        const Event& event = log_[next_++];
        if (event.call != expected || event.parameterOffset != offset) {
            fail("expected " + wanted.str() + ", the host saw " + describe(event));
            return nullptr;
        }
        const void* primitive = state.primitiveCleared ? nullptr : entry_.primitive;
        if (event.statePrimitive != primitive) {
            fail("wrong current primitive at " + wanted.str());
        } else if (state.point && !sameBytes(event.statePoint, *state.point)) {
            fail("wrong intersection point at " + wanted.str());
        } else if (event.outputIsInput) {
            fail("one vector passed as input and output of " + wanted.str());
        }
        // Returned even when a state check failed, so run keeps following the host's answers.
        return &event;
    }

    void fail(const std::string& what) {
        if (failure_.empty()) failure_ = what;
    }

    const Scenario& scenario_;
    const RenderState& entry_;
    const std::vector<Event>& log_;
    std::size_t next_ = 0;
    std::string failure_;
};

}  // namespace

// A fresh checker per call starts at the first event with no failure recorded.
std::string checkCallOrder(const Scenario& scenario, const RenderState& entry,
                           const std::vector<Event>& log) {
    return OrderCheck(scenario, entry, log).run();
}
