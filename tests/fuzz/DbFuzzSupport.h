#pragma once

// What the database fuzz targets share: a user who answers every question
// the same way, a reader that turns the fuzz bytes into choices and texts, a
// context inside a temporary folder, and the checks that stop the run with a
// message when a property does not hold.

#include "FuzzSupport.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/TextClipboard.h"
#include "store/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace dbfuzz {

// Stops the run with what broke: libFuzzer keeps the input that did it.
[[noreturn]] inline void Fail(const char* what, const QString& detail = QString()) {
    FuzzFail("db target", 0, what, detail);
}

inline void Check(bool holds, const char* what, const QString& detail = QString()) {
    if (!holds)
        Fail(what, detail);
}

// A user who answers Yes to every question and cancels every chooser and
// password prompt; what it was told is kept for the failure messages.
class FuzzPrompter final : public Prompter {
  public:
    PromptAnswer answer = PromptAnswer::Yes;
    QString lastMessage;

    void message(const QString& text, PromptIcon) override { lastMessage = text; }
    PromptAnswer question(const QString&, PromptButtons, PromptAnswer, PromptIcon) override { return answer; }
    std::optional<QString> password(const QString&, const QString&, bool) override { return std::nullopt; }
    bool confirmWord(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QStringList&,
                                        const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> folderName(const QString&, const QString&) override { return std::nullopt; }
    void sound(PromptSound) override {}
};

class MemoryClipboard final : public TextClipboard {
  public:
    std::optional<QString> content;
    bool failWrites = false;
    bool setText(const QString& text) override {
        if (failWrites)
            return false;
        content = text;
        return true;
    }
    std::optional<QString> text() const override { return content; }
};

// A choice of 0 .. n-1 from one byte.
inline int Pick(FuzzInput& in, int n) {
    return n <= 0 ? 0 : in.byte() % n;
}

// A text of up to 63 bytes: a head byte (the length, bit 6: the bytes are raw
// UTF-16, which can hold halves of characters; bit 7: a repeat count follows
// a non-empty text, to pass the columns' length limits), then the bytes.
inline QString PickText(FuzzInput& in) {
    const uint8_t head = in.byte();
    const QByteArray raw = in.bytes(head & 0x3f);
    QString t = (head & 0x40) ? QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2)
                              : QString::fromUtf8(raw);
    if ((head & 0x80) && !t.isEmpty())
        t = t.repeated(1 + Pick(in, 256) * 24 / int(t.size()));
    return t;
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray FileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(missing)");
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Where the worlds live: a folder in memory where the system has one, since
// the engine flushes its files many times per input and what is checked does
// not depend on the disk.
inline QString WorldTemplate() {
    const QString shm = QStringLiteral("/dev/shm");
    const QFileInfo memory(shm);
    const QString base = memory.isDir() && memory.isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/qm-fuzzdb-XXXXXX");
}

// A whole context inside one temporary folder, as the tests build it.
struct FuzzWorld {
    QTemporaryDir dir{WorldTemplate()};
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    FuzzPrompter prompter;
    MemoryClipboard clipboard;
    AppContext ctx;

    explicit FuzzWorld(int countryCode = 1) {
        FuzzInitCore();
        Check(dir.isValid(), "no temporary folder");
        ctx.userLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        ctx.countryCode = countryCode;
        ctx.clock = &clock;
        ctx.prompter = &prompter;
        ctx.clipboard = &clipboard;
        QDir root(dir.path());
        for (const char* sub : {"appdata", "documents", "temp", "backups", "work"})
            root.mkpath(QString::fromLatin1(sub));
        ctx.appDataFolder = root.filePath(QStringLiteral("appdata"));
        ctx.documentsFolder = root.filePath(QStringLiteral("documents"));
        ctx.tempFolder = root.filePath(QStringLiteral("temp"));
        ctx.settingsFile = root.filePath(QStringLiteral("settings.ini"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Empties a folder of the world (what one input left there).
    void clear(const QString& name) const {
        QDir d(path(name));
        d.removeRecursively();
        QDir(dir.path()).mkpath(name);
    }
};

// One number of a one-number query, or `fallback` when it gives no row.
inline qint64 QueryNumber(Database& db, const QString& sql, qint64 fallback = -1) {
    Database::StatementGuard guard(db);
    qint64 n = fallback;
    if (db.Query(sql) == Database::Row && !db.ColumnInt64(0, n))
        n = fallback;
    return n;
}

// "ok", or what the engine's integrity check found.
inline QString IntegrityCheck(Database& db) {
    Database::StatementGuard guard(db);
    QString out;
    int r = db.Query(QStringLiteral("PRAGMA integrity_check"));
    while (r == Database::Row) {
        QString line;
        (void)db.ColumnText(0, line); // NULL reads as empty
        out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        r = db.NextRow();
    }
    return r == Database::Failed ? QStringLiteral("(check failed)") : out;
}

} // namespace dbfuzz
