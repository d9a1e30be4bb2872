/*
 * Checks the Database wrapper over SQLite and the EncryptedValue format its enciphered columns
 * use. The DatabaseTest fixture opens a new file in a temporary directory, sets the key and
 * creates table v with an id, a blob, a text and an integer column. storeAndSelect inserts one
 * literal and leaves a query positioned on that row, so the Column readers can be checked against
 * what was stored. The tests cover the enciphered byte layout and how the key is derived, round
 * trips of each value type, and refusal of malformed, keyless or non-UTF-16 values. They also
 * cover quoting of text inside statements, statement results and error texts, statements kept for
 * reuse, the UTF8CI collation, and opening and closing.
 */
#include "store/Database.h"
#include "base/StringTable.h"
#include "base/UserText.h"
#include "store/EncryptedValue.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace {

class DatabaseTest : public ::testing::Test {
  protected:
    // SetKey must come before any Encrypt or ColumnEncrypted call. NoKeyNoValues shows that a
    // connection without it can neither encipher nor decipher.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString error;
        // Create is set, so the file is made on first open.
        ASSERT_TRUE(db.Open(dir.filePath(QStringLiteral("test.db")), true, &error)) << error.toStdString();
        ASSERT_TRUE(db.SetKey(&error));
        ASSERT_TRUE(
            db.Execute(QStringLiteral("CREATE TABLE `v` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` BLOB, "
                                      "`f2` VARCHAR(256), `f3` INTEGER)"),
                       &error))
            << error.toStdString();
    }

    // Stores a literal (blob or text SQL) in a fresh row and leaves the
    // statement on that row for column reads.
    void storeAndSelect(const QString& literal, const char* column = "f1") {
        QString error;
        int id = 0;
        // The id out-parameter of Execute gives the new row's key, and the SELECT below picks
        // exactly that row.
        ASSERT_TRUE(db.Execute(
            QStringLiteral("INSERT INTO `v` (`%1`) VALUES (%2)").arg(QLatin1String(column), literal), &id,
            &error))
            << error.toStdString();
        // SELECT * puts f0 at index 0, so f1, f2 and f3 are columns 1, 2 and 3. The query is not
        // finalized, and the caller reads from it.
        ASSERT_EQ(db.Query(QStringLiteral("SELECT * FROM `v` WHERE `f0`=%1").arg(id), &error), Database::Row)
            << error.toStdString();
    }

    // Reads f1 as raw bytes, which lets tests check the size of an enciphered value.
    QByteArray storedBytes() {
        QByteArray bytes;
        EXPECT_TRUE(db.ColumnBlob(1, bytes));
        return bytes;
    }

    QTemporaryDir dir;
    // The English (United States) locale decides how date-times are written and read as text, as
    // in "11/24/2011 5:45 PM".
    Database db{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// Blob literal back to the bytes it stands for.
QByteArray literalBytes(const QString& literal) {
    // mid(2, size - 3) drops the leading x' and the closing quote. For example, "x'0A0B'" has size
    // 7 and gives mid(2, 4), which is "0A0B".
    EXPECT_TRUE(literal.startsWith(u"x'") && literal.endsWith(u'\''));
    return QByteArray::fromHex(literal.mid(2, literal.size() - 3).toLatin1());
}

QString literalOf(const QByteArray& bytes) {
    return EncryptedValue::blobLiteral(bytes);
}

} // namespace

TEST(EncryptedValue, LayoutOfAnEmptyText) {
    const QByteArray key = Database::DeriveKey();
    QByteArray out;
    // An empty text with random byte 0xFF must give 6 bytes, the fixed part of every value.
    ASSERT_TRUE(EncryptedValue::encipher(key, EncryptedValue::Text, nullptr, 0, 0xFF, out, nullptr));
    ASSERT_EQ(out.size(), 6);
    QByteArray plain = out;
    // The test expects a repeating XOR with the key, with key byte i % 20 for byte i, to recover
    // the plain layout.
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(plain[i] ^ key[i % key.size()]);
    // Byte 0 holds the total length combined with a constant: 6 ^ 0x3B = 0x3D.
    EXPECT_EQ(static_cast<uint8_t>(plain[0]), 6 ^ 0x3B);
    // The low two bits of the random byte are replaced by type 0, so 0xFF becomes 0xFC.
    EXPECT_EQ(static_cast<uint8_t>(plain[1]), 0xFC); // type 0 and the random bits
    // The last two bytes hold the length's high byte combined with 0xA690. Here that is 0 ^
    // 0xA690, stored low byte first.
    EXPECT_EQ(static_cast<uint8_t>(plain[4]), 0x90); // (6 >> 8) ^ 0xA690, little-endian
    EXPECT_EQ(static_cast<uint8_t>(plain[5]), 0xA6);
    // Checksum: 0x2819 ^ word(0) ^ word(2) ... below n - 4.
    const uint16_t sum = 0x2819 ^ static_cast<uint16_t>(static_cast<uint8_t>(plain[0]) | 0xFC << 8);
    EXPECT_EQ(static_cast<uint8_t>(plain[2]), sum & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(plain[3]), sum >> 8);
}

