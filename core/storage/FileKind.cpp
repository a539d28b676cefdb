/*
 * Describes a file by looking its lowered extension up in a fixed table, and otherwise builds a
 * label from the extension itself. Extensions that are long, hold other characters than letters
 * and numbers, or have no letter end up as plain "File".
 */
#include "core/storage/FileKind.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"
#include "core/storage/PathComponents.h"

namespace lumetry::FileKind {
namespace {

// Extensions must be written in lower case here, because the lookup compares them exactly with a
// lowered one.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& groups()
{
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> table = {
        {"Disk image", {"img", "dmg", "iso", "raw", "qcow2", "vmdk", "vdi", "sparseimage", "sparsebundle"}},
        {"Video", {"mp4", "mov", "mkv", "avi", "m4v", "webm"}},
        {"Archive", {"zip", "tar", "gz", "tgz", "7z", "rar", "xz", "bz2", "zst"}},
        {"Git data", {"pack", "idx"}},
        {"Picture", {"jpg", "jpeg", "png", "heic", "gif", "tiff", "webp"}},
        {"Audio", {"mp3", "m4a", "wav", "aiff", "flac"}},
        {"PDF", {"pdf"}},
        {"App", {"app"}},
        {"Database", {"db", "sqlite", "sqlite3", "realm"}},
        {"Log", {"log"}},
        {"iPhone or iPad update", {"ipsw"}},
    };
    return table;
}

bool isNumber(UChar32 c)
{
    const int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::string_view extension(std::string_view name)
{
    name = PathParts::fileName(name);
    if (name == "." || name == "..") return {};
    // Only the last dot counts, so "a.tar.gz" gives "gz", and a name that ends in a dot gives an
    // empty extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string describe(std::string_view name)
{
    const std::string ext = lowerCase(extension(name));
    for (const auto& [label, extensions] : groups()) {
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) return std::string(label);
    }
    if (ext.empty()) return "File";
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(ext.data(), static_cast<int32_t>(ext.size())));
    // Counts code points, not bytes or UTF-16 units, so a short extension in another script isn't
    // rejected for its encoding. Longer table entries such as "sparseimage" have already returned.
    if (text.countChar32() > 5) return "File";
    bool hasLetter = false;
    // Steps by code point, so a surrogate pair is tested as one character.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (u_isalpha(c)) {
            hasLetter = true;
        } else if (!isNumber(c)) {
            return "File";
        }
    }
    // A purely numeric ending such as "001" stays "File".
    if (!hasLetter) return "File";
    icu::UnicodeString upper = text;
    // The root locale keeps the result the same on each system; Turkish rules would turn the "i"
    // of "ini" into a dotted capital.
    upper.toUpper(icu::Locale::getRoot());
    std::string out;
    upper.toUTF8String(out);
    return out + " file";
}

}  // namespace lumetry::FileKind
