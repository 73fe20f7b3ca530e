// DialogFilters: the program's filter texts for the file dialogs.
#include "gui/base/DialogFilters.h"

#include <QRegularExpression>

namespace {

// The name without a parenthesised list of patterns at its end ("Oskan files (*.dat,*.dt)" ->
// "Oskan files"); a name whose last parentheses hold no pattern comes back as it is.
QString NameWithoutPatterns(const QString& name) {
    static const QRegularExpression trailing(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = trailing.match(name);
    if (!m.hasMatch()) return name.trimmed();
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList items = m.captured(2).split(separators, Qt::SkipEmptyParts);
    if (items.isEmpty()) return name.trimmed();
    for (const QString& item : items)
        if (!item.contains(QLatin1Char('*')) && !item.contains(QLatin1Char('?')))
            return name.trimmed();
    return m.captured(1);
}

} // namespace

QStringList DialogFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList trimmed;
        for (const QString& mask : masks)
            if (!mask.trimmed().isEmpty()) trimmed << mask.trimmed();
        result << NameWithoutPatterns(parts[i]) + QStringLiteral(" (") +
                      trimmed.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}
