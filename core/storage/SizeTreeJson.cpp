/*
 * Turns a size tree into JSON and back. `encode` writes a node and its children by recursion,
 * while both `decode` overloads go through one template that walks the JSON with its own stack.
 * Each node is read by small typed readers that throw SizeTreeDecodeError on a missing key or a
 * wrong type, so a bad node fails the whole read rather than giving a partial tree. Sizes and the
 * order of children are taken as stored, not recomputed.
 */
#include "core/storage/SizeTreeJson.h"

#include <limits>

#include "core/base/Utf8.h"

namespace lumetry::SizeTreeJson {
namespace {

// A key present with null counts as found here; the type checks in the callers then refuse it.
template <typename Json>
const Json& required(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end()) throw SizeTreeDecodeError(std::string("missing \"") + key + "\"");
    return *found;
}

template <typename Json>
std::string text(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_string()) throw SizeTreeDecodeError(std::string("\"") + key + "\" is not a string");
    return value.template get<std::string>();
}

template <typename Json>
bool flag(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_boolean()) throw SizeTreeDecodeError(std::string("\"") + key + "\" is not true or false");
    return value.template get<bool>();
}

// Whole numbers only, read as integers (a fraction or exponent is refused).
template <typename Json>
std::uint64_t unsignedNumber(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (value.is_number_unsigned()) return value.template get<std::uint64_t>();
    // The JSON library marks a number as signed when it was built from a signed integer, so a
    // non-negative one is accepted too; a negative one falls through to the error.
    if (value.is_number_integer() && value.template get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.template get<std::int64_t>());
    }
    throw SizeTreeDecodeError(std::string("\"") + key + "\" is not an unsigned whole number");
}

template <typename Json>
std::int64_t signedNumber(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    // Unsigned comes first because `is_number_integer` is true for unsigned values as well, and
    // reading a large one as signed would change it: 9223372036854775808 is one past the maximum
    // and ends in the error below.
    if (value.is_number_unsigned()) {
        const auto n = value.template get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(n);
        }
    } else if (value.is_number_integer()) {
        return value.template get<std::int64_t>();
    }
    throw SizeTreeDecodeError(std::string("\"") + key + "\" is not a signed whole number");
}

constexpr char hexDigits[] = "0123456789abcdef";

