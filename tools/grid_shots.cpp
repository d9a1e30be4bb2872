// Renders the grid, its start page and the colour scheme dialog offscreen to
// PNG files, to look at them without a display:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_grid_shots
//   QT_QPA_PLATFORM=offscreen build/tools/qm_grid_shots /tmp/shots
#include "app/MainWindowCore.h"
#include "base/StringTable.h"
#include "base/ui/QtTextClipboard.h"
#include "grid/ColorScheme.h"
#include "grid/ui/CDataGrid.h"
#include "grid/ui/CEditColorScheme.h"
#include "grid/ui/CThemePickerComboBox.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// An owner that answers every grid notification with 1 and does nothing else, so the grid can run
// with no window logic behind it.
struct NullOwner : CDataGridOwner {
    int onGridNotify(DataGridNotify&) override { return 1; }
};

// Unlike a show-then-grab helper, this one only grabs, so callers show the widget and run events
// before calling it.
void save(QWidget& w, const QString& path) {
    w.grab().save(path);
    qInfo("wrote %s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
        std::fprintf(stderr, "the string table did not load\n");
        return 1;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // An optional second argument picks the theme by index; text that is not a number gives theme
    // 0.
    const int theme = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;

    NullOwner owner;
    QWidget window;
    window.resize(1180, 700);
    auto* grid = new CDataGrid(&window);
    // The grid sits 6 px inside the window on each side: 6 + 1168 + 6 = 1180 wide and 6 + 688 + 6
    // = 700 high.
    grid->create(&owner, 9, QRect(6, 6, 1168, 688));
    grid->defineColumns(DefaultSheetColumns(200, 88, S(Str::ColItemized)), true);
    const _COLOR_SCHEME& scheme = Theme(theme);
    const QDate today(2026, 12, 12);
    for (int d = 1; d <= 31; ++d) {
        const QDate date(2026, 12, d);
        const bool holiday = d == 25;
        // A holiday wins over a weekend; in Qt, dayOfWeek 7 is Sunday and 6 is Saturday, and every
        // other date counts as a weekday.
        const DayKind kind = holiday                 ? DayKind::Holiday
                             : date.dayOfWeek() == 7 ? DayKind::Sunday
                             : date.dayOfWeek() == 6 ? DayKind::Saturday
                                                     : DayKind::Weekday;
        // The row for the 12th gets the today colours and, below, a bold date.
        const RowColors colors = DayRowColors(scheme, kind, date == today);
        // Column 0 holds the long date, and the row's value is d - 1, so December 1 is row 0.
        const int row = grid->addRow(us.toString(date, QStringLiteral("ddd, MMMM d, yyyy")), d - 1,
                                     colors.background, colors.text);
        grid->setCellAlignment(row, 0, CellAlign::Right);
        for (int c = 1; c <= 6; ++c)
            grid->setCellAlignment(row, c, CellAlign::Center);
        grid->setCellAlignment(row, 7, CellAlign::Left);
        grid->setCellAlignment(row, 8, CellAlign::Left);
        if (date == today)
            grid->setCellFontFlags(row, 0, kCellFontBold);
        // Columns 1 to 4, 7 and 8 become editable; columns 5 and 6 keep their default read-only
        // state.
        for (int c : {1, 2, 3, 4, 7, 8})
            grid->setCellReadOnly(row, c, false);
        // Only weekdays up to the 12th get times: days divisible by 3 end at 6:15 PM and carry
        // 1.25 in column 6, other days end at 5:00 PM, and odd days get text in column 7.
        if (kind == DayKind::Weekday && date <= today) {
            grid->setCellText(row, 1, QStringLiteral("8:30 AM"));
            grid->setCellText(row, 2, QStringLiteral("12:00 PM"));
            grid->setCellText(row, 3, QStringLiteral("12:30 PM"));
            grid->setCellText(row, 4, d % 3 ? QStringLiteral("5:00 PM") : QStringLiteral("6:15 PM"));
            grid->setCellText(row, 5, QStringLiteral("8"));
            grid->setCellText(row, 6, d % 3 ? QString() : QStringLiteral("1.25"));
            grid->setCellText(row, 7, d % 2 ? QStringLiteral("mileage, parts") : QString());
        }
        if (holiday)
            grid->setCellText(row, 8, QStringLiteral("Christmas Day"));
        // The 9th gets a comment longer than its column, so the shot shows how the grid cuts
        // overflowing text.
        if (d == 9)
            grid->setCellText(
                row, 8, QStringLiteral("A long comment that does not fit into the column and is cut off"));
    }
    // The window is shown, given a current cell and made active with grid focus before events run,
    // so the first shot shows the focused current cell.
    window.show();
    grid->setCurrentCell(11, 3);
    grid->focusGrid();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    QApplication::processEvents();
    save(window, dir + QStringLiteral("/grid_month.png"));

    // Scrolling to the bottom brings row 27, December 28, into view before an editor opens on it
    // as if from a key press.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->setCellText(27, 7, QStringLiteral("parts, parts"));
    grid->setCurrentCell(27, 7);
    grid->beginEdit(27, 7, CDataGrid::EditTrigger::Key);
    QApplication::processEvents();
    save(window, dir + QStringLiteral("/grid_editing.png"));
    // Cancelling the edit closes the editor before the grid switches to the start page.
    grid->cancelEdit();

    std::vector<StartPageItem> people;
    const char* names[] = {"Ada Lovelace",      "Grace Hopper",   "Alan Turing",    "Edsger Dijkstra",
                           "Barbara Liskov",    "Donald Knuth",   "Frances Allen",  "Ken Thompson",
                           "Margaret Hamilton", "Niklaus Wirth",  "John Backus",    "Radia Perlman",
                           "Dennis Ritchie",    "Tony Hoare",     "Leslie Lamport", "Jean Sammet",
                           "Butler Lampson",    "Adele Goldberg", "Fran Bilas",     "Kay McNulty"};
    // Twenty entries whose ids run from 1 to 20.
    for (int i = 0; i < 20; ++i)
        people.push_back({QString::fromLatin1(names[i]), i + 1});
    grid->setStartPage(S(Str::GridStartTitle), S(Str::GridStartEmptyTitle), S(Str::GridStartAddLink), people);
    grid->setMode(CDataGrid::ModeStartPage);
    // The window shrinks to 1000x440 and the grid keeps its 6 px margin: 6 + 988 + 6 = 1000 and 6
    // + 428 + 6 = 440.
    window.resize(1000, 440);
    grid->setGeometry(6, 6, 988, 428);
    QApplication::processEvents();
    save(window, dir + QStringLiteral("/start_page.png"));

    // The same start page with an empty list, for the shot of the empty state.
    grid->setStartPage(S(Str::GridStartTitle), S(Str::GridStartEmptyTitle), S(Str::GridStartAddLink), {});
    QApplication::processEvents();
    save(window, dir + QStringLiteral("/start_page_empty.png"));

    QtTextClipboard clipboard;
    CEditColorScheme dialog(scheme, clipboard);
    dialog.show();
    QApplication::processEvents();
    save(dialog, dir + QStringLiteral("/color_scheme.png"));

    QWidget pickerHost;
    auto* layout = new QVBoxLayout(&pickerHost);
    auto* picker = new CThemePickerComboBox(&pickerHost);
    // The picker gets a copy of theme 3 whose weekday background is changed.
    _COLOR_SCHEME custom = Theme(3);
    custom[_COLOR_SCHEME::WeekdayBackground] = MakeColorRef(255, 250, 205);
    picker->fillForScheme(custom);
    layout->addWidget(picker);
    pickerHost.resize(260, 60);
    pickerHost.show();
    QApplication::processEvents();
    save(pickerHost, dir + QStringLiteral("/theme_picker.png"));
    // The list shot is taken only if opening the popup leaves an active popup widget.
    picker->showPopup();
    QApplication::processEvents();
    if (QWidget* popup = QApplication::activePopupWidget())
        save(*popup, dir + QStringLiteral("/theme_picker_list.png"));
    return 0;
}
