// Draws the start page picture (resources/pictures/startpage.png): a month
// sheet with a clock and a quill on a soft background. Build and run by hand
// when the picture has to change:
//   g++ -std=c++20 -fPIC tools/make_start_picture.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mkpic
//   QT_QPA_PLATFORM=offscreen /tmp/mkpic resources/pictures/startpage.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startpage.png");
    // Premultiplied ARGB with a transparent fill keeps alpha 0 wherever nothing is painted.
    QImage image(600, 420, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Soft backdrop fading into the window colour.
    QRadialGradient glow(QPointF(280, 210), 300);
    glow.setColorAt(0.0, QColor(214, 228, 247, 255));
    glow.setColorAt(0.7, QColor(232, 240, 250, 160));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // The month sheet, slightly turned.
    p.save();
    // The sheet is drawn around this pivot, turned 6 degrees counter-clockwise; save() and
    // restore() keep the turn off the clock and the quill.
    p.translate(250, 215);
    p.rotate(-6);
    const QRectF sheet(-170, -150, 300, 320);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is the sheet moved 8 px right and 10 px down, drawn first so that the sheet
    // covers all of it but the lower right edge.
    p.drawRoundedRect(sheet.translated(8, 10), 10, 10);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor(160, 170, 190), 2));
    p.drawRoundedRect(sheet, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 46), 10, 10);
    // The header is a rounded rectangle 46 px tall; this plain strip over its bottom 16 px squares
    // off the lower corners.
    p.drawRect(QRectF(sheet.left(), sheet.top() + 30, sheet.width(), 16));
    // Rings of the binding.
    p.setBrush(QColor(230, 233, 240));
    p.setPen(QPen(QColor(120, 130, 150), 2));
    // Ring centres fall at 40, 95, 150, 205 and 260 px across the 300 px sheet, 4 px below its
    // top, so the 11 px rings stick out above the edge.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(sheet.left() + 40 + i * 55, sheet.top() + 4), 7, 11);
    // Rows of days: weekday, Sunday and holiday tints.
    const QColor weekday(255, 255, 255), sunday(255, 238, 238), holiday(255, 218, 218), today(255, 255, 160);
    const int rows = 11;
    // (320 - 70) / 11 gives about 22.7 px per row; starting 58 px down, the rows end 12 px above
    // the bottom.
    const double rowH = (sheet.height() - 70) / rows;
    for (int r = 0; r < rows; ++r) {
        const QRectF row(sheet.left() + 14, sheet.top() + 58 + r * rowH, sheet.width() - 28, rowH);
        QColor fill = weekday;
        // Among rows 0 to 10, only row 6 meets r % 7 == 6, so no tint overrides another.
        if (r % 7 == 6)
            fill = sunday;
        if (r == 3)
            fill = holiday;
        if (r == 8)
            fill = today;
        p.setPen(QPen(QColor(215, 215, 225), 1));
        p.setBrush(fill);
        p.drawRect(row);
        p.setPen(QPen(QColor(110, 120, 140), 3, Qt::SolidLine, Qt::RoundCap));
        const double y = row.center().y();
        // (r * 13) % 20 adds 0 to 19 px; for example, row 1 adds 13, so the dash ends 63 px in.
        p.drawLine(QPointF(row.left() + 10, y), QPointF(row.left() + 50 + (r * 13) % 20, y));
        if (r % 7 != 6 && r != 3) {
            p.setPen(QPen(QColor(150, 160, 180), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(row.left() + 100, y), QPointF(row.left() + 130, y));
            p.drawLine(QPointF(row.left() + 150, y), QPointF(row.left() + 180, y));
            p.drawLine(QPointF(row.left() + 210, y), QPointF(row.left() + 230 + (r * 7) % 20, y));
        }
        p.setPen(QPen(QColor(215, 215, 225), 1));
        // The dividers at 90, 140 and 195 fall in the gaps between the dashes (100–130, 150–180,
        // and from 210).
        for (int x : {90, 140, 195})
            p.drawLine(QPointF(row.left() + x, row.top()), QPointF(row.left() + x, row.bottom()));
    }
    p.restore();

    // The clock.
    const QPointF c(450, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(c + QPointF(6, 8), 92, 92);
    QRadialGradient face(c - QPointF(25, 25), 120);
    face.setColorAt(0, QColor(255, 255, 255));
    face.setColorAt(1, QColor(228, 234, 244));
    p.setBrush(face);
    p.setPen(QPen(QColor(200, 120, 40), 10));
    p.drawEllipse(c, 88, 88);
    for (int i = 0; i < 60; ++i) {
        // Angles run clockwise from twelve o'clock, with y negated because it grows downward; i =
        // 15 gives 90 degrees, which points right.
        const double a = qDegreesToRadians(i * 6.0);
        const double outer = 76, inner = i % 5 == 0 ? 62 : 70;
        p.setPen(QPen(QColor(60, 70, 90), i % 5 == 0 ? 4 : 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(qSin(a) * inner, -qCos(a) * inner),
                   c + QPointF(qSin(a) * outer, -qCos(a) * outer));
    }
    auto hand = [&](double degrees, double length, double width, const QColor& color) {
        const double a = qDegreesToRadians(degrees);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, c + QPointF(qSin(a) * length, -qCos(a) * length));
    };
    // 30 degrees per hour, plus 15 for half an hour's step.
    hand(9 * 30 + 15, 44, 8, QColor(40, 50, 70)); // 9:30
    // 6 degrees per minute or second: 30 minutes points straight down, and 42 seconds points to
    // 252 degrees.
    hand(30 * 6, 64, 5, QColor(40, 50, 70));
    hand(42 * 6, 68, 2, QColor(200, 60, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 40));
    p.drawEllipse(c, 6, 6);

    // The quill across the lower right of the sheet.
    p.save();
    p.translate(430, 330);
    p.rotate(-38);
    QPainterPath feather;
    // Two cubic curves, from the tip at -120 to 110 and back, one bulging up and one down, close
    // the outline of the vane.
    feather.moveTo(-120, 0);
    feather.cubicTo(-60, -34, 40, -30, 110, -4);
    feather.cubicTo(40, 22, -60, 26, -120, 0);
    QLinearGradient vane(QPointF(-120, -20), QPointF(110, 20));
    vane.setColorAt(0, QColor(120, 160, 210));
    vane.setColorAt(1, QColor(60, 95, 150));
    p.setPen(QPen(QColor(40, 60, 100), 1.5));
    p.setBrush(vane);
    p.drawPath(feather);
    p.setPen(QPen(QColor(240, 245, 255), 2));
    // The shaft runs past the back of the vane to -150, where the dark nib continues it to -165.
    p.drawLine(QPointF(-150, 2), QPointF(112, -3));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-165, 4), QPointF(-150, 2));
    p.restore();
    // Painting is ended before the image is saved; the exit code is 1 if saving fails.
    p.end();
    return image.save(out) ? 0 : 1;
}
