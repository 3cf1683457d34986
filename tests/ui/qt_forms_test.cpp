// The load dialog and the About box on real widgets, and the captions of all three forms.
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

#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "platform/scripted_dialogs.h"
#include "sample_art.h"
#include "support/same_table.h"
#include "support/sample_folder.h"
#include "ui/about_box.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"
#include "ui/twips.h"

using namespace ripper;
using platform::ScriptedDialogs;

namespace {

struct Place {
    const char* name;
    int left, top, width, height;  // twips
};

// Checks every control's place and size, at 15 twips per pixel.
void CheckPlaces(QWidget* form, std::initializer_list<Place> places) {
    for (const Place& p : places) {
        QWidget* w = p.name == form->objectName() ? nullptr : form->findChild<QWidget*>(p.name);
        QVERIFY2(w != nullptr, p.name);
        QCOMPARE(w->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15));
    }
}

// The named widgets in the order the Tab key visits them, starting from first.
QStringList FocusChain(QWidget* first, int count) {
    QStringList names;
    QWidget* w = first;
    for (int guard = 0; guard < 200 && names.size() < count; ++guard, w = w->nextInFocusChain())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") &&
            !names.contains(w->objectName()))
            names << w->objectName();
    return names;
}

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
        QVERIFY2(font.family() == forms::kFormFont.family && font.pointSize() == forms::kFormFont.points,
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

    void loadDialogFirstShowing() {
        ui::frmLoad form(*vars);
        form.show();
        QCOMPARE(form.windowTitle(), QString("Load a Save State"));
        QCOMPARE(form.txtFile->text(), QString());
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 1 Save State"));
        QCOMPARE(form.cmbLoadAs->count(), 5);
        const char* items[] = {"Sonic 1 Save State", "Sonic 2 Save State", "Sonic 3 Save State",
                               "Sonic Crackers Save State", "Sonic CD Save State"};
        for (int i = 0; i < 5; ++i) QCOMPARE(form.cmbLoadAs->itemText(i), QString(items[i]));
        QVERIFY(form.cmbLoadAs->isEditable());
        QCOMPARE(form.frmSave->title(), QString("Save State"));
        QCOMPARE(form.frmLoadAs->title(), QString("Load as"));
        QCOMPARE(form.frmLoadAs->objectName(), QString("frmLoad"));
        QCOMPARE(form.size(), QSize(4620 / 15, 1785 / 15));
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        CheckPlaces(&form, {{"frmSave", 120, 120, 4215, 735},
                            {"txtFile", 240, 240, 3495, 285},
                            {"cmdBrowse", 3720, 240, 255, 255},
                            {"cmbLoadAs", 120, 240, 2415, 315},
                            {"cmdLoad", 2880, 960, 1695, 375},
                            {"cmdCancel", 2880, 1320, 1695, 375}});
        QCOMPARE(form.frmLoadAs->geometry(), QRect(8, 64, 177, 49));
        QCOMPARE(FocusChain(form.frmSave, 7),
                 QStringList({"frmSave", "txtFile", "cmdBrowse", "frmLoad", "cmbLoadAs", "cmdLoad",
                              "cmdCancel"}));
    }

    void loadAndShowAgain() {
        const QString path = QString::fromStdString(Sample(levelart::LoadAs::Sonic2));
        {
            ui::frmLoad form(*vars);
            form.show();
            form.txtFile->setText(path);
            form.cmbLoadAs->setCurrentIndex(1);
            QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(vars->context.Kind, levelart::LoadAs::Sonic2);
        ui::frmLoad again(*vars);
        QCOMPARE(again.txtFile->text(), path);
        QCOMPARE(again.cmbLoadAs->currentText(), QString("Sonic 1 Save State"));
    }

    void loadWithAnEmptyBoxKeepsTheDialogOpen() {
        ui::frmLoad form(*vars);
        form.show();
        form.cmbLoadAs->setEditText("Sonic 3 Save State");
        QTest::mouseClick(form.cmdLoad, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 3 Save State"));
        QCOMPARE(dialogs->shown.size(), size_t(1));
        QCOMPARE(dialogs->shown[0].text, std::string("You should select a Save State!"));
        QCOMPARE(dialogs->shown[0].title, std::string("Error!"));
    }

    void aTypedKindLoadsWithThePreviousKind() {
        QVERIFY(
            levelart::LoadSaveState(*vars, Sample(levelart::LoadAs::Sonic3), "Sonic 3 Save State"));
        ui::frmLoad form(*vars);
        form.show();
        QTest::keyClicks(form.cmbLoadAs->lineEdit(), "x");  // "Sonic 1 Save Statex"
        QCOMPARE(form.cmbLoadAs->currentText(), QString("Sonic 1 Save Statex"));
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

    void browseFillsTheFileBox() {
        ui::frmLoad form(*vars);
        form.show();
        dialogs->files = {"/somewhere/state.gs3", ""};
        QTest::mouseClick(form.cmdBrowse, Qt::LeftButton);
        QCOMPARE(form.txtFile->text(), QString("/somewhere/state.gs3"));
        QCOMPARE(dialogs->shown.size(), size_t(1));
        const auto& shown = dialogs->shown[0];
        QCOMPARE(shown.kind, ScriptedDialogs::Kind::OpenFile);
        QCOMPARE(shown.setup.title, std::string("Open a Sonic Gens Savestate"));
        QCOMPARE(shown.setup.initialFolder, platform::ProgramFolder());
        QCOMPARE(platform::FilterText(shown.setup.filters), std::string("Gens Savestate|*.gs?"));
        QTest::mouseClick(form.cmdBrowse, Qt::LeftButton);  // cancelled
        QCOMPARE(form.txtFile->text(), QString("/somewhere/state.gs3"));
    }

    // The form font is named, not left to the machine, and every caption of the three forms
    // fits its control in it.
    void everyCaptionFitsItsControl() {
        ui::frmMain main(*vars);
        ui::frmLoad load(*vars);
        ui::frmAbout about;
        struct Form {
            QWidget* form;
            int captions;  // buttons, labels, frames and the kind list
        } const forms[] = {{&main, 6}, {&load, 6}, {&about, 10}};
        for (const Form& f : forms) {
            f.form->show();
            int controls = 0;
            CheckCaptionsFit(f.form, controls);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(controls, f.captions);
        }
    }

    // The kind box keeps what is typed: no completion, no change of case, neither on Return nor
    // when the focus leaves, and "Load" gets the text as it stands. A text that names no item
    // loads as the previous kind (Sonic 3 here); a text turned into "Sonic 2 Save State" would
    // load as Sonic 2.
    void aTypedKindIsUsedExactlyAsTyped() {
        const std::string sonic3 = Sample(levelart::LoadAs::Sonic3);
        QVERIFY(levelart::LoadSaveState(*vars, sonic3, "Sonic 3 Save State"));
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
        about.show();
        QCOMPARE(about.windowTitle(), QString("About Kestova and this Tool"));
        QCOMPARE(about.size(), QSize(3795 / 15, 3600 / 15));
        QCOMPARE(about.pos(), QPoint(2340 / 15, 1935 / 15));
        QCOMPARE(about.Label2->text(), QString("Special thanks to :"));
        QCOMPARE(about.Label3->text(), QString("-Brannock (Support and help on data ripping)"));
        QCOMPARE(about.Command1->text(), QString("Ok"));
        // Every credit line: a hyphen, a name, a space and the contribution in parentheses.
        const QRegularExpression credit("^-[^ (][^(]* \\([^)]+\\)$");
        for (QLabel* line : {about.Label3, about.Label4, about.Label5, about.Label6, about.Label7})
            QVERIFY2(credit.match(line->text()).hasMatch(), qPrintable(line->text()));
        QVERIFY(about.Label5->text().endsWith("(Bit Shift explanation)"));
        QVERIFY(about.Label6->text().endsWith("(Vexbit DLL)"));
        QVERIFY(about.Label7->text().endsWith("(Bitmap routines)"));
        // Label9 names the guide's author, whom Label1 credits, and Label8 is that person's page.
        QVERIFY(about.Label9->text().endsWith(" Home Page:"));
        const QString author = about.Label9->text().chopped(int(strlen(" Home Page:")));
        QVERIFY(about.Label1->text().contains("Kestova"));
        QVERIFY(about.Label1->text().endsWith("guide written by " + author));
        QCOMPARE(about.Label8->text(), "https://" + author.toLower() + ".example.org/");
        QCOMPARE(about.Label1->text().count('\n'), 1);
        CheckPlaces(&about, {{"Label1", 120, 240, 3135, 495},
                             {"Label2", 120, 720, 3135, 255},
                             {"Label3", 240, 960, 3495, 255},
                             {"Label4", 240, 1200, 2535, 255},
                             {"Label5", 240, 1440, 2535, 255},
                             {"Label6", 240, 1680, 2535, 255},
                             {"Label7", 240, 1920, 2535, 255},
                             {"Command1", 840, 2520, 2175, 375},
                             {"Label9", 120, 3000, 2775, 255},
                             {"Label8", 120, 3240, 3615, 255}});
        int focusable = 0;
        for (QWidget* w : about.findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus) ++focusable;
        QCOMPARE(focusable, 1);
        QVERIFY(about.Command1->focusPolicy() & Qt::TabFocus);
        // The address can still be selected, but clicking it leaves the focus on "Ok".
        QVERIFY(about.Label8->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(about.focusWidget(), about.Command1);
        QTest::mouseClick(about.Label8, Qt::LeftButton);
        QCOMPARE(about.focusWidget(), about.Command1);
        QTest::mouseClick(about.Command1, Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(FormsTest)
#include "qt_forms_test.moc"