std::string hex(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    // The byte must be unsigned: as a signed char, 0xe9 would be negative and index outside the
    // digits. Here it splits into 14 and 9, giving "e9".
    for (const unsigned char c : bytes) {
        text += hexDigits[c >> 4];
        text += hexDigits[c & 15];
    }
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A name or path that isn't UTF-8 is written as text with replacement marks
// and, beside it, as its exact bytes in hex, which win on reading: removals
// from a saved scan reach the very file that was scanned.
template <typename Json>
std::string bytesOr(const Json& object, const char* key, const char* bytesKey)
{
    const auto found = object.find(bytesKey);
    // Without the hex form the plain text is the value; with it, the text key isn't even read.
    if (found == object.end() || found->is_null()) return text(object, key);
    if (!found->is_string()) throw SizeTreeDecodeError(std::string("\"") + bytesKey + "\" is not a string");
    const std::string digits = found->template get<std::string>();
    if (digits.size() % 2 != 0) throw SizeTreeDecodeError(std::string("\"") + bytesKey + "\" is not hex");
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0) throw SizeTreeDecodeError(std::string("\"") + bytesKey + "\" is not hex");
        // The digits "e9" give 14 * 16 + 9 = 233, the byte `hex` started from.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// Every field but the children, which the caller reads one by one.
template <typename Json>
SizeNode decodeFields(const Json& value)
{
    if (!value.is_object()) throw SizeTreeDecodeError("a node is not an object");
    SizeNode node{.name = bytesOr(value, "name", "nameBytes"),
                  .path = bytesOr(value, "path", "pathBytes"),
                  .bytes = unsignedNumber(value, "bytes"),
                  .isDirectory = flag(value, "isDirectory"),
                  .restBytes = unsignedNumber(value, "restBytes"),
                  .restCount = signedNumber(value, "restCount"),
                  .isLocked = flag(value, "isLocked")};

    if (const auto used = value.find("lastUsed"); used != value.end() && !used->is_null()) {
        if (!used->is_number()) throw SizeTreeDecodeError("\"lastUsed\" is not a number");
        node.lastUsed = Date::fromSecondsSinceReferenceDate(used->template get<double>());
    }

    const std::string category = text(value, "category");
    const std::optional<StorageCategory> known = fromRaw<StorageCategory>(category);
    // An unknown name stops the read instead of quietly becoming `StorageCategory::other`, the
    // field's default.
    if (!known) throw SizeTreeDecodeError("unknown category \"" + category + "\"");
    node.category = *known;

    // Missing or null leaves the field unset, while an empty array gives an empty list, so the two
    // stay distinct.
    if (const auto markers = value.find("markers"); markers != value.end() && !markers->is_null()) {
        if (!markers->is_array()) throw SizeTreeDecodeError("\"markers\" is not an array");
        std::vector<std::string> names;
        for (const Json& marker : *markers) {
            if (!marker.is_string()) throw SizeTreeDecodeError("a marker is not a string");
            names.push_back(marker.template get<std::string>());
        }
        node.markers = std::move(names);
    }

    const auto present = [&](const char* key) {
        const auto found = value.find(key);
        return found != value.end() && !found->is_null();
    };
    // Either key is enough to enter, and then both are required, so half an identity is an error.
    if (present("device") || present("inode")) {
        ItemIdentity identity{.device = unsignedNumber(value, "device"), .inode = unsignedNumber(value, "inode")};
        // A birth has one source, so the two keys exclude each other; with neither, `birth` keeps
        // its default.
        if (present("birthTime") && present("generation")) {
            throw SizeTreeDecodeError("both \"birthTime\" and \"generation\"");
        }
        if (present("birthTime")) {
            identity.birth = {.source = InodeBirth::Source::time, .value = unsignedNumber(value, "birthTime")};
        } else if (present("generation")) {
            identity.birth = {.source = InodeBirth::Source::generation, .value = unsignedNumber(value, "generation")};
        }
        node.identity = identity;
    } else if (present("birthTime") || present("generation")) {
        throw SizeTreeDecodeError("a birth without \"device\" and \"inode\"");
    }
    return node;
}

// Depth first with an explicit stack, so a deep file costs heap, not stack.
template <typename Json>
SizeNode decodeTree(const Json& root)
{
    // One open node per level, with the index of its next child to read. The pointer leads into
    // the caller's JSON, which must stay unchanged during the walk.
    struct Frame {
        const Json* children;
        std::size_t next;
        SizeNode node;
    };
    const auto open = [](const Json& value) {
        SizeNode node = decodeFields(value);
        const Json& children = required(value, "children");
        if (!children.is_array()) throw SizeTreeDecodeError("\"children\" is not an array");
        node.children.reserve(children.size());
        return Frame{&children, 0, std::move(node)};
    };
    std::vector<Frame> stack;
    stack.push_back(open(root));
    while (true) {
        // Good only until the stack changes: the push below may move the frames, and the pop ends
        // this one.
        Frame& top = stack.back();
        if (top.next < top.children->size()) {
            const Json& child = (*top.children)[top.next++];
            // The stack holds the child's ancestors, root included, so a tree has at most
            // `maxDepth` levels; if that were 3, a great-grandchild of the root would be refused.
            if (stack.size() >= static_cast<std::size_t>(maxDepth)) {
                throw SizeTreeDecodeError("the tree is nested too deeply");
            }
            stack.push_back(open(child));
            continue;
        }
        SizeNode done = std::move(top.node);
        stack.pop_back();
        if (stack.empty()) return done;
        // A node joins its parent only once its own children are complete, since a node in the
        // list can no longer be changed.
        stack.back().node.children.push_back(std::move(done));
    }
}

}  // namespace

nlohmann::ordered_json encode(const SizeNode& node)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["name"] = node.name;
    object["path"] = node.path;
    object["bytes"] = node.bytes;
    object["isDirectory"] = node.isDirectory;
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const SizeNode& child : node.children) children.push_back(encode(child));
    object["children"] = std::move(children);
    object["restBytes"] = node.restBytes;
    object["restCount"] = node.restCount;
    object["isLocked"] = node.isLocked;
    // Unset optional fields are left out, which the reader treats the same as null.
    if (node.lastUsed) object["lastUsed"] = node.lastUsed->secondsSinceReferenceDate();
    object["category"] = std::string(rawValue(node.category));
    if (node.markers) object["markers"] = *node.markers;
    if (node.identity) {
        object["device"] = node.identity->device;
        object["inode"] = node.identity->inode;
        switch (node.identity->birth.source) {
            case InodeBirth::Source::time: object["birthTime"] = node.identity->birth.value; break;
            case InodeBirth::Source::generation: object["generation"] = node.identity->birth.value; break;
            case InodeBirth::Source::none: break;
        }
    }
    // The raw bytes set above are replaced under the same key, which keeps its place in the
    // ordered object. JSON text must be valid UTF-8, and the library by default throws when asked
    // to write anything else.
    if (!Utf8::isValid(node.name)) {
        object["name"] = Utf8::repaired(node.name);
        object["nameBytes"] = hex(node.name);
    }
    if (!Utf8::isValid(node.path)) {
        object["path"] = Utf8::repaired(node.path);
        object["pathBytes"] = hex(node.path);
    }
    return object;
}

SizeNode decode(const nlohmann::json& value) { return decodeTree(value); }
SizeNode decode(const nlohmann::ordered_json& value) { return decodeTree(value); }

}  // namespace lumetry::SizeTreeJson
