#include "app/app_entry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velun {

QWidget* createApplicationView(PluginRegistry& registry, QWidget* parent)
{
    Q_UNUSED(registry);
    auto* view = new QWidget(parent);
    view->setWindowTitle(QStringLiteral("Velun Manager"));
    auto* layout = new QVBoxLayout(view);
    auto* title = new QLabel(QStringLiteral("Velun Manager"), view);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    return view;
}

} // namespace velun
