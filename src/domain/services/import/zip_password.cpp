#include "domain/services/import/zip_password.h"

#include "core/errors/app_exception.h"
#include "domain/services/import/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <memory>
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

// A plain ZIP container built in memory.
class MemoryZip {
public:
    MemoryZip()
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_ = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (!zip_) {
            if (source)
                zip_source_free(source);
            failDecrypting(ZipArchiveError(code).text());
        }
        source_ = source;
        zip_source_keep(source_); // the bytes are read from it after zip_close
    }

    ~MemoryZip()
    {
        if (zip_)
            zip_discard(zip_);
        if (source_)
            zip_source_free(source_);
    }

    void addDirectory(const QByteArray& name)
    {
        if (zip_dir_add(zip_, name.constData(), ZIP_FL_ENC_GUESS) < 0)
            failDecrypting(lastError());
    }

    void addFile(const QByteArray& name, QByteArray data)
    {
        data_.push_back(std::move(data)); // libzip reads it only when the archive is closed
        const QByteArray& kept = data_.back();
        zip_source_t* source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!source)
            failDecrypting(lastError());
        const zip_int64_t index = zip_file_add(zip_, name.constData(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            failDecrypting(lastError());
        }
        // Stored, not compressed again: the container is read once and thrown away.
        zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }

    QByteArray finish()
    {
        if (zip_close(zip_) != 0)
            failDecrypting(lastError());
        zip_ = nullptr;
        data_.clear();

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(source_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size == 0)
            return {};
        if (zip_source_open(source_) != 0)
            return {};
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t n = zip_source_read(source_, out.data(), st.size);
        zip_source_close(source_);
        if (n != zip_int64_t(st.size))
            return {};
        return out;
    }

private:
    QString lastError() const { return ZipArchiveError(zip_error_code_zip(zip_get_error(zip_))).text(); }

    zip_source_t* source_ = nullptr;
    zip_t* zip_ = nullptr;
    std::vector<QByteArray> data_;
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

    MemoryZip out;
    qint64 left = ZipPassword::maxTotalBytes;
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray name = in->entryName(i);
        if (name.endsWith('/')) {
            out.addDirectory(name);
            continue;
        }
        QByteArray data;
        try {
            data = in->read(i, std::min(ZipPassword::maxEntryBytes, left), password);
        } catch (const ZipArchiveError& e) {
            if (e.zipCode() == ZIP_ER_WRONGPASSWD)
                throw WrongPassword{};
            // The password check of ZipCrypto lets one wrong password in 256 through (of AES
            // one in 65536); the garbage it decrypts then fails the checksum, the AES
            // authentication code or the decompression.
            const bool garbage = e.zipCode() == ZIP_ER_CRC || e.zipCode() == ZIP_ER_ZLIB
                                 || e.zipCode() == ZIP_ER_COMPRESSED_DATA;
            if (garbage && in->isEncrypted(i))
                throw WrongPassword{};
            failDecrypting(e.text());
        }
        left -= data.size();
        out.addFile(name, std::move(data));
    }
    return out.finish();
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
