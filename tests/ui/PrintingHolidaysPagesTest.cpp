/*
 * Tests the Printing and Holidays preference pages inside one CPreferencesSheet, the editing of
 * the holiday list, and the PDF writer. The Pages fixture opens a database, fixes the clock at 10
 * March 2026, loads settings and adds both pages to a shown sheet; tests then drive the widgets
 * and read the calls the prompter recorded. Holiday edits stay in the page's working list until
 * OK, which copies them into the program's list (appDefs) and the database, while switching tabs
 * or pressing OK first runs the checks of the page in front.
 */
#include "app/ui/CPreferences.h"
#include "app/ui/CSettingsHoli.h"
#include "app/ui/CSettingsPrinting.h"
#include "base/StringTable.h"
#include "exchange/ui/PdfPrintout.h"
#include "hours/HolidayFile.h"
#include "store/DatabaseFile.h"
#include "support/HolidayDefs.h"
#include "support/PromptTranscript.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
QString Joined(const QStringList& list) {
    // The separator keeps each row apart when a mismatch is printed, so one row reads per block.
    return list.join(QStringLiteral("\n--\n"));
}

QStringList Rows(const CSettingsHoli& page) {
    // Each top-level row as "date|name", columns 0 and 1, in the order the list shows them.
    QStringList out;
    for (int i = 0; i < page.list()->topLevelItemCount(); ++i)
        out << page.list()->topLevelItem(i)->text(0) + u'|' + page.list()->topLevelItem(i)->text(1);
    return out;
}

// Types into a field the way a user does, so that it reports an edit.
void TypeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // Key code 0 with the character as text, so the field inserts the character itself
        // whatever key it would map to.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Members are built in declaration order, so t comes first and db can take t.ctx.userLocale in its
// initializer.
struct Pages {
    TestContext t;
    Settings settings;
    Database db{t.ctx.userLocale};
    QList<_HOLIDAY_DEF> appDefs;
    CPreferencesSheet sheet;
    CSettingsPrinting* printing = nullptr;
    CSettingsHoli* holidays = nullptr;

    // defs becomes appDefs, the program's list given to the Holidays page; later tests read it to
    // see what OK copied back.
    explicit Pages(QList<_HOLIDAY_DEF> defs = {}) : appDefs(std::move(defs)) {
        QString error;
        EXPECT_TRUE(OpenDatabase(db, t.path(QStringLiteral("db.qmkhldb")), CurrentDatabaseInfo(), 1, t.clock,
                                 &error));
        // Set before the pages are built, so "today" is 10 March: new holidays show as "March 10"
        // and the picker shows month 3.
        t.clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        LoadSettings(t.ctx, settings);
        printing = new CSettingsPrinting(t.ctx, settings);
        holidays = new CSettingsHoli(t.ctx, db, appDefs);
        sheet.addPage(printing, S(Str::PrefsPrinting));
        sheet.addPage(holidays, S(Str::PrefsHolidays));
        // The sheet is shown and made active so that focus checks on its fields can hold.
        sheet.show();
        QApplication::setActiveWindow(&sheet);
    }
};
} // namespace

