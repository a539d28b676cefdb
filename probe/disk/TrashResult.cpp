/*
 * Turns a removal's outcome into one line of text, with its path, reason or message escaped so
 * that line breaks and quotes in it can't be mistaken for the text around it.
 */
#include "probe/disk/TrashResult.h"

#include <cstdio>

namespace lumetry {

namespace {

// The text between double quotes, with quotes, apostrophes and backslashes
// escaped and control characters written as escapes.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that bytes of 0x80 and up, as in UTF-8 names, pass through unchanged; as
    // negative chars they would count as below 0x20.
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%X}", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string TrashResult::Outcome::description() const
{
    switch (kind) {
        case Kind::moved: return "moved(resultingPath: " + quoted(text) + ")";
        case Kind::refused: return "refused(reason: " + quoted(text) + ")";
        case Kind::failed: return "failed(message: " + quoted(text) + ")";
        case Kind::deleted: return "deleted";
        case Kind::alreadyGone: return "alreadyGone";
    }
    return "";
}

}  // namespace lumetry
