// The cipher primitives: key schedules and single-block rounds on 32-bit
// columns, one table lookup per byte per round. Key expansion and rounds are
// written out for each key length so nothing loops inside a block.
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/crypto/AesCbc.h"
#include "core/crypto/AesTables.h"
#include "core/crypto/TXAes.h"

// The rounds must be inlined into the block functions; at -O2 the compiler
// would otherwise call a function per round.
#if defined(_MSC_VER)
#define SERVOPROG_AES_INLINE __forceinline
#else
// Forces inlining on GCC and Clang, as __forceinline does on MSVC.
#define SERVOPROG_AES_INLINE inline __attribute__((always_inline))
#endif

namespace servoprog::crypto {
namespace {

// The tables are built at compile time; FT and FL serve the normal and final encryption rounds, IT
// and IL the decryption rounds, and IM the inverse column mix used to convert the key schedule.
constexpr tables::AesTables kTables = tables::makeTables();
constexpr const tables::TableSet& FT = kTables.encRound;
constexpr const tables::TableSet& FL = kTables.encLast;
constexpr const tables::TableSet& IT = kTables.decRound;
constexpr const tables::TableSet& IL = kTables.decLast;
constexpr const tables::TableSet& IM = kTables.invMixColumns;

// Byte 0 is the least significant byte of a word, whatever the host's order.
SERVOPROG_AES_INLINE std::uint32_t load32(const std::uint8_t* b) {
    // On a little-endian host the bytes already lie in this order, so a memcpy suffices; otherwise
    // the word is assembled byte by byte.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t w;
        std::memcpy(&w, b, sizeof w);
        return w;
    } else {
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
}

SERVOPROG_AES_INLINE void store32(std::uint8_t* b, std::uint32_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(b, &w, sizeof w);
    } else {
        b[0] = static_cast<std::uint8_t>(w);
        b[1] = static_cast<std::uint8_t>(w >> 8);
        b[2] = static_cast<std::uint8_t>(w >> 16);
        b[3] = static_cast<std::uint8_t>(w >> 24);
    }
}

// b0 gives row 0 of a column (its first byte in memory) and b3 gives row 3.
inline unsigned b0(std::uint32_t w) { return w & 0xFF; }
inline unsigned b1(std::uint32_t w) { return (w >> 8) & 0xFF; }
inline unsigned b2(std::uint32_t w) { return (w >> 16) & 0xFF; }
inline unsigned b3(std::uint32_t w) { return w >> 24; }

// ---- Key expansion ---------------------------------------------------------

// SubWord(RotWord(w)): row 1 moves to row 0, and so on.
inline std::uint32_t subRot(std::uint32_t w) { return FL[0][b1(w)] ^ FL[1][b2(w)] ^ FL[2][b3(w)] ^ FL[3][b0(w)]; }
// SubWord without the rotation, which the 256-bit schedule applies to the middle word of each
// step.
inline std::uint32_t sub(std::uint32_t w) { return FL[0][b0(w)] ^ FL[1][b1(w)] ^ FL[2][b2(w)] ^ FL[3][b3(w)]; }

// Each step derives the next group of words from the group at k.
inline void expand128(std::uint32_t* k, std::uint32_t rcon) {
    // Only the first word of a step takes the rotated, substituted previous word and the round
    // constant; each following word is the previous new word XOR the word four places back.
    k[4] = k[0] ^ subRot(k[3]) ^ rcon;
    k[5] = k[1] ^ k[4];
    k[6] = k[2] ^ k[5];
    k[7] = k[3] ^ k[6];
}

// A 192-bit step makes six words; the head makes the first four, and it runs alone for the final
// step, where only four more words are needed.
inline void expand192Head(std::uint32_t* k, std::uint32_t rcon) {
    k[6] = k[0] ^ subRot(k[5]) ^ rcon;
    k[7] = k[1] ^ k[6];
    k[8] = k[2] ^ k[7];
    k[9] = k[3] ^ k[8];
}

inline void expand192(std::uint32_t* k, std::uint32_t rcon) {
    expand192Head(k, rcon);
    k[10] = k[4] ^ k[9];
    k[11] = k[5] ^ k[10];
}

// A 256-bit step makes eight words; the fifth uses SubWord without rotation or round constant.
inline void expand256Head(std::uint32_t* k, std::uint32_t rcon) {
    k[8] = k[0] ^ subRot(k[7]) ^ rcon;
    k[9] = k[1] ^ k[8];
    k[10] = k[2] ^ k[9];
    k[11] = k[3] ^ k[10];
}

inline void expand256(std::uint32_t* k, std::uint32_t rcon) {
    expand256Head(k, rcon);
    k[12] = k[4] ^ sub(k[11]);
    k[13] = k[5] ^ k[12];
    k[14] = k[6] ^ k[13];
    k[15] = k[7] ^ k[14];
}

// The four key words plus ten steps of four give 44 words, one 4-word round key for each of 11
// rounds; the round constants double each step and reduce to 0x1B after 0x80.
void expandKey128(const std::uint8_t* key, std::uint32_t* k) {
    k[0] = load32(key);
    k[1] = load32(key + 4);
    k[2] = load32(key + 8);
    k[3] = load32(key + 12);
    expand128(k + 0, 0x01);
    expand128(k + 4, 0x02);
    expand128(k + 8, 0x04);
    expand128(k + 12, 0x08);
    expand128(k + 16, 0x10);
    expand128(k + 20, 0x20);
    expand128(k + 24, 0x40);
    expand128(k + 28, 0x80);
    expand128(k + 32, 0x1B);
    expand128(k + 36, 0x36);
}

// The six key words plus seven full steps of six make 48 words, and the head adds the last four.
void expandKey192(const std::uint8_t* key, std::uint32_t* k) {
    k[0] = load32(key);
    k[1] = load32(key + 4);
    k[2] = load32(key + 8);
    k[3] = load32(key + 12);
    k[4] = load32(key + 16);
    k[5] = load32(key + 20);
    expand192(k + 0, 0x01);
    expand192(k + 6, 0x02);
    expand192(k + 12, 0x04);
    expand192(k + 18, 0x08);
    expand192(k + 24, 0x10);
    expand192(k + 30, 0x20);
    expand192(k + 36, 0x40);
    expand192Head(k + 42, 0x80);  // words 48-51: 52 words for 13 round keys
}

// The eight key words plus six full steps of eight make 56 words, and the head adds the last four.
void expandKey256(const std::uint8_t* key, std::uint32_t* k) {
    k[0] = load32(key);
    k[1] = load32(key + 4);
    k[2] = load32(key + 8);
    k[3] = load32(key + 12);
    k[4] = load32(key + 16);
    k[5] = load32(key + 20);
    k[6] = load32(key + 24);
    k[7] = load32(key + 28);
    expand256(k + 0, 0x01);
    expand256(k + 8, 0x02);
    expand256(k + 16, 0x04);
    expand256(k + 24, 0x08);
    expand256(k + 32, 0x10);
    expand256(k + 40, 0x20);
    expand256Head(k + 48, 0x40);  // words 56-59: 60 words for 15 round keys
}

// Fills the schedule for a supported length and returns its round count, else 0.
std::uint32_t expandKey(const std::uint8_t* key, unsigned keyLength, std::uint32_t* k) {
    // Any other length writes nothing into the schedule and returns 0, which both key setters
    // report as failure.
    switch (keyLength) {
    case 16: expandKey128(key, k); return 10;
    case 24: expandKey192(key, k); return 12;
    case 32: expandKey256(key, k); return 14;
    default: return 0;
    }
}

inline std::uint32_t invMixColumn(std::uint32_t w) {
    return IM[0][b0(w)] ^ IM[1][b1(w)] ^ IM[2][b2(w)] ^ IM[3][b3(w)];
}

// The equivalent inverse cipher takes the round keys in reverse order, with
// every key between the first and the last passed through InvMixColumns.
template <std::size_t... Inner>
void invertSchedule(const std::uint32_t* enc, std::uint32_t* dec, std::uint32_t rounds,
                    std::index_sequence<Inner...>) {
    // `last` is the first word of the final round key; for 10 rounds it is 40, so the 44-word
    // schedule ends at word 43.
    const std::uint32_t last = 4 * rounds;
    dec[0] = enc[last];
    dec[1] = enc[last + 1];
    dec[2] = enc[last + 2];
    dec[3] = enc[last + 3];
    // Inner runs over the words of round keys 1 .. rounds-1.
    ((dec[4 + Inner] = invMixColumn(enc[last - 4 - 4 * (Inner / 4) + Inner % 4])), ...);
    dec[last] = enc[0];
    dec[last + 1] = enc[1];
    dec[last + 2] = enc[2];
    dec[last + 3] = enc[3];
}

// ---- Rounds ----------------------------------------------------------------

struct State {
    // One 32-bit word per column: w0 holds bytes 0 to 3 of the block.
    std::uint32_t w0, w1, w2, w3;
};

// Row n of output column c comes from input column c + n mod 4 (ShiftRows); the four lookups are
// XORed together and then with the round key words rk[0..3].
SERVOPROG_AES_INLINE State encRound(const State& s, const std::uint32_t* rk) {
    return {FT[0][b0(s.w0)] ^ FT[1][b1(s.w1)] ^ FT[2][b2(s.w2)] ^ FT[3][b3(s.w3)] ^ rk[0],
            FT[0][b0(s.w1)] ^ FT[1][b1(s.w2)] ^ FT[2][b2(s.w3)] ^ FT[3][b3(s.w0)] ^ rk[1],
            FT[0][b0(s.w2)] ^ FT[1][b1(s.w3)] ^ FT[2][b2(s.w0)] ^ FT[3][b3(s.w1)] ^ rk[2],
            FT[0][b0(s.w3)] ^ FT[1][b1(s.w0)] ^ FT[2][b2(s.w1)] ^ FT[3][b3(s.w2)] ^ rk[3]};
}

// The final round reads the same byte positions through FL, which is also the table set the key
// schedule uses for SubWord.
SERVOPROG_AES_INLINE State encLast(const State& s, const std::uint32_t* rk) {
    return {FL[0][b0(s.w0)] ^ FL[1][b1(s.w1)] ^ FL[2][b2(s.w2)] ^ FL[3][b3(s.w3)] ^ rk[0],
            FL[0][b0(s.w1)] ^ FL[1][b1(s.w2)] ^ FL[2][b2(s.w3)] ^ FL[3][b3(s.w0)] ^ rk[1],
            FL[0][b0(s.w2)] ^ FL[1][b1(s.w3)] ^ FL[2][b2(s.w0)] ^ FL[3][b3(s.w1)] ^ rk[2],
            FL[0][b0(s.w3)] ^ FL[1][b1(s.w0)] ^ FL[2][b2(s.w1)] ^ FL[3][b3(s.w2)] ^ rk[3]};
}

// InvShiftRows moves row n right by n, so row n of column c comes from column c - n.
SERVOPROG_AES_INLINE State decRound(const State& s, const std::uint32_t* rk) {
    return {IT[0][b0(s.w0)] ^ IT[1][b1(s.w3)] ^ IT[2][b2(s.w2)] ^ IT[3][b3(s.w1)] ^ rk[0],
            IT[0][b0(s.w1)] ^ IT[1][b1(s.w0)] ^ IT[2][b2(s.w3)] ^ IT[3][b3(s.w2)] ^ rk[1],
            IT[0][b0(s.w2)] ^ IT[1][b1(s.w1)] ^ IT[2][b2(s.w0)] ^ IT[3][b3(s.w3)] ^ rk[2],
            IT[0][b0(s.w3)] ^ IT[1][b1(s.w2)] ^ IT[2][b2(s.w1)] ^ IT[3][b3(s.w0)] ^ rk[3]};
}

SERVOPROG_AES_INLINE State decLast(const State& s, const std::uint32_t* rk) {
    return {IL[0][b0(s.w0)] ^ IL[1][b1(s.w3)] ^ IL[2][b2(s.w2)] ^ IL[3][b3(s.w1)] ^ rk[0],
            IL[0][b0(s.w1)] ^ IL[1][b1(s.w0)] ^ IL[2][b2(s.w3)] ^ IL[3][b3(s.w2)] ^ rk[1],
            IL[0][b0(s.w2)] ^ IL[1][b1(s.w1)] ^ IL[2][b2(s.w0)] ^ IL[3][b3(s.w3)] ^ rk[2],
            IL[0][b0(s.w3)] ^ IL[1][b1(s.w2)] ^ IL[2][b2(s.w1)] ^ IL[3][b3(s.w0)] ^ rk[3]};
}

SERVOPROG_AES_INLINE State loadBlock(const std::uint8_t* in) {
    return {load32(in), load32(in + 4), load32(in + 8), load32(in + 12)};
}

SERVOPROG_AES_INLINE void storeBlock(std::uint8_t* out, const State& s) {
    store32(out, s.w0);
    store32(out + 4, s.w1);
    store32(out + 8, s.w2);
    store32(out + 12, s.w3);
}

SERVOPROG_AES_INLINE State xorState(const State& s, const std::uint32_t* k) {
    return {s.w0 ^ k[0], s.w1 ^ k[1], s.w2 ^ k[2], s.w3 ^ k[3]};
}

SERVOPROG_AES_INLINE State xorState(const State& a, const State& b) {
    return {a.w0 ^ b.w0, a.w1 ^ b.w1, a.w2 ^ b.w2, a.w3 ^ b.w3};
}

// The round count picks the entry point; longer keys run their extra rounds
// first and fall through into the ten rounds every key length shares.
SERVOPROG_AES_INLINE State encryptState(State s, std::uint32_t rounds, const std::uint32_t* rk) {
    // The first round key is added before any round. For 14 rounds the two extra rounds use words
    // 4 and 8, rk moves on 8, the next two use words 12 and 16, and after a further move of 8 the
    // shared tail ends at word 56, the last round key of the 60-word schedule.
    s = xorState(s, rk);
    // Any round count other than 12 or 14 runs only the ten shared rounds, so callers check
    // holdsKey first.
    switch (rounds) {
    case 14:
        s = encRound(s, rk + 4);
        s = encRound(s, rk + 8);
        rk += 8;
        [[fallthrough]];
    case 12:
        s = encRound(s, rk + 4);
        s = encRound(s, rk + 8);
        rk += 8;
        [[fallthrough]];
    default:
        s = encRound(s, rk + 4);
        s = encRound(s, rk + 8);
        s = encRound(s, rk + 12);
        s = encRound(s, rk + 16);
        s = encRound(s, rk + 20);
        s = encRound(s, rk + 24);
        s = encRound(s, rk + 28);
        s = encRound(s, rk + 32);
        s = encRound(s, rk + 36);
        s = encLast(s, rk + 40);
    }
    return s;
}

SERVOPROG_AES_INLINE State decryptState(State s, std::uint32_t rounds, const std::uint32_t* rk) {
    // The same layout as encryption, but it walks the inverted schedule, so the key added first is
    // the last encryption key.
    s = xorState(s, rk);
    switch (rounds) {
    case 14:
        s = decRound(s, rk + 4);
        s = decRound(s, rk + 8);
        rk += 8;
        [[fallthrough]];
    case 12:
        s = decRound(s, rk + 4);
        s = decRound(s, rk + 8);
        rk += 8;
        [[fallthrough]];
    default:
        s = decRound(s, rk + 4);
        s = decRound(s, rk + 8);
        s = decRound(s, rk + 12);
        s = decRound(s, rk + 16);
        s = decRound(s, rk + 20);
        s = decRound(s, rk + 24);
        s = decRound(s, rk + 28);
        s = decRound(s, rk + 32);
        s = decRound(s, rk + 36);
        s = decLast(s, rk + 40);
    }
    return s;
}

// Two independent blocks round by round: a single block waits on the latency
// of its lookups, two in step keep the load units busy.
SERVOPROG_AES_INLINE void decRoundPair(State& a, State& b, const std::uint32_t* rk) {
    a = decRound(a, rk);
    b = decRound(b, rk);
}

// The same round sequence as decryptState, applied to both blocks with each round key loaded once
// for the pair.
SERVOPROG_AES_INLINE void decryptPair(State& a, State& b, std::uint32_t rounds, const std::uint32_t* rk) {
    a = xorState(a, rk);
    b = xorState(b, rk);
    switch (rounds) {
    case 14:
        decRoundPair(a, b, rk + 4);
        decRoundPair(a, b, rk + 8);
        rk += 8;
        [[fallthrough]];
    case 12:
        decRoundPair(a, b, rk + 4);
        decRoundPair(a, b, rk + 8);
        rk += 8;
        [[fallthrough]];
    default:
        decRoundPair(a, b, rk + 4);
        decRoundPair(a, b, rk + 8);
        decRoundPair(a, b, rk + 12);
        decRoundPair(a, b, rk + 16);
        decRoundPair(a, b, rk + 20);
        decRoundPair(a, b, rk + 24);
        decRoundPair(a, b, rk + 28);
        decRoundPair(a, b, rk + 32);
        decRoundPair(a, b, rk + 36);
        a = decLast(a, rk + 40);
        b = decLast(b, rk + 40);
    }
}

// A context qualifies only if it was set up for this direction and has a round count the schedule
// supports; a failed key setup leaves the count at 0, so it fails here.
inline bool holdsKey(const aes_ctx& ctx, std::uint32_t direction) {
    const bool knownRounds = ctx.round_count == 10 || ctx.round_count == 12 || ctx.round_count == 14;
    return (ctx.block_mode & direction) != 0 && knownRounds;
}

}  // namespace

