// CBC over whole blocks, shared by the buffer and file operations. Kept apart
// from the public block functions so that independent blocks can be decrypted
// side by side: CBC decryption, unlike encryption, does not chain through the
// cipher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/crypto/AesContext.h"

namespace servoprog::crypto::detail {

// Encrypts `blocks` blocks from `in` to `out` (which may be the same buffer),
// XORing each plain block with the previous cipher block, the first with
// `chain`; leaves the last cipher block in `chain`, which may also be `out`
// when one block is encrypted. The context must hold an encryption key.
void cbcEncryptBlocks(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                      std::uint8_t* chain);

// Decrypts `blocks` blocks from `in` to `out` (which may be the same buffer),
// XORing each with the previous cipher block, the first with `chain`; leaves
// the last cipher block in `chain`. The context must hold a decryption key.
void cbcDecryptBlocks(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                      std::uint8_t* chain);

}  // namespace servoprog::crypto::detail
