/*
 * Shows the start page that stands in for the table: a picture, a title, one link per item, an
 * ellipsis when items overflow, and a trailing link. The picture is decoded once per process on a
 * worker thread and shared through a future; enterStartPage waits for it, flattens it onto the
 * Base colour and lays the page out. layoutStartPage measures every text and passes the sizes to
 * LayoutStartPage, whose placements drive both painting and hit testing. Mouse moves toggle hover
 * flags and repaint only the rectangles that changed; a release posts one click notification to
 * the owner.
 */
#include "grid/ui/CDataGrid.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <future>
#include <mutex>

// The start page: picture, title, employee links and the trailing link.

using namespace gridlayout;

namespace {
// The decoded picture, shared by every grid of the process. Decoding the PNG
// takes a few milliseconds that would otherwise delay the first window.
std::mutex pictureMutex;
// Stays invalid until the first startPicture call; the mutex guards only its creation, while
// waiting and reading go through copies of the shared future.
std::shared_future<QImage> decodedPicture;

// The first caller starts the decode on another thread; every later caller gets a copy of the same
// future, so the PNG is decoded once however many grids ask.
std::shared_future<QImage> startPicture() {
    const std::lock_guard lock(pictureMutex);
    if (!decodedPicture.valid())
        decodedPicture = std::async(std::launch::async, [] {
                             return QImage(QStringLiteral(":/pictures/startpage.png"));
                         }).share();
    return decodedPicture;
}
} // namespace

// Starts the decode without waiting for it.
void CDataGrid::preloadStartPicture() {
    startPicture();
}

// Blocks until the decode has finished.
void CDataGrid::waitForStartPicture() {
    startPicture().wait();
}

// ---- start page

void CDataGrid::setStartPage(const QString& title, const QString& emptyTitle, const QString& linkText,
                             const std::vector<StartPageItem>& items) {
    m_startTitle = title;
    m_startEmptyTitle = emptyTitle;
    m_startLink = linkText;
    m_startItems.clear();
    // Each new item starts without hover.
    for (const StartPageItem& item : items)
        m_startItems.push_back(StartEntry{item, false});
    m_startLinkHover = false;
    // -1 stands for no hit.
    m_startHover = -1;
    // Placements are rebuilt for the new items in either mode; only the repaint waits until the
    // start page is shown.
    layoutStartPage();
    if (m_mode == ModeStartPage)
        viewport()->update();
}

void CDataGrid::enterStartPage() {
    // Only the first entry converts the picture, and get blocks until the background decode is
    // done. A null image leaves m_startPicture null, so painting skips the picture and the next
    // entry checks the same decoded result again.
    if (m_startPicture.isNull()) {
        const QImage picture = startPicture().get();
        if (!picture.isNull()) {
            // The picture is drawn onto a pixmap filled with the Base colour, so its transparent
            // parts take the page background.
            QPixmap onWindow(picture.size());
            onWindow.fill(palette().color(QPalette::Base));
            QPainter p(&onWindow);
            p.drawImage(0, 0, picture);
            p.end();
            m_startPicture = onWindow;
        }
    }
    // Fonts are created before layout, which measures text with them.
    createFonts();
    updateScrollBars();
    layoutStartPage();
}

void CDataGrid::layoutStartPage() {
    const QFontMetrics regular(m_startFont);
    const QFontMetrics bold(m_startBold);
    StartPageMetrics m;
    m.client = viewport()->size();
    // With no items the empty title is measured instead; paintStartPage makes the same choice, so
    // the measured and drawn text agree.
    const QString& title = m_startItems.empty() ? m_startEmptyTitle : m_startTitle;
    m.title = QSize(bold.horizontalAdvance(title), bold.height());
    for (const StartEntry& e : m_startItems)
        m.items.push_back(QSize(regular.horizontalAdvance(e.item.text), regular.height()));
    m.lineHeight = regular.height();
    m.ellipsis = QSize(regular.horizontalAdvance(QStringLiteral("...")), regular.height());
    m.link = QSize(regular.horizontalAdvance(m_startLink), regular.height());
    // The device-independent size keeps the layout in logical pixels on high-density screens.
    m.picture = m_startPicture.deviceIndependentSize().toSize();
    m_startPlacement = LayoutStartPage(m);
    // Items the layout left out get an empty rectangle; they lose their hover, and a hover index
    // pointing at one is cleared, so a hidden item is never drawn as hovered.
    for (std::size_t i = 0; i < m_startItems.size(); ++i)
        if (m_startPlacement.items[i].isEmpty())
            m_startItems[i].hover = false;
    if (m_startHover >= 0 && m_startPlacement.items[std::size_t(m_startHover)].isEmpty())
        m_startHover = -1;
}

