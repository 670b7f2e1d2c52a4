#pragma once

#include "domain/models/column_match_result.h"
#include "domain/models/ordered_text_map.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velun {

class AppDatabase;
class Connection;

// The four column mappings from file headers to member and movement fields: built-in
// defaults, the user's stored mappings, the header rows of the last files, field labels and
// the comparison with a file's headers. Keeps no cache: every call reads or writes the
// settings row anew, so all instances see the same values.
class ColumnMappingService {
public:
    enum class Kind { Stammdaten, Bewegungen, Xlsx, Lf };

    explicit ColumnMappingService(std::shared_ptr<AppDatabase> db);

    // Fresh copies on every call.
    static ColumnMapping defaultStammdatenMapping();
    static ColumnMapping defaultBewegungenMapping();
    static ColumnMapping defaultListenfuehrerMapping();
    static ColumnMapping defaultMapping(Kind kind);

    static const FieldLabels& stammdatenFieldLabels();
    static const FieldLabels& bewegungenFieldLabels();
    static const FieldLabels& listenfuehrerFieldLabels();

    // "memberId", "lastName", "firstName": every import refuses a file without them.
    static const QStringList& requiredFields();

    // Compares exactly (case, blanks, umlauts); needs no store.
    static ColumnMatchResult checkMapping(const ColumnMapping& mapping, const QStringList& fileHeaders);

    // Stored text forms: a compact JSON object in mapping order, a JSON array of headers.
    static QString encodeMapping(const ColumnMapping& mapping);
    static QString encodeHeaders(const QStringList& headers);
    // The mapping of a stored text; the kind's default when the text is missing or unreadable.
    static ColumnMapping decodeMapping(Kind kind, const std::optional<QString>& stored);
    // The stored header row; empty when the text is missing or unreadable.
    static QStringList decodeHeaders(const std::optional<QString>& stored);

    // Inside a database job (the imports read the mapping in their own job).
    static ColumnMapping readMapping(Connection& c, Kind kind);

    QFuture<ColumnMapping> getMapping(Kind kind) const;
    QFuture<void> saveMapping(Kind kind, const ColumnMapping& mapping) const;
    QFuture<void> resetMapping(Kind kind) const;
    QFuture<QStringList> getLastHeaders(Kind kind) const;
    QFuture<void> saveLastHeaders(Kind kind, const QStringList& headers) const;

    QFuture<ColumnMapping> getStammdatenMapping() const { return getMapping(Kind::Stammdaten); }
    QFuture<ColumnMapping> getBewegungenMapping() const { return getMapping(Kind::Bewegungen); }
    QFuture<ColumnMapping> getXlsxMapping() const { return getMapping(Kind::Xlsx); }
    QFuture<ColumnMapping> getLfMapping() const { return getMapping(Kind::Lf); }
    QFuture<void> saveStammdatenMapping(const ColumnMapping& m) const { return saveMapping(Kind::Stammdaten, m); }
    QFuture<void> saveBewegungenMapping(const ColumnMapping& m) const { return saveMapping(Kind::Bewegungen, m); }
    QFuture<void> saveXlsxMapping(const ColumnMapping& m) const { return saveMapping(Kind::Xlsx, m); }
    QFuture<void> saveLfMapping(const ColumnMapping& m) const { return saveMapping(Kind::Lf, m); }
    QFuture<void> resetStammdatenMapping() const { return resetMapping(Kind::Stammdaten); }
    QFuture<void> resetBewegungenMapping() const { return resetMapping(Kind::Bewegungen); }
    QFuture<void> resetXlsxMapping() const { return resetMapping(Kind::Xlsx); }
    QFuture<void> resetLfMapping() const { return resetMapping(Kind::Lf); }
    QFuture<QStringList> getLastStammdatenHeaders() const { return getLastHeaders(Kind::Stammdaten); }
    QFuture<QStringList> getLastBewegungenHeaders() const { return getLastHeaders(Kind::Bewegungen); }
    QFuture<QStringList> getLastXlsxHeaders() const { return getLastHeaders(Kind::Xlsx); }
    QFuture<QStringList> getLastLfHeaders() const { return getLastHeaders(Kind::Lf); }
    QFuture<void> saveLastStammdatenHeaders(const QStringList& h) const { return saveLastHeaders(Kind::Stammdaten, h); }
    QFuture<void> saveLastBewegungenHeaders(const QStringList& h) const { return saveLastHeaders(Kind::Bewegungen, h); }
    QFuture<void> saveLastXlsxHeaders(const QStringList& h) const { return saveLastHeaders(Kind::Xlsx, h); }
    QFuture<void> saveLastLfHeaders(const QStringList& h) const { return saveLastHeaders(Kind::Lf, h); }

    // Sample files for the import screens: the mapping's header row and two invented
    // members (defined in sample_import_files.cpp).
    // "yyyyMMdd_Beispiel_all.<extension>" for today.
    static QString sampleFileName(const QString& extension);
    // UTF-8 without byte-order mark, ";" between cells, CRLF between lines, none at the end.
    static QByteArray buildSampleCsv(const ColumnMapping& mapping);
    // Text cells only; throws ExportException when the writer yields no bytes.
    static QByteArray buildSampleXlsx(const ColumnMapping& mapping);
    // Per sample member, per mapping key in order: its value or the empty text.
    static QList<QStringList> sampleRows(const ColumnMapping& mapping);

private:
    std::shared_ptr<AppDatabase> db_;
};

} // namespace velun
