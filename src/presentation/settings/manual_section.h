#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velun {

// One chapter of the built-in user manual. The `lf` fields are empty where the WB mode
// shows the same as the OG mode.
struct ManualSection {
    QString icon;
    QString lfIcon;
    QString title;
    QString lfTitle;
    QString text;
    QString lfText;

    QString iconFor(bool lf) const { return lf && !lfIcon.isEmpty() ? lfIcon : icon; }
    QString titleFor(bool lf) const { return lf && !lfTitle.isEmpty() ? lfTitle : title; }
    QString textFor(bool lf) const { return lf && !lfText.isEmpty() ? lfText : text; }

    bool operator==(const ManualSection&) const = default;
};

// Reads the manual's JSON: {"sections": [{"icon", "title", "text": [lines], and optionally
// "lfIcon", "lfTitle", "lfText"}]}. Throws AppException on anything else.
QList<ManualSection> parseManualSections(const QByteArray& json);

// The sections shipped with the application, read once from its resources.
const QList<ManualSection>& manualSections();

} // namespace velun