TEST(EncryptedValue, KeyIsTheLittleEndianDigestOfThePassPhrase) {
    const QByteArray key = Database::DeriveKey();
    // 20 bytes, the size of a SHA-1 digest.
    ASSERT_EQ(key.size(), 20);
    // Standard SHA-1 of the phrase, with each 4-byte group reversed.
    QByteArray expected;
    const QByteArray standard =
        QCryptographicHash::hash(QByteArrayLiteral("470315926608174253981"), QCryptographicHash::Sha1);
    // Reverses the bytes within each 4-byte word, so digest bytes 0, 1, 2, 3 become key bytes 3,
    // 2, 1, 0, and so on for all five words.
    for (int w = 0; w < 5; ++w)
        for (int i = 3; i >= 0; --i)
            expected += standard[4 * w + i];
    EXPECT_EQ(key, expected);
}

TEST(EncryptedValue, RefusesWhatItCannotHold) {
    const QByteArray key = Database::DeriveKey();
    QByteArray out;
    QString error;
    // Eight zero bytes, enough for every size passed below, so the refusals come from the type and
    // size checks.
    const char eight[8] = {};
    struct Case {
        // Types 0 to 3 come from EncryptedValue; 4 is outside them.
        int type;
        std::size_t size;
        Str message;
    } cases[] = {
        {EncryptedValue::Real, 4, Str::DbWrongDataSize},
        {EncryptedValue::Int64, 0, Str::DbWrongDataSize},
        {EncryptedValue::DateTime, 7, Str::DbWrongDataSize},
        {4, 8, Str::DbWrongDataType},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(EncryptedValue::encipher(key, c.type, eight, c.size, 0, out, &error));
        // Only the first 12 characters are compared, because the full message ends with the value
        // that was refused.
        EXPECT_TRUE(error.startsWith(S(c.message).left(12))) << error.toStdString();
    }
    // The last case leaves its full message, which names the unknown type 4.
    EXPECT_EQ(error, QStringLiteral("Wrong data type: 4"));
    // The size is refused before anything is read.
    EXPECT_FALSE(
        EncryptedValue::encipher(key, EncryptedValue::Text, eight, EncryptedValue::kLimit, 0, out, &error));
    // kLimit is 16777216 (2 to the 24th) and is itself refused, while the buffer holds only 8
    // bytes.
    EXPECT_EQ(error, QStringLiteral("Data is too long: 16777216"));
    // An empty key is refused before anything is enciphered.
    EXPECT_FALSE(EncryptedValue::encipher(QByteArray(), EncryptedValue::Text, eight, 1, 0, out, &error));
    EXPECT_EQ(error, QStringLiteral("No encryption key"));
}