void CDataGrid::paintStartPage(QPainter& p, const QRect& clip) {
    p.fillRect(clip, palette().color(QPalette::Base));
    // Drawn only when the pixmap exists and the layout gave it room; smooth transformation covers
    // a placement that scales it.
    if (!m_startPicture.isNull() && !m_startPlacement.picture.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(m_startPlacement.picture, m_startPicture);
    }

    const StartPagePlacement& place = m_startPlacement;
    const QString& title = m_startItems.empty() ? m_startEmptyTitle : m_startTitle;
    p.setFont(m_startBold);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(place.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    // A hovered link is drawn underlined in the Link colour, an idle one plainly in the Text
    // colour.
    auto drawLink = [&](const QRect& r, const QString& text, bool hover) {
        p.setFont(hover ? m_startUnderline : m_startFont);
        p.setPen(palette().color(hover ? QPalette::Link : QPalette::Text));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    for (std::size_t i = 0; i < m_startItems.size(); ++i)
        if (!place.items[i].isEmpty())
            drawLink(place.items[i], m_startItems[i].item.text, m_startItems[i].hover);
    // The ellipsis marks items the layout could not fit.
    if (place.overflow) {
        p.setFont(m_startFont);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(place.ellipsis, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("..."));
    }
    drawLink(place.link, m_startLink, m_startLinkHover);
}

void CDataGrid::startPageMouseMove(const QPoint& pos) {
    // Each item's hover follows whether it is the hit, and only items whose state changed are
    // repainted, each by its own rectangle; the trailing link is handled the same way. Any hit
    // other than -1 shows the pointing-hand cursor.
    const int hit = StartPageHitTest(m_startPlacement, pos);
    for (std::size_t i = 0; i < m_startItems.size(); ++i) {
        const bool hover = hit == int(i);
        if (m_startItems[i].hover != hover) {
            m_startItems[i].hover = hover;
            viewport()->update(m_startPlacement.items[i]);
        }
    }
    const bool linkHover = hit == kStartPageHitLink;
    if (m_startLinkHover != linkHover) {
        m_startLinkHover = linkHover;
        viewport()->update(m_startPlacement.link);
    }
    m_startHover = hit;
    if (hit != -1)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void CDataGrid::startPageRelease(const QPoint& pos) {
    const int hit = StartPageHitTest(m_startPlacement, pos);
    if (hit == -1)
        return;
    // A double click releases twice, and the owner's answer (a dialog, the
    // table's pending input) runs event loops: while one click is on its way
    // or being served, further releases are dropped, so that a double click
    // on the link opens one dialog.
    if (m_startClickPending)
        return;
    const int kind = hit == kStartPageHitLink ? StartPageClickLink : StartPageClickItem;
    // An item hit carries that item's value; the link carries 0.
    const qint64 value = hit >= 0 ? m_startItems[std::size_t(hit)].item.value : 0;
    m_startClickPending = true;
    // Posted, so that the owner may rebuild the grid from inside its handler.
    QTimer::singleShot(0, this, [this, kind, value] {
        // The mode is checked again when the posted call runs, since the grid may have left the
        // start page meanwhile; the pending flag is cleared in either case so later clicks are
        // accepted.
        if (m_mode == ModeStartPage) {
            DataGridNotify n;
            n.code = DGN_START_PAGE_CLICK;
            n.kind = kind;
            n.itemValue = value;
            // A zero answer from the owner is taken as unhandled and beeps.
            if (notify(n) == 0)
                beep();
        }
        m_startClickPending = false;
    });
}
