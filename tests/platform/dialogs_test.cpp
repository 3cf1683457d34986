#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/scripted_dialogs.h"
#include "platform/stderr_dialogs.h"
#include "support/command_line.h"

namespace ripper::platform {
namespace {

std::string Printed(const std::function<void(StderrDialogs&)>& show) {
    testing::Captured out;
    {
        StderrDialogs dialogs("ripper-cli", out.file());
        show(dialogs);
    }
    return out.Text();
}

TEST(StderrDialogs, OneLinePerBox) {
    EXPECT_EQ(Printed([](StderrDialogs& d) {
                  d.MessageBox(FileErrorText("x.gs0", "This file is short.\r\nNothing changed."),
                               "Error!", Icon::Error, Buttons::Ok);
              }),
              "ripper-cli: x.gs0: This file is short. Nothing changed.\n");
    EXPECT_EQ(Printed([](StderrDialogs& d) {
                  d.MessageBox("Line one.\r\n\r\nLine two.", "Hold up!", Icon::Information,
                               Buttons::Ok);
              }),
              "ripper-cli: Line one. Line two.\n");
}

TEST(StderrDialogs, CountsErrorsAnswersNoAndFilesFromItsQueue) {
    StderrDialogs dialogs("t", std::tmpfile());
    dialogs.files = {"a.bmp"};
    EXPECT_EQ(dialogs.MessageBox("Overwrite?", "Hold up!", Icon::Question, Buttons::YesNo),
              Answer::No);
    EXPECT_EQ(dialogs.errorCount(), 0);
    dialogs.MessageBox("x", "Error!", Icon::Error, Buttons::Ok);
    EXPECT_EQ(dialogs.errorCount(), 1);
    EXPECT_EQ(dialogs.SaveFile({}), "a.bmp");
    EXPECT_EQ(dialogs.SaveFile({}), "");
}

TEST(ScopedDialogs, InstallsAndRestores) {
    ScriptedDialogs outer, inner;
    ScopedDialogs a(outer);
    {
        ScopedDialogs b(inner);
        ReportFileError("f", "w");
    }
    ReportFileError("g", "v");
    ASSERT_EQ(inner.shown.size(), 1u);
    EXPECT_EQ(inner.shown[0].text, "f\r\n\r\nw");
    EXPECT_EQ(inner.shown[0].title, "Error!");
    EXPECT_EQ(inner.shown[0].icon, Icon::Error);
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, "g\r\n\r\nv");
}

TEST(FilterText, JoinsPairs) {
    EXPECT_EQ(FilterText({{"Gens Savestate", "*.gs?"}}), "Gens Savestate|*.gs?");
    EXPECT_EQ(FilterText({{"A", "*.a"}, {"B", "*.b"}}), "A|*.a|B|*.b");
}

}  // namespace
}  // namespace ripper::platform
