#pragma once

#include "base/AppContext.h"
#include "base/Settings.h"
#include "store/Database.h"

// The General page's work, kept apart from its widgets.

// Compacts the open database ("VACUUM") under the wait cursor; a failure is shown.
bool CompactDatabase(Database& db, const AppContext& ctx);

// Puts the two General page choices into effect and writes them. When the
// store cannot be written the user is told, and the values stay in effect for
// this run. False when a write failed.
bool ApplyGeneralPreferences(const AppContext& ctx, Settings& settings, bool autoLoadLastEmployee,
                             bool requireReturnInGrid);
