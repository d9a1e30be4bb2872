#include "grid/StartPageLayout.h"

#include <algorithm>

using namespace startpage;

StartPagePlacement LayoutStartPage(const StartPageMetrics& m) {
    StartPagePlacement p;
    // The texts stand right of the picture. In a window too narrow for them
    // there (a small screen's default window), they move left as far as they
    // must to show whole, and the picture shrinks to the room left of them.
    int textWidth = std::max({m.title.width(), kItemIndent + m.ellipsis.width(), m.link.width()});
    for (const QSize& item : m.items)
        textWidth = std::max(textWidth, kItemIndent + item.width());
    const int titleX = std::clamp(m.client.width() - kRightMargin - textWidth, kRightMargin, kTitleX);
    p.title = QRect(QPoint(titleX, kTitleY), m.title);
    if (!m.picture.isEmpty()) {
        const int room = titleX - kPictureGap;
        if (m.picture.width() <= room)
            p.picture = QRect(QPoint(0, 0), m.picture);
        else if (room > 0)
            p.picture = QRect(0, 0, room, m.picture.height() * room / m.picture.width());
    }
    p.items.assign(m.items.size(), QRect());

    int y = p.title.bottom() + 1 + kTitleGap;
    const int x = p.title.left() + kItemIndent;
    int lastBottom = p.title.bottom() + 1;
    const int bottom = m.client.height();
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        // Keep room for this line, one more and the trailing link; otherwise
        // "..." ends the list so that the link stays on the page.
        if (y + 2 * m.lineHeight + m.link.height() + kBottomReserve >= bottom) {
            p.overflow = true;
            p.ellipsis = QRect(QPoint(x, y), m.ellipsis);
            lastBottom = y + m.ellipsis.height();
            break;
        }
        const QSize size(m.items[i].width(), m.lineHeight);
        p.items[i] = QRect(QPoint(x, y), size);
        ++p.shownItems;
        lastBottom = y + size.height();
        y = lastBottom + kItemGap;
    }

    const int linkTop = lastBottom + kTitleGap;
    const int linkRight = p.title.left() + p.title.width(); // the title's right edge
    p.link = QRect(QPoint(linkRight - m.link.width(), linkTop), m.link);
    return p;
}

int StartPageHitTest(const StartPagePlacement& placement, const QPoint& point) {
    for (std::size_t i = 0; i < placement.items.size(); ++i)
        if (!placement.items[i].isEmpty() && placement.items[i].contains(point))
            return int(i);
    if (!placement.link.isEmpty() && placement.link.contains(point))
        return kStartPageHitLink;
    return -1;
}