// block_mode is set even when the length is unsupported, but the zero round count then makes every
// use of the context fail; returns 1 on success and 0 otherwise.
int TXAes::aes_enc_key(const std::uint8_t* key, unsigned keyLength, aes_ctx& ctx) {
    ctx.block_mode = kAesBlockSize | kBlockModeEncrypt;
    ctx.round_count = expandKey(key, keyLength, ctx.round_keys);
    return ctx.round_count != 0 ? 1 : 0;
}

// The forward schedule is expanded into a 64-word stack buffer, enough for the 60 words of a
// 256-bit key, and then reversed into the context; the index sequence spans the 4 × (rounds − 1)
// words of the inner keys.
int TXAes::aes_dec_key(const std::uint8_t* key, unsigned keyLength, aes_ctx& ctx) {
    ctx.block_mode = kAesBlockSize | kBlockModeDecrypt;
    std::uint32_t enc[64];
    ctx.round_count = expandKey(key, keyLength, enc);
    switch (ctx.round_count) {
    case 10: invertSchedule(enc, ctx.round_keys, 10, std::make_index_sequence<4 * 9>{}); return 1;
    case 12: invertSchedule(enc, ctx.round_keys, 12, std::make_index_sequence<4 * 11>{}); return 1;
    case 14: invertSchedule(enc, ctx.round_keys, 14, std::make_index_sequence<4 * 13>{}); return 1;
    default: return 0;
    }
}

