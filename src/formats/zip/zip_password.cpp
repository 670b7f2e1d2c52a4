#include "formats/zip/zip_password.h"

#include "core/errors/app_exception.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/zip/zip_archive.h"
#include "formats/zip/zip_writer.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace velun {
namespace {

const QString wrongPasswordMessage = QStringLiteral("Falsches Passwort. Bitte überprüfen Sie das Passwort.");

[[noreturn]] void failDecrypting(const QString& reason)
{
    throw ImportException(QStringLiteral("Fehler beim Entschlüsseln: ") + reason);
}

struct WrongPassword {};

// Overwrites a password copy before its memory is given back.
struct Secret {
    QByteArray bytes;
    ~Secret() { std::fill(bytes.begin(), bytes.end(), '\0'); }
};

// Failures of reading an entry, as the password step tells them.
[[noreturn]] void failReading(const ZipArchive& in, qint64 index, const ZipArchiveError& e)
{
    if (e.zipCode() == ZIP_ER_WRONGPASSWD)
        throw WrongPassword{};
    // The password check of ZipCrypto lets one wrong password in 256 through (of AES one in
    // 65536); the garbage it decrypts then fails the checksum, the AES authentication code or
    // the decompression.
    const bool garbage = e.zipCode() == ZIP_ER_CRC || e.zipCode() == ZIP_ER_ZLIB || e.zipCode() == ZIP_ER_COMPRESSED_DATA;
    if (garbage && in.isEncrypted(index))
        throw WrongPassword{};
    failDecrypting(e.text());
}

// One entry decrypted and unpacked piece by piece while the new container is written, within
// what the container may still unpack to.
class DecryptedEntry : public ZipWriter::Source {
public:
    DecryptedEntry(const ZipArchive& in, qint64 index, const char* password, qint64& left)
        : in_(in), index_(index), password_(password), left_(left)
    {
    }

    void open() override
    {
        stream_.emplace(in_, index_, std::min(ZipPassword::maxEntryBytes, left_), password_);
        try {
            stream_->open();
        } catch (const ZipArchiveError& e) {
            failReading(in_, index_, e);
        }
    }

    qint64 read(char* data, qint64 size) override
    {
        try {
            return stream_->read(data, size);
        } catch (const ZipArchiveError& e) {
            failReading(in_, index_, e);
        }
    }

    void close() override
    {
        if (!stream_)
            return;
        left_ -= stream_->bytesRead();
        stream_.reset();
    }

private:
    const ZipArchive& in_;
    qint64 index_;
    const char* password_;
    qint64& left_;
    std::optional<ZipEntryStream> stream_;
};

QByteArray decryptWith(const QByteArray& bytes, const char* password)
{
    std::unique_ptr<ZipArchive> in;
    try {
        in = std::make_unique<ZipArchive>(bytes);
    } catch (const ZipArchiveError& e) {
        failDecrypting(e.text());
    }
    const qint64 count = in->entryCount();
    if (count > ZipPassword::maxEntries)
        failDecrypting(QStringLiteral("Das ZIP-Archiv enthält mehr als %1 Einträge.").arg(ZipPassword::maxEntries));

    // Only the writer's own failures arrive here as ZipArchiveError: an entry's are told as the
    // password step's when it is read.
    try {
        ZipWriter out;
        // The same bound as for a workbook without a password: a small file cannot unpack to
        // hundreds of megabytes.
        qint64 left = std::min(ZipPassword::maxTotalBytes, XlsxReader::unpackBudget(bytes.size()));
        for (qint64 i = 0; i < count; ++i) {
            const QByteArray name = in->entryName(i);
            if (name.endsWith('/')) {
                out.addDirectory(name);
                continue;
            }
            // Decrypted, unpacked and compressed again (quickly) piece by piece as the new
            // container is written, so no entry is ever held whole.
            out.addFile(name, std::make_unique<DecryptedEntry>(*in, i, password, left), ZipWriter::Compression::Fast);
        }
        return out.finish();
    } catch (const ZipArchiveError& e) {
        failDecrypting(e.text());
    }
}

} // namespace

QByteArray ZipPassword::decryptXlsxBytes(const QByteArray& bytes, const QString& password)
{
    // Archivers store passwords as UTF-8 (WinZip AES, newer tools) or in a one-byte code page
    // (older ZipCrypto writers); a password with umlauts is tried both ways.
    std::vector<Secret> candidates;
    candidates.reserve(2);
    candidates.push_back({password.toUtf8()});
    if (candidates.front().bytes != password.toLatin1())
        candidates.push_back({password.toLatin1()});

    for (const Secret& candidate : candidates) {
        try {
            const QByteArray plain = decryptWith(bytes, candidate.bytes.constData());
            if (plain.isEmpty())
                failDecrypting(QStringLiteral("Fehler beim Entschlüsseln der Datei"));
            return plain;
        } catch (const WrongPassword&) {
        }
    }
    throw ImportException(wrongPasswordMessage);
}

} // namespace velun
