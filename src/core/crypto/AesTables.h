// Lookup tables of the word-oriented AES, computed at compile time from the
// S-box, which is itself derived from the inverse in GF(2^8) and the affine
// map. A column is a 32-bit word with its row-0 byte as the least significant.
#pragma once

#include <array>
#include <cstdint>

namespace servoprog::crypto::tables {

using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

constexpr std::uint8_t xtime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t gmul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::uint32_t rotl32(std::uint32_t x, int n) {
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// Walks the multiplicative group with generator 3: p runs through 3^i and q
// through 3^-i, so q is the inverse of p; the affine map then gives S(p).
constexpr ByteTable makeSbox() {
    ByteTable sbox{};
    std::uint8_t p = 1;
    std::uint8_t q = 1;
    do {
        p = static_cast<std::uint8_t>(p ^ xtime(p));
        q = static_cast<std::uint8_t>(q ^ (q << 1));
        q = static_cast<std::uint8_t>(q ^ (q << 2));
        q = static_cast<std::uint8_t>(q ^ (q << 4));
        if (q & 0x80) q ^= 0x09;
        sbox[p] = static_cast<std::uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
    } while (p != 1);
    sbox[0] = 0x63;
    return sbox;
}

constexpr ByteTable invert(const ByteTable& sbox) {
    ByteTable inverse{};
    for (int i = 0; i < 256; ++i) inverse[sbox[i]] = static_cast<std::uint8_t>(i);
    return inverse;
}

inline constexpr ByteTable kSbox = makeSbox();
inline constexpr ByteTable kInvSbox = invert(kSbox);

static_assert(kSbox[0x00] == 0x63 && kSbox[0x01] == 0x7C && kSbox[0x53] == 0xED && kSbox[0xFF] == 0x16);
static_assert(kInvSbox[0x63] == 0x00 && kInvSbox[0x16] == 0xFF);

// One column of a MixColumns matrix applied to the byte column (v, 0, 0, 0):
// the four coefficients are the multipliers of rows 0 to 3.
constexpr std::uint32_t column(std::uint8_t v, std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
    return std::uint32_t{gmul(v, c0)} | std::uint32_t{gmul(v, c1)} << 8 | std::uint32_t{gmul(v, c2)} << 16 |
           std::uint32_t{gmul(v, c3)} << 24;
}

// Four tables per role: table n is table 0 rotated by n bytes, serving the
// byte taken from row n of the state.
using TableSet = std::array<Table, 4>;

template <typename Entry>
constexpr TableSet makeSet(Entry entry) {
    TableSet set{};
    for (int x = 0; x < 256; ++x) {
        const std::uint32_t word = entry(static_cast<std::uint8_t>(x));
        for (int n = 0; n < 4; ++n) set[n][x] = rotl32(word, 8 * n);
    }
    return set;
}

struct alignas(64) AesTables {
    TableSet encRound;      // SubBytes, ShiftRows, MixColumns
    TableSet encLast;       // SubBytes, ShiftRows; also SubWord of the key expansion
    TableSet decRound;      // InvSubBytes, InvShiftRows, InvMixColumns
    TableSet decLast;       // InvSubBytes, InvShiftRows
    TableSet invMixColumns; // InvMixColumns alone, for the decryption key schedule
};

constexpr AesTables makeTables() {
    AesTables t{};
    t.encRound = makeSet([](std::uint8_t x) { return column(kSbox[x], 2, 1, 1, 3); });
    t.encLast = makeSet([](std::uint8_t x) { return std::uint32_t{kSbox[x]}; });
    t.decRound = makeSet([](std::uint8_t x) { return column(kInvSbox[x], 14, 9, 13, 11); });
    t.decLast = makeSet([](std::uint8_t x) { return std::uint32_t{kInvSbox[x]}; });
    t.invMixColumns = makeSet([](std::uint8_t x) { return column(x, 14, 9, 13, 11); });
    return t;
}

}  // namespace servoprog::crypto::tables