// Returns 0 and leaves `out` untouched when the context does not hold an encryption key.
int TXAes::aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!holdsKey(ctx, kBlockModeEncrypt)) return 0;
    storeBlock(out, encryptState(loadBlock(in), ctx.round_count, ctx.round_keys));
    return 1;
}

// Returns 0 and leaves `out` untouched when the context does not hold a decryption key.
int TXAes::aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!holdsKey(ctx, kBlockModeDecrypt)) return 0;
    storeBlock(out, decryptState(loadBlock(in), ctx.round_count, ctx.round_keys));
    return 1;
}

namespace detail {
namespace {

// The round keys are copied to the stack so that they are addressed from the
// stack pointer and do not hold a register of their own in the pair loop.
template <std::uint32_t Rounds>
void cbcDecryptWith(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                    std::uint8_t* chain) {
    // 44, 52 or 60 words for 10, 12 or 14 rounds, matching the schedule the context holds.
    std::uint32_t rk[4 * (Rounds + 1)];
    std::memcpy(rk, ctx.round_keys, sizeof rk);
    State previous = loadBlock(chain);
    std::size_t i = 0;
    // Both cipher blocks are read before either plain block is written, so
    // `in` and `out` may be the same buffer.
    for (; i + 2 <= blocks; i += 2) {
        const State first = loadBlock(in + 16 * i);
        const State second = loadBlock(in + 16 * i + 16);
        State a = first;
        State b = second;
        decryptPair(a, b, Rounds, rk);
        storeBlock(out + 16 * i, xorState(a, previous));
        storeBlock(out + 16 * i + 16, xorState(b, first));
        previous = second;
    }
    // An odd count leaves one block, which is decrypted alone.
    if (i < blocks) {
        const State cipher = loadBlock(in + 16 * i);
        storeBlock(out + 16 * i, xorState(decryptState(cipher, Rounds, rk), previous));
        previous = cipher;
    }
    // The last cipher block is left in `chain`, so a later call continues the same CBC stream;
    // with zero blocks the chain is written back unchanged.
    storeBlock(chain, previous);
}

}  // namespace

void cbcEncryptBlocks(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                      std::uint8_t* chain) {
    // Without an encryption key the call returns at once, writing neither `out` nor `chain`.
    if (!holdsKey(ctx, kBlockModeEncrypt)) return;
    State previous = loadBlock(chain);
    for (std::size_t i = 0; i < blocks; ++i) {
        // Each block must wait for the cipher block before it, so encryption runs one block at a
        // time.
        previous = encryptState(xorState(loadBlock(in + 16 * i), previous), ctx.round_count, ctx.round_keys);
        storeBlock(out + 16 * i, previous);
    }
    storeBlock(chain, previous);
}

void cbcDecryptBlocks(const aes_ctx& ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                      std::uint8_t* chain) {
    if (!holdsKey(ctx, kBlockModeDecrypt)) return;
    switch (ctx.round_count) {
    case 10: cbcDecryptWith<10>(ctx, in, out, blocks, chain); break;
    case 12: cbcDecryptWith<12>(ctx, in, out, blocks, chain); break;
    // holdsKey has already limited the count to 10, 12 or 14, so the default case always means 14.
    default: cbcDecryptWith<14>(ctx, in, out, blocks, chain); break;
    }
}

}  // namespace detail
}  // namespace servoprog::crypto
