#include "exchange/ui/PdfPrintout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

namespace {
// The width the page is laid out at, in CSS pixels: about what a browser
// gives a Letter or A4 page, so the columns keep the proportions they have
// there. The result is scaled onto the PDF page.
constexpr double kLayoutWidth = 760;

// Qt's rich text takes font sizes in pixels and points, not in em: the
// page's em sizes are relative to its 16-pixel body.
QString WithPixelSizes(QString html) {
    static const QRegularExpression em(QStringLiteral("font-size:\\s*([0-9.]+)em"));
    QString out;
    qsizetype last = 0;
    for (auto it = em.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += QStringLiteral("font-size: %1px").arg(qRound(m.captured(1).toDouble() * 16));
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

// Qt holds a cell to its per-cent width and wraps "12:30 PM" inside it where
// a browser widens the column for text that may not wrap: let the content
// size the cells instead.
QString WithoutCellWidths(QString html) {
    static const QRegularExpression cellWidth(QStringLiteral("(<td[^>]*?) width=\"\\d+%\""));
    return html.replace(cellWidth, QStringLiteral("\\1"));
}
} // namespace

QPageSize::PageSizeId PrintoutPageSize(const QLocale& locale) {
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

bool WritePrintoutPdf(const QString& html, const QString& path, QPageSize::PageSizeId size, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(size));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setCreator(QStringLiteral("Quillmark - Time Sheet"));
        QTextDocument doc;
        doc.setHtml(WithoutCellWidths(WithPixelSizes(html)));
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        const double scale = writer.width() / kLayoutWidth;
        const double pageHeight = writer.height() / scale;
        doc.setPageSize(QSizeF(kLayoutWidth, pageHeight));
        QPainter painter(&writer);
        painter.scale(scale, scale);
        for (int page = 0; page < doc.pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -page * pageHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page * pageHeight, kLayoutWidth, pageHeight);
            doc.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
