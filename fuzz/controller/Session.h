// One session of the window's logic over the fake adapter: the adapter's
// product string, then up to 32 actions (arrival, poll tick, Read, Write,
// Default, firmware update, unplug, write check), each chosen by a control
// byte. After each command the target checks that it reported success only
// when every acknowledgement it got was what the flow asks for:
//
//   Read     identity and block chunks all answered, status != 0, error 0
//   Write    the block read first likewise; every write chunk answered with
//            status != 0; the chunks carry the whole block the flow holds
//   Default  its request written and answered with status != 0, error 0
//            and the servo's "done" byte
//   update   the version request answered ("V", not too old), the challenge
//            written and answered, and every frame written and acknowledged
//            with 0x55 (erase) or its record's checksum, all frames of the
//            firmware in their order, each carrying its line's bytes
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FakeAdapter.h"
#include "FuzzCheck.h"
#include "RecordingView.h"
#include "Wire.h"
#include "core/flows/Controller.h"
#include "core/crypto/TXAes.h"
#include "core/firmware/BootFrames.h"
#include "core/flows/FirmwareUpdate.h"
#include "core/link/Clock.h"
#include "core/params/EditorModel.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::fuzz {

// The firmware the update sends: made once, encrypted with the build's key.
struct FirmwareFixture {
    static constexpr const char* kModuleName = "FUZZSERV";
    static constexpr std::array<std::uint8_t, 2> kModuleId{0x01, 0x02};

    struct Frame {
        std::uint8_t tag;
        std::vector<std::uint8_t> bytes;  // what follows the tag, up to the frame's end
        std::uint8_t ack;
    };
    std::vector<Frame> frames;  // in the order they must go out
    std::string path;           // the .sfw file

