/*
 * Builds SimOptions from "key=value" items through one table that maps each key to a help text and
 * a setter. parseSimOptions splits the text at commas and at the first '=', then hands each pair
 * to applySimOption. applySimOption looks the key up and lets the setter check and store the
 * value. Every rejected value goes through bad(), so each message names both the key and the
 * value. simOptionsHelp walks the same table, so the help lists exactly the accepted keys, sorted
 * as the map orders them.
 */
#include "sim/SimOptions.h"

#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace servoprog::sim {
namespace {

// Always throws; the message reads "simulator option KEY=VALUE: WHY".
[[noreturn]] void bad(std::string_view key, std::string_view value, std::string_view why) {
    throw std::invalid_argument("simulator option " + std::string(key) + "=" + std::string(value) + ": " +
                                std::string(why));
}

// from_chars accepts no sign, spaces or "0x" prefix, and the whole value must be used. So "1A" in
// base 10 and "0x12" in base 16 are rejected, and so is "256" when max is 255. A value too large
// for unsigned long also fails, through the error code.
unsigned long parseNumber(std::string_view key, std::string_view value, int base, unsigned long max) {
    unsigned long n = 0;
    const auto* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, n, base);
    if (value.empty() || ec != std::errc() || ptr != end || n > max)
        bad(key, value, base == 16 ? "expected a hexadecimal number" : "expected a number up to " + std::to_string(max));
    return n;
}

template <std::size_t N>
std::array<std::uint8_t, N> parseHexBytes(std::string_view key, std::string_view value) {
    // The length is checked before any digit. For N = 3, "010602" becomes {0x01, 0x06, 0x02},
    // while "1062" is rejected. Each pair is parsed separately with a limit of 0xFF.
    if (value.size() != 2 * N) bad(key, value, "expected " + std::to_string(N) + " bytes as " + std::to_string(2 * N) + " hex digits");
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::uint8_t>(parseNumber(key, value.substr(2 * i, 2), 16, 0xFF));
    return out;
}

ServoKind parseModel(std::string_view key, std::string_view value) {
    // "none" selects an empty socket, which matches ServoKind::None.
    static const std::map<std::string_view, ServoKind> kinds{
        {"850", ServoKind::M850}, {"855", ServoKind::M855}, {"760", ServoKind::M760}, {"none", ServoKind::None}};
    auto it = kinds.find(value);
    if (it == kinds.end()) bad(key, value, "expected 850, 855, 760 or none");
    return it->second;
}

// "2020-07-15" or "2020/7/15": stored as day, month, year - 2000.
std::array<std::uint8_t, 3> parseDate(std::string_view key, std::string_view value) {
    // Splits at either separator, so "2020-7/15" is accepted too. An empty field, as in
    // "2020--15", reaches parseNumber empty and is rejected there.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == '-' || value[i] == '/') {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3) bad(key, value, "expected YEAR-MONTH-DAY");
    // The cap of 2255, together with the check below, keeps year - 2000 within one byte.
    const auto year = parseNumber(key, parts[0], 10, 2255);
    if (year < 2000) bad(key, value, "the year must be 2000 to 2255");
    // Day and month are bounded only to 0-255. "2020-7-15" gives {15, 7, 20}, matching the day,
    // month, year order of SimOptions::date.
    return {static_cast<std::uint8_t>(parseNumber(key, parts[2], 10, 255)),
            static_cast<std::uint8_t>(parseNumber(key, parts[1], 10, 255)), static_cast<std::uint8_t>(year - 2000)};
}

// Upper limit for the "adapters" key.
constexpr unsigned kMaxSimAdapters = 16;

struct Key {
    std::string_view help;
    std::function<void(SimOptions&, std::string_view key, std::string_view value)> apply;
};

