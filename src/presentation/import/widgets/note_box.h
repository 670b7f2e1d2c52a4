#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

class QLabel;

namespace velun {

// A short note on a light background with a symbol before it.
class NoteBox : public QFrame {
    Q_OBJECT
public:
    NoteBox(const QIcon& symbol, const QString& text, const QColor& background, const QColor& foreground,
            QWidget* parent = nullptr);
    QLabel* textLabel() const { return text_; }

private:
    QLabel* text_;
};

} // namespace velun
