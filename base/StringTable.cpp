/*
 * Loads the program's texts from a "key = value" resource into a list that is indexed by Str, in
 * the order of the same id list that fills kNames. loadText first parses every line into a hash,
 * then looks up each name in id order. It replaces m_texts only when every entry is present and
 * the first one is valid. A failed load keeps the earlier texts but clears m_loaded. format passes
 * an entry through fillPrintf.
 */
#include "base/StringTable.h"

#include <QFile>
#include <QHash>

namespace {
const char* const kNames[] = {
#define STR(id) #id,
#include "base/StringIds.def"
#undef STR
};
// Keeps the name list and the enum the same length, so indexing kNames by any id below Count stays
// in range.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Str::Count));

QString unescape(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end is kept as it is, and an unknown escape gives its character,
        // so "\=" becomes "=".
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else if (n == u'r')
                out += u'\r';
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

const char* StringTable::name(Str id) {
    return kNames[static_cast<int>(id)];
}

bool StringTable::loadFile(const QString& path, QString* missing) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (missing)
            *missing = path;
        m_loaded = false;
        return false;
    }
    return loadText(QString::fromUtf8(file.readAll()), missing);
}

bool StringTable::loadText(const QString& text, QString* missing) {
    QHash<QString, QString> entries;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QStringView key = line.left(eq).trimmed();
        QStringView value = line.mid(eq + 1);
        // Only one space after "=" is dropped, so "Key =  x" keeps " x"; trailing blanks stay as
        // part of the text.
        if (value.startsWith(u' '))
            value = value.mid(1);
        // A later line with the same key replaces the earlier one.
        entries.insert(key.toString(), unescape(value));
    }
    QStringList texts;
    texts.reserve(static_cast<int>(Str::Count));
    for (int i = 0; i < static_cast<int>(Str::Count); ++i) {
        const auto it = entries.constFind(QString::fromLatin1(kNames[i]));
        if (it == entries.constEnd()) {
            if (missing)
                *missing = QString::fromLatin1(kNames[i]);
            m_loaded = false;
            return false;
        }
        texts << *it;
    }
    // The first entry must read exactly "1"; otherwise the load fails and "One" is reported as
    // missing.
    if (texts.first() != u"1") {
        if (missing)
            *missing = QStringLiteral("One");
        m_loaded = false;
        return false;
    }
    m_texts = texts;
    m_loaded = true;
    return true;
}

const QString& StringTable::get(Str id) const {
    static const QString empty;
    const int i = static_cast<int>(id);
    // Before any successful load, m_texts is empty and every id gives the empty text.
    if (i < 0 || i >= m_texts.size())
        return empty;
    return m_texts[i];
}

QString StringTable::format(Str id, std::initializer_list<QString> args) const {
    return fillPrintf(get(id), args);
}

StringTable& StringTable::instance() {
    static StringTable table;
    return table;
}

QString fillPrintf(const QString& pattern, std::initializer_list<QString> args) {
    QString out;
    out.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A "%" that ends the pattern is copied as it is.
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar n = pattern[i + 1];
        if (n == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype len = 0;
        if (n == u's' || n == u'd' || n == u'u')
            len = 1;
        else if (n == u'l' && i + 2 < pattern.size() && pattern[i + 2] == u's')
            len = 2;
        // An unknown marker such as "%x" keeps its "%", and the next pass copies the "x".
        if (len == 0) {
            out += c;
            continue;
        }
        // A marker with no argument left is dropped, so "%s of %d" with {"3"} gives "3 of ";
        // arguments beyond the markers are ignored.
        if (next != args.end())
            out += *next++;
        i += len;
    }
    return out;
}
