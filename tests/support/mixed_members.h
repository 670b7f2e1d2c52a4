#pragma once

// Members of a mixed local group as its member file brings them: names from Turkish, Polish,
// Czech, Vietnamese, Greek, Romanian, Icelandic, Hungarian and German families (long surnames
// without a hyphen among them), phone fields written every way people write them (prefix/number,
// brackets, +49, a note after the number, two numbers joined by "/", "," or "oder"), long
// e-mail addresses and company names, the group "OG Gelsenkirchen-Buer-Resse". Shared by the
// call list test and the export benchmark, so that both judge the same data.

#include "data/database/tables/members_table.h"
#include "domain/services/phone_list_service.h"

#include <QDateTime>

#include <QList>
#include <QStringList>

namespace velun::test {

// A phone field as written, and the single numbers in it (what a reader dials).
struct WrittenPhone {
    QString field;
    QStringList numbers;
};

// The phone field of form `form` (any integer) with digits that vary with `seed`.
inline WrittenPhone writtenPhone(int form, int seed)
{
    using namespace Qt::StringLiterals;
    const QString a = QString::number(1000000 + (seed * 7919) % 8999999);  // seven digits
    const QString b = QString::number(100000 + (seed * 104729) % 899999);  // six digits
    const QString m = u"0%1"_s.arg(150 + (seed % 30));                     // a mobile prefix
    switch (((form % 12) + 12) % 12) {
    case 0: return {m + u'/' + a, {m + u'/' + a}};
    case 1: return {u"+49 (0) "_s + m.mid(1) + u' ' + a, {u"+49 (0) "_s + m.mid(1) + u' ' + a}};
    case 2: return {u"(0341) 48 00 "_s + b.left(3), {u"(0341) 48 00 "_s + b.left(3)}};
    case 3: return {u"0231-"_s + a + u" (abends)"_s, {u"0231-"_s + a}};
    case 4: return {u"0341 "_s + a + u" oder "_s + m + u' ' + a, {u"0341 "_s + a, m + u' ' + a}};
    case 5: return {u"0209 "_s + b, {u"0209 "_s + b}};
    case 6: return {u"0231 "_s + a + u" / "_s + m + u' ' + a, {u"0231 "_s + a, m + u' ' + a}};
    case 7: return {m + u" / "_s + a, {m + u" / "_s + a}};
    case 8: return {u"0209 "_s + b + u", 0209 "_s + b.left(5) + u'0', {u"0209 "_s + b, u"0209 "_s + b.left(5) + u'0'}};
    case 9: return {m + u' ' + a + u" (dienstl.)"_s, {m + u' ' + a}};
    case 10: return {u"+49 "_s + m.mid(1) + u' ' + a, {u"+49 "_s + m.mid(1) + u' ' + a}};
    default: return {u"02366 "_s + b, {u"02366 "_s + b}};
    }
}

// The landline and mobile fields of the mixed group's member `i`; an empty field where it has none.
inline WrittenPhone mixedLandline(int i)
{
    return i % 6 == 5 ? WrittenPhone{} : writtenPhone(i, i);
}
inline WrittenPhone mixedMobile(int i)
{
    static const int forms[] = {0, 7, 1, 10, 9, 0, 10, 7, 4};
    return i % 5 == 4 ? WrittenPhone{} : writtenPhone(forms[i % 9], i + 17);
}

inline QList<MemberData> mixedMembers(int count)
{
    using namespace Qt::StringLiterals;
    // Surname and first name of one family's naming, and how its e-mail address writes them.
    struct Name {
        QString last, first, mailLast, mailFirst;
    };
    const QList<Name> names{
        {u"Brzęczyszczykiewicz"_s, u"Grzegorz"_s, u"brzeczyszczykiewicz"_s, u"grzegorz"_s},
        {u"Παπαδόπουλος"_s, u"Γιώργος"_s, u"papadopoulos"_s, u"giorgos"_s},
        {u"Guðmundsdóttir"_s, u"Sigríður"_s, u"gudmundsdottir"_s, u"sigridur"_s},
        {u"Papadopoulou"_s, u"Eleni"_s, u"papadopoulou"_s, u"eleni"_s},
        {u"Yılmaz"_s, u"Ayşe Nur"_s, u"yilmaz"_s, u"aysenur"_s},
        {u"Kırmızıgül"_s, u"Mehmet Ali"_s, u"kirmizigul"_s, u"mehmet"_s},
        {u"Wiśniewska"_s, u"Małgorzata"_s, u"wisniewska"_s, u"malgorzata"_s},
        {u"Dvořáková"_s, u"Zdeňka"_s, u"dvorakova"_s, u"zdenka"_s},
        {u"Nguyễn"_s, u"Thị Thu Hương"_s, u"nguyen"_s, u"thu.huong"_s},
        {u"Constantinescu"_s, u"Andreea-Ioana"_s, u"constantinescu"_s, u"andreea"_s},
        {u"Szabó-Kovács"_s, u"Erzsébet"_s, u"szabo-kovacs"_s, u"erzsebet"_s},
        {u"Müller-Lüdenscheidt"_s, u"Hans-Jürgen"_s, u"mueller-luedenscheidt"_s, u"hans-juergen"_s},
        {u"Κωνσταντινίδης"_s, u"Δημήτρης"_s, u"konstantinidis"_s, u"dimitris"_s},
        {u"Jónsson"_s, u"Guðmundur"_s, u"jonsson"_s, u"gudmundur"_s},
        {u"Schwarzenberger"_s, u"Anna-Katharina"_s, u"schwarzenberger"_s, u"anna"_s},
        {u"Öztürk"_s, u"Gökhan"_s, u"oeztuerk"_s, u"goekhan"_s},
        {u"Trần"_s, u"Văn Minh"_s, u"tran"_s, u"vanminh"_s},
        {u"Popescu"_s, u"Ioana"_s, u"popescu"_s, u"ioana"_s},
        {u"Kowalczyk"_s, u"Łukasz"_s, u"kowalczyk"_s, u"lukasz"_s},
        {u"Hoffmann"_s, u"Klaus"_s, u"hoffmann"_s, u"klaus"_s},
        {u"Hadjigeorgiou"_s, u"Christos"_s, u"hadjigeorgiou"_s, u"christos"_s},
        {u"Novotný"_s, u"Jiří"_s, u"novotny"_s, u"jiri"_s},
        {u"Çelik"_s, u"Emine"_s, u"celik"_s, u"emine"_s},
        {u"Dumitrescu"_s, u"Mihai"_s, u"dumitrescu"_s, u"mihai"_s},
    };
    const QStringList streets{u"Ückendorfer Straße"_s, u"Hauptstraße"_s, u"De-la-Chevallerie-Straße"_s,
                              u"Am Stadtgarten"_s, u"Kurt-Schumacher-Straße"_s, u"Cranger Straße"_s};
    const QStringList towns{u"45886 Gelsenkirchen"_s, u"45894 Gelsenkirchen-Buer"_s, u"45892 Gelsenkirchen"_s,
                            u"45699 Herten"_s};
    const QStringList companies{u"Bogestra Verkehrsbetriebe Gelsenkirchen-Bochum AG"_s, u"Stadtverwaltung Gelsenkirchen"_s,
                                u"Evangelische Kliniken Gelsenkirchen"_s, u"Gelsenwasser AG"_s,
                                u"Kindertagesstätten Gelsenkirchen-Buer gGmbH"_s, u""_s};
    const QStringList sites{u"Betriebshof Buer"_s, u"Hauptverwaltung"_s, u""_s, u"Werk Scholven"_s};
    const QStringList domains{u"web.de"_s, u"t-online.de"_s, u"gmx.de"_s, u"gelsennet.de"_s,
                              u"stadtwerke-gelsenkirchen.de"_s};
    QList<MemberData> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        MemberData m;
        const Name& name = names[i % names.size()];
        m.memberId = QString::number(7100000 + i);
        m.lastName = name.last;
        m.firstName = name.first;
        m.street = u"%1 %2"_s.arg(streets[i % streets.size()]).arg(1 + (i * 7) % 140);
        const QString town = towns[(i / 3) % towns.size()];
        m.postalCode = town.left(5);
        m.city = town.mid(6);
        if (const WrittenPhone landline = mixedLandline(i); !landline.field.isEmpty())
            m.phonePrivate = landline.field;
        if (const WrittenPhone mobile = mixedMobile(i); !mobile.field.isEmpty())
            m.mobilePrivate = mobile.field;
        if (i % 4 != 3)
            m.emailPrivate = (i % 2 ? name.mailLast : name.mailFirst + u'.' + name.mailLast) + u'@'
                             + domains[(i / 2) % domains.size()];
        m.company1 = companies[i % companies.size()];
        m.location1 = sites[i % sites.size()];
        m.ogName = u"OG Gelsenkirchen-Buer-Resse"_s;
        out.append(m);
    }
    return out;
}

// Calls to every third member, a few with notes that hold a phone number or an e-mail address.
inline PhoneCallRecordsByMember mixedCalls(const QList<MemberData>& members)
{
    using namespace Qt::StringLiterals;
    PhoneCallRecordsByMember calls;
    for (qsizetype i = 0; i < members.size(); i += 3) {
        const MemberData& m = members[i];
        PhoneCallRecordData r;
        r.memberId = m.memberId;
        r.dataMode = u"og"_s;
        r.callDate = QDateTime(QDate(2026, 1 + int(i % 12), 1 + int(i % 28)), QTime(17, 30));
        r.reached = i % 2 == 0;
        switch ((i / 3) % 4) {
        case 0: r.notes = u"Rückruf unter 0171 %1 erbeten"_s.arg(2345678 + i); break;
        case 1: r.notes = u"Neue Adresse: "_s + m.emailPrivate.value_or(u"brzeczyszczykiewicz@web.de"_s); break;
        case 2: r.notes = u"AB besprochen"_s; break;
        default: break;
        }
        calls[m.memberId] = {r};
    }
    return calls;
}

} // namespace velun::test
