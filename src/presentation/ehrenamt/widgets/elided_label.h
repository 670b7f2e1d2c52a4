#pragma once

#include <QLabel>

namespace velun {

// One line of plain text cut with "…" to the width the layout gives it, so a long text never
// widens its column. The whole text stays available as tooltip and accessible description.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, QWidget* parent);

    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
    QString oneLine_;
};

} // namespace velun
