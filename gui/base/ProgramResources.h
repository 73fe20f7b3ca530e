// The program's compiled-in resources (icon, help pages) and the call that makes them available.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QtGlobal>

// Registers the resources of tervako.qrc once. They live in a static library, whose unreferenced
// objects the linker leaves out, so every user of ":/icons" or ":/help" calls this first.
void InitProgramResources();

// The program icon as a picture of the given size (a grid of curve panes).
QPixmap ProgramPixmap(const QSize& size);
// The program icon at the usual sizes, for QApplication::setWindowIcon and every window.
QIcon ProgramIcon();
