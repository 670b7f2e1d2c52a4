#pragma once

#include "presentation/offices/add_holder_screen.h"

namespace velun {

class DateFormField;

// "Kassenprüfer hinzufügen": a member from the search and the election date.
class AddAuditorScreen : public AddHolderScreen {
    Q_OBJECT
public:
    explicit AddAuditorScreen(ProviderContainer& container, QWidget* parent = nullptr);

    DateFormField* electedField() const { return elected_; }

private:
    void write(const QString& memberId) override;

    DateFormField* elected_;
};

} // namespace velun
