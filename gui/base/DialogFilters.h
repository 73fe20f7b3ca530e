// DialogFilters: a filter text of the program ("Name|*.a;*.b|...") as the name filters of a file
// dialog.
#pragma once

#include <QString>
#include <QStringList>

// One name filter per pair of the text: the name, then its patterns in parentheses, blank
// separated ("Recordings (*.dat *.dt)"). The file dialog shows the last parenthesised part of a
// filter as its patterns, so a name that ends in its own list of patterns ("Oskan files
// (*.dat,*.dt)") gives that list up for the real one, and each pattern shows once. A pattern list
// that is not one (a name ending in "(ATF)") stays part of the name. A last name without
// patterns is left out.
QStringList DialogFilters(const QString& filter);
