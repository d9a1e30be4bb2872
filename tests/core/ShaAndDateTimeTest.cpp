/*
 * Checks the program's own SHA-1 and its day-count date type against fixed readings and against
 * Qt. For Latin-1 text, SHA-1 hashes one byte per character, so Qt's hash of toLatin1() serves as
 * the reference. digestWords gives the same result as the five 32-bit digest words. DateTime holds
 * a day count whose zero is 1899-12-30. The tests trace conversions to and from Unix seconds,
 * QDateTime and QDate, the rounding of half seconds, and the invalid value.
 */
#include "store/DateTime.h"
#include "store/SHA1.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {
// Gives the reference digest in the same upper-case hex form that hexUpper returns, so the two
// compare as plain strings.
QString standardSha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}
} // namespace

TEST(SHA1, StandardVectorsAndBlockBoundaries) {
    EXPECT_EQ(SHA1::hexUpper(u""), QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    EXPECT_EQ(SHA1::hexUpper(u"abc"), QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(SHA1::hexUpper(u"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              QStringLiteral("84983E441C3BD26EBAAE4AA1F95129E5E54670F1"));
    // Lengths around the padding and block edges against Qt's own SHA-1.
    for (int length : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        QString text;
        // Cycles a to z, so each length gives a plain ASCII text whose Latin-1 bytes equal its
        // characters.
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + i % 26);
        // Lengths 55 to 57 straddle the point where the 8-byte length field stops fitting in the
        // final 64-byte block. 63 to 65, 119, 120 and 128 sit on or beside block edges.
        EXPECT_EQ(SHA1::hexUpper(text), standardSha1(text.toLatin1())) << length;
    }
}

TEST(SHA1, LatinOneCharactersAreSingleBytes) {
    const QString text = QStringLiteral("P\u00e4ssw\u00f6rd \u00ff\u00e9");
    EXPECT_EQ(SHA1::hexUpper(text), standardSha1(text.toLatin1()));
    // The UTF-8 bytes of ä, ö, ÿ and é differ from their Latin-1 bytes, so a different digest
    // shows that hexUpper does not encode as UTF-8.
    EXPECT_NE(SHA1::hexUpper(text), standardSha1(text.toUtf8()));
}

TEST(SHA1, WideUnitsOverlapInTheirWord) {
    // Units above 255 are shifted into place and OR-ed, so the word of
    // u0 = 0x0001, u1 = 0x3042 is 0x31420000: the bytes 31 42 00 00.
    const char16_t units[] = {0x0001, 0x3042, 0x0000, 0x0000};
    // The four units fill one 32-bit word, so the reference message is exactly those four bytes.
    EXPECT_EQ(SHA1::hexUpper(QStringView(units, 4)), standardSha1(QByteArray("\x31\x42\x00\x00", 4)));
}

TEST(SHA1, DigestWordsMatchTheHexText) {
    // On "abc", the first and last words must equal the first and last eight hex digits of the
    // text form.
    const SHA1::Digest words = SHA1::digestWords(u"abc");
    EXPECT_EQ(words[0], 0xA9993E36u);
    EXPECT_EQ(words[4], 0x9CD0D89Du);
}

TEST(DateTime, SecondsOfKnownReadings) {
    struct Case {
        QDateTime reading;
        qint64 seconds;
    } cases[] = {
        {QDateTime(QDate(1970, 1, 1), QTime(0, 0)), 0},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), -2209161600LL},
        {QDateTime(QDate(2011, 5, 30), QTime(8, 15, 0)), 1306743300LL},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), -1},
        {QDateTime(QDate(1899, 12, 29), QTime(12, 0)), -2209161600LL - 43200},
    };
    for (const Case& c : cases) {
        // Each reading goes both ways, to seconds and from those seconds back to an equal
        // QDateTime, so the two conversions must be exact inverses at whole seconds. The
        // 1899-12-29 noon case is half a day before day zero, which checks a negative fractional
        // day.
        const DateTime dt = DateTime::fromQDateTime(c.reading);
        EXPECT_EQ(dt.toSeconds(), c.seconds) << c.reading.toString(Qt::ISODate).toStdString();
        const DateTime back = DateTime::fromSeconds(c.seconds);
        EXPECT_EQ(back.toQDateTime(), c.reading);
    }
}

TEST(DateTime, HalfSecondsGoAwayFromZero) {
    struct Case {
        QDateTime reading;
        qint64 seconds;
    } cases[] = {
        {QDateTime(QDate(2020, 3, 1), QTime(10, 0, 0, 400)), 1583056800LL},
        {QDateTime(QDate(2020, 3, 1), QTime(10, 0, 0, 500)), 1583056801LL},
        {QDateTime(QDate(2020, 3, 1), QTime(10, 0, 59, 500)), 1583056860LL},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500)), 0},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 499)), -2209161600LL},
        // Before 1899-12-30 the day count is negative and halves go down.
        {QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 500)), -2209161601LL},
        {QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59, 600)), -2209161600LL},
    };
    // Rounding goes away from day zero, not from the Unix epoch. So 1969-12-31 23:59:59.500 rounds
    // up to 0, while the same time on 1899-12-29 rounds down to -2209161601.
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::fromQDateTime(c.reading).toSeconds(), c.seconds)
            << c.reading.toString(Qt::ISODateWithMs).toStdString();
    // The same on the raw day count.
    EXPECT_EQ(DateTime::fromDays(-0.5 / 86400).toSeconds(), -2209161601LL);
    // Day zero is -2209161600 seconds, and half a second on either side moves one whole second
    // away from it.
    EXPECT_EQ(DateTime::fromDays(0.5 / 86400).toSeconds(), -2209161599LL);
}

TEST(DateTime, WallClockIsKeptWithoutZoneShift) {
    const QDateTime utc(QDate(2024, 7, 1), QTime(23, 30), Qt::UTC);
    const DateTime dt = DateTime::fromQDateTime(utc);
    // The fields are read as stored, so a UTC reading keeps 23:30 and is not shifted into local
    // time.
    EXPECT_EQ(dt.date(), QDate(2024, 7, 1));
    EXPECT_EQ(dt.time(), QTime(23, 30));
    EXPECT_EQ(dt.toQDateTime(Qt::UTC), utc);
    // 36526 whole days after 1899-12-30 is 2000-01-01 at midnight.
    EXPECT_DOUBLE_EQ(DateTime::fromQDate(QDate(2000, 1, 1)).days(), 36526.0);
}

TEST(DateTime, InvalidAndOutOfRangeValues) {
    // A default DateTime, an invalid QDateTime, NaN or infinite days and the largest qint64
    // seconds count all give the invalid value, whose date is invalid too.
    EXPECT_FALSE(DateTime().isValid());
    EXPECT_FALSE(DateTime::fromQDateTime(QDateTime()).isValid());
    EXPECT_FALSE(DateTime::fromDays(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(DateTime::fromDays(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(DateTime::fromSeconds(std::numeric_limits<qint64>::max()).isValid());
    EXPECT_FALSE(DateTime().date().isValid());
    EXPECT_EQ(DateTime(), DateTime::invalid());
    // Day zero is a real reading, so it must differ from the invalid value.
    EXPECT_NE(DateTime(), DateTime::fromDays(0));
}
