#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velun {

class AppDatabase;

// The sections of a configuration backup that can be chosen: ten groups of settings columns,
// then six arrays.
enum class ConfigOption {
    personalInfo,
    signature,
    jubileeSettings,
    birthdayTemplate,
    outdatedDataTemplate,
    dataVerificationTemplate,
    emailSubjects,
    salutations,
    importConfig,
    modeSettings,
    boardMembers,
    auditors,
    strikeLeaders,
    phoneList,
    customFields,
    statistics,
};

// Every option, in the order above.
const QList<ConfigOption>& allConfigOptions();
bool isSettingsOption(ConfigOption option);
bool isOfficeOption(ConfigOption option);

// One flag per section.
struct ConfigOptions {
    bool personalInfo = false;
    bool signature = false;
    bool jubileeSettings = false;
    bool birthdayTemplate = false;
    bool outdatedDataTemplate = false;
    bool dataVerificationTemplate = false;
    bool importConfig = false;
    bool modeSettings = false;
    bool emailSubjects = false;
    bool salutations = false;
    bool boardMembers = false;
    bool auditors = false;
    bool strikeLeaders = false;
    bool phoneList = false;
    bool customFields = false;
    bool statistics = false;

    bool& flag(ConfigOption option);
    bool has(ConfigOption option) const { return const_cast<ConfigOptions*>(this)->flag(option); }
    bool anySettings() const;
    bool anyOffice() const { return boardMembers || auditors || strikeLeaders; }
    bool operator==(const ConfigOptions&) const = default;
};

struct ConfigExportOptions : ConfigOptions {};
struct ConfigImportOptions : ConfigOptions {};

// What a loaded backup file holds.
struct ConfigPreview {
    bool hasPersonalInfo = false;
    bool hasSignature = false;
    bool hasJubileeSettings = false;
    bool hasBirthdayTemplate = false;
    bool hasOutdatedDataTemplate = false;
    bool hasDataVerificationTemplate = false;
    bool hasImportConfig = false;
    bool hasModeSettings = false;
    bool hasEmailSubjects = false;
    bool hasSalutations = false;
    int boardMemberCount = 0;
    int auditorCount = 0;
    int strikeLeaderCount = 0;
    int phoneListCount = 0;
    int customFieldCount = 0;
    int statisticsCount = 0;
    std::optional<QString> version;
    std::optional<QDateTime> exportDate;
    // The file was written by a later version of the program than this one.
    bool fromNewerVersion = false;
    // What the file holds that this version does not know, and so leaves out, as paths of keys
    // ("settings.someKey", "boardMembers.someKey", "someSection"), each once, in file order.
    QStringList unknownKeys;

    // The presence flag of a settings option, or whether an array option counts at least 1.
    bool offers(ConfigOption option) const;
    // The count of an array option (0 for settings options).
    int count(ConfigOption option) const;
    bool isEmpty() const;
};

struct ConfigImportResult {
    bool success = false;
    std::optional<QString> errorMessage;
    int settingsImported = 0;
    int boardMembersImported = 0;
    int auditorsImported = 0;
    int strikeLeadersImported = 0;
    int unresolvedDelegateRefs = 0;

    static ConfigImportResult failed(const QString& message);
};

// Office holders that differ between this installation and a file, as display names.
struct SyncConflict {
    QStringList boardLocalOnly;
    QStringList boardFileOnly;
    QStringList auditorsLocalOnly;
    QStringList auditorsFileOnly;
    QStringList strikeLeadersLocalOnly;
    QStringList strikeLeadersFileOnly;

    bool hasConflicts() const;
    bool operator==(const SyncConflict&) const = default;
};

enum class SyncStrategy { union_, useFile, keepLocal };

// The configuration backup: export of chosen sections to a JSON text, reading a file back
// with a preview, and merging it into the store. A new service is made for each run.
class ConfigService {
public:
    using Loaded = std::pair<std::optional<ConfigPreview>, std::optional<QString>>;

    // `now` stands in for the clock (tests); empty means the current local time.
    explicit ConfigService(std::shared_ptr<AppDatabase> db, std::function<QDateTime()> now = {});

    QFuture<QString> exportConfig(const ConfigExportOptions& options) const;
    // True when the file was saved; false when cancelled or `context` went away. A failure to
    // build or write the file fails the future with its reason.
    QFuture<bool> saveConfigToFile(QObject* context, const ConfigExportOptions& options) const;
    // The version written into a backup, which a reader compares with its own.
    static constexpr const char* programVersion = "2.7.1";
    // Whether `fileVersion` ("9.0.0") is later than this program's; a text that is no version
    // number is not.
    static bool isNewerVersion(const QString& fileVersion);

    // "og_config_2025-03-01T14-05-09.json"
    static QString configFileName(const QDateTime& localNow);

    // A backup holds settings and office holders, a few hundred KB; a larger file is refused
    // before it is read whole.
    static constexpr qint64 maxFileBytes = qint64(64) * 1024 * 1024;

    // Lets the user pick a JSON file; exactly one side of the pair is set.
    QFuture<Loaded> loadAndPreviewConfigFile();
    static Loaded parseConfigPreview(const QString& text);
    const std::optional<QString>& loadedText() const { return *loadedText_; }
    void setLoadedText(const QString& text) { *loadedText_ = text; }

    // The import runs as one transaction: a failure leaves the store as it was. Never fails.
    QFuture<ConfigImportResult> importLoadedConfig(const ConfigImportOptions& options) const;
    QFuture<ConfigImportResult> importConfig(const QString& text, const ConfigImportOptions& options) const;

    // None when the holders agree or the text cannot be read. Never fails.
    QFuture<std::optional<SyncConflict>> detectSyncConflicts(const QString& text) const;
    QFuture<ConfigImportResult> importWithStrategy(
        const QString& text, SyncStrategy strategy, const ConfigImportOptions& options) const;

private:
    QDateTime now() const;

    std::shared_ptr<AppDatabase> db_;
    std::function<QDateTime()> now_;
    // Shared with a pending load, which may finish after the service is gone.
    std::shared_ptr<std::optional<QString>> loadedText_ = std::make_shared<std::optional<QString>>();
};

} // namespace velun
