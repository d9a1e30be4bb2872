#pragma once

#include <QChar>
#include <QString>

// The time sheet's answer to a character typed on its grid: whether it starts
// an edit of the cell, with the character as the editor's first text.
// Time columns (1 to 4) take digits only; Itemized (7) and Comments (8) take
// a digit, an ASCII letter or ASCII punctuation, and only while the cell is
// blank; with "RequireReturnInGrid" set nothing starts an edit by typing.
[[nodiscard]] bool TimeSheetCharStartsEdit(QChar ch, int column, const QString& cellText, bool requireReturn);
