// The level window: a Qt view over the level form - the whole level of the save state last
// loaded, scrolled and zoomed, one plane at a time, and saved as a PNG file or a Tiled map.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <optional>

#include "forms/level_form.h"
#include "levelart/tables.h"

namespace ripper::ui {

class LevelCanvas;

class frmLevel : public QDialog, public forms::LevelView {
    Q_OBJECT

public:
    // Modal over the main window (see frmMain::ShowLevelWindow): the tables and the layout it
    // draws cannot change while it is open.
    frmLevel(const levelart::LevelArt& art, forms::LevelSource source, QWidget* parent = nullptr);

    forms::LevelForm& form() { return *form_; }
    // A control by its name in forms::kLevelControls: a QRadioButton, QLabel, QComboBox or
    // QPushButton, and the picture a QAbstractScrollArea. Only the part of the picture in view
    // is asked of the form, at the zoom, whenever it is painted, so nothing of the size of the
    // level is kept; its scroll bars follow the form.
    template <typename Widget>
    Widget* Control(const char* name) {
        return findChild<Widget*>(name);
    }

    void PictureChanged() override;
    void Scrolled(int, int) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<forms::LevelForm> form_;
    LevelCanvas* canvas_ = nullptr;
};

}  // namespace ripper::ui
