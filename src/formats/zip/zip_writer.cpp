/*
 * Builds a ZIP container in a libzip memory buffer and hands back its bytes. Adding an entry
 * merely registers it: libzip fetches and compresses the contents inside zip_close(), which
 * finish() calls. Until then data_ and pulled_ must keep alive what libzip points to. Entries
 * pulled from a Source reach libzip through a C callback, which stores exceptions for finish() to
 * rethrow.
 */
#include "formats/zip/zip_writer.h"

#include "formats/zip/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace velun {

ZipWriter::ZipWriter()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    // ZIP_TRUNCATE starts an empty archive; without it libzip would try to read the empty buffer
    // as an existing one.
    zip_ = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!zip_) {
        // A failed open leaves the source with the caller, while a successful one hands it to the
        // archive.
        if (source)
            zip_source_free(source);
        throw ZipArchiveError(code);
    }
    source_ = source;
    zip_source_keep(source_); // the bytes are read from it after zip_close
}

ZipWriter::~ZipWriter()
{
    // Still set when finish() was not reached or failed. Discarding here, before the members are
    // destroyed, lets go of the sources that point into data_ and pulled_.
    if (zip_)
        zip_discard(zip_);
    if (source_)
        zip_source_free(source_);
}

void ZipWriter::addDirectory(const QByteArray& name)
{
    if (zip_dir_add(zip_, name.constData(), ZIP_FL_ENC_GUESS) < 0)
        failWithLastError();
}

// A pulled entry as libzip sees it: its source's failures are kept for finish() to throw.
struct ZipWriter::Pulled {
    std::unique_ptr<Source> source;
    std::exception_ptr failure;
    zip_error_t error;

    Pulled() { zip_error_init(&error); }
    ~Pulled() { zip_error_fini(&error); }

    static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* p = static_cast<Pulled*>(self);
        try {
            switch (command) {
            case ZIP_SOURCE_OPEN:
                p->source->open();
                return 0;
            case ZIP_SOURCE_READ:
                // The length is unsigned and the source takes a signed size, hence the cap.
                return p->source->read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(length, INT64_MAX)));
            case ZIP_SOURCE_CLOSE:
                p->source->close();
                return 0;
            case ZIP_SOURCE_STAT: {
                // Size and checksum are unknown until the bytes have passed.
                zip_stat_init(static_cast<zip_stat_t*>(data));
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&p->error, data, length);
            // Nothing to free: pulled_ owns this object, not libzip.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                // Seeking is not offered, so libzip takes the bytes from front to back. The list
                // must end with -1.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        } catch (...) {
            // Exceptions must not pass through libzip's C frames. The first one is kept, so a
            // later failure while closing cannot hide the cause; the error set below makes
            // zip_close() fail.
            if (!p->failure)
                p->failure = std::current_exception();
            zip_error_set(&p->error, ZIP_ER_READ, 0);
            return -1;
        }
    }
};

qint64 ZipWriter::addEntry(const QByteArray& name, zip_source_t* source, Compression compression)
{
    // On success the archive owns the source; on failure it is still ours to free.
    const zip_int64_t index = zip_file_add(zip_, name.constData(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        failWithLastError();
    }
    // Fails only for a bad index or an unknown method, neither possible here.
    if (compression == Compression::Store)
        zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else if (compression == Compression::Fast)
        zip_set_file_compression(zip_, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    return index;
}

void ZipWriter::addFile(const QByteArray& name, QByteArray data, Compression compression, std::uint16_t encryption,
                        const char* password)
{
    data_.push_back(std::move(data)); // libzip reads it only when the archive is closed
    // When data_ grows, the QByteArray objects move but their heap blocks stay, so the pointer
    // given to libzip remains valid.
    const QByteArray& kept = data_.back();
    zip_source_t* source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        failWithLastError();
    const qint64 index = addEntry(name, source, compression);
    if (encryption != ZIP_EM_NONE && zip_file_set_encryption(zip_, zip_uint64_t(index), encryption, password) != 0)
        failWithLastError();
}

void ZipWriter::addFile(const QByteArray& name, std::unique_ptr<Source> source, Compression compression)
{
    // Held by pointer, because libzip keeps the address of this object while the vector may
    // reallocate.
    pulled_.push_back(std::make_unique<Pulled>());
    Pulled* pulled = pulled_.back().get();
    pulled->source = std::move(source);
    zip_source_t* zipSource = zip_source_function(zip_, &Pulled::call, pulled);
    if (!zipSource)
        failWithLastError();
    addEntry(name, zipSource, compression);
}

QByteArray ZipWriter::finish()
{
    // A failed zip_close() leaves the handle open for the destructor to discard. A source's own
    // exception takes precedence over libzip's error, which would only say that reading failed.
    if (zip_close(zip_) != 0) {
        for (const auto& pulled : pulled_)
            if (pulled->failure)
                std::rethrow_exception(pulled->failure);
        failWithLastError();
    }
    // The handle is freed by now, so the destructor must not discard it; the entries' data is no
    // longer needed either.
    zip_ = nullptr;
    data_.clear();
    pulled_.clear();

    zip_stat_t st;
    zip_stat_init(&st);
    // libzip writes no container for an archive without entries, which ends here with an empty
    // result.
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

void ZipWriter::failWithLastError() const
{
    throw ZipArchiveError(zip_error_code_zip(zip_get_error(zip_)));
}

} // namespace velun
