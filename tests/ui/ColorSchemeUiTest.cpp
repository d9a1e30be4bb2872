/*
 * Exercises the theme picker combo box and the colour-scheme editing dialog through their public
 * methods, with a fake clipboard and prompter passed in. The picker tests check that filling for a
 * scheme selects the theme it equals, or else appends one Custom item that follows later edits and
 * disappears once the scheme matches a theme again. The dialog tests check that a colour chooser
 * writes into the edited scheme while it is open and that cancelling restores it. They also check
 * that the scheme menu's copy, paste, reset and default commands change the scheme only when their
 * input is usable.
 */
#include "base/StringTable.h"
#include "grid/ui/CEditColorScheme.h"
#include "grid/ui/CThemePickerComboBox.h"
#include "support/FakeClipboard.h"
#include "support/FakePrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <gtest/gtest.h>
#include <set>

TEST(ThemePicker, SchemeEqualToAThemeSelectsThatTheme) {
    CThemePickerComboBox picker;
    _COLOR_SCHEME job = Theme(6);
    // The scheme therefore still equals Theme(6), so the picker lists exactly kThemeCount items
    // and adds no Custom entry.
    job[_COLOR_SCHEME::SundayText] |= 0xFF000000u; // the high byte does not count
    picker.fillForScheme(job);
    EXPECT_EQ(picker.count(), kThemeCount);
    EXPECT_EQ(picker.currentIndex(), 6);
    // Labels are one-based, so index 6 is shown as "Theme 7".
    EXPECT_EQ(picker.currentText(), QStringLiteral("Theme 7"));
    EXPECT_EQ(picker.customItemId(), 0);
    // Every item id must be positive and the ids must be distinct; a duplicate would make the set
    // smaller than kThemeCount.
    std::set<int> ids;
    for (int i = 0; i < picker.count(); ++i) {
        EXPECT_GT(picker.itemId(i), 0);
        ids.insert(picker.itemId(i));
        _COLOR_SCHEME s;
        ASSERT_TRUE(picker.schemeAt(i, &s));
        EXPECT_EQ(s, Theme(i));
    }
    EXPECT_EQ(ids.size(), std::size_t(kThemeCount));
}

TEST(ThemePicker, CustomItemComesAndGoesWithTheEditedScheme) {
    CThemePickerComboBox picker;
    _COLOR_SCHEME job = Theme(2);
    // One changed colour makes the scheme equal no theme, so a Custom item is appended after the
    // themes, at index kThemeCount.
    job[_COLOR_SCHEME::HolidayText] = MakeColorRef(1, 2, 3);
    picker.fillForScheme(job);
    ASSERT_EQ(picker.count(), kThemeCount + 1);
    EXPECT_EQ(picker.currentText(), QStringLiteral("Custom"));
    const int customId = picker.customItemId();
    EXPECT_EQ(picker.findItemId(customId), kThemeCount);
    _COLOR_SCHEME selected;
    ASSERT_TRUE(picker.selectedScheme(&selected));
    EXPECT_EQ(selected, job);

    // Edited again but still custom: the custom item takes the colours.
    job[_COLOR_SCHEME::HolidayText] = MakeColorRef(4, 5, 6);
    // The Custom item keeps its id and only its stored colours change; no second Custom item is
    // added.
    picker.applyEditedScheme(job);
    EXPECT_EQ(picker.count(), kThemeCount + 1);
    EXPECT_EQ(picker.customItemId(), customId);
    ASSERT_TRUE(picker.selectedScheme(&selected));
    EXPECT_EQ(selected, job);

    // Edited until it equals a theme: the theme is selected, Custom goes.
    picker.applyEditedScheme(Theme(9));
    // Theme(9) matches exactly, so the picker drops Custom, selects index 9, and findItemId no
    // longer finds the old id.
    EXPECT_EQ(picker.count(), kThemeCount);
    EXPECT_EQ(picker.currentIndex(), 9);
    EXPECT_EQ(picker.customItemId(), 0);
    EXPECT_EQ(picker.findItemId(customId), -1);

    // A theme edited into something new gets a fresh custom item.
    picker.applyEditedScheme(job);
    EXPECT_EQ(picker.count(), kThemeCount + 1);
    EXPECT_EQ(picker.currentText(), QStringLiteral("Custom"));
    // The test only requires a nonzero id here, not the same id as the earlier Custom item.
    EXPECT_NE(picker.customItemId(), 0);
    // An unknown id and an out-of-range index both report false.
    EXPECT_FALSE(picker.removeItemById(12345));
    EXPECT_FALSE(picker.schemeAt(99, &selected));
}

