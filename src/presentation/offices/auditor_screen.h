#pragma once

#include "presentation/offices/widgets/office_list_screen.h"

#include <QHash>

namespace velun {

class AuditorCard;

// "Kassenprüfer": the local group's auditors with their audit records.
class AuditorScreen : public OfficeListScreen {
    Q_OBJECT
public:
    explicit AuditorScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QList<AuditorCard*> cards() const;
    void exportList() override;
    void emailAll() override;
    void openAddScreen() override;

protected:
    void rebuild() override;

private:
    void move(qint64 id, bool up);

    // Which auditors' records are expanded, kept across rebuilds of the list.
    QHash<qint64, bool> expanded_;
};

} // namespace velun
