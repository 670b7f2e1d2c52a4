#include "formats/zip/zip_writer.h"

#include "formats/zip/zip_archive.h"

#include <zip.h>

namespace velun {

ZipWriter::ZipWriter()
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
        throw ZipArchiveError(code);
    }
    source_ = source;
    zip_source_keep(source_); // the bytes are read from it after zip_close
}

ZipWriter::~ZipWriter()
{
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

void ZipWriter::addFile(const QByteArray& name, QByteArray data, Compression compression, std::uint16_t encryption,
                        const char* password)
{
    data_.push_back(std::move(data)); // libzip reads it only when the archive is closed
    const QByteArray& kept = data_.back();
    zip_source_t* source = zip_source_buffer(zip_, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        failWithLastError();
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
    if (encryption != ZIP_EM_NONE && zip_file_set_encryption(zip_, zip_uint64_t(index), encryption, password) != 0)
        failWithLastError();
}

QByteArray ZipWriter::finish()
{
    if (zip_close(zip_) != 0)
        failWithLastError();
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

void ZipWriter::failWithLastError() const
{
    throw ZipArchiveError(zip_error_code_zip(zip_get_error(zip_)));
}

} // namespace velun
