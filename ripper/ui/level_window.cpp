#include "ui/level_window.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/color.h"
#include "ui/form_builder.h"
#include "ui/twips.h"
#include "ui/window_icon.h"

namespace ripper::ui {

class LevelCanvas : public QAbstractScrollArea {
public:
    LevelCanvas(forms::LevelForm& form, QWidget* parent)
        : QAbstractScrollArea(parent), form_(form) {
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setCursor(Qt::OpenHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
            bar->setSingleStep(forms::LevelForm::kScrollLine);
            connect(bar, &QScrollBar::valueChanged, this, [this] {
                if (!following_)
                    form_.ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
            });
        }
    }

    // The scroll bars as the form says: their ranges, steps and places.
    void Follow() {
        following_ = true;
        horizontalScrollBar()->setRange(0, form_.ScrollLimit().x);
        verticalScrollBar()->setRange(0, form_.ScrollLimit().y);
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setValue(form_.scroll().x);
        verticalScrollBar()->setValue(form_.scroll().y);
        following_ = false;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        const QRect area = event->rect();
        const forms::ScreenRect picture =
            form_.PictureUnder({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        QRegion backdrop(area);
        if (!picture.Empty()) {
            QImage image(picture.Width(), picture.Height(), QImage::Format_Indexed8);
            QList<QRgb> table;
            for (std::uint32_t colour : form_.ShownColors())
                table.append(color::ToArgb32(color::FromRgb32(colour)));
            image.setColorTable(table);
            form_.Render(picture.left, picture.top, picture.Width(), picture.Height(),
                         {image.bits(), static_cast<std::size_t>(image.sizeInBytes())},
                         image.bytesPerLine());
            const QPoint at(picture.left - form_.scroll().x, picture.top - form_.scroll().y);
            painter.drawImage(at, image);
            backdrop -= QRect(at, image.size());
        }
        for (const QRect& r : backdrop) painter.fillRect(r, palette().color(QPalette::Dark));
    }
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        form_.SetViewSize(viewport()->width(), viewport()->height());
        Follow();
    }
    // What stays in view is moved, not drawn again; only the uncovered strips are painted.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }
    // The wheel scrolls through the form, which the scroll bars then follow: Shift turns it
    // across, as a wheel that turns sideways does (the scroll bars' own handling would take Shift
    // for a page down).
    void wheelEvent(QWheelEvent* event) override {
        const QPoint turn = event->angleDelta();
        if (event->modifiers() & Qt::ControlModifier) {
            if (turn.y() != 0) form_.Zoom(turn.y() > 0 ? 1 : -1);
        } else if (event->modifiers() & Qt::ShiftModifier) {
            // Some systems turn Shift and the wheel into a sideways turn themselves.
            form_.Wheel(turn.y() != 0 ? turn.y() : turn.x(), forms::LevelForm::Side::Across);
        } else {
            if (turn.y() != 0) form_.Wheel(turn.y());
            if (turn.x() != 0) form_.Wheel(turn.x(), forms::LevelForm::Side::Across);
        }
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override { form_.StartDrag(At(event)); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) form_.DragTo(At(event));
    }

private:
    static forms::ScreenPoint At(const QMouseEvent* event) {
        return {event->position().toPoint().x(), event->position().toPoint().y()};
    }

    forms::LevelForm& form_;
    bool following_ = false;  // the bars are being set from the form, which knows already
};

frmLevel::frmLevel(const levelart::LevelArt& art, forms::LevelSource source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    form_.emplace(art, std::move(source), *this);
    setObjectName("frmLevel");
    setWindowTitle(forms::kLevelTitle);
    setWindowIcon(WindowIcon());
    setFont(FormFont());
    for (const forms::Control& control : forms::kLevelControls) {
        QWidget* widget = control.kind == forms::ControlKind::PictureBox
                              ? canvas_ = new LevelCanvas(*form_, this)
                              : MakeWidget(control, this);
        widget->setObjectName(QtString(control.name));
    }
    Control<QLabel>("lblZoom")->setBuddy(Control<QComboBox>("cmbZoom"));
    for (const forms::ZoomStep& step : forms::kZoomSteps)
        Control<QComboBox>("cmbZoom")->addItem(step.caption);
    PictureChanged();
    BindCommands(this, form_->Commands());

    resize(forms::kLevelWindowSize.x, forms::kLevelWindowSize.y);
    if (parent != nullptr) {
        // A screen scaled up can be smaller than that: the window is kept inside the room the
        // main window's screen leaves, centred on the main window, whose title bar and edges it
        // shares.
        const QRect owner = parent->frameGeometry();
        const QRect work = parent->screen()->availableGeometry();
        const QSize frame = owner.size() - parent->size();
        const auto rect = [](const QRect& r) {
            return forms::ScreenRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        };
        const forms::ScreenRect place = forms::LevelWindowPlace(
            width() + frame.width(), height() + frame.height(), rect(owner), rect(work));
        resize(place.Width() - frame.width(), place.Height() - frame.height());
        move(place.left, place.top);
    }
    canvas_->setFocus();
}

void frmLevel::PictureChanged() {
    const forms::LevelPlane plane = form_->plane();
    Control<QRadioButton>(plane == forms::LevelPlane::Foreground   ? "optForeground"
                          : plane == forms::LevelPlane::Background ? "optBackground"
                                                                   : "optBoth")
        ->setChecked(true);
    Control<QComboBox>("cmbZoom")->setCurrentIndex(form_->zoom());
    Control<QLabel>("lblSize")->setText(QString::fromStdString(form_->Description()));
    canvas_->Follow();
    canvas_->viewport()->update();
}

void frmLevel::Scrolled(int, int) { canvas_->Follow(); }

void frmLevel::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const auto places = forms::ArrangeLevelWindow(width(), height(), 96);
    for (int n = 0; n < forms::kLevelControlCount; ++n) {
        const forms::ScreenRect& r = places[n];
        Control<QWidget>(forms::kLevelControls[n].name.data())
            ->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
}

}  // namespace ripper::ui