TEST(EditColorScheme, ChooserChangesApplyAtOnceAndCancelRestores) {
    FakeClipboard clipboard;
    CEditColorScheme dialog(Theme(0), clipboard);
    dialog.show();
    // The chooser opens on the slot's current colour, which the test expects to be (255, 238, 238)
    // in Theme(0).
    QColorDialog* chooser = dialog.openColorChooser(_COLOR_SCHEME::SundayBackground);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->currentColor(), QColor(255, 238, 238));
    EXPECT_GT(chooser->x(), dialog.x()); // Sundays open to the right
    chooser->setCurrentColor(QColor(10, 20, 30));
    // setCurrentColor alone, before any accept, already updates both the scheme slot and its
    // swatch.
    EXPECT_EQ(dialog.scheme()[_COLOR_SCHEME::SundayBackground], MakeColorRef(10, 20, 30));
    EXPECT_EQ(dialog.swatchColor(_COLOR_SCHEME::SundayBackground), QColor(10, 20, 30));
    // Rejecting rolls the whole scheme back to what it was when the chooser opened, swatch
    // included.
    chooser->reject();
    EXPECT_EQ(dialog.scheme(), Theme(0));
    EXPECT_EQ(dialog.swatchColor(_COLOR_SCHEME::SundayBackground), QColor(255, 238, 238));
    // Runs pending events so the closed chooser is fully handled before the next one opens.
    QApplication::processEvents();

    chooser = dialog.openColorChooser(_COLOR_SCHEME::HolidayText);
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentColor(QColor(1, 2, 3));
    chooser->accept();
    EXPECT_EQ(dialog.scheme()[_COLOR_SCHEME::HolidayText], MakeColorRef(1, 2, 3));
}

TEST(EditColorScheme, SchemeMenuCopiesPastesResetsAndDefaults) {
    FakePrompter prompter;
    FakeClipboard clipboard;
    CEditColorScheme dialog(Theme(4), clipboard);
    dialog.setPrompter(&prompter);

    // Renders the built menu as strings, with "-" for separators and " (off)" after disabled
    // actions, so enabled states can be compared as a list.
    auto menuState = [&] {
        QMenu menu;
        dialog.buildSchemeMenu(menu);
        QStringList items;
        for (QAction* a : menu.actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return items;
    };
    // Five values are not a full scheme, so Paste is disabled; running it anyway fails, beeps once
    // and leaves Theme(4) untouched.
    clipboard.setText(QStringLiteral("FFFFFF, 141414, EEEEFF, 141478, DADAFF")); // five values
    EXPECT_EQ(menuState(), (QStringList{"&Copy Color Scheme", "&Paste Color Scheme (off)", "-",
                                        "&Reset Color Scheme", "Set to &Default Color Scheme"}));
    EXPECT_FALSE(dialog.runSchemeCommand(CEditColorScheme::CmdPaste));
    EXPECT_EQ(prompter.count(FakePrompter::Kind::Sound), 1);
    EXPECT_EQ(dialog.scheme(), Theme(4));

    ASSERT_TRUE(dialog.runSchemeCommand(CEditColorScheme::CmdCopy));
    // Copy writes text in SchemeToText's format, which is also the format Paste accepts, so Paste
    // becomes enabled.
    EXPECT_EQ(clipboard.content, SchemeToText(Theme(4)));
    EXPECT_EQ(menuState()[1], QStringLiteral("&Paste Color Scheme"));

    clipboard.setText(SchemeToText(Theme(13)));
    ASSERT_TRUE(dialog.runSchemeCommand(CEditColorScheme::CmdPaste));
    EXPECT_EQ(dialog.scheme(), Theme(13));
    // Default always gives Theme(0), while Reset returns to the scheme the dialog was opened with,
    // Theme(4), and the swatches follow.
    ASSERT_TRUE(dialog.runSchemeCommand(CEditColorScheme::CmdDefault));
    EXPECT_EQ(dialog.scheme(), Theme(0));
    ASSERT_TRUE(dialog.runSchemeCommand(CEditColorScheme::CmdReset));
    EXPECT_EQ(dialog.scheme(), Theme(4));
    EXPECT_EQ(dialog.swatchColor(_COLOR_SCHEME::WeekdayBackground), QColor(222, 224, 254));
}
