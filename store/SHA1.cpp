/*
 * Computes SHA-1 over UTF-16 text, feeding each code unit into the standard compression rounds as
 * one message unit. digestWords cuts the text into 64-unit blocks, pads the remainder into one or
 * two final blocks and runs processBlock over each, which updates the five-word state; hexUpper
 * renders that state as text.
 */
#include "store/SHA1.h"

namespace {
// Rotates left by n bits; the callers use 1, 5 and 30.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One 64-unit block. Units are kept at 16 bits and packed with shifts that
// overlap for units above 255, exactly as the stored hashes were made.
void processBlock(const char16_t* block, SHA1::Digest& h) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        const char16_t* u = block + t * 4;
        w[t] = (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
    }
    // Expands the 16 block words to 80 by the SHA-1 schedule: each new word is four earlier words
    // XORed and rotated by one bit.
    for (int t = 16; t < 80; ++t)
        w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    // Eighty rounds in four groups of twenty, each group with its own function and constant; the
    // working values shift down one place per round.
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t temp = rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    // Adds the block's result into the running state, wrapping modulo 2^32.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}
} // namespace

SHA1::Digest SHA1::digestWords(QStringView text) {
    Digest h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();

    qsizetype pos = 0;
    // Full 64-unit blocks are hashed straight from the text; the remaining 0 to 63 units go to the
    // tail.
    for (; pos + 64 <= n; pos += 64)
        processBlock(data + pos, h);

    // Padding: a 0x80 unit, zeros, and the length in bits as eight
    // big-endian byte units, in one or two final blocks.
    char16_t tail[128] = {};
    const qsizetype rest = n - pos;
    for (qsizetype i = 0; i < rest; ++i)
        tail[i] = data[pos + i];
    tail[rest] = 0x80;
    // When fewer than eight units stay free after the 0x80 marker, a second block is needed. E.g.
    // 70 units: one full block, rest 6, one tail block ending in 560 = 0x230 as
    // 0,0,0,0,0,0,0x02,0x30; 60 units: rest 60, two blocks, length in units 120 to 127.
    const int blocks = rest < 56 ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(n) * 8u;
    char16_t* lengthAt = tail + blocks * 64 - 8;
    for (int i = 0; i < 8; ++i)
        lengthAt[i] = static_cast<char16_t>((bits >> (56 - 8 * i)) & 0xFF);
    for (int b = 0; b < blocks; ++b)
        processBlock(tail + b * 64, h);
    return h;
}

QString SHA1::hexUpper(QStringView text) {
    const Digest h = digestWords(text);
    QString out;
    // Five words of eight hexadecimal digits each, most significant digit first.
    out.reserve(40);
    static const char kDigits[] = "0123456789ABCDEF";
    for (uint32_t word : h)
        for (int shift = 28; shift >= 0; shift -= 4)
            out += QLatin1Char(kDigits[(word >> shift) & 0xF]);
    return out;
}
