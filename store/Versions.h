#pragma once

#include <QString>

// Compares two version texts number by number ("1.2.10" > "1.2.9"); parts are
// cut at "." and ",", blanks around them ignored, empty parts dropped, and the
// shorter list padded with zeros. 1 when `a` is greater, -1 when smaller, 0 when equal.
[[nodiscard]] int CompareVersions(const QString& a, const QString& b);
