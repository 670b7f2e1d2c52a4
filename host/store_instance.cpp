#include "store_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velun {

namespace {

constexpr QByteArrayView activateRequest = "activate\n";
constexpr QByteArrayView activateAnswer = "ok\n";

// The store's folder as the file system names it (links resolved), so that two ways to the same
// file meet one copy.
QString canonicalStore(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + u'/' + file.fileName();
}

// Any user may reach an abstract socket, which has no file permissions: each side talks only to
// a process of its own user.
bool sameUser(const QLocalSocket& socket)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::getuid();
}

} // namespace

StoreInstance::StoreInstance(QString storePath, QObject* parent)
    : QObject(parent)
    , storePath_(std::move(storePath))
{
}

StoreInstance::~StoreInstance()
{
    if (lockFd_ >= 0)
        ::close(lockFd_); // lets go of the lock
}

QString StoreInstance::socketName() const
{
    // An abstract socket: no file, so no folder that must be writable. The name stands for the
    // user and the store, so copies on other stores (tests with a home of their own) do not meet.
    const QByteArray hash
        = QCryptographicHash::hash(canonicalStore(storePath_).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("velun-manager-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

StoreInstance::Claim StoreInstance::claim()
{
    if (storePath_.isEmpty())
        return Claim::First;
    const QFileInfo store(storePath_);
    QDir().mkpath(store.absolutePath());
    const QByteArray lockPath
        = QFile::encodeName(store.absolutePath() + QStringLiteral("/.") + store.fileName() + QStringLiteral(".lock"));
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return Claim::First; // no lock to be had here (a folder without write access): no guard

    // A copy started a moment earlier may hold the lock and not listen yet.
    const QDeadlineTimer deadline(answerWaitMs);
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            listen();
            return Claim::First;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Claim::First; // a file system without locks: no guard
        if (askRunningCopy(int(deadline.remainingTime())))
            return Claim::HandedOver;
        if (deadline.hasExpired())
            return Claim::Unreachable;
        QThread::msleep(100);
    }
}

bool StoreInstance::askRunningCopy(int waitMs)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(std::min(waitMs, 1000)) || !sameUser(socket))
        return false;
    socket.write(activateRequest.data(), activateRequest.size());
    const QDeadlineTimer deadline(waitMs);
    // The running copy answers from its event loop, which may still be starting.
    while (!socket.canReadLine() && !deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return socket.canReadLine() && socket.readLine() == activateAnswer.toByteArray();
}

void StoreInstance::listen()
{
    // An abstract socket goes with its process: none is left behind to remove.
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server_->listen(socketName()))
        return; // later starts then say that the store is in use
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!sameUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto answer = [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == activateRequest.toByteArray()) {
                    Q_EMIT activationRequested();
                    socket->write(activateAnswer.data(), activateAnswer.size());
                }
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, answer);
            answer(); // the request may have come with the connection
        }
    });
}

} // namespace velun
