// CBC decryption of whole blocks with a decryption schedule, used by the
// buffer operation. Kept apart from the public block function so that
// independent blocks can be decrypted side by side: CBC decryption, unlike
// encryption, does not chain through the cipher.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/AesContext.h"

namespace servoprog::crypto::detail {

// Decrypts `blocks` blocks from `in` to `out` (which may be the same buffer),
// XORing each with the previous cipher block, the first with `chain`; leaves
// the last cipher block in `chain`. The context must hold a decryption key.
void cbcDecryptBlocks(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                      std::uint8_t* chain);

}  // namespace servoprog::crypto::detail
