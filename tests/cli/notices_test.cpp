// The window and ripper-cli say the same of every load: the boxes the window shows after "Load"
// and the lines ripper-cli prints for the same state and kind are one list, in one order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/usage.h"
#include "forms/load_form.h"
#include "levelart/load_sequence.h"
#include "support/command_line.h"
#include "support/sample_folder.h"
#include "support/state_fixtures.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

namespace ripper::cli {
namespace {

using levelart::LoadAs;

// What each box said, without the file an error box names first.
std::vector<std::string> WindowSays(const std::string& state, LoadAs kind, const std::string& mmd) {
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    dialogs.files = {mmd};
    auto vars = std::make_unique<levelart::ModVars>();
    EXPECT_TRUE(forms::LoadSaveState(*vars, state, levelart::ItemText(kind)));
    std::vector<std::string> said;
    for (const auto& box : dialogs.MessageBoxes()) {
        const std::size_t named = box.text.find("\r\n\r\n");
        said.push_back(named == std::string::npos ? box.text : box.text.substr(named + 4));
    }
    return said;
}

// What each line on stderr said, without the program's name and the file it names.
std::vector<std::string> CommandLineSays(const std::string& state, const std::string& kindName,
                                         const std::string& mmd, const std::string& out) {
    std::vector<std::string> args = {"--kind", kindName, "--out", out, state};
    if (!mmd.empty()) args.insert(args.end(), {"--mmd", mmd});
    const testing::Outcome run = testing::Run(RunCommandLine, args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> said;
    const std::string prefix = std::string(kProgramName) + ": ";
    const std::string aboutState = prefix + testing::Printed(state) + ": ";
    for (std::size_t at = 0; at < run.err.size();) {
        const std::size_t end = run.err.find('\n', at);
        std::string line = run.err.substr(at, end - at);
        at = end + 1;
        if (line.rfind(aboutState, 0) == 0)
            said.push_back(line.substr(aboutState.size()));
        else if (line.rfind(prefix, 0) == 0)
            said.push_back(line.substr(prefix.size()));
        else
            ADD_FAILURE() << line;
    }
    return said;
}

TEST(Notices, TheWindowAndTheCommandLineSayTheSame) {
    testing::SampleFolder samples;
    testing::TempFolder folder;
    struct Case {
        std::string state;
        LoadAs kind;
        const char* kindName;
    };
    std::vector<Case> cases = {
        {samples.Sample(LoadAs::Sonic1), LoadAs::Sonic1, "sonic1"},
        {samples.Sample(LoadAs::Sonic2), LoadAs::Sonic2, "sonic2"},
        {samples.Sample(LoadAs::Sonic3), LoadAs::Sonic3, "sonic3"},
        {samples.Sample(LoadAs::SonicCrackers), LoadAs::SonicCrackers, "crackers"},
        {samples.Sample(LoadAs::SonicCD), LoadAs::SonicCD, "cd"},
        // A kind given wrong: the state is clearly another.
        {samples.Sample(LoadAs::Sonic2), LoadAs::Sonic1, "sonic1"},
        {samples.Sample(LoadAs::Sonic3), LoadAs::Sonic2, "sonic2"},
        {samples.Sample(LoadAs::Sonic1), LoadAs::SonicCrackers, "crackers"},
    };
    // The emulators' states of the test ROM, which hold no game: as Sonic 2 and as Sonic CD.
    for (const testing::StateFixture& fixture : testing::kStateFixtures) {
        const std::string path = testing::FixtureFile(folder, fixture.file);
        cases.push_back({path, LoadAs::Sonic2, "sonic2"});
        cases.push_back({path, LoadAs::SonicCD, "cd"});
    }
    // A file of no known format, whose palette is all zero.
    cases.push_back({folder.Write("zero.gs0", std::vector<std::uint8_t>(0x22478, 0)),
                     LoadAs::Sonic3, "sonic3"});

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + " as " + c.kindName);
        const std::string mmd = c.kind == LoadAs::SonicCD ? samples.Mmd() : "";
        const std::vector<std::string> window = WindowSays(c.state, c.kind, mmd);
        EXPECT_EQ(CommandLineSays(c.state, c.kindName, mmd, folder / std::to_string(n++)), window);
        if (const char* notice = levelart::NoticeOf(c.kind)) {
            ASSERT_FALSE(window.empty());
            EXPECT_EQ(window[0], notice);
        }
    }
}

}  // namespace
}  // namespace ripper::cli
