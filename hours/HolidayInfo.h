#pragma once

#include <QString>

// One holiday of a particular year, as the calculation looks it up.
struct _HOLIDAY_INFO {
    int month = 0; // 1..12
    int day = 0;   // 1..31
    QString name;

    bool operator==(const _HOLIDAY_INFO&) const = default;
};
