// What a simulated adapter looks like: its product string, its mode, the servo
// in it and that servo's bootloader. Parsed from the text after "sim:" in a
// device URI and from servosim's --options, e.g.
//   model=855,mode=0,product=Servo Programmer 1.2,fw=010602,boot=V1.0,module=0102
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/params/ParameterBlock.h"

namespace servoprog::sim {

using params::ParameterBlock;
using params::kParameterBlockSize;

// The servo models the simulated adapter can hold. None = empty socket.
enum class ServoKind { None, M850, M855, M760 };

// What the adapter answers to an identity request while no servo is plugged.
enum class NoServoReply {
    Model0,   // status 1, error 0, model code 0 (a servo the tool does not know)
    Status0,  // status 0: the request failed
    Error,    // status 1 with a non-zero error byte
};

struct SimOptions {
    ServoKind servo = ServoKind::M850;
    std::uint8_t adapterMode = 6;
    std::string product = "Servo Programmer 1.1";
    std::uint16_t vendorId = 0x0471;
    std::uint16_t productId = 0x13AA;
    std::array<std::uint8_t, 3> firmware{0x01, 0x06, 0x02};
    std::string bootVersion = "V1.0";                // "V" and three characters
    std::array<std::uint8_t, 2> moduleId{0x01, 0x02};  // last two bytes of the version reply
    std::optional<std::string> name;                 // servo name (block 64..71); model default if unset
    std::array<std::uint8_t, 3> date{15, 7, 20};     // day, month, year - 2000 (block 48..50)
    std::optional<ParameterBlock> block;             // the servo's block at start; else its factory block
    NoServoReply noServo = NoServoReply::Model0;
    std::optional<std::array<std::uint8_t, 22>> challengeReply;  // else drawn from `seed`
    std::uint32_t seed = 1;
    // Faults that make sense from a command line (servosim, sim: URIs).
    unsigned unplugAfter = 0;   // the adapter goes away right after answering request N (0 = never)
    unsigned silentAfter = 0;   // no reply to any request after this many exchanges (0 = never)
    // In-process adapter only: how long a read waits for a reply that never
    // comes, as a real transport's timeout would hold its caller (0 = the read
    // fails at once). Pulling the adapter out ends the wait, as it ends a HID read.
    unsigned silentWaitMs = 0;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> flip;  // stored byte offset, XOR mask
    // In-process controller only: this many adapters on the bus, alike but for
    // their serial numbers (SIM1, SIM2, ...), each with a servo of its own.
    unsigned adapters = 1;
};

// Parses "key=value,key=value". Throws std::invalid_argument naming the bad
// key or value. An empty text gives the defaults.
SimOptions parseSimOptions(std::string_view text);

// Sets one key of `options` as parseSimOptions would (the value may hold commas).
void applySimOption(SimOptions& options, std::string_view key, std::string_view value);

// One line per key, for --help texts.
std::string simOptionsHelp();

}  // namespace servoprog::sim
