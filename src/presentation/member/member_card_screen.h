#pragma once

#include "core/state/providers.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "data/database/tables/members_table.h"
#include "core/widgets/symbol_icon.h"
#include "domain/models/member_card_fields.h"
#include "presentation/member/widgets/custom_field_value_dialog.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class ContactButton;
class MemberCardRow;
class MemberChangeBanner;

// One member on one page: name and number, a warning for outdated data, the open changes,
// the standard fields the mode shows, the custom fields with their editor, contact actions,
// the data verification text and saving to the address book. Shows the row it was opened
// with for its whole life.
class MemberCardScreen : public QWidget {
    Q_OBJECT
public:
    MemberCardScreen(ProviderContainer& container, MemberData member, QWidget* parent = nullptr);
    ~MemberCardScreen() override;

    const MemberData& member() const { return member_; }
    // "lf" while the lf data is active, else "og".
    QString mode() const;

    static bool isDataOutdated(const MemberData& member);
    static int calculateAge(const QDate& birthDate);
    static QString formatYesNo(const std::optional<QString>& text);
    static QString formatCustomValue(const std::optional<QString>& value, const QString& fieldType);

    // Opens the value editor of a custom field (text fields fetch their suggestions first).
    void editCustomField(const CustomFieldDefinitionData& definition, const std::optional<QString>& stored);
    void showDataVerificationDialog();
    void saveToContacts();

    // What is shown, for tests and a look from outside.
    AppBar* appBar() const { return bar_; }
    QWidget* content() const { return content_; }
    // Name and member number, the card's first stop.
    QWidget* header() const { return header_; }
    // The member's open changes, between the warning and the sections.
    MemberChangeBanner* changeBanner() const { return banner_; }
    QList<MemberCardRow*> rows() const;
    // (label, value) of every standard row, in order; custom lines not included.
    QList<QPair<QString, QString>> shownRows() const;
    // (field name, shown value) of the custom lines.
    QList<QPair<QString, QString>> shownCustomRows() const;
    QList<QString> sectionTitles() const;
    QList<ContactButton*> contactButtons() const;
    ContactButton* contactButton(const QString& tooltip) const;
    QWidget* outdatedWarning() const { return warning_; }
    QPushButton* verificationButton() const { return verification_; }
    QPushButton* addressBookButton() const { return addressBook_; }
    QToolButton* customEditButton(const QString& fieldName) const;
    CustomFieldValueDialog* openEditor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QString label;
        QString value;
    };

    void rebuild();
    void watchValues();
    VisibleFields visibleFields() const;
    QList<Row> mobileRows(const VisibleFields& visible) const;
    QWidget* buildHeader(QWidget* parent) const;
    QWidget* buildWarning(QWidget* parent) const;
    QWidget* buildSection(QWidget* parent, Symbol symbol, const QString& title, const QList<Row>& rows,
        QWidget* trailing = nullptr) const;
    QWidget* buildContactButtons(QWidget* parent);
    QWidget* buildCustomFieldsSection(QWidget* parent);
    void storeCustomValue(const CustomFieldDefinitionData& definition);
    static void showCustomValue(MemberCardRow* row, QToolButton* edit, const QString& text);
    // Shows the member's stored custom values in the lines already built; false when there are
    // none to show them in, or none to show.
    bool showCustomValuesInPlace();
    void sendVerification(bool byEmail);

    ProviderContainer& container_;
    const MemberData member_;

    AppBar* bar_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    // The parts above and below the banner are rebuilt when a watched cell changes; the
    // banner keeps its own state and stays.
    QWidget* top_ = nullptr;
    QWidget* header_ = nullptr;
    bool opened_ = false;
    QWidget* bannerHolder_;
    QVBoxLayout* bannerSlot_;
    MemberChangeBanner* banner_;
    QWidget* body_ = nullptr;
    QWidget* warning_ = nullptr;
    QPushButton* verification_ = nullptr;
    QPushButton* addressBook_ = nullptr;
    QPointer<CustomFieldValueDialog> editor_;
    ProviderSubscription valuesSubscription_;
    QString valuesMode_;
};

} // namespace velun
