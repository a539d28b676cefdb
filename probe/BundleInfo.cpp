/*
 * Gets a bundle's identifier out of its Info.plist by searching the text, without parsing it as
 * XML. The file's content goes to identifierInPlist, which takes the string right after the first
 * matching key and has its entities replaced. A step that finds nothing ends the search without an
 * identifier.
 */
#include "probe/BundleInfo.h"

#include "core/base/Utf8.h"

namespace lumetry::BundleInfo {

namespace {

std::string_view skipBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    return s;
}

// The five predefined XML entities; anything else stays as written.
std::string unescape(std::string_view s)
{
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    while (!s.empty()) {
        bool replaced = false;
        if (s.front() == '&')
            for (auto [entity, c] : entities)
                if (s.starts_with(entity)) {
                    // The result isn't scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
                    out.push_back(c);
                    s.remove_prefix(entity.size());
                    replaced = true;
                    break;
                }
        if (!replaced) {
            out.push_back(s.front());
            s.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> identifierInPlist(std::string_view xml)
{
    constexpr std::string_view key = "<key>CFBundleIdentifier</key>";
    std::size_t at = xml.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    // Only blanks may stand between the key and its string; a comment or another element there
    // gives no identifier.
    std::string_view rest = skipBlanks(xml.substr(at + key.size()));
    if (!rest.starts_with("<string>")) return std::nullopt;
    // The eight characters of "<string>".
    rest.remove_prefix(8);
    std::size_t end = rest.find("</string>");
    if (end == std::string_view::npos) return std::nullopt;
    // Entities are replaced after the end tag is found, so an escaped "&lt;/string&gt;" inside the
    // value can't cut it short.
    std::string value = unescape(rest.substr(0, end));
    if (value.empty()) return std::nullopt;
    return Utf8::repaired(value);
}

std::optional<std::string> identifier(const FileSource& files, const std::string& bundlePath)
{
    std::string xml;
    if (!files.read(bundlePath + "/Contents/Info.plist", xml)) return std::nullopt;
    return identifierInPlist(xml);
}

}  // namespace lumetry::BundleInfo
