// Helpers of the cipher tests: hex literals, a scratch folder per test, and
// whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog::testing {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits per byte; an odd trailing digit is dropped, so "abc" gives {0xAB}.
inline Bytes fromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// A file that cannot be opened reads as an empty vector, because the stream iterator starts at its
// end.
inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    // trunc replaces any earlier content; binary keeps the bytes unchanged on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes randomBytes(std::mt19937& rng, std::size_t count) {
    Bytes out(count);
    // Only the low 8 bits of each 32-bit draw are kept.
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// A folder of its own under the system's temporary folder, removed with the fixture.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The steady-clock count makes the name differ between runs of the same test, so leftover
        // folders do not collide.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = "servoprog-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(stamp);
        for (char& c : name) {
            if (c == '/') c = '_';  // parameterised test names hold slashes
        }
        // The suite and test names go into the folder name, so a leftover folder shows which test
        // made it.
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(dir_, ec);
    }
    // Gives a path inside the scratch folder as a string, for calls that take std::string.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

}  // namespace servoprog::testing
