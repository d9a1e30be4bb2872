#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// SHA-1 over a text, one message unit per UTF-16 code unit. Four units are
// packed into a word as (u0 << 24) | (u1 << 16) | (u2 << 8) | u3 and each
// unit counts as 8 bits of message length, so for texts whose characters are
// all below 256 this is standard SHA-1 over their Latin-1 bytes. Both the
// value-encryption key and the employee password hashes depend on exactly
// this packing, so it must not be "fixed" to UTF-8.
class SHA1 {
  public:
    using Digest = std::array<uint32_t, 5>;

    // The five digest words h0..h4.
    static Digest digestWords(QStringView text);
    // The 40 upper-case hexadecimal digits of the digest (h0 first, each word big-endian).
    static QString hexUpper(QStringView text);
};
