/*
 * Shows a loading, ready or error page in one stack, chosen by the settings cell, with the bar
 * coloured after the active data mode. The constructor builds the loading and ready pages once and
 * listens to both cells; a change in either runs update(), which reads both afresh and picks the
 * page. Error pages are made on demand, a new one for each failure. The ready page's buttons push
 * screens onto the navigator around this page.
 */
#include "app/start_page.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/error_view.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/settings_provider.h"
#include "presentation/communication/delegates_management_screen.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/settings/column_mapping_screen.h"
#include "presentation/settings/user_manual_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velun {

// The container is kept by reference and handed on to the screens opened here, so it must outlive
// the page.
StartPage::StartPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Velun Manager"), this);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    loading_ = new LoadingIndicator(QStringLiteral("Lade Einstellungen..."), pages_);
    // The first widget added becomes the stack's current one, so the page starts out as loading.
    pages_->addWidget(loading_);

    ready_ = new QWidget(pages_);
    auto* readyColumn = new QVBoxLayout(ready_);
    // This stretch and the equal one at the end centre the content vertically.
    readyColumn->addStretch(1);
    auto* heading = new QLabel(QStringLiteral("Velun Manager"), ready_);
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    // Scales the label's own font: 10 pt becomes 20 pt.
    hf.setPointSizeF(hf.pointSizeF() * 2);
    heading->setFont(hf);
    readyColumn->addWidget(heading);
    mode_ = new QLabel(ready_);
    mode_->setTextFormat(Qt::PlainText);
    mode_->setAlignment(Qt::AlignCenter);
    readyColumn->addWidget(mode_);
    readyColumn->addSpacing(24);

    // Until the home screen exists, these lead to the screens that are there.
    auto* links = new QVBoxLayout;
    links->setSpacing(8);
    // Takes a factory, not a screen: each click builds a new one. The click handler holds its own
    // copy of `make`, as the parameter is gone by then.
    const auto addLink = [this, ready = ready_, links](const QString& text, std::function<QWidget*()> make) {
        auto* button = new QPushButton(text, ready);
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setMinimumWidth(280);
        connect(button, &QPushButton::clicked, this, [this, make] {
            // Looked up at the click, since the page may not sit in a navigator while it is built.
            // Without one, make() is not called and no screen is left without an owner.
            if (auto* nav = Navigator::of(this))
                nav->push(make());
        });
        links->addWidget(button);
    };
    addLink(QStringLiteral("Mitglieder"), [this] { return new MemberListScreen(container_); });
    addLink(QStringLiteral("SBV"), [this] { return new MemberListScreen(container_, false, true); });
    addLink(QStringLiteral("Stammdaten importieren"),
            [this] { return new ImportScreen(container_, QStringLiteral("stammdaten")); });
    addLink(QStringLiteral("Bewegungen importieren"),
            [this] { return new ImportScreen(container_, QStringLiteral("bewegungen")); });
    addLink(QStringLiteral("OG XLSX Import"), [this] { return new XlsxImportScreen(container_); });
    addLink(QStringLiteral("WB Daten importieren"), [this] { return new LfImportScreen(container_); });
    addLink(QStringLiteral("Import-Spalten"),
            [this] { return new ColumnMappingScreen(container_, QStringLiteral("stammdaten")); });
    addLink(QStringLiteral("Delegierte verwalten"), [this] { return new DelegatesManagementScreen(container_); });
    addLink(QStringLiteral("Benutzerhandbuch"), [this] { return new UserManualScreen(container_); });
    readyColumn->addLayout(links);
    readyColumn->setAlignment(links, Qt::AlignHCenter);
    readyColumn->addStretch(1);
    pages_->addWidget(ready_);
    column->addWidget(pages_, 1);

    container_.listen(settingsProvider, this, [this] { update(); });
    container_.listen(activeViewProvider, this, [this] { update(); });
    // Sets the first state without waiting for a change in either cell.
    update();
}

// Derived from the page on show, so it cannot drift from it. A non-null error_ alone does not mean
// "error": the last error page stays in the stack after a recovery.
QString StartPage::stateName() const
{
    if (pages_->currentWidget() == ready_)
        return QStringLiteral("ready");
    if (error_ && pages_->currentWidget() == error_)
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

// Hides QWidget::update() within this class: a plain update() here picks the page and is no
// repaint request.
void StartPage::update()
{
    try {
        const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
        const QString mode = container_.read(activeViewProvider);
        const bool lf = mode == QLatin1String("lf");
        // Set before the state is looked at, so the bar follows the mode on the loading and error
        // pages too.
        bar_->setBackgroundColor(lf ? QColor(0x00, 0x79, 0x6B) : QColor());
        // Tested before hasValue(), so an error wins over a value held beside it.
        if (settings.hasError()) {
            delete error_;
            // Retrying refreshes only the settings cell; the listener then brings the page up to
            // date.
            error_ = new ErrorView(settings.errorMessage(), [this] { container_.refresh(settingsProvider); }, pages_);
            pages_->addWidget(error_);
            pages_->setCurrentWidget(error_);
        } else if (settings.hasValue()) {
            // "lf" reads "Datenmodus: WB"; any other mode, "og" included, reads "Datenmodus: OG".
            mode_->setText(QStringLiteral("Datenmodus: ") + (lf ? QStringLiteral("WB") : QStringLiteral("OG")));
            pages_->setCurrentWidget(ready_);
        } else {
            pages_->setCurrentWidget(loading_);
        }
    } catch (const std::exception& e) {
        if (error_)
            error_->deleteLater();
        // Reached when a read itself throws. This page gets no retry callback, so it stays until a
        // change in a cell runs update() again.
        error_ = new ErrorView(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()), nullptr, pages_);
        pages_->addWidget(error_);
        pages_->setCurrentWidget(error_);
    }
}

} // namespace velun
