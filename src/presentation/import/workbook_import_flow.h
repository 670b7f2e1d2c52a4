#pragma once

#include "domain/models/ordered_text_map.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velun {

class ProviderContainer;

// What the two workbook import screens hand to the shared part of their flow.
struct WorkbookImportRequest {
    QByteArray bytes;
    QString fileName;
    QString ogName;
    QDateTime date;
    QString dataMode;                // "og" or "lf"
    std::optional<QString> password; // kept for this one run only
    const FieldLabels* labels = nullptr;
    QString noHeadersMessage;
    QString rolesTitle;
    QString rolesText;
    QString rolesYes;
};

// The workbook flow from the column check on: the check (which stores the header row),
// the column resolution, the role-sheet question, the import through the import state and
// the SBV conflicts. `onEnd` runs when the flow ends without a failure (also quietly,
// after a cancel); `onError` gets the failure. Nothing runs once `screen` is gone.
void runWorkbookImport(QWidget* screen, ProviderContainer& container, WorkbookImportRequest request,
                       std::function<void()> onEnd, std::function<void(std::exception_ptr)> onError);

} // namespace velun
