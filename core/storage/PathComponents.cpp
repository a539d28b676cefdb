#include "core/storage/PathComponents.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace lumetry::PathComponents {

std::string lowered(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

List split(std::string_view path, bool fold) {
    List pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            pieces.push_back(fold ? lowered(piece) : std::string(piece));
        }
        start = end + 1;
    }
    return pieces;
}

List resolved(std::string_view path, bool fold) {
    List pieces;
    for (std::string& piece : split(path, fold)) {
        if (piece != "..") {
            pieces.push_back(std::move(piece));
        } else if (!pieces.empty()) {
            pieces.pop_back();
        }
    }
    return pieces;
}

bool isAbsolute(std::string_view path) {
    return path.starts_with('/') && path.find('\0') == std::string_view::npos;
}

bool beginsWith(const List& path, const List& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool contains(const List& path, std::string_view piece) {
    return std::find(path.begin(), path.end(), piece) != path.end();
}

}  // namespace lumetry::PathComponents
