// The load dialog and the About box on real widgets - their controls against the control tables,
// the Tab key, the buttons reaching the forms, the kind list's typed text - and the captions of
// all three forms in the form font, and every control of them seen where it stands. What the forms
// do is tested in tests/forms.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <memory>

#include "forms/load_form.h"
#include "platform/files.h"
#include "sample_art.h"
#include "support/same_table.h"
#include "support/sample_folder.h"
#include "table_check.h"
#include "testing/scripted_dialogs.h"
#include "ui/about_box.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"

using namespace ripper;
using platform::ScriptedDialogs;

namespace {

// The room a control's caption needs and the room the control gives it, in pixels, in the
// control's own font and style. A button's caption needs its width plus the style's button
// margin and frame (what QPushButton's size hint asks for, without Fusion's 80-pixel floor,
// which is a taste, not room the text needs), and its line height within the rectangle the
// style draws the label in. A label needs its size hint, or for a wrapping label its longest
// word and its height at its width. A frame needs its minimum size hint, which the style works
// out from the title. A combo box's items must fit its edit field.
struct CaptionRoom {
    QString text;
    QSize needed;
    QSize room;
};

std::vector<CaptionRoom> CaptionRooms(QWidget* w) {
    const QStyle* style = w->style();
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        if (b->autoDefault()) {
            opt.features |= QStyleOptionButton::AutoDefaultButton;
            margin += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &opt, b);
        }
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        const QRect label = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        return {{b->text(), {text.width() + margin, text.height()}, {b->width(), label.height()}}};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QSize needed =
            l->wordWrap() ? QSize(l->minimumSizeHint().width(), l->heightForWidth(l->width()))
                          : l->sizeHint();
        return {{l->text(), needed, l->size()}};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // A control lying over the title would hide it as surely as a short frame.
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->geometry().intersects(title))
                return {{g->title() + " (under " + child->objectName() + ")", QSize(), QSize()}};
        return {{g->title(), g->minimumSizeHint(), g->size()}};
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        std::vector<CaptionRoom> items;
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            items.push_back({text, c->fontMetrics().size(0, text), field.size()});
        }
        return items;
    }
    return {};
}

// Checks that every caption of the form fits its control, drawn in the form font, and counts
// the controls with a caption.
void CheckCaptionsFit(QWidget* form, int& controls) {
    controls = 0;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const std::vector<CaptionRoom> rooms = CaptionRooms(w);
        if (rooms.empty() || w->objectName().isEmpty()) continue;
        ++controls;
        const QFontInfo font(w->font());
        QVERIFY2(
            font.family() == forms::kFormFont.family && font.pointSize() == forms::kFormFont.points,
            qPrintable(w->objectName() + " is drawn in " + font.family() + " " +
                       QString::number(font.pointSize())));
        for (const CaptionRoom& r : rooms) {
            const bool fits = r.needed.isValid() && r.needed.width() <= r.room.width() &&
                              r.needed.height() <= r.room.height();
            QVERIFY2(fits, qPrintable(QString("%1 \"%2\" needs %3x%4 and has %5x%6")
                                          .arg(w->objectName(), r.text)
                                          .arg(r.needed.width())
                                          .arg(r.needed.height())
                                          .arg(r.room.width())
                                          .arg(r.room.height())));
        }
    }
}

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ripper::testing::SampleFolder> folder;
    std::unique_ptr<levelart::ModVars> vars;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<platform::ScopedDialogs> scope;

    std::string Sample(levelart::LoadAs kind) { return folder->Sample(kind); }

