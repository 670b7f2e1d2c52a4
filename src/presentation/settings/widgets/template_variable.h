#pragma once

#include <QList>
#include <QString>

namespace velun {

// A placeholder offered by a template editor's menu: the text inserted and its label.
struct TemplateVariable {
    QString placeholder;
    QString label;

    bool operator==(const TemplateVariable&) const = default;
};

// The fixed menus, in menu order.
const QList<TemplateVariable>& memberTemplateVariables(bool lf);
const QList<TemplateVariable>& signatureTemplateVariables(bool lf);
const QList<TemplateVariable>& templateSubjectVariables();
const QList<TemplateVariable>& groupSubjectVariables();
const QList<TemplateVariable>& jubileeMessageVariables();

} // namespace velun