    explicit FirmwareFixture(const std::filesystem::path& folder) {
        std::string text = "@0102" + std::string(kModuleName) + "\r\n";
        const auto hex = [](unsigned b) {
            static const char* digits = "0123456789ABCDEF";
            return std::string{digits[(b >> 4) & 15], digits[b & 15]};
        };
        const auto erase = [&](std::uint8_t a, std::uint8_t b) {
            text += "$" + hex(a) + hex(b) + "\r\n";
            frames.push_back({firmware::kEraseFrameTag, {a, b}, firmware::kEraseAck});
        };
        const auto record = [&](unsigned address, std::size_t count) {
            std::vector<std::uint8_t> pairs{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(address >> 8),
                                            static_cast<std::uint8_t>(address), 0};
            for (std::size_t i = 0; i < count; ++i) pairs.push_back(static_cast<std::uint8_t>(0x30 + 7 * i + address));
            unsigned sum = 0;
            std::string line = ":";
            for (auto p : pairs) {
                sum += p;
                line += hex(p);
            }
            const auto checksum = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
            text += line + hex(checksum) + "\r\n";
            // The frame carries LL, address, type and data, as far as it reaches.
            if (pairs.size() > firmware::kFrameSize - 1) pairs.resize(firmware::kFrameSize - 1);
            frames.push_back({firmware::kRecordFrameTag, pairs, checksum});
        };
        erase(0x00, 0x10);
        record(0x0000, 16);
        record(0x0010, 17);
        record(0x0021, 3);
        erase(0x00, 0x20);
        record(0x0030, 4);
        text += ":00000001FF\r\n";

        const auto plain = (folder / "firmware.txt").string();
        path = (folder / "firmware.sfw").string();
        {
            std::FILE* out = std::fopen(plain.c_str(), "wb");
            FUZZ_CHECK(out != nullptr, "the firmware text can be written");
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        crypto::TXAes aes;
        aes.setKeyLength(16);
        std::array<std::uint8_t, 16> key;
        key.fill(build::kFirmwareKeyByte);
        FUZZ_CHECK(aes.encryptFile(plain, path, key.data()), "the firmware file can be made");
    }
};

class Session {
public:
    Session(Wire& wire, const FirmwareFixture& firmware, const std::filesystem::path& scratch)
        : wire_(wire), firmware_(firmware), devices_(wire) {
        controller_.start();
        controller_.firmwareUpdate().setRandomSource(&random_);
        controller_.firmwareUpdate().setTempParent(scratch);
    }
    ~Session() { controller_.shutDown(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run() {
        std::string product;
        const std::size_t length = wire_.control() % 32;
        for (std::size_t i = 0; i < length; ++i) product.push_back(static_cast<char>(wire_.control()));
        devices_.setProduct(product);
        for (int step = 0; step < 32 && !wire_.exhausted(); ++step) act(wire_.control());
    }

    // The success lines of the commands, in order (the seed maker checks its seeds with them).
    std::vector<std::string> successes;

private:
    enum Action : std::uint8_t { Arrive, Poll, Read, Write, Default, Update, Unplug, VerifyWrite, kActionCount };

    void act(std::uint8_t choice) {
        const std::size_t firstEvent = devices_.events.size();
        view_.log.clear();
        switch (choice % kActionCount) {
        case Arrive: controller_.adapterArrived(devices_.info()); break;
        case Poll: controller_.pollTick(); break;
        case Read: {
            const auto outcome = controller_.readSettings();
            checkSaid(outcome == flows::ReadOutcome::Ok, "Success read parameter!");
            if (outcome == flows::ReadOutcome::Ok) checkRead(firstEvent);
            break;
        }
        case Write: {
            const auto outcome = controller_.writeSettings();
            checkSaid(outcome == flows::WriteOutcome::Ok, "Success write parameter!");
            if (outcome == flows::WriteOutcome::Ok) checkWrite(firstEvent);
            break;
        }
        case Default: {
            const auto outcome = controller_.restoreDefaults();
            checkSaid(outcome == flows::DefaultOutcome::Ok, "Success to default!");
            if (outcome == flows::DefaultOutcome::Ok) checkDefault(firstEvent);
            break;
        }
        case Update: update(firstEvent); break;
        case Unplug: controller_.adapterUnplugged(devices_.info()); break;
        case VerifyWrite: controller_.verifyWrite(); break;
        }
    }

    // The command's success line is shown exactly when it reports success.
    void checkSaid(bool success, std::string_view line) {
        bool said = false;
        for (const auto& l : view_.log) said = said || l == line;
        FUZZ_CHECK(said == success, "the success line is shown exactly when the outcome is success");
        if (success) successes.emplace_back(line);
    }

    // The events of a command as request/reply pairs; every one must have gone through.
    std::vector<std::pair<link::Report, link::Report>> exchanges(std::size_t firstEvent) const {
        std::vector<std::pair<link::Report, link::Report>> pairs;
        const auto& events = devices_.events;
        for (std::size_t i = firstEvent; i < events.size(); i += 2) {
            FUZZ_CHECK(events[i].isWrite && events[i].ok, "a successful command had every request written");
            FUZZ_CHECK(i + 1 < events.size() && !events[i + 1].isWrite && events[i + 1].ok,
                       "a successful command had every request answered");
            pairs.emplace_back(events[i].report, events[i + 1].report);
        }
        return pairs;
    }

    static bool good(const link::Report& reply) {
        return reply[link::reply::kStatus] != 0 && reply[link::reply::kError] == 0;
    }

    void checkRead(std::size_t firstEvent) {
        bool identified = false;
        std::size_t blockBytes = 0;
        for (const auto& [request, reply] : exchanges(firstEvent)) {
            FUZZ_CHECK(good(reply), "a successful Read had every chunk answered with status and no error");
            identified = identified || request[1] == link::kCmdIdentify;
            if (request[1] == link::kCmdReadParams) blockBytes += request[4];
        }
        FUZZ_CHECK(identified && blockBytes == params::kParameterBlockSize, "a successful Read read identity and block");
    }

    void checkWrite(std::size_t firstEvent) {
        std::size_t readBytes = 0, writtenBytes = 0;
        const auto& block = controller_.parameterBlock();
        for (const auto& [request, reply] : exchanges(firstEvent)) {
            const std::size_t address = request[2] << 8 | request[3], length = request[4];
            if (request[1] == link::kCmdReadParams) {
                FUZZ_CHECK(good(reply), "the block read before a successful Write was answered with no error");
                FUZZ_CHECK(address == readBytes, "the block is read in order");
                readBytes += length;
            } else {
                FUZZ_CHECK(request[1] == link::kCmdWriteParams, "Write sends block reads and writes only");
                FUZZ_CHECK(reply[link::reply::kStatus] != 0, "every chunk of a successful Write was acknowledged");
                FUZZ_CHECK(address == writtenBytes && address + length <= block.size(), "the block goes out in order");
                for (std::size_t i = 0; i < length; ++i)
                    FUZZ_CHECK(request[link::kBlockHeaderSize + i] == block[address + i], "the chunk carries the block");
                writtenBytes += length;
            }
        }
        FUZZ_CHECK(readBytes == block.size() && writtenBytes == block.size(), "a successful Write moved the whole block");
    }

    void checkDefault(std::size_t firstEvent) {
        const auto pairs = exchanges(firstEvent);
        FUZZ_CHECK(pairs.size() == 1 && pairs[0].first[1] == link::kCmdDefaults, "Default is one request");
        const auto& reply = pairs[0].second;
        FUZZ_CHECK(good(reply) && reply[link::reply::kPayload] == link::kDefaultsDone,
                   "a successful Default was answered with the servo's done byte");
    }

    void update(std::size_t firstEvent) {
        const std::uint8_t answers = wire_.control();
        view_.confirmAnswer = answers & 1;
        view_.openAnswers.clear();
        view_.openAnswers.push_back(answers & 2 ? std::nullopt : std::optional<std::string>(firmware_.path));
        // The adapter may go away while a dialog is open, as in the window.
        view_.onDialog = [this, unplug = (answers & 4) != 0] {
            if (unplug) controller_.adapterUnplugged(devices_.info());
        };
        controller_.updateFirmware();
        view_.onDialog = nullptr;

        bool success = false;
        for (const auto& l : view_.log) success = success || l == "Success Update!";
        if (success) {
            checkUpdate(firstEvent);
            successes.emplace_back("Success Update!");
        }
    }

    // Pairs each request with the read that follows it (the end request's
    // reply may be missing: its outcome does not count).
    void checkUpdate(std::size_t firstEvent) {
        const auto& events = devices_.events;
        const auto replyAfter = [&](std::size_t i) -> const link::Report& {
            FUZZ_CHECK(i + 1 < events.size() && !events[i + 1].isWrite && events[i + 1].ok,
                       "each request of a successful update was answered");
            return events[i + 1].report;
        };
        bool versionOk = false, challengeOk = false;
        firmware::Frame mask{};
        std::size_t frame = 0;
        for (std::size_t i = firstEvent; i < events.size(); ++i) {
            if (!events[i].isWrite) continue;
            const link::Report& request = events[i].report;
            const std::uint8_t command = request[1];
            if (command == link::kCmdBootVersion) {
                FUZZ_CHECK(events[i].ok, "the version request of a successful update was written");
                const auto& reply = replyAfter(i);
                const auto* version = reply.data() + link::reply::kPayload;
                versionOk = good(reply) && version[0] == 'V' && !(version[1] == '0' && version[3] == '2');
                FUZZ_CHECK(versionOk, "a successful update had a bootloader version it may update");
            } else if (command == link::kCmdBootChallenge) {
                FUZZ_CHECK(events[i].ok, "the challenge of a successful update was written");
                const auto& reply = replyAfter(i);
                FUZZ_CHECK(good(reply), "the challenge of a successful update was answered");
                for (std::size_t k = 0; k < firmware::kFrameSize; ++k)
                    mask[k] = request[link::kRawHeaderSize + k] ^ reply[link::reply::kPayload + k];
                challengeOk = true;
            } else if (command == link::kCmdBootRecord) {
                FUZZ_CHECK(versionOk && challengeOk, "frames follow the version and the handshake");
                FUZZ_CHECK(events[i].ok, "every frame of a successful update was written");
                FUZZ_CHECK(frame < firmware_.frames.size(), "a successful update sent no frame too many");
                const auto& expected = firmware_.frames[frame++];
                std::array<std::uint8_t, firmware::kFrameSize> sent{};
                for (std::size_t k = 0; k < sent.size(); ++k) sent[k] = request[link::kRawHeaderSize + k] ^ mask[k];
                FUZZ_CHECK(sent[0] == expected.tag, "the frames go out in the firmware's order");
                for (std::size_t k = 0; k < expected.bytes.size(); ++k)
                    FUZZ_CHECK(sent[1 + k] == expected.bytes[k], "a frame carries its line's bytes");
                const auto& reply = replyAfter(i);
                FUZZ_CHECK(good(reply) && reply[link::reply::kPayload] == expected.ack,
                           "every frame of a successful update was acknowledged rightly");
            }
        }
        FUZZ_CHECK(frame == firmware_.frames.size(), "a successful update sent every frame");
    }

    Wire& wire_;
    const FirmwareFixture& firmware_;
    FakeDevices devices_;
    testing::RecordingView view_;
    link::NoSleepClock clock_;
    params::EditorModel editor_;
    flows::Controller controller_{view_, devices_, clock_, editor_};
    firmware::SeededRandom random_{7};
};

}  // namespace servoprog::fuzz