TEST_F(DatabaseTest, EveryValueTypeRoundTrips) {
    QString error;
    // A null text, quotes and backquotes, right-to-left letters with an emoji outside the BMP, a
    // leading byte-order mark, and 3000 characters.
    const QString texts[] = {QString(),
                             QStringLiteral("Smith"),
                             QStringLiteral("O'Brien; `x`"),
                             QStringLiteral("\u05e9\u05dc\u05d5\u05dd \U0001F600"),
                             QStringLiteral("\uFEFFbom"),
                             QString(3000, QChar(u'z'))};
    for (const QString& text : texts) {
        // A length of -1 enciphers the whole text.
        const QString literal = db.EncryptText(text, -1, &error);
        ASSERT_FALSE(literal.isEmpty()) << error.toStdString();
        storeAndSelect(literal);
        QString back;
        EXPECT_TRUE(db.ColumnEncryptedText(1, back, &error)) << error.toStdString();
        EXPECT_EQ(back, text);
        EXPECT_EQ(storedBytes().size(), text.toUtf8().size() + 6);
    }

    // A length cuts the text.
    storeAndSelect(db.EncryptText(u"Wednesday", 3));
    QString cut;
    EXPECT_TRUE(db.ColumnEncryptedText(1, cut));
    EXPECT_EQ(cut, QStringLiteral("Wed"));

    const DateTime when = DateTime::fromQDateTime(QDateTime(QDate(2011, 11, 24), QTime(17, 45, 30)));
    storeAndSelect(db.EncryptDateTime(when));
    DateTime dt;
    EXPECT_TRUE(db.ColumnEncryptedDateTime(1, dt, &error)) << error.toStdString();
    EXPECT_EQ(dt, when);
    // A date-time takes 8 bytes after the 6-byte fixed part.
    EXPECT_EQ(storedBytes().size(), 14);
    QString asText;
    EXPECT_TRUE(db.ColumnEncryptedText(1, asText));
    // A date-time read as text is written in the locale's short form.
    EXPECT_EQ(asText, QStringLiteral("11/24/2011 5:45 PM"));

    // An invalid DateTime is stored as a 6-byte empty value. It reads back as invalid, and as
    // empty text.
    storeAndSelect(db.EncryptDateTime(DateTime()));
    dt = when;
    EXPECT_TRUE(db.ColumnEncryptedDateTime(1, dt, &error));
    EXPECT_FALSE(dt.isValid());
    EXPECT_EQ(storedBytes().size(), 6);
    EXPECT_TRUE(db.ColumnEncryptedText(1, asText));
    EXPECT_TRUE(asText.isEmpty());

    // A real read as text shows six decimals. Read as a date-time it counts days: 36526 gives
    // midnight of that day, and 0.75 of a day adds 18 hours.
    storeAndSelect(db.EncryptReal(36526.75));
    EXPECT_TRUE(db.ColumnEncryptedText(1, asText));
    EXPECT_EQ(asText, QStringLiteral("36526.750000"));
    EXPECT_TRUE(db.ColumnEncryptedDateTime(1, dt));
    EXPECT_EQ(dt.toQDateTime(), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));

    // The lowest 64-bit integer is read back as text exactly, sign included.
    storeAndSelect(db.EncryptInt64(std::numeric_limits<qint64>::min()));
    EXPECT_TRUE(db.ColumnEncryptedText(1, asText));
    EXPECT_EQ(asText, QStringLiteral("-9223372036854775808"));
    // An integer read as a date-time is a whole number of days, so it lands on midnight.
    storeAndSelect(db.EncryptInt64(36526));
    EXPECT_TRUE(db.ColumnEncryptedDateTime(1, dt));
    EXPECT_EQ(dt.toQDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    // A date-time kept as text is read in the user's locale.
    struct Typed {
        const char16_t* text;
        QDateTime reading;
    } typed[] = {
        {u"11/24/2011 5:45 PM", QDateTime(QDate(2011, 11, 24), QTime(17, 45))},
        {u"11/24/11 5:45 PM", QDateTime(QDate(2011, 11, 24), QTime(17, 45))},
        {u"3/1/45", QDateTime(QDate(1945, 3, 1), QTime(0, 0))},
        {u"2012-02-29T08:00:00", QDateTime(QDate(2012, 2, 29), QTime(8, 0))},
    };
    for (const Typed& t : typed) {
        storeAndSelect(db.EncryptText(t.text));
        EXPECT_TRUE(db.ColumnEncryptedDateTime(1, dt, &error)) << error.toStdString();
        EXPECT_EQ(dt.toQDateTime(), t.reading) << QString::fromUtf16(t.text).toStdString();
    }
    storeAndSelect(db.EncryptText(u"next Tuesday"));
    // A text that fits no date form fails, and the message quotes the text.
    EXPECT_FALSE(db.ColumnEncryptedDateTime(1, dt, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot read a date and time from the text 'next Tuesday'"));
}

TEST_F(DatabaseTest, EqualValuesEncipherDifferentlyButReadAlike) {
    QSet<QString> literals;
    // Each call draws new random bits, so 16 copies of the same text give more than one literal.
    for (int i = 0; i < 16; ++i)
        literals.insert(db.EncryptText(u"same"));
    EXPECT_GT(literals.size(), 1);
    const QByteArray key = Database::DeriveKey();
    for (const QString& literal : literals) {
        QByteArray bytes = literalBytes(literal);
        // 4 UTF-8 bytes plus 6 makes 10.
        ASSERT_EQ(bytes.size(), 10);
        const QByteArray first = literalBytes(*literals.begin());
        // Only byte 1's upper six bits may differ, and with them the
        // checksum's high byte, which covers byte 1.
        for (int i = 0; i < bytes.size(); ++i) {
            // For n = 10, byte 7 (n - 3) is the checksum's high byte. Byte 1 enters word 0 as its
            // high byte, so its random bits change byte 7 and no other byte.
            if (i != 1 && i != bytes.size() - 3) {
                EXPECT_EQ(bytes[i], first[i]) << i;
            }
        }
        // The low two bits of byte 1 hold the type and never vary.
        EXPECT_EQ(bytes[1] & 0x3, first[1] & 0x3);
        storeAndSelect(literal);
        QString back;
        EXPECT_TRUE(db.ColumnEncryptedText(1, back));
        EXPECT_EQ(back, QStringLiteral("same"));
    }
}

TEST_F(DatabaseTest, MalformedValuesAreRefused) {
    const QByteArray good = literalBytes(db.EncryptText(u"payroll"));
    QByteArray flipped = good;
    // One bit changed at byte 4, inside the payload. The checksum no longer matches.
    flipped[4] = static_cast<char>(flipped[4] ^ 0x01);
    QByteArray badChecksum = good;
    // One bit changed in the checksum's low byte.
    badChecksum[good.size() - 4] = static_cast<char>(badChecksum[good.size() - 4] ^ 0x40);
    QByteArray otherKey = good;
    for (int i = 0; i < otherKey.size(); ++i)
        otherKey[i] = static_cast<char>(otherKey[i] ^ (0x5A + i));
    QByteArray realOfWrongSize = literalBytes(db.EncryptReal(1.0));
    // A real enciphers to 14 bytes. One zero byte inserted makes 15.
    realOfWrongSize.insert(2, '\0'); // 15 bytes cannot hold a real

    // Five bytes fall below the 6-byte fixed part. One byte more or less breaks the length. An
    // empty blob and NULL give a message of their own.
    struct Case {
        const char* what;
        QString sql;
        QString message;
    } cases[] = {
        {"short", literalOf(good.left(5)), S(Str::DbMalformedEncrypted)},
        {"cut", literalOf(good.left(good.size() - 1)), S(Str::DbMalformedEncrypted)},
        {"longer", literalOf(good + 'x'), S(Str::DbMalformedEncrypted)},
        {"payload altered", literalOf(flipped), S(Str::DbMalformedEncrypted)},
        {"checksum", literalOf(badChecksum), S(Str::DbMalformedEncrypted)},
        {"other key", literalOf(otherKey), S(Str::DbMalformedEncrypted)},
        {"real of 15 bytes", literalOf(realOfWrongSize), S(Str::DbMalformedEncrypted)},
        {"empty blob", QStringLiteral("x''"), S(Str::DbNoDataToDecrypt)},
        {"NULL", QStringLiteral("Null"), S(Str::DbNoDataToDecrypt)},
    };
    for (const Case& c : cases) {
        storeAndSelect(c.sql);
        QString text = QStringLiteral("untouched");
        QString error;
        EXPECT_FALSE(db.ColumnEncryptedText(1, text, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // A failed read clears the output text instead of leaving the old value.
        EXPECT_TRUE(text.isEmpty()) << c.what;
        DateTime dt = DateTime::fromDays(1);
        error.clear();
        EXPECT_FALSE(db.ColumnEncryptedDateTime(1, dt, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        // A failed date-time read leaves the DateTime invalid, even though it held day 1 before.
        EXPECT_FALSE(dt.isValid());
    }
    EXPECT_EQ(S(Str::DbMalformedEncrypted), QStringLiteral("Malformed encrypted data"));
}

TEST_F(DatabaseTest, NoKeyNoValues) {
    Database other;
    QString error;
    // The same file opened by a second connection, without create and without SetKey.
    ASSERT_TRUE(other.Open(dir.filePath(QStringLiteral("test.db")), false, &error));
    EXPECT_TRUE(other.EncryptText(u"x", -1, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("No encryption key"));
    storeAndSelect(db.EncryptText(u"secret"));
    // The fixture's query is finalized before the other connection starts its own.
    EXPECT_TRUE(db.Finalize());
    ASSERT_EQ(other.Query(QStringLiteral("SELECT * FROM `v`"), &error), Database::Row);
    QString text;
    error.clear();
    EXPECT_FALSE(other.ColumnEncryptedText(1, text, &error));
    // The blob is present, but with no key it cannot be deciphered, and the message says so.
    EXPECT_EQ(error, QStringLiteral("No encryption key"));
}

TEST_F(DatabaseTest, TextThatIsNotUtf16IsRefused) {
    QString error;
    // 0xD800 is a high surrogate with no low half after it, so the text cannot be converted to
    // UTF-8.
    const QString lone = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("c");
    EXPECT_TRUE(db.EncryptText(lone, -1, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(u"Failed to convert string to UTF-8. Code: ")) << error.toStdString();
    // Bytes that are not UTF-8 under a correct checksum are reported, not shown as junk.
    QByteArray bytes;
    // Enciphered with the valid derived key, so the checksum passes and only the UTF-8 decoding
    // fails.
    ASSERT_TRUE(EncryptedValue::encipher(Database::DeriveKey(), EncryptedValue::Text, "\xff\xfe", 2, 0, bytes,
                                         nullptr));
    storeAndSelect(literalOf(bytes));
    QString text;
    EXPECT_FALSE(db.ColumnEncryptedText(1, text, &error));
    EXPECT_TRUE(error.startsWith(u"Failed to convert string from UTF-8. Code: ")) << error.toStdString();
}

TEST_F(DatabaseTest, QuotedTextRoundTrips) {
    const QString texts[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("''"),
        QStringLiteral("a`b`; DROP TABLE `v`; --"),
        QStringLiteral("\U0001F468\u200D\U0001F469 \u0627\u0644\u0639\u0631\u0628\u064A\u0629"),
        QStringLiteral("line\nbreak\ttab"),
        QString()};
    for (const QString& text : texts) {
        // QuoteText doubles each single quote, so "''" becomes "''''" inside the literal, and
        // every text reads back unchanged from f2.
        storeAndSelect(QStringLiteral("'%1'").arg(Database::QuoteText(text)), "f2");
        QString back;
        EXPECT_TRUE(db.ColumnText(2, back));
        EXPECT_EQ(back, text);
    }
    EXPECT_TRUE(db.Finalize());
    EXPECT_EQ(db.Query(QStringLiteral("SELECT COUNT(*) FROM `v`")), Database::Row);
    int count = 0;
    EXPECT_TRUE(db.ColumnInt(0, count));
    // One row per text, six in all: none of the texts ended the statement early or ran a second
    // one.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(Database::QuoteText(u"it's"), QStringLiteral("it''s"));
}

// A NUL inside a quoted text would end the statement there; every control
// character but tab, line feed and carriage return is left out instead.
TEST_F(DatabaseTest, ControlCharactersNeverEndAStatement) {
    const QChar nul(0);
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QStringLiteral("a") + nul + QStringLiteral("'); DROP TABLE `v`; --"),
         QStringLiteral("a'); DROP TABLE `v`; --")},
        {QString(3, nul), QString()},
        {QStringLiteral("\x01\x1F\x7F\u0080\u009Fx\u00A0y"), QStringLiteral("x\u00A0y")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutControlCharacters(c.text), c.stored);
        // The check is true exactly when removing control characters changes the text.
        EXPECT_EQ(HasControlCharacters(c.text), c.text != c.stored);
        storeAndSelect(QStringLiteral("'%1'").arg(Database::QuoteText(c.text)), "f2");
        QString back;
        EXPECT_TRUE(db.ColumnText(2, back));
        EXPECT_EQ(back, c.stored);
        EXPECT_TRUE(db.Finalize());
    }
    ASSERT_EQ(db.Query(QStringLiteral("SELECT COUNT(*) FROM `v`")), Database::Row);
    int count = 0;
    EXPECT_TRUE(db.ColumnInt(0, count));
    EXPECT_EQ(count, int(std::size(cases)));
}

// Half of a character (a lone surrogate) makes the engine take the next unit,
// a closing quote included, as its other half.
TEST_F(DatabaseTest, HalfCharactersCannotShiftTheQuotes) {
    const QChar half(0xD83D);
    // QuoteText turns the lone half into a replacement character. The closing quote therefore
    // stays a quote, and "b" reads as its own column.
    const QString quoted =
        QStringLiteral("'%1', '%2'")
            .arg(Database::QuoteText(QStringLiteral("a") + half), Database::QuoteText(QStringLiteral("b")));
    ASSERT_EQ(db.Query(QStringLiteral("SELECT ") + quoted), Database::Row);
    QString a, b;
    EXPECT_TRUE(db.ColumnText(0, a));
    EXPECT_TRUE(db.ColumnText(1, b));
    EXPECT_EQ(a, QStringLiteral("a\uFFFD"));
    EXPECT_EQ(b, QStringLiteral("b"));
    EXPECT_TRUE(db.Finalize());

    // Built without QuoteText, such a statement is refused before the engine sees it.
    QString error;
    // A statement that holds a lone half outside QuoteText fails in UTF-8 conversion, before
    // SQLite prepares it.
    EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('x") + half + QStringLiteral("')"),
                            &error));
    EXPECT_TRUE(error.startsWith(u"Failed to convert string to UTF-8. Code: ")) << error.toStdString();
    error.clear();
    EXPECT_EQ(db.Query(QStringLiteral("SELECT '") + half + QStringLiteral("'"), &error), Database::Failed);
    EXPECT_TRUE(error.startsWith(u"Failed to convert string to UTF-8. Code: ")) << error.toStdString();
    // The failed Query leaves no statement open.
    EXPECT_FALSE(db.HasOpenQuery());

    // LimitText counts UTF-16 units and never splits a pair. "a" plus an emoji with max 2 keeps
    // only "a", since the emoji takes units 2 and 3; with max 3 it stays whole. Lone halves are
    // dropped wherever they stand.
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        QString text;
        qsizetype max;
        QString want;
    } limits[] = {
        {QStringLiteral("abc"), 2, QStringLiteral("ab")},
        {QStringLiteral("a") + emoji, 2, QStringLiteral("a")},
        {QStringLiteral("a") + emoji, 3, QStringLiteral("a") + emoji},
        {QStringLiteral("a") + half, 5, QStringLiteral("a")},
        {QString(QChar(0xDC00)) + QStringLiteral("b"), 5, QStringLiteral("b")},
    };
    for (const auto& c : limits)
        EXPECT_EQ(Database::LimitText(c.text, c.max), c.want) << c.max;
}

TEST_F(DatabaseTest, DateTimeColumnsAndLiterals) {
    // An invalid DateTime becomes the SQL literal Null.
    EXPECT_EQ(Database::DateTimeLiteral(DateTime()), QStringLiteral("Null"));
    EXPECT_EQ(Database::DateTimeLiteral(DateTime::fromQDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)))),
              QStringLiteral("0"));
    // Day 0 lies 25569 days before the Unix epoch: 25569 × 86400 = 2209161600 seconds, negative.
    EXPECT_EQ(Database::DateTimeLiteral(DateTime::fromDays(0)), QStringLiteral("-2209161600"));
    const DateTime when = DateTime::fromQDateTime(QDateTime(QDate(2012, 2, 29), QTime(23, 59, 59)));
    // The literal is seconds since the epoch, so the integer column f3 can hold it.
    storeAndSelect(Database::DateTimeLiteral(when), "f3");
    DateTime back;
    QString error;
    EXPECT_TRUE(db.ColumnDateTime(3, back, &error));
    EXPECT_EQ(back.toQDateTime(), when.toQDateTime());

    storeAndSelect(QStringLiteral("Null"), "f3");
    back = when;
    EXPECT_TRUE(db.ColumnDateTime(3, back, &error));
    EXPECT_FALSE(back.isValid());

    storeAndSelect(QStringLiteral("'noon'"), "f3");
    EXPECT_FALSE(db.ColumnDateTime(3, back, &error));
    EXPECT_FALSE(back.isValid());
    // A text in f3 cannot be read as a date-time. The error names the column index, and the output
    // becomes invalid.
    EXPECT_EQ(error, QStringLiteral("Column 3 does not hold a date and time"));
}

