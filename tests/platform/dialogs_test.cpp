#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_dialogs.h"

namespace ripper::platform {
namespace {

TEST(ScopedDialogs, InstallsAndRestores) {
    ScriptedDialogs outer, inner;
    ScopedDialogs a(outer);
    {
        ScopedDialogs b(inner);
        ReportError({"f", "w."}, " Kept.");
    }
    ReportError({"", "v."});
    ASSERT_EQ(inner.shown.size(), 1u);
    EXPECT_EQ(inner.shown[0].text, "f\r\n\r\nw. Kept.");
    EXPECT_EQ(inner.shown[0].title, "Error!");
    EXPECT_EQ(inner.shown[0].icon, Icon::Error);
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, "v.");
}

TEST(FilterText, JoinsPairs) {
    EXPECT_EQ(FilterText({{"Gens Savestate", "*.gs?"}}), "Gens Savestate|*.gs?");
    EXPECT_EQ(FilterText({{"A", "*.a"}, {"B", "*.b"}}), "A|*.a|B|*.b");
}

}  // namespace
}  // namespace ripper::platform
