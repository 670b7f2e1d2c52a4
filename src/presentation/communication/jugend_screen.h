#pragma once

#include "presentation/communication/app_bar_group_screen.h"

#include <QDateTime>

namespace velun {

// The young members of the active mode: a birth date on record and younger than the
// maximum age at the reference date ("Stichtag", today on opening). The maximum age starts
// from the mode's stored value, takes effect as typed and is stored with "Alter speichern".
class JugendScreen : public AppBarGroupScreen {
    Q_OBJECT
public:
    explicit JugendScreen(ProviderContainer& container, QWidget* parent = nullptr);

    int maxAge() const { return maxAge_; }
    const QDateTime& stichtag() const { return stichtag_; }
    void setStichtag(const QDate& date);
    void pickStichtag();
    void saveMaxAge();

    QLineEdit* ageField() const { return ageField_; }
    QPushButton* stichtagField() const { return stichtagField_; }
    QToolButton* saveButton() const { return saveButton_; }

    // "dd.MM.yyyy", or "Unbekannt" without a date.
    static QString formatDate(const std::optional<QDateTime>& date);

protected:
    QString title(bool lf) const override;
    std::optional<ExportHandOver> exportHandOver(bool lf) const override;
    QList<ChoiceControl> controls() const override;
    bool inGroup(const MemberData& member) const override;
    bool hasGroupRule() const override { return true; }
    QString groupRuleKey() const override;
    std::optional<QString> emailTemplate(const SettingsData& settings) const override
    {
        return settings.jugendEmailTemplate;
    }
    QString subjectKey() const override { return QStringLiteral("jugend"); }
    QString countText(qsizetype count) const override;
    QString infoTitle() const override { return QStringLiteral("Jugend – Auswahl"); }
    QString infoDescription() const override;
    void buildPanelTop(QVBoxLayout* panel) override;
    std::optional<GroupCardLine> detailLine(const MemberData& member) const override;

private:
    QDateTime stichtag_;
    int maxAge_;
    QLineEdit* ageField_ = nullptr;
    QPushButton* stichtagField_ = nullptr;
    QToolButton* saveButton_ = nullptr;
};

} // namespace velun
