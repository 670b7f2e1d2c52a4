#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace velun {

// The XML descriptor of Agile encryption, reduced to what decryption reads: the attributes
// of the first "keyData" element and of the first "encryptedKey" element that has a
// spinCount (the password key encryptor). Elements are matched by local name in any
// namespace. Missing elements or XML that does not parse throw ImportException.
class AgileDescriptor {
public:
    class Element {
    public:
        QString text(const QString& name) const;
        QByteArray base64(const QString& name) const;
        quint64 number(const QString& name) const;

    private:
        friend class AgileDescriptor;
        QString value(const QString& name) const;
        QHash<QString, QString> attributes_;
    };

    static AgileDescriptor parse(QByteArrayView xml);

    Element keyData;
    Element passwordKey;
};

} // namespace velun
