#include "presentation/member/widgets/custom_field_tile.h"

#include "core/theme/app_theme.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/member/widgets/custom_field_type.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

CustomFieldTile::CustomFieldTile(const CustomFieldDefinitionData& definition, QWidget* parent)
    : QFrame(parent)
    , definition_(definition)
{
    const ThemeData& theme = AppTheme::current();
    const QColor grey(0x9E, 0x9E, 0x9E);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    auto* icon = new QLabel(this);
    icon->setPixmap(customFieldTypeIcon(definition.fieldType, definition.isVisible ? theme.primary : grey).pixmap(24, 24));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new QLabel(definition.fieldName, this);
    title_->setTextFormat(Qt::PlainText);
    QFont f = title_->font();
    f.setWeight(QFont::DemiBold);
    f.setStrikeOut(!definition.isVisible);
    title_->setFont(f);
    if (!definition.isVisible)
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
    texts->addWidget(title_);
    QString subtitle = customFieldTypeLabel(definition.fieldType) + QStringLiteral(" · ")
        + customFieldViewLabel(definition.mode);
    if (definition.importColumnName)
        subtitle += QStringLiteral(" · ") + *definition.importColumnName;
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.onSurfaceVariant.name()));
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);

    switch_ = new ToggleSwitch(this);
    switch_->setCheckable(true);
    switch_->setChecked(definition.isVisible);
    switch_->setAccessibleName(QStringLiteral("Sichtbar"));
    connect(switch_, &ToggleSwitch::toggled, this, &CustomFieldTile::visibilityChanged);
    row->addWidget(switch_);
    delete_ = new QToolButton(this);
    delete_->setIcon(symbolIcon(Symbol::Delete, QColor(0xE5, 0x39, 0x35)));
    delete_->setAutoRaise(true);
    delete_->setToolTip(QStringLiteral("Löschen"));
    delete_->setAccessibleName(QStringLiteral("Löschen"));
    connect(delete_, &QToolButton::clicked, this, &CustomFieldTile::deleteRequested);
    row->addWidget(delete_);
    auto* handle = new QLabel(this);
    handle->setPixmap(symbolIcon(Symbol::DragHandle, grey).pixmap(22, 22));
    handle->setToolTip(QStringLiteral("Ziehen zum Sortieren"));
    row->addWidget(handle);
}

} // namespace velun
