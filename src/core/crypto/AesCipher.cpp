// The cipher primitives: key schedules and single-block rounds on 32-bit
// columns, one table lookup per byte per round. Key expansion and rounds are
// written out for each key length so nothing loops inside a block.
#include <cstddef>
#include <utility>

#include "crypto/AesTables.h"
#include "crypto/TXAes.h"

namespace servoprog::crypto {
namespace {

constexpr tables::AesTables kTables = tables::makeTables();
constexpr const tables::TableSet& FT = kTables.encRound;
constexpr const tables::TableSet& FL = kTables.encLast;
constexpr const tables::TableSet& IT = kTables.decRound;
constexpr const tables::TableSet& IL = kTables.decLast;
constexpr const tables::TableSet& IM = kTables.invMixColumns;

inline std::uint32_t load32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

inline void store32(std::uint8_t* b, std::uint32_t w) {
    b[0] = static_cast<std::uint8_t>(w);
    b[1] = static_cast<std::uint8_t>(w >> 8);
    b[2] = static_cast<std::uint8_t>(w >> 16);
    b[3] = static_cast<std::uint8_t>(w >> 24);
}

inline unsigned b0(std::uint32_t w) { return w & 0xFF; }
inline unsigned b1(std::uint32_t w) { return (w >> 8) & 0xFF; }
inline unsigned b2(std::uint32_t w) { return (w >> 16) & 0xFF; }
inline unsigned b3(std::uint32_t w) { return w >> 24; }

// ---- Key expansion ---------------------------------------------------------

// SubWord(RotWord(w)): row 1 moves to row 0, and so on.
inline std::uint32_t subRot(std::uint32_t w) { return FL[0][b1(w)] ^ FL[1][b2(w)] ^ FL[2][b3(w)] ^ FL[3][b0(w)]; }
inline std::uint32_t sub(std::uint32_t w) { return FL[0][b0(w)] ^ FL[1][b1(w)] ^ FL[2][b2(w)] ^ FL[3][b3(w)]; }

// Each step derives the next group of words from the group at k.
inline void expand128(std::uint32_t* k, std::uint32_t rcon) {
    k[4] = k[0] ^ subRot(k[3]) ^ rcon;
    k[5] = k[1] ^ k[4];
    k[6] = k[2] ^ k[5];
    k[7] = k[3] ^ k[6];
}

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
    std::uint32_t w0, w1, w2, w3;
};

inline State encRound(const State& s, const std::uint32_t* rk) {
    return {FT[0][b0(s.w0)] ^ FT[1][b1(s.w1)] ^ FT[2][b2(s.w2)] ^ FT[3][b3(s.w3)] ^ rk[0],
            FT[0][b0(s.w1)] ^ FT[1][b1(s.w2)] ^ FT[2][b2(s.w3)] ^ FT[3][b3(s.w0)] ^ rk[1],
            FT[0][b0(s.w2)] ^ FT[1][b1(s.w3)] ^ FT[2][b2(s.w0)] ^ FT[3][b3(s.w1)] ^ rk[2],
            FT[0][b0(s.w3)] ^ FT[1][b1(s.w0)] ^ FT[2][b2(s.w1)] ^ FT[3][b3(s.w2)] ^ rk[3]};
}

inline State encLast(const State& s, const std::uint32_t* rk) {
    return {FL[0][b0(s.w0)] ^ FL[1][b1(s.w1)] ^ FL[2][b2(s.w2)] ^ FL[3][b3(s.w3)] ^ rk[0],
            FL[0][b0(s.w1)] ^ FL[1][b1(s.w2)] ^ FL[2][b2(s.w3)] ^ FL[3][b3(s.w0)] ^ rk[1],
            FL[0][b0(s.w2)] ^ FL[1][b1(s.w3)] ^ FL[2][b2(s.w0)] ^ FL[3][b3(s.w1)] ^ rk[2],
            FL[0][b0(s.w3)] ^ FL[1][b1(s.w0)] ^ FL[2][b2(s.w1)] ^ FL[3][b3(s.w2)] ^ rk[3]};
}

// InvShiftRows moves row n right by n, so row n of column c comes from column c - n.
inline State decRound(const State& s, const std::uint32_t* rk) {
    return {IT[0][b0(s.w0)] ^ IT[1][b1(s.w3)] ^ IT[2][b2(s.w2)] ^ IT[3][b3(s.w1)] ^ rk[0],
            IT[0][b0(s.w1)] ^ IT[1][b1(s.w0)] ^ IT[2][b2(s.w3)] ^ IT[3][b3(s.w2)] ^ rk[1],
            IT[0][b0(s.w2)] ^ IT[1][b1(s.w1)] ^ IT[2][b2(s.w0)] ^ IT[3][b3(s.w3)] ^ rk[2],
            IT[0][b0(s.w3)] ^ IT[1][b1(s.w2)] ^ IT[2][b2(s.w1)] ^ IT[3][b3(s.w0)] ^ rk[3]};
}

inline State decLast(const State& s, const std::uint32_t* rk) {
    return {IL[0][b0(s.w0)] ^ IL[1][b1(s.w3)] ^ IL[2][b2(s.w2)] ^ IL[3][b3(s.w1)] ^ rk[0],
            IL[0][b0(s.w1)] ^ IL[1][b1(s.w0)] ^ IL[2][b2(s.w3)] ^ IL[3][b3(s.w2)] ^ rk[1],
            IL[0][b0(s.w2)] ^ IL[1][b1(s.w1)] ^ IL[2][b2(s.w0)] ^ IL[3][b3(s.w3)] ^ rk[2],
            IL[0][b0(s.w3)] ^ IL[1][b1(s.w2)] ^ IL[2][b2(s.w1)] ^ IL[3][b3(s.w0)] ^ rk[3]};
}

inline State loadState(const std::uint8_t* in, const std::uint32_t* rk) {
    return {load32(in) ^ rk[0], load32(in + 4) ^ rk[1], load32(in + 8) ^ rk[2], load32(in + 12) ^ rk[3]};
}

inline void storeState(std::uint8_t* out, const State& s) {
    store32(out, s.w0);
    store32(out + 4, s.w1);
    store32(out + 8, s.w2);
    store32(out + 12, s.w3);
}

inline bool holdsKey(const aes_ctx& ctx, std::uint32_t direction) {
    const bool knownRounds = ctx.round_count == 10 || ctx.round_count == 12 || ctx.round_count == 14;
    return (ctx.block_mode & direction) != 0 && knownRounds;
}

}  // namespace

int TXAes::aes_enc_key(const std::uint8_t* key, unsigned keyLength, aes_ctx& ctx) {
    ctx.block_mode = kAesBlockSize | kBlockModeEncrypt;
    ctx.round_count = expandKey(key, keyLength, ctx.round_keys);
    return ctx.round_count != 0 ? 1 : 0;
}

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

int TXAes::aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!holdsKey(ctx, kBlockModeEncrypt)) return 0;
    const std::uint32_t* rk = ctx.round_keys;
    State s = loadState(in, rk);
    switch (ctx.round_count) {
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
    storeState(out, s);
    return 1;
}

int TXAes::aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
    if (!holdsKey(ctx, kBlockModeDecrypt)) return 0;
    const std::uint32_t* rk = ctx.round_keys;
    State s = loadState(in, rk);
    switch (ctx.round_count) {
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
    storeState(out, s);
    return 1;
}

}  // namespace servoprog::crypto
