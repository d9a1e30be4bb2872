#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

// The self-checking enciphered form of the values kept in BLOB columns:
//
//   [0]      low byte of (n XOR 0x3B)
//   [1]      bits 0-1 value type, bits 2-7 random
//   [2..]    payload (n - 6 bytes)
//   [n-4]    checksum, 16 bits little-endian
//   [n-2]    ((n >> 8) XOR 0xA690), 16 bits little-endian
//
// and the whole buffer XOR-ed with the key. The length is encoded twice and
// the checksum covers the header and payload, so a value that was cut,
// altered or enciphered under another key is refused instead of read as
// garbage.
namespace EncryptedValue {

enum Type : int { Text = 0, Real = 1, Int64 = 2, DateTime = 3 };

inline constexpr std::size_t kOverhead = 6;
// Total length must stay below this (the length fields hold 24 bits).
inline constexpr std::size_t kLimit = 0x1000000;

// Builds the enciphered bytes of a value of `type` from `size` bytes at
// `data`. Real, Int64 and DateTime take 8 bytes (DateTime also 0 for "not
// set"). Only bits 2-7 of `randomBits` are used. False with a message on
// wrong type or size, too much data or no memory.
[[nodiscard]] bool encipher(QByteArrayView key, int type, const void* data, std::size_t size,
                            uint8_t randomBits, QByteArray& out, QString* error);

// Checks and deciphers stored bytes into their type and payload. False with
// "Malformed encrypted data" on any check that fails.
[[nodiscard]] bool decipher(QByteArrayView key, QByteArrayView stored, int& type, QByteArray& payload,
                            QString* error);

// The checksum of a plain (not yet XOR-ed) buffer whose checksum field holds zero.
uint16_t checksum(const uint8_t* buffer, std::size_t n);

// "x'…'" with two lower-case hexadecimal digits per byte.
QString blobLiteral(QByteArrayView bytes);

} // namespace EncryptedValue
