/*
 * Builds member rows purely from the row index: fields pick from small tables or number ranges by
 * remainder, with nothing random, so an index gives the same member whatever the count. Different
 * divisors make the fields drift against each other, which varies the combinations, and conditions
 * on the index leave the optional fields unset in a fixed pattern.
 */
#pragma once

// Members as a member file brings them: German names (now and then a double name), streets
// with house numbers up to three digits, towns of several words, app ids, e-mail addresses and
// phone numbers of many lengths, not every field filled. Shared by
// the member list test and its benchmark, so that both judge the same data.

#include "data/database/tables/members_table.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace velun::test {

inline QDateTime midnight(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

inline QList<MemberData> ordinaryMembers(int count)
{
    using namespace Qt::StringLiterals;
    const QStringList last{u"Müller"_s, u"Schmidt"_s, u"Schneider"_s, u"Fischer"_s, u"Weber"_s, u"Wagner"_s,
                           u"Schäfer"_s, u"Hoffmann"_s, u"Schröder"_s, u"Zimmermann"_s, u"Özdemir"_s,
                           u"Schwarzenberger"_s, u"Krüger"_s, u"Lehmann"_s};
    const QStringList doubled{u"Brandtner-Wollersheim-Obermaier"_s, u"Müller-Lüdenscheidt"_s, u"Schulze-Hagenbeck"_s};
    const QStringList first{u"Anna"_s, u"Jürgen"_s, u"Fatma"_s, u"Marie-Luise"_s, u"Hans-Joachim"_s, u"Sabine"_s,
                            u"Alexandra"_s, u"Maximilian"_s, u"Karl-Heinz"_s, u"Elisabeth"_s, u"Mehmet"_s};
    const QStringList streets{u"Hauptstraße"_s, u"Friedrich-Ebert-Straße"_s, u"Am Kirchberg"_s, u"Bismarckallee"_s,
                              u"Kurt-Schumacher-Platz"_s, u"Im Wiesengrund"_s, u"Rüttenscheider Straße"_s};
    const QStringList towns{u"Essen"_s, u"Mönchengladbach"_s, u"Castrop-Rauxel"_s, u"Frankfurt am Main"_s,
                            u"Gelsenkirchen"_s, u"Köln"_s, u"Mülheim an der Ruhr"_s};
    const QStringList mails{u"web.de"_s, u"gmx.de"_s, u"t-online.de"_s, u"gmail.com"_s};
    const QStringList companies{u"Stadtwerke Essen AG"_s, u"Deutsche Bahn AG"_s, u"Bezirksregierung Düsseldorf"_s,
                                u"Universitätsklinikum Essen"_s};
    const QStringList sites{u"Hauptverwaltung"_s, u"Werk Nord"_s, u"Betriebshof Stadtmitte"_s, u"Bürgeramt West"_s};
    const QStringList jobs{u"Verwaltungsfachangestellte"_s, u"Erzieherin"_s, u"Busfahrer"_s,
                           u"Gesundheits- und Krankenpfleger"_s, u"Elektroniker"_s};
    // Lower-casing comes first, so that capital umlauts meet the same replacements: Özdemir
    // becomes oezdemir.
    const auto ascii = [](QString s) {
        return s.toLower().replace(u"ä"_s, u"ae"_s).replace(u"ö"_s, u"oe"_s).replace(u"ü"_s, u"ue"_s).replace(u"ß"_s, u"ss"_s);
    };
    QList<MemberData> out;
    for (int i = 0; i < count; ++i) {
        MemberData m;
        m.memberId = QString::number(40012345 + i * 37);
        // One member in fifteen gets a double name, taken in turn: i = 7, 22 and 37 give entries
        // 0, 1 and 2 of `doubled`.
        m.lastName = i % 15 == 7 ? doubled[(i / 15) % doubled.size()] : last[(i * 7) % last.size()];
        // The step 3 shares no factor with the 11 names, so all of them come up before one
        // repeats.
        m.firstName = first[(i * 3) % first.size()];
        m.salutation = i % 2 ? u"Frau"_s : u"Herr"_s;
        // Every third house number lies between 100 and 998, the others between 1 and 180: i = 3
        // gives 103, i = 4 gives 5.
        m.street = u"%1 %2"_s.arg(streets[i % streets.size()]).arg(i % 3 ? i % 180 + 1 : 100 + i % 899);
        // Stays within 40210 to 45209, so the code has five digits.
        m.postalCode = QString::number(40210 + (i * 13) % 5000);
        m.city = towns[(i / 3) % towns.size()];
        m.state = u"Nordrhein-Westfalen"_s;
        // The day stops at 28, so the date exists in February too.
        m.birthDate = midnight(1950 + i % 50, i % 12 + 1, i % 28 + 1);
        m.gender = i % 2 ? u"w"_s : u"m"_s;
        m.famRs = i % 4 ? u"ja"_s : u"nein"_s;
        m.sbv = i % 20 ? u"0"_s : u"1"_s;
        // Padded with zeros to six digits: i = 1 gives VA-000158. Member 8 fails this condition
        // and those for e-mail and phone below, so it has none of these fields.
        if (i % 3 != 2)
            m.velunAppId = u"VA-%1"_s.arg(145 + i * 13, 6, 10, QLatin1Char('0'));
        if (i % 5 < 3)
            m.emailPrivate = u"%1.%2@%3"_s.arg(ascii(m.firstName), ascii(m.lastName), mails[i % mails.size()]);
        if (i % 10 == 0)
            m.emailAih = u"%1.%2@velun-nrw.de"_s.arg(ascii(m.firstName.left(1)), ascii(m.lastName));
        if (i % 5 < 2)
            m.phonePrivate = u"0201 %1"_s.arg(100000 + i * 7);
        if (i % 4)
            m.mobilePrivate = u"0171 %1"_s.arg(2000000 + i * 11);
        m.company1 = companies[i % companies.size()];
        m.location1 = sites[i % sites.size()];
        // The site after the one in location1, wrapping round at the end, so the two always
        // differ.
        m.preferredLocation = sites[(i + 1) % sites.size()];
        m.workLocation = towns[(i / 7) % towns.size()];
        m.activity = jobs[i % jobs.size()];
        m.entryDate = midnight(1975 + i % 48, i % 12 + 1, 1);
        // The years run from 2010 to 2023: i = 3 gives 1 April 2013.
        if (i % 3 == 0)
            m.mteSince = midnight(2010 + i % 14, 4, 1);
        if (i % 5 == 1) {
            m.recruiterLastName = last[(i * 11) % last.size()];
            m.recruiterFirstName = first[(i * 5) % first.size()];
        }
        m.contributionGroup = u"B%1"_s.arg(i % 9 + 1);
        m.ogName = u"OG Essen"_s;
        out.append(m);
    }
    return out;
}

} // namespace velun::test
