#pragma once

// Fixed facts about the program that several subsystems print or store.
namespace AppInfo {
inline constexpr const char* kProductName = "Quillmark - Time Sheet";
// The program's version: the CMake project's VERSION.
inline constexpr const char* kVersion = QM_VERSION;
// The version of the database file format, written into every new file and
// compared at start-up; it changes only when the format does.
inline constexpr const char* kDatabaseVersion = "1.2.3";
inline constexpr const char* kDatabaseTypeTag = "QMKHL";
inline constexpr const char* kCompanyKey = "from Velmont";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kSupportAddress = "support@quillmark.fromvelmont.example";
inline constexpr const char* kProductId = "Quillmark_Hourlog";
// Names the running program's lock file (in the application-data folder)
// and its local socket.
inline constexpr const char* kInstanceKey = "2449827172348426394743623";
} // namespace AppInfo
