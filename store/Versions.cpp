/*
 * Splits each version text into a list of unsigned numbers with parts(), then compares the two
 * lists element by element after padding the shorter one. The first element that differs decides
 * the result.
 */
#include "store/Versions.h"

#include <QList>

namespace {
QList<quint32> parts(const QString& version) {
    QList<quint32> out;
    QString current;
    auto flush = [&] {
        const QString t = current.trimmed();
        current.clear();
        if (t.isEmpty())
            return;
        bool ok = false;
        const quint32 n = t.toUInt(&ok, 10);
        // A part that is not a plain decimal number, or is too large for quint32, counts as 0. For
        // example "1.2b" gives [1,0] and so compares equal to "1.0".
        out << (ok ? n : 0u);
    };
    for (QChar c : version) {
        if (c == u'.' || c == u',')
            flush();
        else
            current += c;
    }
    flush();
    return out;
}
} // namespace

int CompareVersions(const QString& a, const QString& b) {
    QList<quint32> pa = parts(a);
    QList<quint32> pb = parts(b);
    while (pa.size() < pb.size())
        pa << 0u;
    while (pb.size() < pa.size())
        pb << 0u;
    for (qsizetype i = 0; i < pa.size(); ++i) {
        if (pa[i] != pb[i])
            return pa[i] > pb[i] ? 1 : -1;
    }
    return 0;
}
