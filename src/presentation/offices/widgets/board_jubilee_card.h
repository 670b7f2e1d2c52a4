#pragma once

#include "domain/models/board_jubilee.h"

#include <QFrame>
#include <QList>

namespace velun {

class ProviderContainer;

// "Vorstandsjubiläen": the board jubilees ahead, each with the holder, the years, the day and
// the contact buttons. Its callers show it only with a non-empty list.
class BoardJubileeCard : public QFrame {
    Q_OBJECT
public:
    BoardJubileeCard(ProviderContainer& container, const QList<BoardJubilee>& jubilees, bool lf,
        QWidget* parent = nullptr);

    // The text lines of each entry, for tests.
    QStringList entryTexts() const { return texts_; }

private:
    QStringList texts_;
};

} // namespace velun