TEST(PrintingPreferences, OpensOnTheSettingsAndFillsDefaults) {
    TestContext t;
    Settings s;
    s.printingFontName = QStringLiteral("dejavu sans");
    s.printingFontSize = 13.5;
    // A negative spacing shows as "3", without its sign.
    s.printingTblSpacing = -3;
    s.autoPrintHourlog = false;
    s.check4ErrsBfrPrnt = false;
    CSettingsPrinting page(t.ctx, s);
    EXPECT_EQ(page.fontList()->currentText().toLower(), QStringLiteral("dejavu sans"));
    EXPECT_EQ(page.sizeBox()->currentText(), QStringLiteral("13.5"));
    EXPECT_EQ(page.spacingBox()->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(page.autoPrintBox()->isChecked());
    // Not set above, yet starts checked.
    EXPECT_TRUE(page.includeDateBox()->isChecked());
    EXPECT_FALSE(page.checkErrorsBox()->isChecked());
    EXPECT_EQ(page.sizeBox()->count(), 12);
    EXPECT_EQ(page.spacingBox()->count(), 7);
    EXPECT_EQ(page.sample()->text(), QStringLiteral("Sample"));
    EXPECT_EQ(page.sample()->font().family().toLower(), QStringLiteral("dejavu sans"));
    EXPECT_DOUBLE_EQ(page.sample()->font().pointSizeF(), 13.5);

    // Each family once, whatever its case.
    QStringList seen;
    // Compared in lower case, so a family listed twice with different case fails.
    for (int i = 0; i < page.fontList()->count(); ++i) {
        EXPECT_FALSE(seen.contains(page.fontList()->itemText(i).toLower()));
        seen << page.fontList()->itemText(i).toLower();
    }

    // Editing the size text updates the sample's font at once, before any OK.
    page.sizeBox()->setEditText(QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(page.sample()->font().pointSizeF(), 20);
    // The button is found by its text, mnemonic included.
    for (QPushButton* b : page.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Fill Out With Defaults"))
            b->click();
    EXPECT_EQ(page.fontList()->currentText(), QStringLiteral("Tahoma"))
        << "shown even where it is not installed";
    EXPECT_EQ(page.sizeBox()->currentText(), QStringLiteral("16"));
    EXPECT_EQ(page.spacingBox()->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(page.autoPrintBox()->isChecked());
    EXPECT_TRUE(page.checkErrorsBox()->isChecked());
    EXPECT_DOUBLE_EQ(page.sample()->font().pointSizeF(), 16);
}

// A refused page keeps the sheet on itself with the field to correct focused;
// each page keeps its own checks when the user switches.
TEST(PrintingPreferences, SwitchingPagesRunsEachPagesChecks) {
    // The size is set to 0, so leaving the Printing page is refused: the tab stays at 0, one
    // message is shown and focus returns to the size box.
    Pages p;
    p.sheet.activateWindow();
    p.printing->sizeBox()->setEditText(QStringLiteral("0"));
    p.sheet.tabs()->setCurrentIndex(1);
    EXPECT_EQ(p.sheet.tabs()->currentIndex(), 0);
    EXPECT_EQ(p.t.prompter.messages(), QStringList{"Set the font size to a positive number"});
    EXPECT_TRUE(p.printing->sizeBox()->hasFocus() ||
                p.printing->sizeBox()->isAncestorOf(QApplication::focusWidget()));

    // Valid size and spacing let the switch to the Holidays page go through.
    p.printing->sizeBox()->setEditText(QStringLiteral("18"));
    p.printing->spacingBox()->setEditText(QStringLiteral("2"));
    p.sheet.tabs()->setCurrentIndex(1);
    EXPECT_EQ(p.sheet.tabs()->currentIndex(), 1);

    // Two holidays on one day keep the Holidays page in front.
    p.holidays->addHoliday();
    p.holidays->addHoliday();
    p.t.prompter.calls.clear();
    p.sheet.tabs()->setCurrentIndex(0);
    EXPECT_EQ(p.sheet.tabs()->currentIndex(), 1);
    EXPECT_EQ(p.t.prompter.messages(),
              QStringList{"The following Holidays are set for the same date:\n\nMarch 10\t\nMarch 10\t\n\n"
                          "The first Holiday is also highlighted in the list.\n\nPlease correct..."});
    EXPECT_EQ(p.holidays->selectedIndex(), 0);

    // OK checks the page it is on: the blank name question, then both pages write.
    p.holidays->removeHoliday();
    p.t.prompter.calls.clear();
    p.t.prompter.answers = {PromptAnswer::Yes};
    p.sheet.accept();
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(p.t.prompter.questions(),
              QStringList{"The following Holiday's name is blank:\n\nMarch 10\n\nDo you want to continue?"});
    EXPECT_DOUBLE_EQ(p.settings.printingFontSize, 18);
    EXPECT_EQ(p.settings.printingTblSpacing, 2);
    // The font size is stored as text with six decimals (18 as "18.000000").
    EXPECT_EQ(p.t.ctx.openSettings()->value(QStringLiteral("HourlogPrintingFontSzf")).toString(),
              QStringLiteral("18.000000"));
    ASSERT_EQ(p.appDefs.size(), 1);
    QList<_HOLIDAY_DEF> stored;
    ASSERT_TRUE(LoadHolidayDefs(p.db, stored, nullptr));
    ASSERT_EQ(stored.size(), 1);
    // The holiday was added on 10 March 2026 but is stored with the year 2000.
    EXPECT_EQ(stored[0].date.date(), QDate(2000, 3, 10));
}

TEST(HolidaysPreferences, EditingKeepsTheListSorted) {
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    // Ids 100 to 105 let the test tie a row to its entry: the second row, Memorial Day, carries
    // 101 in its user data.
    for (int i = 0; i < defs.size(); ++i)
        defs[i].id = 100 + i;
    Pages p(defs);
    CSettingsHoli& h = *p.holidays;
    EXPECT_EQ(Joined(Rows(h)).toStdString(),
              Joined({"January 1|New Year's Day", "Last Monday in May|Memorial Day",
                      "July 4|Independence Day", "1st Monday in September|Labor Day",
                      "4th Thursday in November|Thanksgiving Day", "December 25|Christmas"})
                  .toStdString());
    EXPECT_EQ(h.list()->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 101);
    // Nothing selected: only "+" and the menu work.
    EXPECT_TRUE(h.fixedRadio()->isChecked());
    EXPECT_TRUE(h.addButton()->isEnabled());
    EXPECT_FALSE(h.removeButton()->isEnabled());
    EXPECT_FALSE(h.nameEdit()->isEnabled());
    EXPECT_FALSE(h.fixedRadio()->isEnabled());
    EXPECT_FALSE(h.datePicker()->isEnabled());
    EXPECT_FALSE(h.ordinalBox()->isEnabled());
    EXPECT_EQ(h.weekdayBox()->itemText(0), QStringLiteral("Sunday"));
    EXPECT_EQ(h.weekdayBox()->itemData(0).toInt(), 0);
    EXPECT_EQ(h.monthBox()->itemText(11), QStringLiteral("December"));

    // A relative one shows its rule and today's date in the picker.
    h.selectIndex(1);
    EXPECT_EQ(h.nameEdit()->text(), QStringLiteral("Memorial Day"));
    EXPECT_TRUE(h.relativeRadio()->isChecked());
    EXPECT_EQ(h.ordinalBox()->currentText(), QStringLiteral("Last"));
    EXPECT_EQ(h.weekdayBox()->currentText(), QStringLiteral("Monday"));
    EXPECT_EQ(h.monthBox()->currentText(), QStringLiteral("May"));
    EXPECT_EQ(h.datePicker()->date().month(), 3);
    EXPECT_FALSE(h.datePicker()->isEnabled());
    EXPECT_TRUE(h.ordinalBox()->isEnabled());

    // Moving Memorial Day to August moves its row past Independence Day.
    h.monthBox()->setCurrentIndex(h.monthBox()->findData(8));
    EXPECT_EQ(Rows(h)[2], QStringLiteral("Last Monday in August|Memorial Day"));
    EXPECT_EQ(h.selectedIndex(), 2);
    // Made fixed: the picker's date, and its place again.
    h.datePicker()->setDate(QDate(2000, 2, 29));
    h.fixedRadio()->setChecked(true);
    EXPECT_EQ(h.workingList()[1].kind, int(_HOLIDAY_DEF::Fixed));
    EXPECT_EQ(h.workingList()[1].date.date(), QDate(2000, 2, 29));
    // The row's date text is empty because 2026 has no 29 February, while the stored date stays
    // 2000-02-29.
    EXPECT_EQ(Rows(h)[1], QStringLiteral("|Memorial Day")) << "no 29 February in 2026";
    // setText is not a user edit; typing afterwards makes the field report one, and the row takes
    // the new name.
    h.nameEdit()->setText(QString());
    TypeInto(h.nameEdit(), QStringLiteral("Leap"));
    EXPECT_EQ(Rows(h)[1], QStringLiteral("|Leap"));
    EXPECT_EQ(p.appDefs[1].name, QStringLiteral("Memorial Day")) << "the program's list waits for OK";

    // "+" adds today's date with a new id, selected, focus in Name.
    h.addHoliday();
    EXPECT_EQ(Rows(h)[2], QStringLiteral("March 10|"));
    EXPECT_EQ(h.selectedIndex(), 2);
    EXPECT_TRUE(h.nameEdit()->hasFocus());
    const int newId = h.workingList()[2].id;
    for (int i = 0; i < h.workingList().size(); ++i) {
        if (i != 2) {
            EXPECT_NE(h.workingList()[i].id, newId);
        }
    }
    // "-" removes it and selects the first row.
    h.removeHoliday();
    EXPECT_EQ(h.workingList().size(), 6);
    EXPECT_EQ(h.selectedIndex(), 0);
}

TEST(HolidaysPreferences, MoreMenuAndTheListLimit) {
    // No definitions given, so the list starts empty and Save and Contribute are off in the menu.
    Pages p;
    CSettingsHoli& h = *p.holidays;
    auto menu = h.buildMoreMenu();
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(items, QStringList({"Reset to &default US Holidays...", "-", "&Load Holidays...",
                                  "&Save Holidays... (off)", "-",
                                  "&Contribute Your Holiday List For Developers... (off)"}));
    // With nothing to remove, the only effect is the error sound.
    h.removeHoliday();
    EXPECT_EQ(Transcript(p.t.prompter), QStringList{"sound(error)"});

    // An empty list is reset without a question; a full one asks first.
    h.resetToDefaults();
    EXPECT_EQ(h.workingList().size(), 6);
    p.t.prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    h.addHoliday();
    h.resetToDefaults();
    EXPECT_EQ(h.workingList().size(), 7);
    h.resetToDefaults();
    EXPECT_EQ(h.workingList().size(), 6);
    EXPECT_EQ(
        p.t.prompter.questions(),
        QStringList(
            2, "Do you want to overwrite the current list of Holidays with the predefined U.S. Holidays?"));

    // Save and load through the page's menu keep the list.
    const QString file = p.t.path(QStringLiteral("mine.holi"));
    // Both the save and the load chooser take this path from the queue, in that order.
    p.t.prompter.files = {file, file};
    h.saveHolidays();
    h.selectIndex(0);
    h.removeHoliday();
    EXPECT_EQ(h.workingList().size(), 5);
    // Loading restores the six saved holidays, sorted, with Christmas last.
    h.loadHolidays();
    EXPECT_EQ(Rows(h).size(), 6);
    EXPECT_EQ(Rows(h)[5], QStringLiteral("December 25|Christmas"));

    // 366 can be reached with "+", which then turns off; leaving says 365.
    while (h.workingList().size() < 366)
        h.addHoliday();
    EXPECT_FALSE(h.addButton()->isEnabled());
    p.t.prompter.calls.clear();
    h.addHoliday();
    EXPECT_EQ(h.workingList().size(), 366);
    // Leaving with 366 is refused with a message that names 365 as the limit.
    EXPECT_FALSE(h.leave());
    EXPECT_EQ(Transcript(p.t.prompter),
              QStringList({"sound(error)", "message(error): There are too many Holidays defined. Maximum "
                                           "allowed number of Holidays is 365."}));
}

TEST(HolidaysPreferences, FailedWriteIsReportedAndTheListKept) {
    Pages p({FixedHoliday(1, 1, QStringLiteral("New Year"))});
    // The database is closed before the edit, so writing the holidays must fail.
    EXPECT_TRUE(p.db.Close());
    p.holidays->addHoliday();
    TypeInto(p.holidays->nameEdit(), QStringLiteral("Spring"));
    // The Holidays page is brought to the front so that OK runs its checks.
    p.sheet.tabs()->setCurrentIndex(1);
    p.sheet.accept();
    // The sheet still closes as accepted; the failure is reported and appDefs keeps the new
    // holiday anyway.
    EXPECT_EQ(p.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(Transcript(p.t.prompter),
              QStringList{"message(error): ERROR: Failed to write Holidays into the database."});
    ASSERT_EQ(p.appDefs.size(), 2);
    EXPECT_EQ(p.appDefs[1].name, QStringLiteral("Spring"));
}

// The PDF goes through a temporary file: a failed write leaves the old one.
TEST(PdfPrintout, WritesAPdfOrLeavesTheOldFile) {
    TestContext t;
    const QString path = t.path(QStringLiteral("sheet.pdf"));
    // A US locale picks the page size; the written file must start with the PDF signature.
    ASSERT_TRUE(WritePrintoutPdf(
        QStringLiteral("<html><head><title>Acme - Jane</title></head><body><h1>Employee Time "
                       "Record</h1><table border=1><tr><td>7/1/11</td></tr></table></body></html>"),
        path, PrintoutPageSize(QLocale(QLocale::English, QLocale::UnitedStates))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // A German locale gives A4.
    EXPECT_EQ(PrintoutPageSize(QLocale(QLocale::German, QLocale::Germany)), QPageSize::A4);
    QString error;
    // A path in a directory that does not exist fails and fills in error.
    EXPECT_FALSE(WritePrintoutPdf(QStringLiteral("<p>x</p>"), t.path(QStringLiteral("missing/sheet.pdf")),
                                  QPageSize::A4, &error));
    EXPECT_FALSE(error.isEmpty());
}
