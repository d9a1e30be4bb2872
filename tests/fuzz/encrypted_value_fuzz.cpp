// Enciphered values: stored bytes from a damaged or hostile file are either
// refused with a message or are exactly what enciphering their contents
// gives; a value enciphered and deciphered comes back as it went in, and any
// one changed byte is refused.

#include "FuzzSupport.h"

#include "store/EncryptedValue.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const QByteArray key = in.chunk(64);
    const int type = in.intInRange(0, 3);
    const uint8_t randomBits = in.byte();
    const int flipAt = in.intInRange(0, 0xFFFF);
    const uint8_t flipMask = in.byte();
    const QByteArray rest = in.rest();

    // The rest as stored bytes.
    {
        int readType = -1;
        QByteArray payload;
        QString error;
        if (EncryptedValue::decipher(key, rest, readType, payload, &error)) {
            FUZZ_CHECK(!key.isEmpty());
            FUZZ_CHECK(readType >= 0 && readType <= 3);
            FUZZ_CHECK(payload.size() == rest.size() - qsizetype(EncryptedValue::kOverhead));
            // The random bits are the only part not derived from the value.
            const auto bits = uint8_t(uint8_t(rest[1]) ^ uint8_t(key[1 % key.size()]));
            QByteArray again;
            FUZZ_CHECK(EncryptedValue::encipher(key, readType, payload.constData(),
                                                std::size_t(payload.size()), bits, again, &error));
            FUZZ_CHECK_MSG(again == rest, QStringLiteral("accepted bytes that enciphering does not produce"));
        } else {
            FUZZ_CHECK(!error.isEmpty());
        }
    }

    // The rest as a value to encipher.
    {
        QByteArray value = rest;
        if (type == EncryptedValue::Real || type == EncryptedValue::Int64 ||
            (type == EncryptedValue::DateTime && !value.isEmpty()))
            value = value.leftJustified(8, '\0', true);
        QByteArray stored;
        QString error;
        const bool written = EncryptedValue::encipher(key, type, value.constData(), std::size_t(value.size()),
                                                      randomBits, stored, &error);
        if (key.isEmpty()) {
            FUZZ_CHECK(!written && !error.isEmpty());
            return 0;
        }
        FUZZ_CHECK_MSG(written, error);
        FUZZ_CHECK(stored.size() == value.size() + qsizetype(EncryptedValue::kOverhead));
        int readType = -1;
        QByteArray payload;
        FUZZ_CHECK_MSG(EncryptedValue::decipher(key, stored, readType, payload, &error), error);
        FUZZ_CHECK(readType == type);
        FUZZ_CHECK(payload == value);

        if (flipMask != 0) {
            QByteArray changed = stored;
            const qsizetype at = flipAt % changed.size();
            changed[at] = char(uint8_t(changed[at]) ^ flipMask);
            FUZZ_CHECK_MSG(!EncryptedValue::decipher(key, changed, readType, payload, &error),
                           QStringLiteral("a changed byte at %1 was not noticed").arg(at));
        }
    }
    return 0;
}
