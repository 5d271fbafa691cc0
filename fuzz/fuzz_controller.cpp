// The controller (the window's logic) over an adapter whose every reply and
// every failed write or read comes from the fuzz input; see controller/Wire.h
// for the input format and controller/Session.h for what is checked.
// Seeds: fuzz/make_controller_seeds.cpp records real sessions with the
// simulated adapter in the same format.
#include <cstddef>
#include <cstdint>

#include "ScratchFolder.h"
#include "controller/Session.h"

namespace {
struct Fixture {
    servoprog::fuzz::ScratchFolder scratch;
    servoprog::fuzz::FirmwareFixture firmware{scratch.path()};
};
const Fixture& fixture() {
    static const Fixture f;
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    servoprog::fuzz::FuzzWire wire(data, size);
    servoprog::fuzz::Session session(wire, fixture().firmware, fixture().scratch.path());
    session.run();
    return 0;
}
