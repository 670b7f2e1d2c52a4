#pragma once

#include <QFuture>
#include <QList>
#include <QString>

namespace velun {

enum class ContactLabel { Mobile, Home, Work };

struct ContactPhone {
    QString number;
    ContactLabel label = ContactLabel::Mobile;
    bool operator==(const ContactPhone&) const = default;
};

struct ContactEmail {
    QString address;
    ContactLabel label = ContactLabel::Home;
    bool operator==(const ContactEmail&) const = default;
};

// One new contact; nothing in it is marked primary.
struct ContactCard {
    QString givenName;
    QString familyName;
    QList<ContactPhone> phones;
    QList<ContactEmail> emails;
    QString company;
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
