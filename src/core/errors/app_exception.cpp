/*
 * Turns a caught error into display text, looking inside Qt's wrapper by recursion and rethrowing
 * an exception_ptr to learn its type.
 */
#include "core/errors/app_exception.h"

#include <QUnhandledException>

namespace velun {

// message_ is declared before utf8_, so it is filled before the bytes are made from it.
AppException::AppException(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

QString errorText(const std::exception& e)
{
    if (auto* app = dynamic_cast<const AppException*>(&e))
        return app->message();
    // A worker started without runOffThread hands its error over wrapped.
    if (auto* wrapped = dynamic_cast<const QUnhandledException*>(&e); wrapped && wrapped->exception())
        return errorText(wrapped->exception());
    return QString::fromUtf8(e.what());
}

QString errorText(const std::exception_ptr& e)
{
    // Rethrowing a null exception_ptr is undefined, so null yields empty text.
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return errorText(ex);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

} // namespace velun
