#include "presentation/member/widgets/custom_field_tile.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/member/widgets/custom_field_type.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor grey(0x9E, 0x9E, 0x9E);

bool isPressKey(const QKeyEvent* key)
{
    return key->modifiers() == Qt::NoModifier
        && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(CustomFieldTile* tile) : QAccessibleWidget(tile, QAccessible::ListItem) { }
    CustomFieldTile* tile() const { return static_cast<CustomFieldTile*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = tile()->spokenText();
        return s;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& action) override
    {
        // From the event loop: the dialog it opens must not hold up the caller's answer.
        if (action == pressAction())
            QMetaObject::invokeMethod(tile(), &CustomFieldTile::editRequested, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList { QStringLiteral("Return") } : QStringList();
    }
};

QAccessibleInterface* tileFactory(const QString&, QObject* object)
{
    if (auto* tile = qobject_cast<CustomFieldTile*>(object))
        return new TileAccessible(tile);
    return nullptr;
}

} // namespace

CustomFieldTile::CustomFieldTile(QWidget* parent) : QFrame(parent)
{
    installAccessibleFactory(tileFactory);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    icon_ = new QLabel(this);
    row->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    texts->addWidget(title_);
    subtitle_ = new QLabel(this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    switch_ = new ToggleSwitch(this);
    switch_->setCheckable(true);
    connect(switch_, &ToggleSwitch::toggled, this, &CustomFieldTile::visibilityChanged);
    row->addWidget(switch_);
    delete_ = new QToolButton(this);
    delete_->setIcon(symbolIcon(Symbol::Delete, QColor(0xE5, 0x39, 0x35)));
    delete_->setAutoRaise(true);
    delete_->setToolTip(QStringLiteral("Löschen"));
    delete_->setFocusPolicy(Qt::StrongFocus);
    connect(delete_, &QToolButton::clicked, this, &CustomFieldTile::deleteRequested);
    row->addWidget(delete_);
    handle_ = new ReorderHandle(this);
    connect(handle_, &ReorderHandle::moveRequested, this, &CustomFieldTile::moveRequested);
    row->addWidget(handle_);
}

void CustomFieldTile::setDefinition(const CustomFieldDefinitionData& definition, int index, int count)
{
    definition_ = definition;
    const bool visible = definition.isVisible;
    icon_->setPixmap(customFieldTypeIcon(definition.fieldType, visible ? AppTheme::current().primary : grey).pixmap(24, 24));
    title_->setText(definition.fieldName);
    QFont f = title_->font();
    f.setWeight(QFont::DemiBold);
    f.setStrikeOut(!visible);
    title_->setFont(f);
    title_->setStyleSheet(visible ? QString() : QStringLiteral("color: %1;").arg(grey.name()));
    QString subtitle = customFieldTypeLabel(definition.fieldType) + QStringLiteral(" · ")
        + customFieldViewLabel(definition.mode);
    if (definition.importColumnName)
        subtitle += QStringLiteral(" · ") + *definition.importColumnName;
    subtitle_->setText(subtitle);
    {
        const QSignalBlocker block(switch_);
        switch_->setChecked(visible);
    }
    // Names carry the field, so each control says which field it is for when reached alone.
    const QString name = definition.fieldName;
    switch_->setAccessibleName(name + QStringLiteral(" sichtbar"));
    delete_->setAccessibleName(name + QStringLiteral(" löschen"));
    handle_->setAccessibleName(name + QStringLiteral(" verschieben"));
    handle_->setPlace(index, count);
    setAccessibleName(spokenText());
}

QString CustomFieldTile::spokenText() const
{
    QString s = title_->text() + QStringLiteral(", ") + subtitle_->text();
    if (!definition_.isVisible)
        s += QStringLiteral(", ausgeblendet");
    return s;
}

void CustomFieldTile::keyPressEvent(QKeyEvent* event)
{
    // Keys that a button inside left over arrive here too; only the tile's own open it.
    if (hasFocus() && isPressKey(event) && !event->isAutoRepeat()) {
        Q_EMIT editRequested();
        event->accept();
        return;
    }
    if (const int step = ReorderHandle::moveStep(event, false)) {
        if (handle_->canMove(step))
            Q_EMIT moveRequested(step);
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace velun
