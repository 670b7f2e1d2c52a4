/*
 * Carries out what the user can start from birthdays and jubilees: messages, e-mails, calls,
 * exports and overview dialogs, plus the texts for their periods. The functions are free and keep
 * no state; the widget they get serves as anchor for dialogs and notices, and the container
 * supplies settings and services. A greeting reads the settings, picks a template, fills it for
 * the member and passes the text to the clipboard, a mail draft or the messenger. If the settings
 * are not loaded, it ends with a notice. Exports run on after the call returns, so their callbacks
 * check that the widget still exists.
 */
#include "presentation/dashboard/congrats_actions.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/export_filename.h"
#include "core/utils/future_utils.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/navigator.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/export_service_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/export/export_service.h"
#include "domain/services/template_service.h"
#include "presentation/common/export_flow.h"
#include "presentation/common/formblatt21_dialog.h"
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"
#include "presentation/dashboard/widgets/group_filter_button.h"
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"
#include "presentation/member/member_card_route.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>

namespace velun::congrats {

namespace {

const QString dayFormat = QStringLiteral("dd.MM.yyyy");

// The settings row as it stands, without waiting; says so when it is not there yet.
std::optional<SettingsData> settingsNow(QWidget* context, ProviderContainer& container)
{
    const AsyncValue<SettingsData> s = container.read(settingsProvider);
    if (!s.hasData()) {
        SnackBarUtils::showErrorSnackBar(context, QStringLiteral("Einstellungen werden noch geladen"));
        return std::nullopt;
    }
    return s.value();
}

// The separate template for isLf wins when it is set and not empty; otherwise the general one
// applies. With neither set the result is an empty pattern, as there is no built-in text here.
QString birthdayMessageTemplate(const SettingsData& s, bool isLf)
{
    if (isLf && s.whatsappBirthdayTemplateWb && !s.whatsappBirthdayTemplateWb->isEmpty())
        return *s.whatsappBirthdayTemplateWb;
    return s.whatsappBirthdayTemplate.value_or(QString());
}

QString emailOf(const MemberData& m)
{
    return m.emailPrivate ? *m.emailPrivate : m.emailAih.value_or(QString());
}

void reportSendFailure(QWidget* context, const QString& text)
{
    SnackBarUtils::showErrorSnackBar(context, QStringLiteral("Senden fehlgeschlagen: ") + text);
}

} // namespace

// Chooses the shortest wording that fits the period exactly: 1 to 31 March 2025 gives "Geburtstage
// im März 2025", the full year "Geburtstage 2025", and 10 to 16 March "Geburtstage 10.03.2025 –
// 16.03.2025". For a filter other than "alle" the group's label follows the first word.
QString birthdayRangeTitle(const BirthdayDateRange& range, const QString& filter)
{
    // A fixed locale keeps the month name German whatever the system language is.
    static const QLocale german(QLocale::German, QLocale::Germany);
    const QString label = filter == u"alle" ? QStringLiteral("Geburtstage")
                                            : QStringLiteral("Geburtstage ") + groupFilterLabel(filter);
    const QDate from = range.from.date();
    const QDate to = range.to.date();
    // daysInMonth() takes the end from the calendar, so 29 February closes the month in a leap
    // year and 28 February does in others.
    if (from.day() == 1 && from.year() == to.year() && from.month() == to.month() && to.day() == to.daysInMonth())
        return label + QStringLiteral(" im ") + german.toString(from, QStringLiteral("MMMM yyyy"));
    if (from.year() == to.year() && from.month() == 1 && from.day() == 1 && to.month() == 12 && to.day() == 31)
        return label + u' ' + QString::number(from.year());
    return label + u' ' + from.toString(dayFormat) + QStringLiteral(" – ") + to.toString(dayFormat);
}

// Shortens just a full calendar year, to "Jahr 2025". A full month keeps both dates, unlike in
// birthdayRangeTitle().
QString jubileeRangeText(const QDateTime& fromMoment, const QDateTime& toMoment)
{
    const QDate from = fromMoment.date();
    const QDate to = toMoment.date();
    if (from.year() == to.year() && from == QDate(from.year(), 1, 1) && to == QDate(to.year(), 12, 31))
        return QStringLiteral("Jahr ") + QString::number(from.year());
    return from.toString(dayFormat) + QStringLiteral(" – ") + to.toString(dayFormat);
}

// The difference of the years alone, which is the age reached during the current year: someone
// born in December 1960 counts as 65 throughout 2025, even before the birthday.
int calculateAge(const QDate& birthDate)
{
    return Clock::today().year() - birthDate.year();
}

// Finds the navigator page that contains the widget. A widget outside a navigator, or one that no
// page holds, gets its top-level window instead.
QWidget* screenOf(QWidget* w)
{
    if (Navigator* nav = Navigator::of(w)) {
        const int index = nav->indexOfScreenHolding(w);
        if (index >= 0)
            return nav->widget(index);
    }
    return w->window();
}

void copyBirthdayMessage(QWidget* context, ProviderContainer& container, const MemberData& member, bool isLf)
{
    const std::optional<SettingsData> settings = settingsNow(context, container);
    if (!settings)
        return;
    try {
        const QString text = TemplateService::fillTemplate(birthdayMessageTemplate(*settings, isLf), member, *settings,
                                                           std::nullopt, TemplateService::signatureText(*settings));
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Thrown inside the try so that a missing clipboard is reported through the same notice as
        // a failed template.
        if (!clipboard)
            throw AppException(QStringLiteral("Keine Zwischenablage verfügbar"));
        clipboard->setText(text);
        SnackBarUtils::showSuccessSnackBar(context, QStringLiteral("Nachricht in Zwischenablage kopiert"));
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(context, QStringLiteral("Kopieren fehlgeschlagen: ") + errorText(e));
    }
}

void sendBirthdayEmail(QWidget* context, ProviderContainer& container, const MemberData& member)
{
    const std::optional<SettingsData> settings = settingsNow(context, container);
    if (!settings)
        return;
    // An unset or empty template falls back to the built-in text, so clearing the field in the
    // settings restores the default.
    const QString bodyTemplate = settings->birthdayEmailTemplate && !settings->birthdayEmailTemplate->isEmpty()
        ? *settings->birthdayEmailTemplate
        : builtInBirthdayEmail;
    const QString body = TemplateService::fillTemplate(bodyTemplate, member, *settings, std::nullopt,
                                                       TemplateService::signatureText(*settings));
    // The subject is a template of its own, looked up under the key "birthday" in the stored
    // subjects and filled for the same member as the body.
    const QString subject = TemplateService::fillSubject(
        EmailSubjects::fromJson(settings->emailSubjects).resolve(QStringLiteral("birthday")), &*settings, &member);
    openEmailDraft(context, emailOf(member), subject, body);
}

void sendBirthdayMessage(QWidget* context, ProviderContainer& container, const MemberData& member, bool isLf)
{
    const std::optional<SettingsData> settings = settingsNow(context, container);
    if (!settings)
        return;
    try {
        const QString text = TemplateService::fillTemplate(birthdayMessageTemplate(*settings, isLf), member, *settings,
                                                           std::nullopt, TemplateService::signatureText(*settings));
        // Offers the two mobile numbers and no landline, while call() adds the landline as its
        // last entry.
        PhoneActionUtils::message(context, {member.mobilePrivate, member.mobilePrivate2}, settings->defaultMessenger, text);
    } catch (const std::exception& e) {
        reportSendFailure(context, errorText(e));
    }
}

void sendJubileeMessage(QWidget* context, ProviderContainer& container, const JubileeMember& jubilee)
{
    const std::optional<SettingsData> settings = settingsNow(context, container);
    if (!settings)
        return;
    try {
        const QString pattern = settings->jubileeMessageTemplate && !settings->jubileeMessageTemplate->isEmpty()
            ? *settings->jubileeMessageTemplate
            : builtInJubileeMessage;
        // Passes the jubilee's years as the extra value, where the birthday texts pass nullopt.
        const QString text = TemplateService::fillTemplate(pattern, jubilee.member, *settings, jubilee.years,
                                                           TemplateService::signatureText(*settings));
        PhoneActionUtils::message(context, {jubilee.member.mobilePrivate, jubilee.member.mobilePrivate2},
                                  settings->defaultMessenger, text);
    } catch (const std::exception& e) {
        reportSendFailure(context, errorText(e));
    }
}

void sendPlainEmail(QWidget* context, const MemberData& member)
{
    openEmailDraft(context, emailOf(member));
}

void call(QWidget* context, const MemberData& member)
{
    PhoneActionUtils::call(context, {member.mobilePrivate, member.mobilePrivate2, member.phonePrivate});
}

void openMemberCard(QWidget* context, ProviderContainer& container, const MemberData& member)
{
    // The qualifier selects the function of the outer namespace; the plain name would also find
    // this function itself.
    velun::openMemberCard(context, container, member);
}

// Returns at once; the work continues when the format dialog is answered. The container is
// captured as a plain pointer and so has to outlive the dialogs, while the widget is watched
// through a QPointer because the user may leave the screen meanwhile.
void exportJubilees(QWidget* context, ProviderContainer& container)
{
    const QPointer<QWidget> screen(context);
    ProviderContainer* cells = &container;
    showExportFormatDialog(context, QStringLiteral("Jubilare exportieren"), true)
        .then(uiContext(), whileAlive(context, [screen, cells](std::optional<ExportFormat> format) {
            // No format means that the dialog was cancelled, which ends the export without a
            // notice.
            if (!format || !screen)
                return;
            // The lists cover the current calendar year, whatever period the list showed.
            const QDate today = Clock::today();
            const QString year = QString::number(today.year());
            const std::shared_ptr<ExportService> service = cells->read(exportServiceProvider);
            // Captures by reference, so it may be used just while this handler runs and must not
            // be passed on to a later callback.
            const auto name = [&](const QString& extension, const QString& label) {
                return buildExportFilename(extension, label, {year}, {}, today);
            };
            switch (*format) {
            case ExportFormat::excel:
                saveExportAndReport(screen, service, service->exportJubileesToExcel(today.year()), SaveAs::excel,
                                    name(QStringLiteral("xlsx"), QStringLiteral("jubilare")));
                break;
            case ExportFormat::pdf:
                saveExportAndReport(screen, service, service->exportJubileesToPdf(today.year()), SaveAs::pdf,
                                    name(QStringLiteral("pdf"), QStringLiteral("jubilare")));
                break;
            case ExportFormat::formblatt: {
                // Unlike the two lists, the form starts from the period shown on the dashboard.
                // Period and group are handed to the dialog, and the export then uses the values
                // the dialog returns.
                const JubileeDateRange range = cells->read(jubileeDateRangeProvider);
                const AsyncValue<SettingsData> settings = cells->read(settingsProvider);
                // If the settings are not loaded, the dialog opens without a group rather than
                // waiting for them.
                const std::optional<QString> group
                    = settings.hasData() ? settings.value().ogName : std::optional<QString>();
                // Built before the dialog opens, since the name helper and the date it refers to
                // are gone when the inner callback runs. That callback takes its own copies of the
                // file name and the shared service pointer, which keeps the service alive until
                // then.
                const QString file = name(QStringLiteral("pdf"), QStringLiteral("formblatt21_ehrennadeln"));
                showFormblatt21Dialog(screen, range.from.date(), group, range.to.date())
                    .then(uiContext(),
                        whileAlive(screen.data(), [screen, service, file](std::optional<Formblatt21ExportResult> r) {
                            if (!r || !screen)
                                return;
                            saveExportAndReport(screen, service,
                                service->exportFormblatt21Pdf(r->ortsgruppe, r->bezirk, r->from, r->to), SaveAs::pdf,
                                file);
                        }));
                break;
            }
            }
        }));
}

void showBirthdayOverview(QWidget* context, ProviderContainer& container, const QColor& color,
                          const QString& filterKey, bool isLf)
{
    // The parent is the screen rather than the calling widget, so the dialog survives when a part
    // of the screen that started it is rebuilt.
    auto* dialog = new BirthdayOverviewDialog(container, color, filterKey, isLf, screenOf(context));
    // open() returns without waiting, so nobody here can delete the dialog afterwards; this
    // attribute makes it delete itself on closing. showYearlyJubilees() follows the same pattern.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void showYearlyJubilees(QWidget* context, ProviderContainer& container, const QColor& color)
{
    auto* dialog = new JubileeListDialog(container, color, screenOf(context));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace velun::congrats
