#pragma once

#include "core/utils/future_utils.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace velun {

class MemberPicker;
class ProviderContainer;

// What the screens share that add the holder of an office: the bar in the office's colour, the
// member search and, once a member is chosen, the screen's form ending in "Hinzufügen". After
// the write the screen closes with its message; a failure leaves it open for another try.
class AddHolderScreen : public QWidget {
    Q_OBJECT
public:
    MemberPicker* picker() const { return picker_; }
    QWidget* form() const { return form_; }
    QPushButton* addButton() const { return add_; }

    void submit();

protected:
    AddHolderScreen(ProviderContainer& container, const QString& objectName, const QString& title, const QColor& accent,
        const QColor& pickerColor, QWidget* parent);

    // Where the screen lays out its fields, between the search and "Hinzufügen".
    QVBoxLayout* formColumn() const { return formColumn_; }
    // Adds "Hinzufügen" below the fields.
    void finishForm();
    // Writes the chosen member with the form's values and hands the write to `afterWrite`.
    virtual void write(const QString& memberId) = 0;
    template <class T>
    void afterWrite(QFuture<T> future, std::function<void()> refresh, const QString& success)
    {
        whenDone(
            std::move(future), this,
            [this, refresh = std::move(refresh), success](auto&&...) {
                refresh();
                closeWithSuccess(success);
            },
            [this](const QString& error) { failed(error); });
    }

    ProviderContainer& container_;
    QColor accent_;

private:
    void closeWithSuccess(const QString& message);
    void failed(const QString& error);

    QVBoxLayout* column_;
    QWidget* body_;
    QVBoxLayout* bodyColumn_;
    MemberPicker* picker_;
    QWidget* form_;
    QVBoxLayout* formColumn_;
    QPushButton* add_ = nullptr;
    bool busy_ = false;
};

} // namespace velun
