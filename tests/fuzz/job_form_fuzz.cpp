// The job form's fields as typed, in any locale: OK either refuses with one
// message and a field to focus, stops at a question the user declined, or
// accepts a job whose values are within their rules. An accepted job opened
// for editing and accepted again is the same job, and the values written as
// the defaults for the next new job come back from the settings file as they
// were accepted.

#include "AnsweringPrompter.h"
#include "FuzzSupport.h"

#include "base/AppContext.h"
#include "base/Settings.h"
#include "base/UserText.h"
#include "hours/HoursCalc.h"
#include "hours/JobForm.h"

#include <QFile>
#include <QList>
#include <cmath>

namespace {
const QList<QLocale>& allLocales() {
    static const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

// Passes when the two values differ by at most half a hundredth, plus a tiny share of a for
// rounding. For example, 2.5 and 2.504 differ by 0.004, which is within 0.005 + 2.5e-9, so they
// pass.
bool closeEnough(double a, double b) {
    // The form shows holiday hours with two decimals.
    return std::fabs(a - b) <= 0.005 + 1e-9 * std::fabs(a);
}

// Builds one line for failure messages: the name, each day type's begin-end times (or "none"),
// then flags, lunch, threshold, holiday hours at 17 significant digits and the itemized name.
QString describe(const JobRecord& j) {
    QString times;
    for (int t = 0; t < JobDayTypeCount; ++t)
        times += QStringLiteral("%1-%2 ").arg(
            j.begin[std::size_t(t)].isValid() ? j.begin[std::size_t(t)].time().toString()
                                              : QStringLiteral("none"),
            j.end[std::size_t(t)].isValid() ? j.end[std::size_t(t)].time().toString()
                                            : QStringLiteral("none"));
    return QStringLiteral("[%1] %2flags %3 lunch %4 from %5 holiday %6 [%7]")
        .arg(j.name, times)
        .arg(j.flags)
        .arg(j.lunchMinutes)
        .arg(j.lunchThresholdMinutes)
        .arg(j.holidayHours, 0, 'g', 17)
        .arg(j.itemizedName);
}

// Both records must use the same day types, with equal begin and end times on each day type in
// use.
void checkSameTimes(const JobRecord& a, const JobRecord& b, const QString& detail) {
    for (std::size_t t = 0; t < JobDayTypeCount; ++t) {
        FUZZ_CHECK_MSG(
            a.begin[t].isValid() == b.begin[t].isValid() && a.end[t].isValid() == b.end[t].isValid(), detail);
        if (a.begin[t].isValid())
            FUZZ_CHECK_MSG(a.begin[t].time() == b.begin[t].time() && a.end[t].time() == b.end[t].time(),
                           detail);
    }
}

// Checks an accepted record against the values typed. The name is present, trimmed, within its
// length and free of control characters. Used days and their hour:minute times match, the flags
// mirror the four switches, and lunch and holiday values meet the rules of their switches.
void checkAccepted(const JobRecord& j, const JobFormValues& v) {
    const QString detail = describe(j);
    FUZZ_CHECK_MSG(!j.name.isEmpty() && j.name == j.name.trimmed(), detail);
    FUZZ_CHECK_MSG(j.name.size() <= JobRecord::kMaxNameLength, detail);
    FUZZ_CHECK_MSG(j.itemizedName.size() <= JobRecord::kMaxItemizedNameLength, detail);
    FUZZ_CHECK_MSG(!HasControlCharacters(j.name) && !HasControlCharacters(j.itemizedName), detail);
    // No half of a surrogate pair survives the length limit.
    FUZZ_CHECK_MSG(QString::fromUtf8(j.name.toUtf8()) == j.name, detail);
    FUZZ_CHECK_MSG(QString::fromUtf8(j.itemizedName.toUtf8()) == j.itemizedName, detail);
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        // A day type counts as in use exactly when its box was ticked, whatever its times.
        FUZZ_CHECK_MSG(j.dayTypeInUse(t) == v.dayUsed[i], detail);
        if (v.dayUsed[i])
            FUZZ_CHECK_MSG(j.begin[i].time() == QTime(v.begin[i].hour(), v.begin[i].minute()) &&
                               j.end[i].time() == QTime(v.end[i].hour(), v.end[i].minute()),
                           detail);
    }
    FUZZ_CHECK_MSG(std::isfinite(j.holidayHours), detail);
    FUZZ_CHECK_MSG(!v.mandatoryLunch || (j.lunchMinutes > 0 && j.lunchThresholdMinutes >= 0), detail);
    FUZZ_CHECK_MSG(!v.autobill || j.holidayHours >= 0, detail);
    FUZZ_CHECK_MSG(bool(j.flags & kJobFlagMandatoryLunch) == v.mandatoryLunch &&
                       bool(j.flags & kJobFlagAutobillHolidays) == v.autobill &&
                       bool(j.flags & kJobFlagRenameItemized) == v.renameItemized &&
                       bool(j.flags & kJobFlagPrintOnlyDaysWorked) == v.printOnlyDaysWorked,
                   detail);
}

// Draws 0 through 1440 minutes. For example, 605 becomes 10:05, and 1440 gives a default QTime for
// an empty picker.
QTime takeTime(FuzzInput& in) {
    const int minutes = in.intInRange(0, 24 * 60); // the last: a picker without a valid time
    return minutes < 24 * 60 ? QTime(minutes / 60, minutes % 60) : QTime();
}
} // namespace

