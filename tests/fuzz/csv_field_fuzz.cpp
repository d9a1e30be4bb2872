// CSV field quoting: a line of fields as the export writes them, read back
// by a strict RFC 4180 reader, gives exactly the fields that went in; a field
// is quoted whenever a spreadsheet could split or trim it, and never holds a
// bare double quote.

#include "FuzzSupport.h"

#include "exchange/CsvExport.h"

#include <optional>

namespace {
// RFC 4180, strictly: a quoted field opens with a quote at the start of the
// field and closes with a quote followed by the separator or the line's end;
// a bare field holds no quote and no line break.
std::optional<QStringList> readCsvLine(const QString& line) {
    QStringList fields;
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return std::nullopt; // no closing quote
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != u',')
                return std::nullopt; // text after the closing quote
        } else {
            while (i < line.size() && line[i] != u',') {
                if (line[i] == u'"' || line[i] == u'\r' || line[i] == u'\n')
                    return std::nullopt;
                field += line[i++];
            }
        }
        fields << field;
        if (i >= line.size())
            return fields;
        ++i; // the comma
    }
}

bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return true;
    for (QChar c : field)
        if (c == u'"' || c == u',' || c == u';' || c == u'\r' || c == u'\n' || c == u' ' || c == u'\t')
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    QStringList fields;
    // Fields end at a NUL; a field may hold any other character, a lone
    // surrogate too (the file writer refuses those lines, not the quoting).
    const bool utf16 = in.flag();
    while (!in.empty() && fields.size() < 64) {
        const QByteArray bytes = in.chunk(1000);
        fields << (utf16 ? QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)
                         : QString::fromUtf8(bytes));
    }
    if (fields.isEmpty())
        fields << QString();

    QString line;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (f > 0)
            line += u',';
        const qsizetype start = line.size();
        AppendCsvField(line, fields[f]);
        const QStringView written = QStringView(line).mid(start);
        FUZZ_CHECK_MSG(written.startsWith(u'"') == needsQuotes(fields[f]), written.toString());
    }
    const std::optional<QStringList> read = readCsvLine(line);
    FUZZ_CHECK_MSG(read.has_value(), line);
    FUZZ_CHECK_MSG(*read == fields, line);
    return 0;
}
