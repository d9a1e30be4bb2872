#pragma once

#include "grid/ColorScheme.h"
#include "grid/GridCodes.h"
#include "hours/DayRow.h"
#include "hours/HoursCalc.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class Clock;
class Database;
class Prompter;
class TextClipboard;

// The companion of one grid row: which stored record (if any) the day has.
struct _WORKDAY_ITEM_DATA {
    int recordId = -1; // t3.f0, or -1 when the day has no record
    int day = 0;       // 1..31
    int month = 0;     // 1..12
    int year = 0;
};

// Grid columns of the time sheet.
enum SheetColumn : int {
    SheetColDate = 0,
    SheetColTimeIn = 1,
    SheetColLunchIn = 2,
    SheetColLunchOut = 3,
    SheetColTimeOut = 4,
    SheetColHours = 5,
    SheetColOvertime = 6,
    SheetColItemized = 7,
    SheetColComments = 8,
    SheetColumnCount = 9,
};

// The cell and line commands, by the grid's codes.
enum SheetCommand : int {
    SheetCmdCut = 1,
    SheetCmdCopy = 2,
    SheetCmdPaste = 3,
    SheetCmdDelete = 4,
    SheetCmdCutLine = 5,
    SheetCmdCopyLine = 6,
    SheetCmdPasteLine = 7,
    SheetCmdClearLine = 8,
    SheetCmdDuplicateLine = 9,
    SheetCmdCopyMonth = 10,
};

inline constexpr int kItemizedMaxLength = 512;
inline constexpr int kCommentsMaxLength = 4096;

// Columns the user may type into: the four times, Itemized and Comments.
[[nodiscard]] bool IsEditableSheetColumn(int column);
// Date right-aligned, the times and hours centred, the two texts left-aligned.
CellAlign SheetCellAlignment(int column);

// One grid row as the time sheet shows it.
struct SheetRow {
    _WORKDAY_ITEM_DATA item;
    std::array<QString, SheetColumnCount> cells;
    std::array<bool, SheetColumnCount> readOnly{};
    bool boldDate = false; // today's Date cell
    bool isToday = false;
    ColorRef background = 0;
    ColorRef text = 0;
    DayRow day; // the day's values as the calculation left them
};

// One employee's month of one job: the rows the grid shows and every way of
// changing them. The main window owns one, keeps its selection up to date and
// shows what it holds; nothing here touches a widget.
class TimeSheet {
  public:
    TimeSheet(Database& db, const QLocale& userLocale, const Clock& clock, Prompter& prompter,
              TextClipboard& clipboard);

    // The main window's selection and state.
    int jobId = -1;
    int employeeId = -1;
    bool readOnly = false;
    // The selected job's calculation settings: shown date, holidays of its
    // year, workday lengths; receives the month totals.
    JobCalcSettings calc;
    _COLOR_SCHEME colors = DefaultColorScheme();

    // Called when a change was attempted while the sheet is read-only: the
    // main window flashes its password box.
    std::function<void()> onPasswordWanted;
    // Called to have a row reloaded after the current event (the grid is still
    // busy with its own handling of the edit). Unset: reloads at once.
    std::function<void(int row)> postReload;
    // Called after a row was read again, whatever changed it (a cell, a line
    // command), so that what shows the sheet can show the row and the totals.
    std::function<void(int row)> onRowReloaded;

    const QList<SheetRow>& rows() const { return m_rows; }
    [[nodiscard]] int rowCount() const { return int(m_rows.size()); }

    // Rebuilds the rows for `employee` (-1 empties the sheet) and the month
    // of calc.shownDate, then the month totals. False when the month's
    // records cannot be read (the sheet stays empty).
    [[nodiscard]] bool LoadMonth(int employee);

