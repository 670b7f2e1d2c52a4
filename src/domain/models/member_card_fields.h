#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// One standard field of the member card as the configuration names it.
struct MemberCardField {
    QString key;
    QString label;
    QString group;
};

// A group of standard fields on the configuration page.
struct MemberCardGroup {
    QString key;
    QString title;
};

// The 22 standard fields in their fixed order; their keys are the card's visibility keys.
const QList<MemberCardField>& memberCardFields();
QStringList memberCardFieldKeys();
const QList<MemberCardGroup>& memberCardGroups();

// The visible standard fields of one mode: none means all; otherwise exactly the listed keys
// (kept in the order they were stored or added, which is the order written back).
using VisibleFields = std::optional<QStringList>;

// Reads a stored card-field text: null, empty or unreadable text (not JSON, not an array of
// texts) means all visible.
VisibleFields parseVisibleFields(const std::optional<QString>& text);
// The stored text: null for all, else a compact JSON array of the keys.
std::optional<QString> encodeVisibleFields(const VisibleFields& visible);
bool isFieldVisible(const VisibleFields& visible, const QString& key);
// The set with `key` switched on or off; a set that again holds all 22 keys becomes none.
VisibleFields withFieldVisible(const VisibleFields& visible, const QString& key, bool on);
// Standard fields hidden by the set (keys outside the table count as shown ones).
int hiddenFieldCount(const VisibleFields& visible);

} // namespace velun
