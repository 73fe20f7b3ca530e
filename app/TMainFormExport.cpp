// TMainForm: the Export commands (to plot windows and to text files).
#include "app/TMainForm.h"

void TMainForm::MMExportToPlot(int) {}
void TMainForm::MMExportToFile(int) {}
