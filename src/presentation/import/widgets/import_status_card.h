#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace velun {

// The outcome of an import: a card with a check mark (success) or an error symbol, the
// message in bold, further lines below it and an optional coloured note. Assistive tools meet
// it as a part named by all it says; its screen tells a new outcome as news (spokenText).
class ImportStatusCard : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Success, Error };

    ImportStatusCard(Kind kind, const QColor& accent, const QColor& background, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    void setLines(const QStringList& lines);
    void setNote(const QString& note, const QColor& colour);

    QString message() const;
    // Every text shown below the message, note included, in order.
    QStringList lines() const;
    // The message and the lines below it, as one text.
    QString spokenText() const;

private:
    QLabel* message_;
    QVBoxLayout* lines_;
    QLabel* note_;
};

} // namespace velun
