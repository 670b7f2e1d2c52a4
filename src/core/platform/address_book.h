#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

namespace velun {

struct ContactCard {
    QString givenName;
    QString familyName;
    QStringList phones;
    QStringList emails;
    QString street;
    QString postalCode;
    QString city;
    QString note;
};

// The system address book. No plug-in provides it on this platform: PluginRegistry::get
// answers nullptr and callers report the failure.
class AddressBook {
public:
    virtual ~AddressBook() = default;
    virtual QFuture<bool> requestPermission() = 0;
    virtual QFuture<void> writeContact(const ContactCard& contact) = 0;
};

} // namespace velun