private slots:
    void init() {
        folder = std::make_unique<ripper::testing::SampleFolder>();
        vars = std::make_unique<levelart::ModVars>();
        dialogs = std::make_unique<ScriptedDialogs>();
        scope = std::make_unique<platform::ScopedDialogs>(*dialogs);
    }
    void cleanup() {
        scope.reset();
        dialogs.reset();
    }

    void loadDialogControls() {
        vars->context.SaveStatePath = "/somewhere/state.gs1";
        ui::frmLoad form(*vars);
        // No field row for the first kind: the dialog is shorter by it.
        ripper::testing::CheckAgainstTable(&form, forms::LoadTable(),
                                           forms::LoadTable().height - forms::kLoadFieldRow);
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        // What the form put in the view: the last path and the five kinds, the first shown.
        QCOMPARE(form.txtFile->text(), QString("/somewhere/state.gs1"));
        QCOMPARE(form.cmbLoadAs->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form.cmbLoadAs->itemText(i),
                     QString(levelart::ItemText(levelart::kBuiltInKinds[i])));
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 1 Save State"));
        ripper::testing::CheckTabWalk(&form, forms::LoadTable());
    }

    // The buttons reach the form, and the form reads and writes the real controls.
    void loadDialogButtons() {
        ui::frmLoad form(*vars);
        form.show();
        dialogs->files = {Sample(levelart::LoadAs::Sonic2)};
        QTest::mouseClick(form.cmdBrowse, Qt::LeftButton);
        QCOMPARE(form.txtFile->text().toStdString(), Sample(levelart::LoadAs::Sonic2));

        form.txtFile->clear();
        QTest::mouseClick(form.cmdLoad, Qt::LeftButton);  // nothing to load: stays open
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(dialogs->MessageBoxes().size(), size_t(1));

        form.txtFile->setText(QString::fromStdString(Sample(levelart::LoadAs::Sonic2)));
        form.cmbLoadAs->setCurrentIndex(1);
        QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(vars->context.SaveStatePath, Sample(levelart::LoadAs::Sonic2));
        QCOMPARE(vars->context.Kind, levelart::LoadAs::Sonic2);
    }

    // The field row at the foot follows the kind picked: the disc image for the CD kind, the ROM
    // for a kind that keeps its layout there, each with its button and box where the table puts
    // them, and the dialog grows by the row; the buttons reach the form.
    void theFieldRowFollowsTheKind() {
        const samples::TwoEightSample twoEight = samples::MakeTwoEightSample();
        ui::frmLoad form(*vars);
        form.show();
        const forms::FormTable& table = forms::LoadTable();
        const QSize full(table.width / 15, table.height / 15),
            shorter(table.width / 15, (table.height - forms::kLoadFieldRow) / 15);
        const struct {
            int item;
            QWidget *button, *box;
        } cases[] = {{4, form.cmdDisc, form.txtDisc}, {5, form.cmdRom, form.txtRom}, {1, nullptr, nullptr}};
        QCOMPARE(form.cmbLoadAs->count(), 6);
        for (const auto& c : cases) {
            form.cmbLoadAs->setCurrentIndex(c.item);
            for (QWidget* w : std::initializer_list<QWidget*>{form.cmdDisc, form.txtDisc,
                                                              form.cmdRom, form.txtRom})
                QCOMPARE(w->isVisible(), w == c.button || w == c.box);
            QCOMPARE(form.size(), c.button ? full : shorter);
            if (!c.button) continue;
            QVERIFY(QRect(QPoint(), form.size()).contains(QRect(c.box->pos(), c.box->size())));
            ripper::testing::CheckEveryControlIsSeen(&form, table);
            if (QTest::currentTestFailed()) return;
        }
        form.cmbLoadAs->lineEdit()->setText("Sonic CD Save State");  // typed
        QVERIFY(form.txtDisc->isVisible());
        dialogs->files = {"/discs/sonic-cd.cue", "/roms/hack.bin"};
        QTest::mouseClick(form.cmdDisc, Qt::LeftButton);
        QCOMPARE(form.txtDisc->text(), QString("/discs/sonic-cd.cue"));
        form.cmbLoadAs->setCurrentIndex(5);
        QTest::mouseClick(form.cmdRom, Qt::LeftButton);
        QCOMPARE(form.txtRom->text(), QString("/roms/hack.bin"));
        QCOMPARE(form.FieldText(forms::LoadField::DiscImage), "/discs/sonic-cd.cue");
    }

    // The chosen state's screen is painted in the box beside the file box, as the form drew it.
    void theScreenPreviewPaintsTheChosenState() {
        ui::frmLoad form(*vars);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        dialogs->files = {Sample(levelart::LoadAs::Sonic2)};
        QTest::mouseClick(form.cmdBrowse, Qt::LeftButton);
        const Result<savestate::StateImage> state =
            savestate::ReadStateFile(Sample(levelart::LoadAs::Sonic2), savestate::kGensBytes);
        QVERIFY(state);
        const std::vector<std::uint32_t> expected = forms::ScreenPreview(&*state, 160, 112);
        const QImage shown = form.picScreen->grab().toImage();
        QCOMPARE(shown.size(), QSize(160, 112));
        int wrong = 0;
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 160; ++x)
                wrong += (shown.pixel(x, y) & 0xFFFFFF) !=
                         expected[static_cast<std::size_t>(y) * 160 + x];
        QCOMPARE(wrong, 0);
    }

    // The kind list's text as the user leaves it goes to the load: a text that names no item
    // loads as the previous kind, without a notice.
    void aTypedKindLoadsWithThePreviousKind() {
        QVERIFY(
            forms::LoadSaveState(*vars, Sample(levelart::LoadAs::Sonic3), "Sonic 3 Save State"));
        ui::frmLoad form(*vars);
        form.show();
        // The reopened dialog shows the kind of the state it remembers.
        QTest::keyClicks(form.cmbLoadAs->lineEdit(), "x");  // "Sonic 3 Save Statex"
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 3 Save Statex"));
        QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(vars->context.Kind, levelart::LoadAs::Sonic3);
        QVERIFY(dialogs->shown.empty());  // no notice for an unmatched text
    }

    void cancelAndTheCloseBoxChangeNothing() {
        for (bool closeBox : {false, true}) {
            ui::frmLoad form(*vars);
            form.show();
            form.txtFile->setText(QString::fromStdString(Sample(levelart::LoadAs::Sonic2)));
            form.cmbLoadAs->setCurrentIndex(1);
            if (closeBox)
                form.close();
            else
                QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(ripper::testing::EmptyArt(vars->art));
            QCOMPARE(vars->context.SaveStatePath, std::string());
            QCOMPARE(vars->context.MmdPath, std::string());
            QCOMPARE(vars->context.Kind, levelart::LoadAs::Sonic1);
        }
    }

    // The form font is named, not left to the machine, and every caption of the three forms
    // fits its control in it, every kind's text, the shipped kind files' included, the kind list.
    void everyCaptionFitsItsControl() {
        samples::MakeShippedKindSamples();  // the shipped kinds' texts in the kind list too
        ui::frmMain main(*vars);
        ui::frmLoad load(*vars);
        ui::frmAbout about;
        struct Form {
            QWidget* form;
            int captions;  // buttons, labels, frames and the kind list
        } const forms[] = {{&main, 6}, {&load, 8}, {&about, 11}};
        for (const Form& f : forms) {
            f.form->show();
            int controls = 0;
            CheckCaptionsFit(f.form, controls);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(controls, f.captions);
        }
    }

    // Every control of the three forms can be seen: nothing over a control but the edges the
    // tables overlap by, and the 256x256 preview over "Dump 256x256 Tiles", as in the Windows
    // window.
    void everyControlIsSeenWhereItStands() {
        ui::frmMain main(*vars);
        ui::frmLoad load(*vars);
        load.cmbLoadAs->setCurrentIndex(4);  // the CD kind: with the disc image's row
        ui::frmAbout about;
        const std::pair<QWidget*, const forms::FormTable*> forms[] = {
            {&main, &forms::MainTable()},
            {&load, &forms::LoadTable()},
            {&about, &forms::AboutTable()}};
        for (const auto& [form, table] : forms) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            ripper::testing::CheckEveryControlIsSeen(form, *table);
            if (QTest::currentTestFailed()) return;
        }
    }

    // The kind box keeps what is typed: no completion, no change of case, neither on Return nor
    // when the focus leaves, and "Load" gets the text as it stands. A text that names no item
    // loads as the previous kind (Sonic 3 here); a text turned into "Sonic 2 Save State" would
    // load as Sonic 2.
    void aTypedKindIsUsedExactlyAsTyped() {
        const std::string sonic3 = Sample(levelart::LoadAs::Sonic3);
        QVERIFY(forms::LoadSaveState(*vars, sonic3, "Sonic 3 Save State"));
        enum class Then { Nothing, Return, FocusLeaves };
        struct Case {
            const char* typed;
            Then then;
        } const cases[] = {{"sonic 2 save state", Then::Return},
                           {"sonic 2 save state", Then::FocusLeaves},
                           {"Sonic 2", Then::Nothing},
                           {"Sonic 2", Then::Return},
                           {"Sonic 2", Then::FocusLeaves}};
        for (const Case& c : cases) {
            ui::frmLoad form(*vars);
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QLineEdit* edit = form.cmbLoadAs->lineEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
            if (c.then == Then::Return) QTest::keyClick(edit, Qt::Key_Return);
            if (c.then == Then::FocusLeaves) {
                QTest::keyClick(edit, Qt::Key_Tab);
                QVERIFY(!edit->hasFocus());
            }
            QCOMPARE(form.cmbLoadAs->currentText(), QString(c.typed));
            QVERIFY(form.isVisible());
            dialogs->shown.clear();
            QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(vars->context.Kind, levelart::LoadAs::Sonic3);
            QVERIFY(dialogs->shown.empty());
        }
    }

    // A path typed into the file box moves "Load as" once typing pauses, or at once when the box
    // loses the focus; not between keys.
    void aTypedPathMovesTheKindList() {
        for (bool tab : {false, true})
            for (levelart::LoadAs kind : levelart::kBuiltInKinds) {
                const QString name = QString(levelart::ItemText(kind)) + (tab ? ", Tab" : "");
                ui::frmLoad form(*vars);
                form.show();
                QVERIFY(QTest::qWaitForWindowActive(&form));
                form.txtFile->setFocus();
                QTest::keyClicks(form.txtFile, QString::fromStdString(Sample(kind)));
                if (tab) {
                    QTest::keyClick(form.txtFile, Qt::Key_Tab);
                    QVERIFY2(form.cmbLoadAs->currentText() == levelart::ItemText(kind),
                             qPrintable(name));
                } else {
                    if (kind != levelart::LoadAs::Sonic1)
                        QVERIFY2(form.cmbLoadAs->currentText() == "Sonic 1 Save State",
                                 qPrintable(name));
                    QTRY_COMPARE(form.cmbLoadAs->currentText(), QString(levelart::ItemText(kind)));
                }
            }
        QVERIFY(dialogs->shown.empty());
    }

    // Reopened on a remembered Sonic 2 state, the dialog shows Sonic 2; a kind picked then is
    // kept, and "Load" asks whether to load the state as the Sonic 2 state it looks like.
    void aReopenedDialogShowsTheRememberedStatesKindAndAsks() {
        const std::string sonic2 = Sample(levelart::LoadAs::Sonic2);
        QVERIFY(forms::LoadSaveState(*vars, sonic2, "Sonic 2 Save State"));
        for (platform::Answer answer : {platform::Answer::Yes, platform::Answer::No}) {
            ui::frmLoad form(*vars);
            form.show();
            QCOMPARE(form.txtFile->text().toStdString(), sonic2);
            QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 2 Save State"));
            form.cmbLoadAs->setCurrentIndex(2);
            QTest::qWait(2 * forms::kRecogniseAfterPause);  // the box's path settles unchanged
            QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 3 Save State"));
            dialogs->shown.clear();
            dialogs->answers = {answer};
            QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!dialogs->shown.empty());
            QCOMPARE(dialogs->shown[0].buttons, platform::Buttons::YesNo);
            QCOMPARE(vars->context.Kind, answer == platform::Answer::Yes
                                             ? levelart::LoadAs::Sonic2
                                             : levelart::LoadAs::Sonic3);
        }
    }

    void pickingAKindFromTheListAfterTyping() {
        ui::frmLoad form(*vars);
        form.show();
        QTest::keyClicks(form.cmbLoadAs->lineEdit(), "typed");
        form.txtFile->setText(QString::fromStdString(Sample(levelart::LoadAs::SonicCrackers)));
        form.cmbLoadAs->showPopup();
        QAbstractItemView* list = form.cmbLoadAs->view();
        list->setCurrentIndex(list->model()->index(3, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic Crackers Save State"));
        QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(vars->context.Kind, levelart::LoadAs::SonicCrackers);
    }

    void aboutBox() {
        ui::frmAbout about;
        ripper::testing::CheckAgainstTable(&about, forms::AboutTable());
        about.show();
        const forms::ScreenPlace place = forms::AboutTable().place.value();
        QCOMPARE(about.pos(), QPoint(place.left / 15, place.top / 15));
        int focusable = 0;
        for (QWidget* w : about.findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus) ++focusable;
        QCOMPARE(focusable, 1);
        ripper::testing::CheckTabWalk(&about, forms::AboutTable());
        // The address can still be selected, but clicking it leaves the focus on "Ok".
        QVERIFY(about.Label8->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(about.focusWidget(), about.Command1);
        QTest::mouseClick(about.Label8, Qt::LeftButton);
        QCOMPARE(about.focusWidget(), about.Command1);
        // The window icon keeps its transparent corners at each of its sizes.
        for (int size : {16, 32, 48}) {
            const QImage icon = about.windowIcon().pixmap(size, size).toImage();
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
            QCOMPARE(qAlpha(icon.pixel(size / 2 + 1, size / 2 + 1)), 255);
        }
        QTest::mouseClick(about.Command1, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutBoxEnterAndTheCloseBox() {
        for (bool closeBox : {false, true}) {
            ui::frmAbout about;
            about.show();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            if (closeBox)
                about.close();
            else
                QTest::keyClick(&about, Qt::Key_Return);
            QVERIFY(!about.isVisible());
        }
    }
};

QTEST_MAIN(FormsTest)
#include "qt_forms_test.moc"