// Builds the locale list once, before the first input, so no single run pays for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    (void)allLocales();
    return 0;
}

// Reads the input in a fixed order: locale, switch bits, used-day bits, prompt answer, settings
// choice, times, then the texts with their length caps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const QList<QLocale>& locales = allLocales();
    const QLocale& locale = locales[in.intInRange(0, int(locales.size()) - 1)];
    const uint8_t switches = in.byte();
    const uint8_t used = in.byte();
    const bool answerYes = in.flag();
    const bool throughSettings = in.flag();

    JobFormValues v;
    for (std::size_t t = 0; t < JobDayTypeCount; ++t) {
        // Bit t of the byte ticks day type t.
        v.dayUsed[t] = (used >> t) & 1;
        v.begin[t] = takeTime(in);
        v.end[t] = takeTime(in);
    }
    v.mandatoryLunch = switches & 1;
    v.autobill = switches & 2;
    v.renameItemized = switches & 4;
    v.printOnlyDaysWorked = switches & 8;
    v.defaultJob = switches & 16;
    // Bit 5 asks for colors, and the top two bits pick Theme 0 to 3. For example, switches 0xE0
    // gives Theme(3).
    if (switches & 32)
        v.colors = Theme(switches >> 6);
    v.name = in.text(1200);
    v.thresholdHours = in.text(64);
    v.thresholdMinutes = in.text(64);
    v.lunchHours = in.text(64);
    v.lunchMinutes = in.text(64);
    v.holidayHours = in.text(400);
    v.itemizedName = in.text(600);

    JobRecord current;
    current.id = 7;
    current.colors = Theme(3);
    // A fixed date, so a given input always runs the same way.
    const QDate today(2026, 12, 12);
    AnsweringPrompter prompter;
    prompter.answer = answerYes ? PromptAnswer::Yes : PromptAnswer::No;
    const JobFormResult r = CheckJobForm(v, current, today, locale, prompter);
    if (!r.accepted) {
        // An empty message means no refusal was shown.
        if (r.message.isEmpty()) {
            // A question the user answered No.
            FUZZ_CHECK(!answerYes && prompter.questions > 0);
        } else {
            FUZZ_CHECK(r.focus != JobField::None);
            // Each question asked shows a message, and the refusal comes last, so there is one
            // more message than questions.
            FUZZ_CHECK(prompter.messages.size() == prompter.questions + 1 &&
                       prompter.messages.last() == r.message);
        }
        return 0;
    }
    // A job accepted after a No answer would mean a question was ignored.
    FUZZ_CHECK(answerYes || prompter.questions == 0);
    checkAccepted(r.record, v);
    FUZZ_CHECK(r.record.id == current.id);
    // Colors left unset keep those of the job being edited.
    FUZZ_CHECK(r.record.colors == (v.colors ? *v.colors : current.colors));

    // Opened for editing and accepted again: the same job.
    const JobFormValues edit = JobFormFromRecord(r.record, v.defaultJob ? r.record.id : 0, locale);
    FUZZ_CHECK(edit.defaultJob == v.defaultJob);
    AnsweringPrompter yes;
    // Answers Yes to every question, so only a refusal can stop the second pass.
    const JobFormResult again = CheckJobForm(edit, r.record, today, locale, yes);
    const QString detail = describe(r.record) + QStringLiteral(" came back as ") + describe(again.record) +
                           QStringLiteral(" in ") + locale.name() + QStringLiteral(" ") + again.message;
    FUZZ_CHECK_MSG(again.accepted, detail);
    FUZZ_CHECK_MSG(again.record.name == r.record.name && again.record.itemizedName == r.record.itemizedName,
                   detail);
    checkSameTimes(again.record, r.record, detail);
    FUZZ_CHECK_MSG(again.record.flags == r.record.flags, detail);
    FUZZ_CHECK_MSG(again.record.lunchMinutes == r.record.lunchMinutes &&
                       again.record.lunchThresholdMinutes == r.record.lunchThresholdMinutes,
                   detail);
    // The value comes back through the two-decimal display, so it is compared within rounding.
    FUZZ_CHECK_MSG(closeEnough(again.record.holidayHours, r.record.holidayHours), detail);

    if (!throughSettings)
        return 0;
    // The defaults for the next new job, through the settings file.
    static unsigned long long round = 0;
    static const QString folder = FuzzFreshDir(QStringLiteral("jobform"));
    AppContext ctx;
    ctx.userLocale = locale;
    ctx.settingsFile = folder + QStringLiteral("/settings-%1.ini").arg(++round);
    ctx.appDataFolder = ctx.documentsFolder = ctx.tempFolder = folder;
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{ctx.settingsFile};
    Settings written;
    {
        auto store = ctx.openSettings();
        FUZZ_CHECK(WriteNewJobDefaults(written, *store, v, locale));
    }
    Settings read;
    LoadSettings(ctx, read);
    const JobFormValues fresh = NewJobFormFromSettings(read, locale);
    // The defaults carry no name or colors, so those come from the accepted job.
    JobFormValues named = fresh;
    named.name = r.record.name;
    named.colors = r.record.colors;
    AnsweringPrompter yesAgain;
    const JobFormResult next = CheckJobForm(named, current, today, locale, yesAgain);
    const QString nextDetail = describe(r.record) + QStringLiteral(" as defaults came back as ") +
                               describe(next.record) + QStringLiteral(" in ") + locale.name() + u' ' +
                               next.message;
    FUZZ_CHECK_MSG(next.accepted, nextDetail);
    checkSameTimes(next.record, r.record, nextDetail);
    FUZZ_CHECK_MSG(next.record.flags == r.record.flags, nextDetail);
    FUZZ_CHECK_MSG(next.record.itemizedName == r.record.itemizedName, nextDetail);
    // A negative lunch value in the accepted job is expected back as zero through the defaults.
    FUZZ_CHECK_MSG(next.record.lunchMinutes == std::max(0, r.record.lunchMinutes) &&
                       next.record.lunchThresholdMinutes == std::max(0, r.record.lunchThresholdMinutes),
                   nextDetail);
    FUZZ_CHECK_MSG(closeEnough(next.record.holidayHours, r.record.holidayHours), nextDetail);
    return 0;
}
