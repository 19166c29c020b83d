// A module that holds the binding layer exactly as the plug-in does, and shows the tests what the
// plug-in keeps hidden: the address of every forwarder and the entries of hostFunctionSlots.
// miSetModuleHandle is exported by the binding layer itself.
#include "forwarder_directory.h"
#include "host_function_slots.h"
#include "vantrel_export.h"

extern "C" {

VANTREL_EXPORT const ForwarderAddress* vantrelProbeForwarders() {
    return kForwarders;
}

VANTREL_EXPORT std::atomic<void*>* vantrelProbeSlots() {
    return hostFunctionSlots;
}

}  // extern "C"
