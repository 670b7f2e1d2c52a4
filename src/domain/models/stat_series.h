#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velun {

// One member count at one data date.
struct StatPoint {
    QDateTime date;
    qint64 count = 0;

    bool operator==(const StatPoint&) const = default;
};

// One line of the statistics chart: "Gesamt" or a bucket, its points ascending by date.
struct StatSeries {
    QString label;
    QList<StatPoint> points;

    bool operator==(const StatSeries&) const = default;
};

} // namespace velun
