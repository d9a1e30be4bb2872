/*
 * Turns typed values into self-checking enciphered byte strings and back, and formats bytes as SQL
 * BLOB literals. encipher lays out the header, payload and trailer, fills in the checksum over the
 * plain bytes, then XORs the whole buffer with the key. decipher undoes the XOR on a copy and
 * refuses the value unless the recomputed checksum, the length rebuilt from its two fields and the
 * size allowed for the type all agree. Both report failures through an optional message pointer.
 */
#include "store/EncryptedValue.h"

#include "base/StringTable.h"

#include <cstring>
#include <new>

namespace EncryptedValue {
namespace {
// The message pointer may be null, in which case the failure is only signalled by the return
// value.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Cycles through the key byte by byte, so a 3-byte key covers positions 0,1,2,0,1,2 and so on. The
// key must not be empty, or j never wraps and k is read out of bounds. Because XOR undoes itself,
// the same call both enciphers and deciphers.
void applyKey(uint8_t* buffer, std::size_t n, QByteArrayView key) {
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    const std::size_t keyLength = static_cast<std::size_t>(key.size());
    for (std::size_t i = 0, j = 0; i < n; ++i) {
        buffer[i] ^= k[j];
        if (++j == keyLength)
            j = 0;
    }
}
} // namespace

// XORs 16-bit little-endian words over bytes 0..n-5, which are the header and the payload. When
// that span has an odd length, the last byte is paired with a zero high byte: for n = 7, end = 3,
// so the words taken are b[0]|b[1]<<8 and then b[2] alone. Requires n >= 4; both callers ensure n
// >= kOverhead.
uint16_t checksum(const uint8_t* buffer, std::size_t n) {
    uint16_t sum = 0x2819;
    const std::size_t end = n - 4; // the checksum field itself reads as zero
    for (std::size_t i = 0; i < end; i += 2) {
        const uint16_t high = (i + 1 < end) ? buffer[i + 1] : 0;
        sum ^= static_cast<uint16_t>(buffer[i] | (high << 8));
    }
    return sum;
}

bool encipher(QByteArrayView key, int type, const void* data, std::size_t size, uint8_t randomBits,
              QByteArray& out, QString* error) {
    if (key.isEmpty()) {
        setError(error, S(Str::DbNoKey));
        return false;
    }
    // Type values 0..3 fit the two low bits of byte 1.
    if (type < 0 || type > DateTime) {
        setError(error, SF(Str::DbWrongDataType, {QString::number(type)}));
        return false;
    }
    if ((type == Real || type == Int64) && size != 8) {
        setError(error, S(Str::DbWrongDataSize));
        return false;
    }
    if (type == DateTime && size != 8 && size != 0) {
        setError(error, S(Str::DbWrongDataSize));
        return false;
    }
    // Keeps n = size + 6 below kLimit, so the length still fits the 24 bits split between byte 0
    // and the trailer.
    if (size >= kLimit - kOverhead) {
        setError(error, SF(Str::DbDataTooLong, {QString::number(static_cast<qulonglong>(size))}));
        return false;
    }
    const std::size_t n = size + kOverhead;
    try {
        out.resize(static_cast<qsizetype>(n));
    } catch (const std::bad_alloc&) {
        setError(error, S(Str::DbReserveMemoryFailed));
        return false;
    }
    auto* b = reinterpret_cast<uint8_t*>(out.data());
    // Byte 0 holds the low 8 bits of the length, and the trailer holds bits 8-23.
    b[0] = static_cast<uint8_t>((n ^ 0x3B) & 0xFF);
    b[1] = static_cast<uint8_t>((type & 0x3) | (randomBits & 0xFC));
    if (size)
        std::memcpy(b + 2, data, size);
    b[n - 4] = 0;
    b[n - 3] = 0;
    const uint16_t trailer = static_cast<uint16_t>(((n >> 8) ^ 0xA690) & 0xFFFF);
    b[n - 2] = static_cast<uint8_t>(trailer & 0xFF);
    b[n - 1] = static_cast<uint8_t>(trailer >> 8);
    // The sum is taken over the plain bytes, before the key is applied.
    const uint16_t sum = checksum(b, n);
    b[n - 4] = static_cast<uint8_t>(sum & 0xFF);
    b[n - 3] = static_cast<uint8_t>(sum >> 8);
    applyKey(b, n, key);
    return true;
}

bool decipher(QByteArrayView key, QByteArrayView stored, int& type, QByteArray& payload, QString* error) {
    if (key.isEmpty()) {
        setError(error, S(Str::DbNoKey));
        return false;
    }
    if (stored.isEmpty()) {
        setError(error, S(Str::DbNoDataToDecrypt));
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(stored.size());
    // Besides refusing impossible lengths, this also keeps checksum() from underflowing on n - 4.
    if (n < kOverhead || n >= kLimit) {
        setError(error, S(Str::DbMalformedEncrypted));
        return false;
    }
    // XOR-ing a copy leaves the caller's stored bytes untouched.
    QByteArray plain;
    try {
        plain = stored.toByteArray();
    } catch (const std::bad_alloc&) {
        setError(error, S(Str::DbOutOfMemory));
        return false;
    }
    auto* b = reinterpret_cast<uint8_t*>(plain.data());
    applyKey(b, n, key);
    const uint16_t storedSum = static_cast<uint16_t>(b[n - 4] | (b[n - 3] << 8));
    b[n - 4] = 0;
    b[n - 3] = 0;
    const uint32_t lastWord = static_cast<uint32_t>(b[n - 2] | (b[n - 1] << 8));
    // Rebuilds n. lastWord << 8 has a zero low byte, so OR-ing b[0] into it gives ((n >> 8) << 8 ^
    // 0xA69000) | (n ^ 0x3B) & 0xFF, and XOR-ing with 0xA6903B then yields n when the bytes are
    // intact.
    const uint32_t encodedLength = ((lastWord << 8) | b[0]) ^ 0xA6903BU;
    const int t = b[1] & 0x3;
    // Real and Int64 need an 8-byte payload (n = 14), and DateTime needs 8 or 0 (n = 14 or 6).
    // Text may be any length, including empty.
    const bool sizeFits =
        (t == Text) || ((t == Real || t == Int64) && n == 14) || (t == DateTime && (n == 14 || n == 6));
    if (checksum(b, n) != storedSum || encodedLength != n || !sizeFits) {
        setError(error, S(Str::DbMalformedEncrypted));
        return false;
    }
    // type and payload are written only after every check passes.
    type = t;
    payload = plain.mid(2, static_cast<qsizetype>(n - kOverhead));
    return true;
}

// Output length is 2 * size + 3. For example, bytes 0x0A 0xFF give "x'0aff'", and empty input
// gives "x''".
QString blobLiteral(QByteArrayView bytes) {
    static const char16_t kDigits[] = u"0123456789abcdef";
    QString out(bytes.size() * 2 + 3, Qt::Uninitialized);
    QChar* p = out.data();
    *p++ = u'x';
    *p++ = u'\'';
    for (char c : bytes) {
        const auto v = static_cast<uint8_t>(c);
        *p++ = kDigits[v >> 4];
        *p++ = kDigits[v & 0xF];
    }
    *p = u'\'';
    return out;
}

} // namespace EncryptedValue
