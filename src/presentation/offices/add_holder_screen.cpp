/*
 * Carries the flow shared by the screens that add an office holder. The constructor prepares the
 * bar, the picker and an empty form; a subclass fills the form and then calls finishForm, which
 * adds the button and puts the body into the screen. A click runs submit, which hands the chosen
 * member to the subclass's write, and the outcome comes back through closeWithSuccess or failed.
 */
#include "presentation/offices/add_holder_screen.h"

#include "core/widgets/app_bar.h"
#include "core/widgets/snack_bar_utils.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

AddHolderScreen::AddHolderScreen(ProviderContainer& container, const QString& objectName, const QString& title,
    const QColor& accent, const QColor& pickerColor, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , accent_(accent)
{
    setObjectName(objectName);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* bar = new AppBar(title, this);
    bar->setBackgroundColor(accent);
    column_->addWidget(bar);
    body_ = new QWidget(this);
    bodyColumn_ = new QVBoxLayout(body_);
    bodyColumn_->setContentsMargins(16, 16, 16, 16);
    picker_ = new MemberPicker(container_, pickerColor, body_);
    form_ = new QWidget(body_);
    formColumn_ = new QVBoxLayout(form_);
    formColumn_->setContentsMargins(0, 0, 0, 0);
}

// Must be called once, at the end of the subclass constructor: until then the add button is null
// and the body is in no layout.
void AddHolderScreen::finishForm()
{
    add_ = new QPushButton(QStringLiteral("Hinzufügen"), form_);
    add_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(accent_.name()));
    formColumn_->addWidget(add_);
    picker_->placeWithForm(bodyColumn_, form_);
    column_->addWidget(body_, 1);
    connect(add_, &QPushButton::clicked, this, &AddHolderScreen::submit);
}

void AddHolderScreen::submit()
{
    if (!picker_->chosen() || busy_)
        return;
    // Blocks a second click while the write runs. Only failed clears it, so after a success no
    // further write can start while the screen closes.
    busy_ = true;
    write(picker_->chosen()->memberId);
}

void AddHolderScreen::closeWithSuccess(const QString& message)
{
    office_ui::closeScreenWithSuccess(this, message);
}

void AddHolderScreen::failed(const QString& error)
{
    busy_ = false;
    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
}

} // namespace velun
