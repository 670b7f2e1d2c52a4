#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velun {

// One running copy of the program per store, so that no two copies write the same fields over
// each other. The first start on a store holds a lock on a file beside it (the system lets go of
// it when the process ends, however it ends) and listens on an abstract local socket named after
// the user and the store; a later start asks that copy to come to the front and ends.
class StoreInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,       // this copy runs the store (also where no lock can be taken: a read-only folder)
        HandedOver,  // the running copy came to the front; this one ends
        Unreachable, // the store is held by a copy that does not answer
    };

    explicit StoreInstance(QString storePath, QObject* parent = nullptr);
    ~StoreInstance() override;

    Claim claim();

    // "ok" once the running copy has taken the request; how long a later start waits for it.
    static constexpr int answerWaitMs = 10000;

Q_SIGNALS:
    // A later start on the same store asks for the window.
    void activationRequested();

private:
    QString socketName() const;
    bool askRunningCopy(int waitMs);
    void listen();

    QString storePath_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace velun
