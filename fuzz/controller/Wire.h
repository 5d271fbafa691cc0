// Where the fake adapter of the controller target gets everything it says:
// the fuzz input (FuzzWire) or, to make seeds, a simulated adapter whose
// answers are written down in the input format (the seed maker's RecordingWire).
//
// Input format, read front to back as the session asks for it:
//   control byte         a choice of the session (next action, dialog answers)
//   write: 1 byte        0 = the report could not be written, else written
//   read:  1 byte n      0 = nothing came (timeout, unplug), else n - 1 bytes
//                        (at most 63) that become bytes 1.. of the reply; the
//                        rest of the reply is 0, byte 0 the report ID
// When the input runs out, controls are 0 and every write and read fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/link/Report.h"

namespace servoprog::fuzz {

class Wire {
public:
    virtual ~Wire() = default;
    virtual std::uint8_t control() = 0;
    virtual bool write(const link::Report& request) = 0;
    virtual bool read(link::Report& reply) = 0;
    virtual bool exhausted() const = 0;
};

class FuzzWire final : public Wire {
public:
    FuzzWire(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t control() override { return at_ < size_ ? data_[at_++] : 0; }
    bool write(const link::Report&) override { return at_ < size_ && data_[at_++] != 0; }
    bool read(link::Report& reply) override {
        if (at_ >= size_) return false;
        const std::size_t n = data_[at_++];
        if (n == 0) return false;
        reply.fill(0);
        reply[0] = link::kReportId;
        for (std::size_t i = 1; i < n && i < link::kReportSize && at_ < size_; ++i) reply[i] = data_[at_++];
        return true;
    }
    bool exhausted() const override { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace servoprog::fuzz
