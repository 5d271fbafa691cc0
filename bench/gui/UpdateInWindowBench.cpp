// A 4,000-line firmware update run by the real window (offscreen), on the
// zero-latency simulator: decoding, frames, masking and the status log with
// its progress repaints, as the user's window does them. The figure includes
// the simulated device's own work (about 2 us per line) and the bootloader's
// 5 ms pause, so it is an upper bound of the tool's cost.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "MainWindow.h"
#include "app/Controller.h"
#include "crypto/TXAes.h"
#include "firmware/FirmwareKey.h"
#include "sim/SimController.h"

namespace {

using namespace servoprog;
constexpr int kLines = 4000;

std::string hex2(unsigned v) {
    char t[3];
    std::snprintf(t, sizeof t, "%02X", v & 0xFF);
    return t;
}

// Line 0 names the module; every 64th line erases a page; the rest are
// 16-byte data records with their checksums.
std::string firmwareText() {
    std::string text = "@0102SRV850  \r\n";
    for (int j = 1; j < kLines; ++j) {
        if (j % 64 == 1) {
            text += "$" + hex2(static_cast<unsigned>(j / 64)) + "00\r\n";
            continue;
        }
        const unsigned address = static_cast<unsigned>(j) * 16;
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        std::string line = ":10" + hex2(address >> 8) + hex2(address) + "00";
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned b = (address + i * 13) & 0xFF;
            line += hex2(b);
            sum += b;
        }
        text += line + hex2(0x100 - (sum & 0xFF)) + "\r\n";
    }
    return text;
}

void BM_UpdateInWindow(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "servoprog-bench-window-update";
    std::filesystem::create_directories(folder);
    const auto plain = folder / "firmware.txt";
    const auto sfw = folder / "firmware.sfw";
    std::ofstream(plain, std::ios::binary) << firmwareText();
    crypto::TXAes aes;
    if (!aes.AESEncFile(plain.string(), sfw.string(), firmware::defaultFirmwareKey().data())) {
        state.SkipWithError("cannot write the firmware file");
        return;
    }

    gui::TForm1 window(std::make_unique<sim::SimController>());
    gui::WindowDialogs dialogs;
    dialogs.openFile = [&](OpenFilter) { return std::optional<QString>(QString::fromStdString(sfw.string())); };
    dialogs.errorBox = [](const QString&, const QString&) {};
    window.setDialogs(dialogs);
    window.show();
    window.pumpDevices();
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("cxm1"));

    double seconds = 0;
    for (auto _ : state) {
        window.controller().tmr1Timer();  // the servo is announced again after each update
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        window.imgUPFClick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (log == nullptr || !log->toPlainText().endsWith(QStringLiteral("Success Update!"))) {
            state.SkipWithError("the update did not succeed");
            break;
        }
        log->clear();
    }
    if (state.iterations() > 0) {
        state.counters["us_per_line"] = seconds * 1e6 / static_cast<double>(state.iterations()) / kLines;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UpdateInWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
