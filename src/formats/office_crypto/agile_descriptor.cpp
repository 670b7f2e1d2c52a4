/*
 * Walks the XML once, front to back, and copies the attributes of two elements into string tables.
 * Nothing is converted at that point: Base64 and numbers are decoded when a caller asks for an
 * attribute by name. A missing or malformed attribute therefore throws at the moment of access,
 * not during parse.
 */
#include "formats/office_crypto/agile_descriptor.h"

#include "formats/office_crypto/office_crypto_primitives.h"

#include <QXmlStreamReader>

namespace velun {

QString AgileDescriptor::Element::value(const QString& name) const
{
    const auto it = attributes_.constFind(name);
    if (it == attributes_.constEnd())
        office_crypto::throwCorrupt(QStringLiteral("Attribut %1 fehlt").arg(name));
    return *it;
}

QString AgileDescriptor::Element::text(const QString& name) const
{
    return value(name);
}

QByteArray AgileDescriptor::Element::base64(const QString& name) const
{
    // Decoding is strict, so a character outside the Base64 alphabet fails instead of being
    // skipped. An empty attribute decodes to an empty array without an error, which leaves length
    // checks to the caller.
    auto decoded = QByteArray::fromBase64Encoding(value(name).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        office_crypto::throwCorrupt(QStringLiteral("Attribut %1 ist kein Base64").arg(name));
    return std::move(decoded).decoded;
}

quint64 AgileDescriptor::Element::number(const QString& name) const
{
    const QString v = value(name);
    bool ok = false;
    // Text that is not a decimal number and values beyond 64 bits both clear ok.
    const quint64 n = v.toULongLong(&ok, 10);
    if (!ok)
        office_crypto::throwCorrupt(QStringLiteral("Attribut %1 ist keine Zahl").arg(name));
    return n;
}

AgileDescriptor AgileDescriptor::parse(QByteArrayView xml)
{
    // Some writers pad the stream; NUL bytes after the document are not XML.
    while (!xml.isEmpty() && xml.back() == '\0')
        xml.chop(1);
    QXmlStreamReader reader(QString::fromUtf8(xml));
    AgileDescriptor d;
    bool haveKeyData = false;
    bool havePasswordKey = false;
    auto collect = [&reader](Element& into) {
        for (const auto& a : reader.attributes())
            into.attributes_.insert(a.name().toString(), a.value().toString());
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!haveKeyData && reader.name() == u"keyData") {
            collect(d.keyData);
            haveKeyData = true;
        } else if (!havePasswordKey && reader.name() == u"encryptedKey") {
            // A certificate key encryptor has no spin count and is passed over.
            bool hasSpinCount = false;
            for (const auto& a : reader.attributes())
                hasSpinCount = hasSpinCount || a.name() == u"spinCount";
            if (hasSpinCount) {
                // The flag is set only here, so after a certificate's encryptedKey the search goes
                // on and a later password entry is still found.
                collect(d.passwordKey);
                havePasswordKey = true;
            }
        }
    }
    // A parse error also ends the loop above. Testing it first reports broken XML as such, not as
    // a missing element.
    if (reader.hasError())
        office_crypto::throwCorrupt(QStringLiteral("Verschlüsselungsbeschreibung ist kein gültiges XML"));
    if (!haveKeyData)
        office_crypto::throwCorrupt(QStringLiteral("Element keyData fehlt"));
    if (!havePasswordKey)
        office_crypto::throwCorrupt(QStringLiteral("kein Passwort-Schlüssel"));
    return d;
}

} // namespace velun
