#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

struct zip;
struct zip_source;

namespace velun {

// Builds a ZIP container in memory (libzip). Every failure throws ZipArchiveError.
class ZipWriter {
public:
    // Fast: deflate at its quickest level, for a container that is read once and thrown away.
    enum class Compression { Default, Store, Fast };

    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addDirectory(const QByteArray& name);
    // Adds a file entry (an earlier one of that name is replaced). With an encryption method
    // of libzip (ZIP_EM_AES_256, ZIP_EM_TRAD_PKWARE, ...) it is encrypted with `password`.
    void addFile(const QByteArray& name, QByteArray data, Compression compression = Compression::Default,
                 std::uint16_t encryption = 0, const char* password = nullptr);
    // The bytes of an entry, pulled only while finish() writes the container.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void open() = 0;
        // The next bytes into `data`; 0 at the end.
        virtual qint64 read(char* data, qint64 size) = 0;
        virtual void close() = 0;
    };
    // Adds a file entry whose bytes come from `source` piece by piece, so it is never held
    // whole. What the source throws, finish() throws.
    void addFile(const QByteArray& name, std::unique_ptr<Source> source, Compression compression = Compression::Default);
    // Closes the container and hands back its bytes; empty when libzip wrote none. Call once.
    QByteArray finish();

    struct Pulled;

private:
    qint64 addEntry(const QByteArray& name, zip_source* source, Compression compression);
    [[noreturn]] void failWithLastError() const;

    zip_source* source_ = nullptr;
    zip* zip_ = nullptr;
    std::vector<QByteArray> data_;
    std::vector<std::unique_ptr<Pulled>> pulled_;
};

} // namespace velun
