/*
 * Builds the program's context and settings store from the system, and maps a locale territory to
 * the country code that files and databases carry. fromSystem fills the locale, the country code,
 * the clock, the prompter and three folders, and leaves every other field at its default.
 * openSettings chooses between the user's native store and an INI file by whether settingsFile is
 * empty. regionCountryCode is a plain table lookup that fromSystem calls once.
 */
#include "base/AppContext.h"

#include "base/AppInfo.h"
#include "base/Paths.h"

#include <QDir>
#include <QStandardPaths>

// Each call constructs a new QSettings that the caller owns.
std::unique_ptr<QSettings> AppContext::openSettings() const {
    std::unique_ptr<QSettings> settings;
    // Empty settingsFile gives the native per-user store, keyed by the company and product names;
    // otherwise the INI file at that path is opened.
    if (settingsFile.isEmpty())
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QString::fromLatin1(AppInfo::kCompanyKey),
                                               QString::fromLatin1(AppInfo::kProductName));
    else
        settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    // The group is entered in both branches, so callers use the same keys whichever store backs
    // them.
    settings->beginGroup(QString::fromLatin1(AppInfo::kSettingsSection));
    return settings;
}

// Only the fields set here come from the system. usLocale keeps its fixed US English value,
// workArea stays all zero, clipboard stays null so the system clipboard is used, and settingsFile
// stays empty so openSettings opens the user's store. The clock and prompter pointers are stored
// as given, so they must outlive the context.
AppContext AppContext::fromSystem(const Clock* clock, Prompter* prompter) {
    AppContext ctx;
    ctx.userLocale = QLocale::system();
    // For example, a Canadian system locale gives 2, a German one 49, and a territory missing from
    // the table gives 0.
    ctx.countryCode = regionCountryCode(ctx.userLocale.territory());
    ctx.clock = clock;
    ctx.prompter = prompter;
    // SpecialFolder creates the application-data folder if it is missing. All three paths come
    // back normalised, with no trailing separator.
    ctx.appDataFolder = SpecialFolder(SpecialFolderId::AppData);
    ctx.documentsFolder = SpecialFolder(SpecialFolderId::Documents);
    ctx.tempFolder = SpecialFolder(SpecialFolderId::Temp);
    return ctx;
}

// Scans the table in order and returns the first entry whose territory matches. Several
// territories share code 1 because their telephone codes match, while Canada has its own entry
// with 2.
int regionCountryCode(QLocale::Territory t) {
    using T = QLocale::Territory;
    // One row of the lookup: a Qt territory and the number stored for it.
    struct Entry {
        T territory;
        int code;
    };
    // clang-format off
    static const Entry table[] = {
        {T::UnitedStates, 1},
        {T::Canada, 2},
        {T::PuertoRico, 1},
        {T::Jamaica, 1},
        {T::Bahamas, 1},
        {T::TrinidadAndTobago, 1},
        {T::Barbados, 1},
        {T::Bermuda, 1},
        {T::Guam, 1},
        {T::UnitedStatesVirginIslands, 1},
        {T::Russia, 7},
        {T::Kazakhstan, 7},
        {T::Egypt, 20},
        {T::SouthAfrica, 27},
        {T::Greece, 30},
        {T::Netherlands, 31},
        {T::Belgium, 32},
        {T::France, 33},
        {T::Spain, 34},
        {T::Hungary, 36},
        {T::Italy, 39},
        {T::Romania, 40},
        {T::Switzerland, 41},
        {T::Austria, 43},
        {T::UnitedKingdom, 44},
        {T::Denmark, 45},
        {T::Sweden, 46},
        {T::Norway, 47},
        {T::Poland, 48},
        {T::Germany, 49},
        {T::Peru, 51},
        {T::Mexico, 52},
        {T::Cuba, 53},
        {T::Argentina, 54},
        {T::Brazil, 55},
        {T::Chile, 56},
        {T::Colombia, 57},
        {T::Venezuela, 58},
        {T::Malaysia, 60},
        {T::Australia, 61},
        {T::Indonesia, 62},
        {T::Philippines, 63},
        {T::NewZealand, 64},
        {T::Singapore, 65},
        {T::Thailand, 66},
        {T::Japan, 81},
        {T::SouthKorea, 82},
        {T::Vietnam, 84},
        {T::China, 86},
        {T::Turkey, 90},
        {T::India, 91},
        {T::Pakistan, 92},
        {T::Afghanistan, 93},
        {T::SriLanka, 94},
        {T::Myanmar, 95},
        {T::Iran, 98},
        {T::Morocco, 212},
        {T::Algeria, 213},
        {T::Tunisia, 216},
        {T::Libya, 218},
        {T::Nigeria, 234},
        {T::Ethiopia, 251},
        {T::Kenya, 254},
        {T::Tanzania, 255},
        {T::Uganda, 256},
        {T::Portugal, 351},
        {T::Luxembourg, 352},
        {T::Ireland, 353},
        {T::Iceland, 354},
        {T::Albania, 355},
        {T::Malta, 356},
        {T::Cyprus, 357},
        {T::Finland, 358},
        {T::Bulgaria, 359},
        {T::Lithuania, 370},
        {T::Latvia, 371},
        {T::Estonia, 372},
        {T::Moldova, 373},
        {T::Armenia, 374},
        {T::Belarus, 375},
        {T::Andorra, 376},
        {T::Monaco, 377},
        {T::SanMarino, 378},
        {T::Ukraine, 380},
        {T::Serbia, 381},
        {T::Montenegro, 382},
        {T::Croatia, 385},
        {T::Slovenia, 386},
        {T::BosniaAndHerzegovina, 387},
        {T::Macedonia, 389},
        {T::CzechRepublic, 420},
        {T::Slovakia, 421},
        {T::Liechtenstein, 423},
        {T::Guatemala, 502},
        {T::ElSalvador, 503},
        {T::Honduras, 504},
        {T::Nicaragua, 505},
        {T::CostaRica, 506},
        {T::Panama, 507},
        {T::Bolivia, 591},
        {T::Ecuador, 593},
        {T::Paraguay, 595},
        {T::Uruguay, 598},
        {T::HongKong, 852},
        {T::Macau, 853},
        {T::Cambodia, 855},
        {T::Laos, 856},
        {T::Bangladesh, 880},
        {T::Taiwan, 886},
        {T::Lebanon, 961},
        {T::Jordan, 962},
        {T::Syria, 963},
        {T::Iraq, 964},
        {T::Kuwait, 965},
        {T::SaudiArabia, 966},
        {T::Yemen, 967},
        {T::Oman, 968},
        {T::UnitedArabEmirates, 971},
        {T::Israel, 972},
        {T::Bahrain, 973},
        {T::Qatar, 974},
        {T::Mongolia, 976},
        {T::Nepal, 977},
        {T::Georgia, 995},
        {T::Azerbaijan, 994},
        {T::Uzbekistan, 998},
    };
    // clang-format on
    for (const Entry& e : table)
        if (e.territory == t)
            return e.code;
    // Reached for any territory absent from the table, including an unspecified one; callers treat
    // 0 as unknown.
    return 0;
}
