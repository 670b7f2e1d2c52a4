/*
 * Starts the Qt application, claims the store for this process and runs one main window until it
 * closes. The claim comes before the window is built, so a start that does not get the store
 * returns without creating one. While the event loop runs, activationRequested brings the window
 * or its open dialog to the front. The plug-ins are registered through the window before it is
 * shown.
 */
#include "main_window.h"
#include "store_instance.h"
#include "termination_signals.h"

#include "app/app_entry.h"
#include "core/platform/plugin_registry.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velun Manager"));
    // The installed desktop entry and icon belong to this program.
    QApplication::setDesktopFileName(QStringLiteral("velun-manager"));
    QIcon icon;
    for (const int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/velun-manager-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(true);
    velun::quitOnTerminationSignals(&app);

    // A second start on the same store (a double click does it) brings the running window forward.
    const QString store = velun::applicationStorePath();
    // Declared before the window, so it is destroyed after it and the claim object outlives
    // everything the window does.
    velun::StoreInstance instance(store);
    switch (instance.claim()) {
    case velun::StoreInstance::Claim::First:
        break;
    case velun::StoreInstance::Claim::HandedOver:
        return 0;
    case velun::StoreInstance::Claim::Unreachable:
        // The message box runs its own event loop, so it works although app.exec() has not been
        // called.
        QMessageBox::warning(nullptr, QStringLiteral("Velun Manager"),
            QStringLiteral("Die Datenbank „%1“ wird schon von einem anderen Fenster von Velun Manager benutzt, das "
                           "nicht antwortet. Damit keine Änderung verloren geht, wird sie hier nicht geöffnet.\n\n"
                           "Schließen Sie das andere Fenster oder beenden Sie das Programm dort, und starten Sie "
                           "Velun Manager dann erneut.")
                .arg(QDir::toNativeSeparators(store)));
        return 1;
    }

    velun::MainWindow window;
    QObject::connect(&instance, &velun::StoreInstance::activationRequested, &window, [&window] {
        // An open dialog stays in front of its window.
        QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
        // Checked on the window even when a dialog is the one to raise: the main window is
        // restored first, then the dialog is activated over it.
        if (window.isMinimized())
            window.showNormal();
        front->show();
        front->raise();
        front->activateWindow();
    });
    window.installApplicationView(velun::PluginRegistry::instance());
    window.show();
    return app.exec();
}
