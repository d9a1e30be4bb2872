#pragma once

#include <QString>

// Path rules used for every folder the program stores or compares.

// Trims blanks, tabs and line breaks from both ends; then, with
// `trailingSeparator`, makes sure a non-empty path ends in a separator, and
// without it removes one trailing separator.
QString NormalizePath(const QString& path, bool trailingSeparator);

[[nodiscard]] bool IsExistingFolder(const QString& path);
[[nodiscard]] bool IsExistingFile(const QString& path);

enum class SpecialFolderId { AppData, Documents, Temp, Program };

// The platform's folder of that kind, normalised without a trailing
// separator; the application-data folder is created when missing.
QString SpecialFolder(SpecialFolderId id);

// The separator that NormalizePath appends on this platform.
QChar NativeSeparator();
