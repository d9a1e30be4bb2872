#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

enum class Str : int {
#define STR(id) id,
#include "base/StringIds.def"
#undef STR
    Count
};

// Every user-visible text of the program, loaded once at start-up from the
// string resource and fetched by id.
class StringTable {
  public:
    static constexpr const char* kResourcePath = ":/strings.txt";

    // Parses a table; false when the file cannot be read or any entry is missing.
    [[nodiscard]] bool loadFile(const QString& path, QString* missing = nullptr);
    [[nodiscard]] bool loadText(const QString& text, QString* missing = nullptr);
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    const QString& get(Str id) const;

    // The entry with each %s, %d, %u filled in turn from `args`, the way the
    // printf-style texts of the table expect.
    QString format(Str id, std::initializer_list<QString> args) const;

    static const char* name(Str id);

    // The process-wide table that `tr` style helpers read.
    static StringTable& instance();

  private:
    QStringList m_texts;
    bool m_loaded = false;
};

// Fills %s, %d, %u, %ls and %% of a printf-style text with already formatted values.
QString fillPrintf(const QString& pattern, std::initializer_list<QString> args);

inline const QString& S(Str id) {
    return StringTable::instance().get(id);
}
inline QString SF(Str id, std::initializer_list<QString> args) {
    return StringTable::instance().format(id, args);
}
