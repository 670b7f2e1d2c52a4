// Opens the column resolution dialog offscreen for a workbook whose headers match none of the
// master-data mapping, as wide as a spreadsheet allows (16,384 columns) and narrower, and times
// what the user waits for: the dialog on screen, a choice in one box (which refills the others),
// and the list of a box opened.
//
//     column_resolution_screen_bench [COLUMNS...]

#include "domain/services/column_mapping_service.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace velun;

namespace {

template <class F> double timed(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> widths;
    for (int i = 1; i < argc; ++i)
        widths.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (widths.isEmpty())
        widths = {1000, 4096, 16384};

    QWidget window;
    window.resize(1280, 800);
    window.show();
    // What the first dialog of a run pays once (style, fonts) is no part of the figures.
    widths.prepend(-10);
    for (int columns : widths) {
        const bool warmUp = columns < 0;
        columns = std::abs(columns);
        QStringList headers;
        for (int i = 1; i <= columns; ++i)
            headers.append(QStringLiteral("Spalte %1").arg(i));
        const ColumnMatchResult check
            = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(), headers);
        ColumnResolutionDialog* dialog = nullptr;
        QFuture<std::optional<ColumnMapping>> answer;
        const double open = timed([&] {
            answer = ColumnResolutionDialog::resolve(&window, check, ColumnMappingService::stammdatenFieldLabels());
            settle();
            dialog = window.findChild<ColumnResolutionDialog*>();
        });
        FieldRow* optional = nullptr;
        for (FieldRow* row : dialog->rows()) {
            if (!row->isRequired()) {
                optional = row;
                break;
            }
        }
        const double choose = timed([&] {
            optional->choose(QStringLiteral("Spalte %1").arg(columns / 2));
            settle();
        });
        QComboBox* box = dialog->rows().first()->comboBox();
        const double popup = timed([&] {
            box->showPopup();
            settle();
        });
        box->hidePopup();
        if (!warmUp)
            std::printf("%6d columns, %2lld boxes: dialog open %9.1f ms, one choice %8.1f ms, list opened %7.1f ms\n",
                        columns, qint64(dialog->rows().size()), open, choose, popup);
        std::fflush(stdout);
        dialog->reject();
        settle();
    }
    return 0;
}
