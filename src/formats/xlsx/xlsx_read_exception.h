#pragma once

#include "core/errors/app_exception.h"

namespace velun {

// A workbook the reader cannot read. The kind lets an import choose its own message for the two
// cases the user can act on; the message itself is a German sentence for every other case.
class XlsxReadException : public ImportException {
public:
    enum class Kind {
        NotXlsxPackage,          // no ZIP, an encrypted ZIP, or a ZIP without a workbook
        UnsupportedNumberFormat, // a value cell uses a number format the file does not define
        Malformed,               // broken, incomplete or oversized contents
    };

    XlsxReadException(Kind kind, QString message) : ImportException(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace velun
