#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// A whole file written beside its destination under a temporary name and
// moved over the destination only once it is complete and on disk, so that a
// crash at any instant leaves either the old file or the new one. Until
// commit() nothing at the destination changes; a ReplacingFile that is
// destroyed or discarded without a commit removes its temporary file.
//
// Failures report the system's error code (errno).
class ReplacingFile {
  public:
    explicit ReplacingFile(QString destination);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    [[nodiscard]] bool open(int* errorCode);
    bool isOpen() const { return m_file != nullptr; }
    // Buffered; a failure may surface only at a later write or at commit().
    [[nodiscard]] bool write(const char* data, qsizetype size, int* errorCode);
    [[nodiscard]] bool write(const QByteArray& bytes, int* errorCode) {
        return write(bytes.constData(), bytes.size(), errorCode);
    }
    // Flushes, syncs to disk, closes and renames over the destination.
    [[nodiscard]] bool commit(int* errorCode);
    // Closes and removes the temporary file.
    void discard();

    const QString& destination() const { return m_destination; }
    const QString& temporaryPath() const { return m_temporary; }

  private:
    QString m_destination;
    QString m_temporary;
    std::FILE* m_file = nullptr;
};

// Renames `from` over `to`, replacing it in one step, and syncs the folder.
// False with the system's error code when it could not.
[[nodiscard]] bool ReplaceFileWith(const QString& from, const QString& to, int* errorCode);

// Copies `source` to `destination` through a ReplacingFile: the destination
// holds either its old content or the whole copy.
[[nodiscard]] bool CopyFileReplacing(const QString& source, const QString& destination, int* errorCode);

// The system's text for an error code.
QString ErrorCodeText(int code);
