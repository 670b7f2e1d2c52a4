/*
 * Declares the settings table, whose single row carries the options of the whole installation.
 * Apart from the key, each NOT NULL column has a default, so a row inserted with little more than
 * an id already has usable switches, filters and times. Templates, layouts and mappings are
 * nullable; null means nothing is stored, and the reader has to bring its own fallback. A new
 * required option needs a default as well, because an existing row must get a value when the
 * column is added. A // comment inside the list would swallow the rows after it, since the
 * backslashes join them into one line.
 */
#pragma once

#include "data/database/table_declaration.h"

namespace velun {

// Every preference of the installation, in one row (found by reading, not by key).
// Columns: field, SQL name, type, NULL, default, constraint (bool columns get their CHECK).
#define VELUN_SETTINGS_COLUMNS(C)                                                                                      \
    C(id, "id", Int, NotNull, NoDefault, PrimaryKey)                                                                   \
    C(ogName, "og_name", Text, Nullable, NoDefault, NoConstraint)                                                      \
    C(ogPersonName, "og_person_name", Text, Nullable, NoDefault, NoConstraint)                                         \
    C(ogPersonFirstName, "og_person_first_name", Text, Nullable, NoDefault, NoConstraint)                              \
    C(ogPersonLastName, "og_person_last_name", Text, Nullable, NoDefault, NoConstraint)                                \
    C(ogPosition, "og_position", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(ogMobile, "og_mobile", Text, Nullable, NoDefault, NoConstraint)                                                  \
    C(ogWebsite, "og_website", Text, Nullable, NoDefault, NoConstraint)                                                \
    C(replyEmail, "reply_email", Text, Nullable, NoDefault, NoConstraint)                                              \
    C(whatsappBirthdayTemplate, "whatsapp_birthday_template", Text, Nullable, NoDefault, NoConstraint)                 \
    C(birthdayEmailTemplate, "birthday_email_template", Text, Nullable, NoDefault, NoConstraint)                       \
    C(outdatedDataEmailTemplate, "outdated_data_email_template", Text, Nullable, NoDefault, NoConstraint)              \
    C(dataVerificationTemplate, "data_verification_template", Text, Nullable, NoDefault, NoConstraint)                 \
    C(familienrechtsschutzTemplate, "familienrechtsschutz_template", Text, Nullable, NoDefault, NoConstraint)          \
    C(jugendEmailTemplate, "jugend_email_template", Text, Nullable, NoDefault, NoConstraint)                           \
    C(seniorenEmailTemplate, "senioren_email_template", Text, Nullable, NoDefault, NoConstraint)                       \
    C(beamteEmailTemplate, "beamte_email_template", Text, Nullable, NoDefault, NoConstraint)                           \
    C(frauenvertretungEmailTemplate, "frauenvertretung_email_template", Text, Nullable, NoDefault, NoConstraint)       \
    C(welcomeMessageTemplate, "welcome_message_template", Text, Nullable, NoDefault, NoConstraint)                     \
    C(emailSignature, "email_signature", Text, Nullable, NoDefault, NoConstraint)                                      \
    C(outdatedDataThresholdDays, "outdated_data_threshold_days", Int, NotNull, Lit("365"), NoConstraint)               \
    C(youthMaxAgeOg, "youth_max_age_og", Int, Nullable, NoDefault, NoConstraint)                                       \
    C(youthMaxAgeLf, "youth_max_age_lf", Int, Nullable, NoDefault, NoConstraint)                                       \
    C(jubileeCustomYear, "jubilee_custom_year", Int, Nullable, NoDefault, NoConstraint)                                \
    C(jubileeShowAllFromYear, "jubilee_show_all_from_year", Int, Nullable, NoDefault, NoConstraint)                    \
    C(jubileeMessageTemplate, "jubilee_message_template", Text, Nullable, NoDefault, NoConstraint)                     \
    C(boardJubileeEnabled, "board_jubilee_enabled", Bool, NotNull, Lit("0"), NoConstraint)                             \
    C(boardJubileeLeadDays, "board_jubilee_lead_days", Int, NotNull, Lit("30"), NoConstraint)                          \
    C(boardJubileeCustomYears, "board_jubilee_custom_years", Text, Nullable, NoDefault, NoConstraint)                  \
    C(configFilePath, "config_file_path", Text, Nullable, NoDefault, NoConstraint)                                     \
    C(autoSyncConfig, "auto_sync_config", Bool, NotNull, Lit("0"), NoConstraint)                                       \
    C(importMode, "import_mode", Text, NotNull, Lit("'csv'"), NoConstraint)                                            \
    C(xlsxOgName, "xlsx_og_name", Text, Nullable, NoDefault, NoConstraint)                                             \
    C(xlsxDataDate, "xlsx_data_date", DateTime, Nullable, NoDefault, NoConstraint)                                     \
    C(activeView, "active_view", Text, NotNull, Lit("'og'"), NoConstraint)                                             \
    C(birthdayFilter, "birthday_filter", Text, NotNull, Lit("'alle'"), NoConstraint)                                   \
    C(jubileeGroupFilter, "jubilee_group_filter", Text, NotNull, Lit("'alle'"), NoConstraint)                          \
    C(dashboardLayout, "dashboard_layout", Text, Nullable, NoDefault, NoConstraint)                                    \
    C(drawerLayout, "drawer_layout", Text, Nullable, NoDefault, NoConstraint)                                          \
    C(lfWahlbetrieb, "lf_wahlbetrieb", Text, Nullable, NoDefault, NoConstraint)                                        \
    C(enabledModes, "enabled_modes", Text, NotNull, Lit("'both'"), NoConstraint)                                       \
    C(csvStammdatenMapping, "csv_stammdaten_mapping", Text, Nullable, NoDefault, NoConstraint)                         \
    C(csvBewegungenMapping, "csv_bewegungen_mapping", Text, Nullable, NoDefault, NoConstraint)                         \
    C(xlsxMapping, "xlsx_mapping", Text, Nullable, NoDefault, NoConstraint)                                            \
    C(csvFilenamePattern, "csv_filename_pattern", Text, Nullable, NoDefault, NoConstraint)                             \
    C(csvAutoDetectFilename, "csv_auto_detect_filename", Bool, NotNull, Lit("1"), NoConstraint)                        \
    C(defaultMessenger, "default_messenger", Text, NotNull, Lit("'whatsapp'"), NoConstraint)                           \
    C(defaultEmailApp, "default_email_app", Text, NotNull, Lit("'default'"), NoConstraint)                             \
    C(emailSeparator, "email_separator", Text, NotNull, Lit("'auto'"), NoConstraint)                                   \
    C(birthdayNotificationsEnabled, "birthday_notifications_enabled", Bool, NotNull, Lit("0"), NoConstraint)           \
    C(birthdayNotificationTime, "birthday_notification_time", Text, NotNull, Lit("'08:00'"), NoConstraint)             \
    C(birthdayNotificationsEnabledWb, "birthday_notifications_enabled_wb", Bool, NotNull, Lit("0"), NoConstraint)      \
    C(birthdayNotificationTimeWb, "birthday_notification_time_wb", Text, NotNull, Lit("'08:00'"), NoConstraint)        \
    C(whatsappBirthdayTemplateWb, "whatsapp_birthday_template_wb", Text, Nullable, NoDefault, NoConstraint)            \
    C(memberCardFieldsOg, "member_card_fields_og", Text, Nullable, NoDefault, NoConstraint)                            \
    C(memberCardFieldsLf, "member_card_fields_lf", Text, Nullable, NoDefault, NoConstraint)                            \
    C(lastStammdatenHeaders, "last_stammdaten_headers", Text, Nullable, NoDefault, NoConstraint)                       \
    C(lastBewegungenHeaders, "last_bewegungen_headers", Text, Nullable, NoDefault, NoConstraint)                       \
    C(lastXlsxHeaders, "last_xlsx_headers", Text, Nullable, NoDefault, NoConstraint)                                   \
    C(lastLfHeaders, "last_lf_headers", Text, Nullable, NoDefault, NoConstraint)                                       \
    C(xlsxLfMapping, "xlsx_lf_mapping", Text, Nullable, NoDefault, NoConstraint)                                       \
    C(delegationImportState, "delegation_import_state", Text, Nullable, NoDefault, NoConstraint)                       \
    C(signatureImage, "signature_image", Text, Nullable, NoDefault, NoConstraint)                                      \
    C(emailSubjects, "email_subjects", Text, Nullable, NoDefault, NoConstraint)                                        \
    C(salutations, "salutations", Text, Nullable, NoDefault, NoConstraint)                                             \
    C(updatedAt, "updated_at", DateTime, NotNull, Now, NoConstraint)

// Defaults are SQL text: numbers and flags stand bare, as in 365, while strings bring their own
// single quotes, as in 'csv', because SQL would read a bare csv as a name. A default applies only
// on insert, so changing 365 to 180 affects new installations and leaves a stored row at 365. The
// two birthday reminders have separate switches and times, so changing one leaves the other alone;
// both start switched off with '08:00', which is text and has to be parsed before it can be used
// for scheduling.
VELUN_DECLARE_TABLE(SettingsTable, SettingsData, SettingsCompanion, "settings", VELUN_SETTINGS_COLUMNS)

} // namespace velun
