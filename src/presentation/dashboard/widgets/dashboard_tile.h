#pragma once

#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QColor>
#include <QFrame>
#include <optional>

class QLabel;

namespace velun {

// One entry of a home-screen section: a tinted icon box, the label, a count pill (when the
// tile shows a count and it is known) or a warning sign, and a chevron. The whole card is
// clickable unless it is shown for arranging.
class DashboardTile : public QFrame {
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
    void setInteractive(bool on) { interactive_ = on; }
    void setDimmed(bool on);
    bool isDimmed() const { return dimmed_; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString id_;
    QLabel* label_;
    QLabel* pill_;
    QLabel* warning_;
    bool interactive_ = true;
    bool dimmed_ = false;
};

} // namespace velun
