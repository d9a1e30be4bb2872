#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// Where the start page puts its title, its list of links, the "..." that ends
// a list too long for the window, and the trailing link. Sizes come from the
// fonts (measured by the widget); the positions are pure arithmetic.
struct StartPageMetrics {
    QSize client;             // the grid's client area
    QSize title;              // the title text in the bold font
    std::vector<QSize> items; // each list item's text in the regular font
    int lineHeight = 0;       // one line of the regular font
    QSize ellipsis;           // "..." in the regular font
    QSize link;               // the trailing link's text
    QSize picture;            // the start picture at its own size
};

struct StartPagePlacement {
    QRect title;
    std::vector<QRect> items; // empty rectangle: the item did not fit
    int shownItems = 0;
    bool overflow = false; // "..." stands after the shown items
    QRect ellipsis;
    QRect link;
    QRect picture; // where the picture is drawn, scaled down when the window is narrow
};

namespace startpage {
constexpr int kTitleX = 610;
constexpr int kTitleY = 70;
constexpr int kTitleGap = 8; // title to first item, and last line to the link
constexpr int kItemIndent = 20;
constexpr int kItemGap = 2;
constexpr int kBottomReserve = 12;
constexpr int kRightMargin = 12; // the texts keep this far from the right edge
constexpr int kPictureGap = 10;  // between the picture and the texts
} // namespace startpage

StartPagePlacement LayoutStartPage(const StartPageMetrics& m);

// What lies under a point: the index of an item, -2 for the trailing link, -1 for nothing.
constexpr int kStartPageHitLink = -2;
[[nodiscard]] int StartPageHitTest(const StartPagePlacement& placement, const QPoint& point);
