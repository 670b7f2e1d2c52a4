// Fuzzes the password step of workbook containers (and so the ZIP reading under the reader).
// The first byte chooses the input's form:
//  bit 0 clear: the bytes are the container;
//  bit 0 set:   the bytes become the entries of a container encrypted here (bit 1: AES, else
//               ZipCrypto) with the password "pw", of which one byte is then changed; it is
//               opened with the right password (bit 2 clear) or a wrong one.
#include "domain/services/import/zip_password.h"

#include "core/errors/app_exception.h"

#include <QList>

#include <zip.h>

#include <cstdint>
#include <list>

using namespace velun;

namespace {

QByteArray encryptedContainer(const QByteArray& input, bool aes)
{
    std::list<QByteArray> contents;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    int n = 0;
    for (const QByteArray& part : input.split('\xFF')) {
        contents.push_back(part);
        zip_source_t* s = zip_source_buffer(zip, contents.back().constData(), zip_uint64_t(contents.back().size()), 0);
        const QByteArray name = "entry" + QByteArray::number(n++);
        const zip_int64_t index = zip_file_add(zip, name.constData(), s, 0);
        zip_file_set_encryption(zip, zip_uint64_t(index), aes ? ZIP_EM_AES_128 : ZIP_EM_TRAD_PKWARE, "pw");
        if (n == 4)
            break;
    }
    zip_close(zip);
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && st.size > 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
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
