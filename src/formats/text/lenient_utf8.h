#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>

namespace velun::lenientUtf8 {

// What a file's bytes hold beyond ASCII: well-formed multi-byte UTF-8 sequences, and
// malformed ones, each counted once however many bytes it spans.
struct Census {
    qsizetype valid = 0;
    qsizetype malformed = 0;
    QList<qsizetype> malformedAt; // byte offset of each malformed sequence, ascending
};

// A malformed sequence is what one replacement character stands for: an encoded surrogate
// (three bytes), a surrogate pair written as two of them (six bytes, as Java writes a
// character beyond U+FFFF), a byte that starts no sequence (a stray Latin-1 letter), or the
// longest start of a sequence that is cut short.
Census census(QByteArrayView bytes);
// RFC 3629 UTF-8 throughout: no malformed sequence at all.
bool isWellFormed(QByteArrayView bytes);

// Each well-formed sequence as its character, each malformed one as one U+FFFD. Writes at
// most bytes.size() UTF-16 units from `out` on and returns the end of what it wrote.
QChar* decodeInto(QByteArrayView bytes, QChar* out);
QString decode(QByteArrayView bytes);

} // namespace velun::lenientUtf8