TEST_F(DatabaseTest, ExecuteAndQueryResults) {
    QString error;
    // Execute expects no result rows. SELECT 1 yields SQLite's row code 100, so it fails with that
    // step message.
    EXPECT_FALSE(db.Execute(QStringLiteral("SELECT 1"), &error));
    EXPECT_EQ(error, QStringLiteral("step: (100) another row available"));
    EXPECT_FALSE(db.HasOpenQuery());

    error.clear();
    // A query with no rows returns NoRow without setting an error.
    EXPECT_EQ(db.Query(QStringLiteral("SELECT * FROM `v`"), &error), Database::NoRow);
    EXPECT_TRUE(error.isEmpty());

    EXPECT_EQ(db.Query(QStringLiteral("SELEKT 1"), &error), Database::Failed);
    // Errors in preparing carry the "prepare:" prefix and SQLite's code and message.
    EXPECT_EQ(error, QStringLiteral("prepare: (1) near \"SELEKT\": syntax error"));
    EXPECT_FALSE(db.HasOpenQuery());

    EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO `missing` VALUES (1)"), &error));
    EXPECT_EQ(error, QStringLiteral("prepare: (1) no such table: missing"));

    // A failure while stepping names the extended code.
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE `u` (`a` INTEGER NOT NULL)")));
    EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO `u` VALUES (Null)"), &error));
    // Errors in stepping give the extended code, here SQLite's NOT NULL constraint code rather
    // than the primary one.
    EXPECT_EQ(error,
              QStringLiteral("step: (%1) NOT NULL constraint failed: u.a").arg(SQLITE_CONSTRAINT_NOTNULL));

    int id = 0;
    // The AUTOINCREMENT keys come back through the out-parameter: 1, then 2.
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('a')"), &id, &error));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('b')"), &id, &error));
    EXPECT_EQ(id, 2);
    int changed = -1;
    EXPECT_TRUE(db.ExecuteCounted(QStringLiteral("UPDATE `v` SET `f3`=7"), changed, &error));
    // ExecuteCounted reports the rows changed: both rows for the UPDATE, and 0 for a DELETE that
    // matches nothing.
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(db.ExecuteCounted(QStringLiteral("DELETE FROM `v` WHERE `f0`=99"), changed, &error));
    EXPECT_EQ(changed, 0);

    // Walking, rewinding, reading by name in another case.
    ASSERT_EQ(db.Query(QStringLiteral("SELECT * FROM `v` ORDER BY `f0`"), &error), Database::Row);
    // Column names are matched without regard to case, from both UTF-16 and Latin-1 names; an
    // unknown name gives -1.
    EXPECT_EQ(db.ColumnIndex(u"F2"), 2);
    EXPECT_EQ(db.ColumnIndex(u"f9"), -1);
    EXPECT_EQ(db.ColumnIndex(QLatin1String("F3")), 3);
    int value = 0;
    EXPECT_TRUE(db.ColumnInt(3, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(db.NextRow(&error), Database::Row);
    QString text;
    EXPECT_TRUE(db.ColumnText(2, text));
    EXPECT_EQ(text, QStringLiteral("b"));
    // A NULL column returns false and leaves the text empty.
    EXPECT_FALSE(db.ColumnText(1, text)); // NULL
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(db.NextRow(&error), Database::NoRow);
    // Rewind goes back to the first row after NoRow, so row "a" can be read again.
    EXPECT_TRUE(db.Rewind(&error));
    EXPECT_TRUE(db.ColumnText(2, text));
    EXPECT_EQ(text, QStringLiteral("a"));
    EXPECT_FALSE(db.ColumnText(9, text, &error));
    EXPECT_EQ(error, QStringLiteral("No such column: 9"));
    EXPECT_TRUE(db.Finalize(&error));

    // Nothing open.
    EXPECT_EQ(db.NextRow(&error), Database::Failed);
    EXPECT_EQ(error, QStringLiteral("No open query"));
    EXPECT_FALSE(db.ColumnInt(0, value, &error));
    EXPECT_EQ(error, QStringLiteral("No open query"));
    EXPECT_EQ(db.ColumnIndex(u"f0"), -1);
    EXPECT_FALSE(db.Rewind(&error));
}

// Statements kept for their next run read what is stored now, whatever
// changed in between (the schema included), a failed one is not kept, more
// texts than are kept push the oldest out, and the file still closes.
TEST_F(DatabaseTest, KeptStatementsReadWhatIsStoredNow) {
    QString error;
    // Returns the single entry "failed" when the query fails, so a failure shows up as a mismatch
    // in the list.
    auto readAll = [this](const QString& sql) {
        QStringList texts;
        int state = db.Query(sql);
        for (; state == Database::Row; state = db.NextRow()) {
            QString text;
            EXPECT_TRUE(db.ColumnText(0, text));
            texts << text;
        }
        EXPECT_TRUE(db.Finalize());
        return state == Database::Failed ? QStringList{QStringLiteral("failed")} : texts;
    };
    const QString select = QStringLiteral("SELECT `f2` FROM `v` ORDER BY `f0`");
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('a')")));
    EXPECT_EQ(readAll(select), QStringList({"a"}));
    // Left half-read: the next run starts from the top.
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('b')")));
    // Left on its first row and not finalized; readAll then runs the same text and still reads
    // from the top.
    ASSERT_EQ(db.Query(select), Database::Row);
    EXPECT_EQ(readAll(select), QStringList({"a", "b"}));

    // Another connection changes the table's columns and rows.
    sqlite3* other = nullptr;
    // A second, raw SQLite connection rebuilds v with different columns and a UTF-8 row. The kept
    // statement must read the new state through f2.
    ASSERT_EQ(sqlite3_open_v2(dir.filePath(QStringLiteral("test.db")).toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "DROP TABLE `v`; CREATE TABLE `v` (`f0` INTEGER PRIMARY KEY, `f9` INTEGER, `f2` "
                           "TEXT); INSERT INTO `v` (`f2`) VALUES ('c\xC3\xA9');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(readAll(select), QStringList({QStringLiteral("c\u00E9")}));

    // A statement that fails while stepping is not kept; the same text runs again.
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE `u` (`a` INTEGER NOT NULL)")));
    const QString insertNull = QStringLiteral("INSERT INTO `u` VALUES (Null)");
    EXPECT_FALSE(db.Execute(insertNull, &error));
    // Running the failed text a second time fails with the same constraint message, not with
    // leftover state from the first run.
    EXPECT_FALSE(db.Execute(insertNull, &error));
    EXPECT_EQ(error,
              QStringLiteral("step: (%1) NOT NULL constraint failed: u.a").arg(SQLITE_CONSTRAINT_NOTNULL));

    // Forty different statement texts, which push the oldest kept statements out.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `u` VALUES (%1)").arg(i)));
    EXPECT_EQ(readAll(QStringLiteral("SELECT count(*) FROM `u`")), QStringList({"40"}));
    // A query is still open when Close is called, and Close must succeed anyway.
    ASSERT_EQ(db.Query(select), Database::Row); // open while closing
    EXPECT_TRUE(db.Close(&error)) << error.toStdString();
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DatabaseTest, UnicodeCaseInsensitiveCollation) {
    for (const char16_t* name : {u"\u00c9mile", u"zoe", u"Anna", u"\u00e9MILE", u"anna"})
        ASSERT_TRUE(
            db.Execute(QStringLiteral("INSERT INTO `v` (`f2`) VALUES ('%1')").arg(QStringView(name))));
    QString error;
    // UTF8CI compares without regard to case beyond ASCII, so É and é match and the count is 2.
    ASSERT_EQ(
        db.Query(QStringLiteral("SELECT COUNT(*) FROM `v` WHERE `f2`='\u00e9mile' COLLATE UTF8CI"), &error),
        Database::Row)
        << error.toStdString();
    int count = 0;
    EXPECT_TRUE(db.ColumnInt(0, count));
    EXPECT_EQ(count, 2);
    // Names equal under the collation are ordered by f0, the insertion order. Anna (inserted
    // third) comes before anna (fifth), and Émile (first) before éMILE (fourth). É sorts after a
    // and before z.
    ASSERT_EQ(db.Query(QStringLiteral("SELECT `f2` FROM `v` ORDER BY `f2` COLLATE UTF8CI, `f0`")),
              Database::Row);
    QStringList order;
    do {
        QString name;
        EXPECT_TRUE(db.ColumnText(0, name));
        order << name;
    } while (db.NextRow() == Database::Row);
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("\u00c9mile"),
                           QStringLiteral("\u00e9MILE"), QStringLiteral("zoe")}));
}

