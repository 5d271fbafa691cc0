// servoctl unpack of a 32 MiB firmware file beside `openssl enc -d
// -aes-128-cbc` on the same body, each timed as a whole process (start-up,
// file handling and, for servoctl, flushing the output to the disk included).
// The two run in turn, and the ratio is taken pair by pair so that a machine
// whose speed drifts during the run still gives a fair ratio; the counters
// are medians. OpenSSL runs with AES-NI masked (OPENSSL_ia32cap, unless the
// environment sets it), so it runs table or vector-permute code, not the
// AES instructions. Files go to SERVOPROG_BENCH_DIR, else the temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPlainSize = 32u << 20;
constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kZeroIv = "00000000000000000000000000000000";
constexpr const char* kAesNiMasked = "~0x200000200000000";

std::string quoted(const fs::path& path) {
    std::string q = "'";
    for (char c : path.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The scratch folder with the firmware file, its body for OpenSSL, and the
// two commands; made once per process.
struct Setup {
    fs::path dir;
    std::string servoctl;
    std::string openssl;

    Setup() {
        const char* chosen = std::getenv("SERVOPROG_BENCH_DIR");
        dir = fs::path(chosen != nullptr ? chosen : fs::temp_directory_path().string()) / "servoprog-unpack-bench";
        fs::create_directories(dir);
        // Firmware-like text: lines of 64 printable characters.
        std::mt19937 rng(20240607u);
        std::string text;
        text.reserve(kPlainSize);
        while (text.size() < kPlainSize) {
            text += static_cast<char>(text.size() % 65 == 64 ? '\n' : 'A' + static_cast<int>(rng() % 26));
        }
        std::ofstream(dir / "fw.txt", std::ios::binary) << text;
        run(quoted(SERVOCTL_PATH) + " pack --key " + kKey + " " + quoted(dir / "fw.txt") + " " +
            quoted(dir / "fw.sfw"));
        // The body after the 16-byte header block, which OpenSSL decrypts alone.
        std::ifstream in(dir / "fw.sfw", std::ios::binary);
        std::vector<char> packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(dir / "body.bin", std::ios::binary)
            .write(packed.data() + 16, static_cast<std::streamsize>(packed.size() - 16));

        servoctl = "exec " + quoted(SERVOCTL_PATH) + " unpack --key " + kKey + " " + quoted(dir / "fw.sfw") + " " +
                   quoted(dir / "servoctl.txt");
        const std::string mask =
            std::getenv("OPENSSL_ia32cap") != nullptr ? "" : std::string("OPENSSL_ia32cap='") + kAesNiMasked + "' ";
        openssl = mask + "exec openssl enc -d -aes-128-cbc -nopad -K " + kKey + " -iv " + kZeroIv + " -in " +
                  quoted(dir / "body.bin") + " -out " + quoted(dir / "openssl.txt");
        // Both must give the text back, or the timing means nothing.
        run(servoctl);
        run(openssl);
        if (!sameFile(dir / "servoctl.txt", dir / "fw.txt") || !sameFile(dir / "openssl.txt", dir / "fw.txt")) {
            throw std::runtime_error("servoctl or openssl did not give the text back");
        }
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }
    static bool sameFile(const fs::path& a, const fs::path& b) {
        std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
        return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                          std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
    }
};

double secondsToRun(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    Setup::run(command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void UnpackVsOpenSsl(benchmark::State& state) {
    static const Setup setup;
    const char* mask = std::getenv("OPENSSL_ia32cap");
    benchmark::AddCustomContext("OPENSSL_ia32cap", mask != nullptr ? mask : kAesNiMasked);
    std::vector<double> servoctl, openssl, ratio;
    for (auto _ : state) {
        const double a = secondsToRun(setup.servoctl);
        const double b = secondsToRun(setup.openssl);
        servoctl.push_back(a);
        openssl.push_back(b);
        ratio.push_back(a / b);
    }
    state.counters["servoctl_ms"] = 1000 * median(servoctl);
    state.counters["openssl_ms"] = 1000 * median(openssl);
    state.counters["ratio"] = median(ratio);  // servoctl / openssl; below 1 is faster
}
BENCHMARK(UnpackVsOpenSsl)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
