#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

struct zip;
struct zip_file;

namespace velun {

// A failure of ZipArchive: the libzip error code, or a size bound that was exceeded.
class ZipArchiveError : public std::exception {
public:
    explicit ZipArchiveError(int zipCode, bool tooLarge = false) : code_(zipCode), tooLarge_(tooLarge) {}
    int zipCode() const { return code_; }
    bool tooLarge() const { return tooLarge_; }
    // A short German description, to follow a caller's own sentence.
    QString text() const;
    const char* what() const noexcept override { return "zip archive error"; }

private:
    int code_;
    bool tooLarge_;
};

// Read access to a ZIP archive held in memory (libzip). The bytes must outlive the archive.
class ZipArchive {
public:
    explicit ZipArchive(const QByteArray& bytes); // throws ZipArchiveError
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    qint64 entryCount() const;
    // The entry's name as stored (raw bytes).
    QByteArray entryName(qint64 index) const;
    bool isEncrypted(qint64 index) const;
    // The uncompressed size the directory claims (only a hint), or -1.
    qint64 declaredSize(qint64 index) const;
    // Index of the entry with that name; part names compare without case as a fallback.
    std::optional<qint64> find(const QByteArray& name) const;
    // The whole uncompressed entry. More than maxBytes throws ZipArchiveError with tooLarge().
    // A password is needed only for encrypted entries; plain ones ignore it.
    QByteArray read(qint64 index, qint64 maxBytes, const char* password = nullptr) const;
    // The same, handed to `take` piece by piece through a buffer of `chunkBytes`, so the
    // whole entry is never held; the bound and the checks at the end are the same as read's.
    void readInChunks(qint64 index, qint64 maxBytes, const std::function<void(const char* data, qint64 size)>& take,
                      qint64 chunkBytes = qint64(256) << 10, const char* password = nullptr) const;

private:
    friend class ZipEntryStream;
    struct zip* zip_ = nullptr;
};

// One entry of a ZipArchive read piece by piece: open(), read() until it gives 0, close().
// Bounded and checked like ZipArchive::read; failures throw ZipArchiveError.
class ZipEntryStream {
public:
    ZipEntryStream(const ZipArchive& archive, qint64 index, qint64 maxBytes, const char* password = nullptr);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    void open();
    qint64 read(char* data, qint64 size);
    void close();
    qint64 bytesRead() const { return used_; }

private:
    const ZipArchive& archive_;
    qint64 index_;
    qint64 maxBytes_;
    const char* password_;
    ::zip_file* file_ = nullptr;
    qint64 used_ = 0;
};

} // namespace velun