TEST(DatabaseConnection, OpenCloseAndErrors) {
    QTemporaryDir dir;
    Database db;
    QString error;
    // Before Open, Execute and SetKey report that no database is open, and Query returns Failed.
    EXPECT_FALSE(db.Execute(QStringLiteral("SELECT 1"), &error));
    EXPECT_EQ(error, QStringLiteral("No open database"));
    EXPECT_EQ(db.Query(QStringLiteral("SELECT 1"), &error), Database::Failed);
    EXPECT_FALSE(db.SetKey(&error));
    EXPECT_EQ(error, QStringLiteral("No open database"));

    const QString missing = dir.filePath(QStringLiteral("none.db"));
    // Without create, a missing file gives SQLite's code 14 and is not made. Close with nothing
    // open still returns true.
    EXPECT_FALSE(db.Open(missing, false, &error));
    EXPECT_EQ(error, QStringLiteral("Failed to open database: (14) unable to open database file"));
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(QFile::exists(missing));

    // A lone low surrogate cannot be converted to UTF-8, so the name is refused and quoted in the
    // message.
    const QString bad = QStringLiteral("x") + QChar(0xDC00);
    EXPECT_FALSE(db.Open(bad, true, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot convert database file name to UTF-8: '%1'").arg(bad));

    // A name with non-ASCII letters and a space opens as given.
    const QString path = dir.filePath(QStringLiteral("\u00e9t\u00e9 file.db"));
    ASSERT_TRUE(db.Open(path, true, &error)) << error.toStdString();
    EXPECT_EQ(db.FilePath(), path);
    EXPECT_TRUE(QFile::exists(path));
    // Open turns foreign keys on, which DeletingAJobOrEmployeeCascades relies on for its cascades.
    ASSERT_EQ(db.Query(QStringLiteral("PRAGMA foreign_keys")), Database::Row);
    int on = 0;
    EXPECT_TRUE(db.ColumnInt(0, on));
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(db.Close(&error));
    // Close clears the file path.
    EXPECT_TRUE(db.FilePath().isEmpty());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Close(&error)); // nothing open
}
