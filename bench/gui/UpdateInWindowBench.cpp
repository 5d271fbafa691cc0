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

#include "gui/MainWindow.h"
#include "SampleFirmware.h"
#include "core/flows/Controller.h"
#include "core/crypto/TXAes.h"
#include "core/firmware/FirmwareKey.h"
#include "sim/SimController.h"

namespace {

using namespace servoprog;
constexpr int kLines = 4000;

void BM_UpdateInWindow(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "servoprog-bench-window-update";
    std::filesystem::create_directories(folder);
    const auto plain = folder / "firmware.txt";
    const auto sfw = folder / "firmware.sfw";
    std::ofstream(plain, std::ios::binary) << bench::sampleFirmwareText(kLines);
    crypto::TXAes aes;
    if (!aes.encryptFile(plain.string(), sfw.string(), firmware::defaultFirmwareKey().data())) {
        state.SkipWithError("cannot write the firmware file");
        return;
    }

    gui::MainWindow window(std::make_unique<sim::SimController>());
    gui::WindowDialogs dialogs;
    dialogs.openFile = [&](OpenFilter) { return std::optional<QString>(QString::fromStdString(sfw.string())); };
    dialogs.errorBox = [](const QString&, const QString&) {};
    window.setDialogs(dialogs);
    window.show();
    window.pumpDevices();
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("cxm1"));

    double seconds = 0;
    for (auto _ : state) {
        window.controller().pollTick();  // the servo is announced again after each update
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        window.updateFirmware();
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