    // Writes one edited cell; see the notes in DayRecords.cpp.
    [[nodiscard]] bool SaveCell(int row, int column, const QString& text);
    // Writes a line of nine cell texts (Hrs, Over and Date are not read).
    // `testMode` only tells whether the write could happen.
    [[nodiscard]] bool SaveLine(int row, const QStringList& texts, bool timesOnly, bool testMode = false);
    // Removes the record when it holds nothing; true when a row went.
    [[nodiscard]] bool DeleteIfEmpty(int recordId);
    // Reads the row's record again, refills it and the month totals.
    [[nodiscard]] bool ReloadRow(int row);
    // Deletes the row's record.
    [[nodiscard]] bool ClearLine(int row);

    QString LineText(int row) const;
    // The four times, Itemized and Comments (without the holiday name) are blank.
    [[nodiscard]] bool LineIsEmpty(int row) const;
    QString MonthAsText() const;

    [[nodiscard]] bool CanRunCommand(int code, int row, int column) const;
    // Runs a command under the wait cursor; false when it failed.
    [[nodiscard]] bool RunCommand(int code, int row, int column);

    // The holiday name of a row's day, empty when it is no holiday.
    QString HolidayName(int row) const;
    // The comments without the holiday-name prefix that loading puts before
    // them: "name: " in front, or the name alone when the day has no comments.
    QString StripHolidayPrefix(int row, const QString& comments) const;

  private:
    [[nodiscard]] bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    void refillRow(int row, const DayRow& day, const QDate& today);
    void requestReload(int row);
    void passwordWanted();
    [[nodiscard]] bool recordExists(int recordId, bool& exists);
    [[nodiscard]] bool deleteIfEmpty(int recordId, int& changed);
    // `updated` receives the number of rows the update changed.
    [[nodiscard]] bool updateRecord(int recordId, const QString& update, int* updated = nullptr);
    QDate shownMonth() const;
    [[nodiscard]] bool readMonth(QList<DayRecord>& records);
    [[nodiscard]] bool currentMonth(QList<DayRecord>& records);
    [[nodiscard]] int duplicateTarget(int row, int* source) const;
    [[nodiscard]] bool copyToClipboard(const QString& text, int sourceRow);
    QString pastedHolidayName(int row, const QString& clipboardText) const;
    [[nodiscard]] bool saveLine(int row, const QStringList& texts, bool timesOnly, bool testMode,
                                const QString& holidayName);

    Database& m_db;
    QLocale m_locale;
    DayRowTexts m_texts; // the grid's, in m_locale
    const Clock& m_clock;
    Prompter& m_prompter;
    TextClipboard& m_clipboard;
    QList<SheetRow> m_rows;
    // The month's records as last read, and what they were read from.
    struct MonthRead {
        bool known = false;
        qint64 version = 0; // Database::DataVersion before the read
        qint64 changes = 0; // Database::TotalChanges after it, and after this sheet's cell saves
        int employeeId = -1;
        int jobId = -1;
        QDate first;
        QList<DayRecord> records;
        QList<int> written; // records this sheet's cell saves wrote since
    } m_month;
    // The Date cells of the month that starts on m_dateTextsMonth.
    QStringList m_dateTexts;
    QDate m_dateTextsMonth;
    // What this sheet last put on the clipboard and the holiday name of the
    // row it came from, so that a paste onto another day drops that name.
    QString m_copiedText;
    QString m_copiedHoliday;
};

// The column layout of an employee's grid for a job (table t4): the pixel
// widths of columns 0 to 7; Comments fills what is left.
using SheetColumnWidths = std::array<int, SheetColumnCount - 1>;
// `found` tells whether a stored layout exists; without one the grid keeps its defaults.
[[nodiscard]] bool LoadLayout(Database& db, int employeeId, int jobId, SheetColumnWidths& widths, bool& found,
                              QString* error = nullptr);
// Stores the widths when the grid reports all nine columns.
[[nodiscard]] bool SaveLayout(Database& db, int employeeId, int jobId, const QList<int>& gridWidths,
                              QString* error = nullptr);
