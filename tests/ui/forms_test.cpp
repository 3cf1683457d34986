// The load dialog and the About box on real widgets.
#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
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
                 QStringList({"frmSave", "txtFile", "cmdBrowse", "frmLoad", "cmbLoadAs",
                              "cmdLoad", "cmdCancel"}));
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
        QVERIFY(levelart::LoadSaveState(*vars, Sample(levelart::LoadAs::Sonic3),
                                        "Sonic 3 Save State"));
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
        QVERIFY(about.Label9->text().endsWith(" Home Page:"));
        QVERIFY(about.Label8->text().startsWith("https://"));
        QCOMPARE(about.Label1->text().count('\n'), 1);
        CheckPlaces(&about, {{"Label1", 120, 240, 3135, 495},  {"Label2", 120, 720, 3135, 255},
                             {"Label3", 240, 960, 3495, 255},  {"Label4", 240, 1200, 2535, 255},
                             {"Label5", 240, 1440, 2535, 255}, {"Label6", 240, 1680, 2535, 255},
                             {"Label7", 240, 1920, 2535, 255}, {"Command1", 840, 2520, 2175, 375},
                             {"Label9", 120, 3000, 2775, 255}, {"Label8", 120, 3240, 3615, 255}});
        int focusable = 0;
        for (QWidget* w : about.findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) ++focusable;
        QCOMPARE(focusable, 1);
        QVERIFY(about.Command1->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(about.Command1, Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
