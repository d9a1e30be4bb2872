#pragma once

#include "support/TestContext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

// What every database file a kill left behind must pass, each failure
// reported with `where` (the round's seed and kill moment):
//  - the engine's integrity check (after it rolled back what a crash left in
//    the journal) and no record pointing at a job or employee that is gone;
//  - the start-up open check the program runs (type, version, information
//    record; an older file is converted as at start-up), without a message;
//  - the information record with every table's columns readable;
//  - no day record that holds nothing, and no day with two records for one
//    employee and job.
void ExpectSoundDatabase(TestContext& t, const QString& path, const std::string& where);

// The engine's verdict on a file: "ok", or what is wrong.
QString IntegrityCheck(const QString& path);

// One number from a query on a file of its own connection; -1 on failure.
long long QueryNumber(const QString& path, const QString& sql);

// The files of a folder (names only), hidden ones included.
QStringList FolderFiles(const QString& folder);

// Names that a killed write may leave behind: "*.tmp" beside a replaced
// file, "*.new" and "*.new-journal" of a database under construction.
QStringList LeftOvers(const QString& folder);

// The folder's files whose names a backups list or a pruning reads.
QStringList BackupCandidates(const QString& folder);

QByteArray ReadWholeFile(const QString& path);
bool WriteWholeFile(const QString& path, const QByteArray& bytes);
bool CopyFresh(const QString& from, const QString& to);

// Runs a program and gives its exit code (-1 when it could not start) and
// its output.
int RunTool(const QString& program, const QStringList& args, QByteArray* output = nullptr);
