// Test support: the main window's fixture, over settings and frames files in a temporary folder.
#pragma once

#include "app/TMainForm.h"
#include "gui/base/TQuestions.h"
#include "gui/view/TBoxer.h"
#include "gui/view/TListBtnPanel.h"
#include "gui/view/TListButton.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

inline QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

// One class for all the main window's test files: GoogleTest wants one fixture class per suite.
class MainFormTest : public ::testing::Test {
protected:
    TProgramFiles Files() const {
        return {m_Dir / "tervako.ini", m_Dir / "tervako.frs", m_Dir.Path().string() + "/"};
    }
    std::unique_ptr<TMainForm> Make(const QStringList& arguments = {}) {
        auto form = std::make_unique<TMainForm>(Files(), arguments);
        form->resize(800, 600);
        return form;
    }
    std::filesystem::path Recording(const std::string& name, int blocks,
                                    const std::string& extra = "") {
        std::vector<TOskanRecord> records(static_cast<std::size_t>(blocks));
        for (int i = 0; i < blocks; ++i)
            records[static_cast<std::size_t>(i)].Comment = "b" + std::to_string(i);
        WriteRecords(m_Dir / name, records, extra);
        return m_Dir / name;
    }
    QStringList BoxNames(TMainForm& form) const {
        QStringList names;
        for (int i = 0; i < form.SBPanel()->Count(); ++i) names << form.SBPanel()->Button(i)->text();
        return names;
    }

    // The mouse moved over the grid to point (x, y) of the drawing area of the cell that shows
    // block blockNum (the grid at its first row).
    static void MoveMouse(TMainForm& form, int blockNum, int x, int y) {
        TBoxer& grid = *form.Boxes();
        const int columns = grid.Columns();
        const TGridPoint origin = grid.CellOrigin({blockNum % columns, blockNum / columns});
        const QPointF at(origin.X + x, origin.Y + y);
        QMouseEvent move(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
    }

    TTempDir m_Dir;
    TScriptedQuestions m_Ask;
    TQuestionsScope m_Scope{&m_Ask};
};
