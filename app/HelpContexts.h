// THelpContext: the topics of the help window, by the part of the window the user is in.
#pragma once

enum THelpContext : int {
    hcBoxes = 1,   // the grid, the box bar, the status area; also Help > Contents
    hcFile = 2,    // File menu, the open and save dialogs
    hcEdit = 3,    // Edit menu
    hcView = 4,    // View menu
    hcExport = 5,  // Export menu, the export dialog
    hcTools = 6,   // Tools menu
    hcPlots = 7,   // Plots submenu, the multi-file open dialog
    hcAbout = 8,   // About
    hcFrames = 9,  // the frames editor
    hcSweep = 10,  // the sweep window
    hcEvents = 11, // Events menu, the events list, the Options' Events page
};
