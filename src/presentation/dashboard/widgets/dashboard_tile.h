#pragma once

#include "core/widgets/pressable_frame.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QColor>
#include <optional>

class QLabel;

namespace velun {

// One entry of a home-screen section: a tinted icon box, the label, a count pill (when the
// tile shows a count and it is known) or a warning sign, and a chevron. The whole card is
// a button (pressed() from mouse, keyboard or assistive tools) unless shown for arranging,
// named by its label and count ("Änderungen, 13").
class DashboardTile : public PressableFrame {
    Q_OBJECT
public:
    DashboardTile(const QString& id, const QString& label, DashboardIcon icon, const QColor& accent,
        QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    QString label() const;
    void setCount(std::optional<int> count);
    // The pill's text; empty when no pill is shown.
    QString countText() const;
    void setWarning(bool on);
    bool hasWarning() const;
    // Shown but not tappable (edit mode) and/or dimmed (hidden, or no screen yet).
    void setInteractive(bool on) { setPressable(on); }
    void setDimmed(bool on);
    bool isDimmed() const { return dimmed_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tellName();

    QString id_;
    QLabel* label_;
    QLabel* pill_;
    QLabel* warning_;
    bool dimmed_ = false;
    // The name assistive tools were last told of.
    QString toldName_;
};

} // namespace velun
