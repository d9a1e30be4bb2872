#pragma once

#include "base/AppContext.h"

#include <QStringList>
#include <QTextStream>

class CliPrompter;

// Exit statuses of the command line.
enum CliStatus : int { CliOk = 0, CliFailed = 1, CliUsage = 2 };

// Runs one command line (the arguments after the program name) against the
// database and settings that `ctx` names; output to `out`, messages to `err`.
int RunCli(const QStringList& args, AppContext& ctx, CliPrompter& prompter, QTextStream& out,
           QTextStream& err);

// The --help text.
QString CliHelpText();
