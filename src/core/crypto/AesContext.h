// The key schedule of one cipher operation. It lives on the caller's stack for
// the length of one call and is rebuilt for every block, buffer or file.
#pragma once

#include <cstdint>

namespace servoprog::crypto {

struct aes_ctx {
    // Expanded round keys, four words per round key; 14 rounds use 60 words.
    // Each word holds four key bytes with byte 0 as the least significant.
    std::uint32_t round_keys[64];
    // 10, 12 or 14 for keys of 16, 24 or 32 bytes; 0 after a rejected length.
    std::uint32_t round_count;
    // Block length (16) with bit 0 set for an encryption schedule (17) or
    // bit 1 for a decryption schedule (18). Callers set 16 before keying.
    std::uint32_t block_mode;
};

inline constexpr std::uint32_t kAesBlockSize = 16;
inline constexpr std::uint32_t kBlockModeEncrypt = 0x01;
inline constexpr std::uint32_t kBlockModeDecrypt = 0x02;

}  // namespace servoprog::crypto
