// Fuzzes the password step of workbook containers (and so the ZIP reading under the reader).
// The first byte chooses the input's form:
//  bit 0 clear: the bytes are the container;
//  bit 0 set:   the bytes become the entries of a container encrypted here (bit 1: AES, else
//               ZipCrypto) with the password "pw", of which one byte is then changed; it is
//               opened with the right password (bit 2 clear) or a wrong one.
#include "formats/zip/zip_password.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_writer.h"

#include "core/errors/app_exception.h"

#include <QList>

#include <zip.h>

#include <cstdint>

using namespace velun;

namespace {

QByteArray encryptedContainer(const QByteArray& input, bool aes)
{
    // What libzip cannot write goes on empty, as the reader must cope with that too.
    try {
        ZipWriter zip;
        int n = 0;
        for (const QByteArray& part : input.split('\xFF')) {
            const QByteArray name = "entry" + QByteArray::number(n++);
            zip.addFile(name, part, ZipWriter::Compression::Default, aes ? ZIP_EM_AES_128 : ZIP_EM_TRAD_PKWARE, "pw");
            if (n == 4)
                break;
        }
        return zip.finish();
    } catch (const ZipArchiveError&) {
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t mode = data[0];
    QString password = QStringLiteral("pw");
    QByteArray bytes;
    if (mode & 1) {
        const std::uint16_t flip = std::uint16_t(data[1] | (data[2] << 8));
        bytes = encryptedContainer(QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3)), mode & 2);
        if (!bytes.isEmpty() && (mode & 8))
            bytes[flip % bytes.size()] = char(bytes[flip % bytes.size()] ^ (mode | 1));
        if (mode & 4)
            password = QStringLiteral("falsch");
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    try {
        const QByteArray plain = ZipPassword::decryptXlsxBytes(bytes, password);
        (void)plain;
    } catch (const ImportException&) {
    }
    return 0;
}
