#pragma once

#include <QWidget>

class QPushButton;

namespace velun {

class DateFormField;
class MemberPicker;
class ProviderContainer;

// "Kassenprüfer hinzufügen": a member from the search and the election date.
class AddAuditorScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddAuditorScreen(ProviderContainer& container, QWidget* parent = nullptr);

    MemberPicker* picker() const { return picker_; }
    QWidget* form() const { return form_; }
    DateFormField* electedField() const { return elected_; }
    QPushButton* addButton() const { return add_; }

    void submit();

private:
    ProviderContainer& container_;
    MemberPicker* picker_;
    QWidget* form_;
    DateFormField* elected_;
    QPushButton* add_;
    bool busy_ = false;
};

} // namespace velun
