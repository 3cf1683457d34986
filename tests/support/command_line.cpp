#include "support/command_line.h"

#include <sys/wait.h>

#include <cstdlib>

#include "platform/files.h"

namespace ripper::testing {

Captured::Captured() : file_(::open_memstream(&buffer_, &size_)) {}

Captured::~Captured() {
    if (file_) std::fclose(file_);
    std::free(buffer_);
}

std::string Captured::Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
}

Outcome Run(Command command, const std::vector<std::string>& args) {
    Captured out, err;
    const int status = command(args, out.file(), err.file());
    return {status, out.Text(), err.Text()};
}

Outcome RunProgram(const TempFolder& folder, const std::string& args) {
    const std::string program = platform::ProgramFolder() + "/ripper-cli";
    const std::string command =
        "'" + program + "' " + args + " >'" + (folder / "out") + "' 2>'" + (folder / "err") + "'";
    const int raw = std::system(command.c_str());
    const auto text = [&](const char* name) {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(folder / name);
        return std::string(bytes.begin(), bytes.end());
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text("out"), text("err")};
}

}  // namespace ripper::testing
