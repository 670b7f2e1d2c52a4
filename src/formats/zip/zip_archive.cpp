/*
 * Reads ZIP archives that lie in memory through libzip and turns libzip's error codes into
 * exceptions with a German text. ZipArchive owns the libzip handle and answers questions about
 * entries by index. Unpacking goes through ZipEntryStream, which borrows that handle, so an
 * archive must outlive its streams. read() and readInChunks() both drive such a stream, which
 * keeps the byte bound in one place.
 */
#include "formats/zip/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <vector>

namespace velun {

QString ZipArchiveError::text() const
{
    // Tested before the code, because size failures are thrown with ZIP_ER_OK and would otherwise
    // read "ZIP-Fehler 0."
    if (tooLarge_)
        return QStringLiteral("Der entpackte Inhalt ist zu groß.");
    switch (code_) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("Die Datei ist kein ZIP-Archiv.");
    case ZIP_ER_INCONS:
        return QStringLiteral("Das ZIP-Archiv ist beschädigt.");
    case ZIP_ER_CRC:
        return QStringLiteral("Prüfsummenfehler im ZIP-Archiv.");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("Ungültige komprimierte Daten im ZIP-Archiv.");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Nicht unterstützte Komprimierungsmethode im ZIP-Archiv.");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Nicht unterstützte Verschlüsselungsmethode im ZIP-Archiv.");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("Das ZIP-Archiv ist verschlüsselt.");
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Falsches Passwort.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Nicht genügend Arbeitsspeicher.");
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("Das ZIP-Archiv ist unvollständig.");
    default:
        return QStringLiteral("ZIP-Fehler %1.").arg(code_);
    }
}

ZipArchive::ZipArchive(const QByteArray& bytes)
{
    if (bytes.isEmpty()) // libzip would take it for an archive without entries
        throw ZipArchiveError(ZIP_ER_NOZIP);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it reads the caller's bytes in place, without a
    // copy.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        throw ZipArchiveError(code);
    }
    // On success the archive takes over the source, so it is freed by hand only when opening
    // fails.
    zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip_) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        throw ZipArchiveError(code);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    // Closes without writing anything and releases the source along with the handle.
    zip_discard(zip_);
}

qint64 ZipArchive::entryCount() const
{
    return zip_get_num_entries(zip_, 0);
}

QByteArray ZipArchive::entryName(qint64 index) const
{
    const char* name = zip_get_name(zip_, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    return name ? QByteArray(name) : QByteArray();
}

bool ZipArchive::isEncrypted(qint64 index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0)
        return false;
    // libzip marks in `valid` which fields it filled in; the method means nothing without its bit.
    return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

std::optional<qint64> ZipArchive::find(const QByteArray& name) const
{
    // The exact spelling goes first, so with both "A.xml" and "a.xml" stored, asking for "a.xml"
    // finds the latter.
    zip_int64_t index = zip_name_locate(zip_, name.constData(), ZIP_FL_ENC_RAW);
    if (index < 0)
        index = zip_name_locate(zip_, name.constData(), ZIP_FL_ENC_RAW | ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    return index;
}

QByteArray ZipArchive::read(qint64 index, qint64 maxBytes, const char* password) const
{
    ZipEntryStream entry(*this, index, maxBytes, password);
    entry.open();
    // The declared size only sizes the first buffer; the stream stops at the bound whatever the
    // header says.
    QByteArray out(std::clamp<qint64>(declaredSize(index), 0, maxBytes) + 1, Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        // With a declared size of 100 and maxBytes of 1000 the buffer grows 101, 202, 404, 808,
        // 1001. The spare byte lets an honest entry reach its end without growing, and lets the
        // stream notice one byte too many. A buffer of maxBytes + 1 never fills up here, as the
        // stream throws first.
        if (used == out.size())
            out.resize(std::min<qint64>(out.size() * 2, maxBytes + 1));
        const qint64 n = entry.read(out.data() + used, out.size() - used);
        if (n == 0)
            break;
        used += n;
    }
    out.resize(used);
    return out;
}

qint64 ZipArchive::declaredSize(qint64 index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > INT64_MAX)
        return -1;
    return qint64(st.size);
}

void ZipArchive::readInChunks(qint64 index, qint64 maxBytes,
                              const std::function<void(const char* data, qint64 size)>& take, qint64 chunkBytes,
                              const char* password) const
{
    ZipEntryStream entry(*this, index, maxBytes, password);
    entry.open();
    // At least one byte, since a read of size 0 would give 0 and pass for the end of the entry.
    std::vector<char> buffer(std::size_t(std::max<qint64>(chunkBytes, 1)));
    while (const qint64 n = entry.read(buffer.data(), qint64(buffer.size())))
        take(buffer.data(), n);
}

ZipEntryStream::ZipEntryStream(const ZipArchive& archive, qint64 index, qint64 maxBytes, const char* password)
    : archive_(archive), index_(index), maxBytes_(maxBytes), password_(password)
{
}

ZipEntryStream::~ZipEntryStream()
{
    close();
}

void ZipEntryStream::open()
{
    // Opening again starts the entry from its beginning with a fresh count.
    close();
    used_ = 0;
    zip_t* zip = archive_.zip_;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, zip_uint64_t(index_), 0, &st) != 0)
        throw ZipArchiveError(zip_error_code_zip(zip_get_error(zip)));
    // An entry that admits to being too large is refused before anything is unpacked; read()
    // catches those that declare less than they hold.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxBytes_))
        throw ZipArchiveError(ZIP_ER_OK, true);
    file_ = password_ ? zip_fopen_index_encrypted(zip, zip_uint64_t(index_), 0, password_)
                      : zip_fopen_index(zip, zip_uint64_t(index_), 0);
    if (!file_) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        // The error sticks to the shared archive handle, so it is cleared once its code is copied.
        zip_error_clear(zip);
        throw ZipArchiveError(code);
    }
}

qint64 ZipEntryStream::read(char* data, qint64 size)
{
    if (!file_)
        return 0;
    // The checksum is compared when the end is reached, so bytes already handed out can still
    // prove bad; callers must read until 0.
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(size));
    if (n < 0)
        throw ZipArchiveError(zip_error_code_zip(zip_file_get_error(file_)));
    used_ += n;
    // The declared size is only a hint: the read stops at the bound whatever the header says.
    if (used_ > maxBytes_)
        throw ZipArchiveError(ZIP_ER_OK, true);
    return n;
}

// May be called repeatedly. The count stays, so bytesRead() still answers after closing.
void ZipEntryStream::close()
{
    if (file_)
        zip_fclose(file_);
    file_ = nullptr;
}

} // namespace velun
