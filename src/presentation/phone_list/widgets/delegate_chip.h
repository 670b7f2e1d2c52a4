#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class QVariantAnimation;

namespace velun {

// A delegate in the phone list's delegate bar: person symbol, name and a count badge, in the
// delegate's colour. Selected: full-colour border, bold name. Highlighted (a dragged card is
// over it): faint white background, white border and text, person-with-plus symbol; the
// look changes over 150 ms. Assistive tools read the name with the count ("Team Nord, 2") and
// the selected chip as checked.
class DelegateChip : public QAbstractButton {
    Q_OBJECT
public:
    DelegateChip(qint64 delegateId, const QString& name, const QColor& colour, int count, QWidget* parent = nullptr);

    qint64 delegateId() const { return id_; }
    QString name() const { return name_; }
    int count() const { return count_; }
    QColor colour() const { return colour_; }
    // A refresh updates the chip in place: the bar keeps its widgets while its screen lives.
    void setContent(const QString& name, const QColor& colour, int count);
    void setSelectedChip(bool on);
    bool isSelectedChip() const { return selected_; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    // In the assignment mode every chip is a place to drop members on, drawn at full strength.
    void setTarget(bool on);
    bool isTarget() const { return target_; }
    // How far the look has gone toward the highlight: 0 normal, 1 highlighted.
    qreal highlightProgress() const { return progress_; }
    static constexpr int highlightDurationMs = 150;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 id_;
    QString name_;
    QColor colour_;
    int count_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool target_ = false;
    qreal progress_ = 0;
    QVariantAnimation* animation_;
};

// The chip "Alle" in front of the delegate chips; checked for assistive tools while selected.
class NavChip : public QAbstractButton {
    Q_OBJECT
public:
    NavChip(const QString& label, const QColor& primary, QWidget* parent = nullptr);
    void setPrimary(const QColor& primary);
    void setSelectedChip(bool on);
    bool isSelectedChip() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor primary_;
    bool selected_ = false;
};

// The delegate's round person symbol in its colour, on the same colour at `opacity`.
QPixmap delegateAvatar(const QColor& colour, int size, qreal dpr, qreal opacity);

} // namespace velun
