// Telling UTF-8 from bytes that are none, and text cleaned for the files the tool writes, whose
// readers take only valid UTF-8 and no control characters in a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ripper {

// The UTF-8 character at the start of bytes: its length and code point, or a length of 0 for
// bytes that start no valid character (a lone continuation byte, an overlong form, a surrogate,
// a code point past U+10FFFF, or a character cut short).
inline std::size_t Utf8Character(std::string_view bytes, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The text with every byte that starts no valid UTF-8 character made U+FFFD, and every control
// character (below 0x20, and 0x7F) made `control`; valid characters pass as they are.
inline std::string CleanUtf8(std::string_view text, char control) {
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            clean += byte < 0x20 || byte == 0x7F ? control : text[at];
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = Utf8Character(text.substr(at), code);
        if (length == 0) {
            clean += "\xEF\xBF\xBD";
            ++at;
        } else {
            clean.append(text, at, length);
            at += length;
        }
    }
    return clean;
}

}  // namespace ripper