// The table is built on the first call and shared after that, by parsing and by the help text
// alike.
const std::map<std::string_view, Key>& keys() {
    static const std::map<std::string_view, Key> table{
        {"model", {"servo in the adapter: 850, 855, 760 or none (default 850)",
                   [](SimOptions& o, auto k, auto v) { o.servo = parseModel(k, v); }}},
        {"mode", {"adapter mode at power-up, 0-255 (default 6, the servo mode)",
                  [](SimOptions& o, auto k, auto v) { o.adapterMode = static_cast<std::uint8_t>(parseNumber(k, v, 10, 255)); }}},
        {"product", {"USB product string, no commas (default \"Servo Programmer 1.1\")",
                     [](SimOptions& o, auto, auto v) { o.product = std::string(v); }}},
        {"vid", {"USB vendor ID, 4 hex digits (default 0471)",
                 [](SimOptions& o, auto k, auto v) { o.vendorId = static_cast<std::uint16_t>(parseNumber(k, v, 16, 0xFFFF)); }}},
        {"pid", {"USB product ID, 4 hex digits (default 13AA)",
                 [](SimOptions& o, auto k, auto v) { o.productId = static_cast<std::uint16_t>(parseNumber(k, v, 16, 0xFFFF)); }}},
        {"fw", {"servo firmware version, 3 bytes as 6 hex digits (default 010602)",
                [](SimOptions& o, auto k, auto v) { o.firmware = parseHexBytes<3>(k, v); }}},
        {"boot", {"bootloader version, 4 characters (default V1.0)",
                  [](SimOptions& o, auto k, auto v) {
                      // Only the length is checked, not the leading "V" noted in SimOptions.
                      if (v.size() != 4) bad(k, v, "expected 4 characters");
                      o.bootVersion = std::string(v);
                  }}},
        {"module", {"bootloader module identification, 2 bytes as 4 hex digits (default 0102)",
                    [](SimOptions& o, auto k, auto v) { o.moduleId = parseHexBytes<2>(k, v); }}},
        {"name", {"servo name stored in the parameter block, up to 8 characters",
                  [](SimOptions& o, auto k, auto v) {
                      // Eight characters is the size of the name field, block bytes 64..71.
                      if (v.size() > 8) bad(k, v, "at most 8 characters");
                      o.name = std::string(v);
                  }}},
        {"date", {"manufacture date YEAR-MONTH-DAY (default 2020-7-15)",
                  [](SimOptions& o, auto k, auto v) { o.date = parseDate(k, v); }}},
        {"block", {"the servo's parameter block at start, 95 bytes as 190 hex digits (default: its factory block)",
                   [](SimOptions& o, auto k, auto v) { o.block = parseHexBytes<kParameterBlockSize>(k, v); }}},
        {"noservo", {"identity reply with no servo: model0 (status 1, model 0), status0 or error",
                     [](SimOptions& o, auto k, auto v) {
                         static const std::map<std::string_view, NoServoReply> m{
                             {"model0", NoServoReply::Model0}, {"status0", NoServoReply::Status0}, {"error", NoServoReply::Error}};
                         auto it = m.find(v);
                         if (it == m.end()) bad(k, v, "expected model0, status0 or error");
                         o.noServo = it->second;
                     }}},
        {"challenge", {"bootloader's reply to the challenge, 22 bytes as 44 hex digits (default: random)",
                       [](SimOptions& o, auto k, auto v) { o.challengeReply = parseHexBytes<22>(k, v); }}},
        {"seed", {"seed of the simulator's random numbers (default 1)",
                  [](SimOptions& o, auto k, auto v) { o.seed = static_cast<std::uint32_t>(parseNumber(k, v, 10, 0xFFFFFFFFul)); }}},
        {"unplug-after", {"the adapter goes away right after answering the N-th request (0 = never)",
                          [](SimOptions& o, auto k, auto v) { o.unplugAfter = static_cast<unsigned>(parseNumber(k, v, 10, 1u << 30)); }}},
        {"silent-after", {"no reply to any request after N exchanges (0 = never)",
                          [](SimOptions& o, auto k, auto v) { o.silentAfter = static_cast<unsigned>(parseNumber(k, v, 10, 1u << 30)); }}},
        {"silent-wait", {"in-process adapter: a read waits N ms for a reply that never comes (default 0: fails at once)",
                         [](SimOptions& o, auto k, auto v) { o.silentWaitMs = static_cast<unsigned>(parseNumber(k, v, 10, 3600000)); }}},
        {"adapters", {"in-process adapter: N alike adapters on the bus, serial numbers SIM1 to SIMN (default 1)",
                      [](SimOptions& o, auto k, auto v) {
                          // The parse allows 0-16 and the next line rejects 0, so the accepted
                          // range is 1-16.
                          o.adapters = static_cast<unsigned>(parseNumber(k, v, 10, kMaxSimAdapters));
                          if (o.adapters == 0) bad(k, v, "at least 1");
                      }}},
        {"flip", {"OFFSET:MASK - the servo stores parameter byte OFFSET (0-94) XOR MASK (hex) on every write",
                  [](SimOptions& o, auto k, auto v) {
                      // The split is at the first colon, so "1:2:3" leaves "2:3" as the mask,
                      // which parseNumber rejects.
                      const auto colon = v.find(':');
                      if (colon == std::string_view::npos) bad(k, v, "expected OFFSET:MASK");
                      // The offset is decimal and bounded to the last index of the 95-byte block,
                      // while the mask is hex. For example, "10:ff" gives offset 10 and mask 0xFF.
                      const auto offset = parseNumber(k, v.substr(0, colon), 10, 94);
                      const auto mask = parseNumber(k, v.substr(colon + 1), 16, 0xFF);
                      o.flip = std::pair{static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(mask)};
                  }}},
    };
    return table;
}

}  // namespace

// Empty items are skipped, so "model=855,,mode=0," parses. A later item overwrites an earlier one
// with the same key. A value cannot hold a comma here, but it can hold '=', because only the first
// '=' splits.
SimOptions parseSimOptions(std::string_view text) {
    SimOptions options;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const auto item = text.substr(start, end - start);
        // When the last item ends the text, start becomes size + 1 and the loop ends.
        start = end + 1;
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string_view::npos)
            throw std::invalid_argument("simulator option '" + std::string(item) + "' has no value (expected key=value)");
        applySimOption(options, item.substr(0, eq), item.substr(eq + 1));
    }
    return options;
}

void applySimOption(SimOptions& options, std::string_view key, std::string_view value) {
    auto it = keys().find(key);
    if (it == keys().end()) throw std::invalid_argument("unknown simulator option '" + std::string(key) + "'");
    it->second.apply(options, key, value);
}

std::string simOptionsHelp() {
    std::string text;
    for (const auto& [key, entry] : keys()) {
        text += "  ";
        text += key;
        // Pads each key to a 14-column field. A key of 14 or more characters still gets one space;
        // "unplug-after", with 12 characters, gets two.
        text.append(key.size() < 14 ? 14 - key.size() : 1, ' ');
        text += entry.help;
        text += '\n';
    }
    return text;
}

}  // namespace servoprog::sim
