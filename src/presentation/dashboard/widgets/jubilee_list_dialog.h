#pragma once

#include "domain/models/jubilee_member.h"
#include "presentation/dashboard/widgets/congrats_list_dialog.h"

class QLabel;

namespace velun {

// "Jubilare": the membership jubilees of the chosen period grouped by month, with the settings
// sheet and the export.
class JubileeListDialog : public CongratsListDialog {
    Q_OBJECT
public:
    JubileeListDialog(ProviderContainer& container, const QColor& color, QWidget* parent);

    QString rangeText() const;
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* exportButton() const { return export_; }

private:
    void updateRange();
    void updateBody();
    void onAction(int source, const QString& key) override;
    void onPerson(int source) override;

    QLabel* range_;
    QToolButton* settings_;
    QToolButton* export_;
    QList<JubileeMember> people_;
};

} // namespace velun
