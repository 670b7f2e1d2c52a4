#pragma once

#include <QObject>

class QAbstractButton;
class QColor;

namespace velun {

// Rules every widget of the program follows, whichever screen made it:
// - a closed drop-down never takes the mouse wheel, and a number or date box only while it has
//   the focus, so scrolling the page never changes a value on the way;
// - a label shows its text as written unless it asks for rich text itself, and a tooltip that
//   looks like markup is shown as the plain text it is (member and file data are never markup);
// - a button whose own style sheet gives it a background gets a text colour that can be read on
//   it, whatever colour the theme gives button text.
// The theme installs it once with the first applied theme.
class WidgetGuard : public QObject {
    Q_OBJECT
public:
    static void install();

    // The text a tooltip shows for `text`: unchanged unless the toolkit would read it as markup.
    static QString plainToolTip(const QString& text);
    // Contrast ratio of two opaque colours (1 to 21), as the accessibility guidelines count it.
    static double contrast(const QColor& a, const QColor& b);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void keepTextReadable(QAbstractButton* button);
};

} // namespace velun
