/*
 * Does the General preference page's work: compacting the open database and storing the two
 * general choices. Each task reports its own failure through the context's prompter with the
 * support address.
 */
#include "app/Preferences.h"

#include "base/AppInfo.h"
#include "base/StringTable.h"

bool CompactDatabase(Database& db, const AppContext& ctx) {
    QString error;
    bool ok = false;
    {
        // The wait cursor lasts only for the VACUUM, so it is gone before any error message shows.
        WaitCursor wait(*ctx.prompter);
        ok = db.Execute(QStringLiteral("VACUUM"), &error);
    }
    if (!ok)
        ctx.prompter->message(SF(Str::CompactFailed, {QString::fromLatin1(AppInfo::kSupportAddress), error}),
                              PromptIcon::Error);
    return ok;
}

bool ApplyGeneralPreferences(const AppContext& ctx, Settings& settings, bool autoLoadLastEmployee,
                             bool requireReturnInGrid) {
    // The in-memory settings change first, so they hold for this run even if the write fails. They
    // are stored as 1 or 0.
    settings.autoLoadLastEmployee = autoLoadLastEmployee;
    settings.requireReturnInGrid = requireReturnInGrid;
    auto store = ctx.openSettings();
    SetSettingInt(*store, QStringLiteral("AutoLoadLastEmployee"), autoLoadLastEmployee ? 1 : 0);
    SetSettingInt(*store, QStringLiteral("RequireReturnInGrid"), requireReturnInGrid ? 1 : 0);
    const bool ok = WriteSettings(*store);
    if (!ok)
        ctx.prompter->message(SF(Str::RegistrySaveFailed, {QString::fromLatin1(AppInfo::kSupportAddress)}),
                              PromptIcon::Error);
    return ok;
}
