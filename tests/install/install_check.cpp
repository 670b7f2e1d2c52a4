// Writes one member list PDF from the store in the documents folder of $HOME, with whatever
// libraries the dynamic linker gives it. Installed beside the program by the install check,
// it shows what an installed copy of the program prints.

#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "domain/services/export/export_service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>

#include <cstdio>
#include <exception>

using namespace velun;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.pdf\n", argv[0]);
        return 2;
    }
    try {
        AppDatabase db;
        const QList<MemberData> members = db.run([](Connection& c) {
                                                MembersCompanion m;
                                                m.memberId = QStringLiteral("4711");
                                                m.lastName = QStringLiteral("Łukasiewicz");
                                                m.firstName = QStringLiteral("Zofia");
                                                m.city = QStringLiteral("Görlitz");
                                                m.importedAt = QDateTime::currentDateTime();
                                                c.insert<MembersTable>(m);
                                                return c.select<MembersTable>();
                                            })
                                              .result();
        const QStringList keys { QStringLiteral("memberId"), QStringLiteral("lastName"), QStringLiteral("firstName"),
            QStringLiteral("city") };
        const QByteArray pdf = ExportService().exportMembersToPdf(members, keys, {}).result();
        db.close();
        QSaveFile out(QString::fromLocal8Bit(argv[1]));
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
