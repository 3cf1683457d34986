#include "cli/usage.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/utf8.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ripper::cli {

namespace {
#if defined(_WIN32)
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

void AppendHex(std::string& to, const char* prefix, unsigned value, int digits) {
    static const char kHex[] = "0123456789abcdef";
    to += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) to += kHex[(value >> shift) & 15];
}

// True when the stream's descriptor is closed. Windows' runtime has no such question, so there
// only a pipe whose reader has gone is kept quiet.
bool Closed(std::FILE* stream) {
#if defined(_WIN32)
    (void)stream;
    return false;
#else
    return ::fcntl(::fileno(stream), F_GETFD) == -1 && errno == EBADF;
#endif
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            char32_t code = 0;
            const std::size_t length = Utf8Character(std::string_view(text).substr(at), code);
            if (length == 0) {
                AppendHex(printable, "\\x", byte, 2);
                ++at;
            } else if (code <= 0x9F) {
                // C1 controls: some terminals take U+009B as the start of a command.
                AppendHex(printable, "\\u", static_cast<unsigned>(code), 4);
                at += length;
            } else {
                printable.append(text, at, length);
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
            case '\n':
                printable += "\\n";
                continue;
            case '\r':
                printable += "\\r";
                continue;
            case '\t':
                printable += "\\t";
                continue;
            case '\\':
                // Windows' folder separator, in every path there, is left as it is, so that
                // paths read as they are typed; control characters, which no file name there
                // holds, are still escaped.
                if (kBackslashSeparates) break;
                printable += "\\\\";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            AppendHex(printable, "\\x", byte, 2);
            continue;
        }
        printable += c;
    }
    return printable;
}

std::string NativePath(const std::string& path) {
    std::string native = path;
    if (kBackslashSeparates)
        for (char& c : native)
            if (c == '/') c = '\\';
    return native;
}

int BadUsage(std::FILE* err, const std::string& what) {
    std::fprintf(err, "%s: %s\n", kProgramName, Printable(what).c_str());
    return kExitBadUsage;
}

int Failure(std::FILE* err, const Error& error, const std::string& consequence) {
    const std::string what = Printable(error.what + consequence);
    if (error.file.empty())
        std::fprintf(err, "%s: %s\n", kProgramName, what.c_str());
    else
        std::fprintf(err, "%s: %s: %s\n", kProgramName, Printable(NativePath(error.file)).c_str(),
                     what.c_str());
    return kExitFailure;
}

void Notice(std::FILE* err, const std::string& text) {
    std::fprintf(err, "%s: %s\n", kProgramName, Printable(text).c_str());
}

int Finish(std::FILE* out, std::FILE* err, int status) {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return status;
    const int reason = errno;
    // A reader that has gone (head had its lines) or an output closed from the start: there is
    // nobody to tell, and a line about it would only add to what the user did not ask for.
    if (reason == EPIPE || Closed(out)) return kExitFailure;
    return Failure(err, {"standard output",
                         std::string("It cannot be written (") + std::strerror(reason) + ")."});
}

}  // namespace ripper::cli
