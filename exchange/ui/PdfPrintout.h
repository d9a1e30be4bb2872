#pragma once

#include <QLocale>
#include <QPageSize>
#include <QString>

// The printed time sheet as a PDF file, without a browser: the same page,
// laid out by Qt's rich-text engine.

// Letter where the locale measures in US units, A4 elsewhere.
QPageSize::PageSizeId PrintoutPageSize(const QLocale& locale);

// Writes `html` to `path` as a PDF, through a temporary file renamed into
// place so a file already there stays whole on failure.
[[nodiscard]] bool WritePrintoutPdf(const QString& html, const QString& path, QPageSize::PageSizeId size,
                                    QString* error = nullptr);
