// Writes the seed corpus of fuzz_controller: sessions with the simulated
// adapter, its replies written down in the target's input format, so that the
// fuzzer starts from runs that reach every command's success.
//
//   make_controller_seeds OUTPUT_FOLDER
//
// Each seed is a plan of control bytes (the product string, then actions);
// the reads and writes between them are the simulator's. A seed is written
// only if replaying it through the target's session gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "controller/Session.h"
#include "sim/SimController.h"

using namespace servoprog;

namespace {

class RecordingWire final : public fuzz::Wire {
public:
    RecordingWire(link::HidDevice& device, std::deque<std::uint8_t> plan) : device_(device), plan_(std::move(plan)) {}

    std::uint8_t control() override {
        const std::uint8_t b = plan_.empty() ? 0 : plan_.front();
        if (!plan_.empty()) plan_.pop_front();
        bytes.push_back(b);
        return b;
    }
    bool write(const link::Report& request) override {
        const bool ok = device_.writeReport(request);
        bytes.push_back(ok ? 1 : 0);
        return ok;
    }
    bool read(link::Report& reply) override {
        link::Report got{};
        const bool ok = device_.readReport(got);
        if (!ok) {
            bytes.push_back(0);
            return false;
        }
        std::size_t last = 0;  // the last non-zero byte after the report ID
        for (std::size_t i = 1; i < got.size(); ++i)
            if (got[i] != 0) last = i;
        bytes.push_back(static_cast<std::uint8_t>(last + 1));
        for (std::size_t i = 1; i <= last; ++i) bytes.push_back(got[i]);
        reply.fill(0);
        reply[0] = link::kReportId;
        for (std::size_t i = 1; i <= last; ++i) reply[i] = got[i];
        return true;
    }
    bool exhausted() const override { return plan_.empty(); }

    std::vector<std::uint8_t> bytes;

private:
    link::HidDevice& device_;
    std::deque<std::uint8_t> plan_;
};

// Control bytes: product length and text, then actions (see Session.h).
enum : std::uint8_t { Arrive, Poll, Read, Write, Default, Update, Unplug, VerifyWrite };
constexpr std::uint8_t kTakeDevice = 0;  // checkOutById's control byte: not refused

std::deque<std::uint8_t> plan(const std::string& product, std::vector<std::uint8_t> actions) {
    std::deque<std::uint8_t> p;
    p.push_back(static_cast<std::uint8_t>(product.size()));
    p.insert(p.end(), product.begin(), product.end());
    p.insert(p.end(), actions.begin(), actions.end());
    return p;
}

struct Seed {
    const char* name;
    sim::ServoKind servo;
    std::string product;
    std::vector<std::uint8_t> actions;
    std::vector<std::string> successes;  // what the session must come to
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_controller_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    fuzz::ScratchFolder scratch;
    const fuzz::FirmwareFixture firmware(scratch.path());

    const std::vector<Seed> seeds{
        {"read-write-default", sim::ServoKind::M850, "Servo Programmer 1.1",
         {Arrive, kTakeDevice, Poll, Read, Write, VerifyWrite, Default, Poll},
         {"Success read parameter!", "Success write parameter!", "Success to default!"}},
        {"compact-write", sim::ServoKind::M855, "Servo Programmer 1.1", {Arrive, kTakeDevice, Poll, Write, Read},
         {"Success write parameter!", "Success read parameter!"}},
        {"update", sim::ServoKind::M850, "Servo Programmer 1.1", {Arrive, kTakeDevice, Poll, Update, 0, Poll},
         {"Success Update!"}},
        // An empty socket: the 1.2 adapter is switched to mode 0; the user is asked and says yes.
        {"update-mode-switch", sim::ServoKind::None, "Servo Programmer 1.2",
         {Arrive, kTakeDevice, Poll, Update, 1, Poll}, {}},
        {"unplug-rearrive", sim::ServoKind::M850, "Servo Programmer 1.1",
         {Arrive, kTakeDevice, Poll, Unplug, Arrive, kTakeDevice, Poll, Read}, {"Success read parameter!"}},
    };
    for (const Seed& seed : seeds) {
        sim::SimOptions options;
        options.servo = seed.servo;
        options.product = seed.product;
        options.name = fuzz::FirmwareFixture::kModuleName;
        options.moduleId = fuzz::FirmwareFixture::kModuleId;
        sim::SimController simulator(options);
        link::HidDevice* device = simulator.checkOutById(link::kAdapterVendorId, link::kAdapterProductId);
        if (device == nullptr) return 1;

        RecordingWire recorder(*device, plan(seed.product, seed.actions));
        {
            fuzz::Session session(recorder, firmware, scratch.path());
            session.run();
        }
        const std::vector<std::uint8_t>& bytes = recorder.bytes;

        // The same bytes must steer the target's session the same way.
        fuzz::FuzzWire replay(bytes.data(), bytes.size());
        {
            fuzz::Session session(replay, firmware, scratch.path());
            session.run();
            if (session.successes != seed.successes) {
                std::fprintf(stderr, "%s: the session did not come to what it should (%zu successes)\n", seed.name,
                             session.successes.size());
                return 1;
            }
        }

        std::FILE* file = std::fopen((out / seed.name).string().c_str(), "wb");
        if (file == nullptr) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        std::printf("%s: %zu bytes\n", seed.name, bytes.size());
    }
    return 0;
}
