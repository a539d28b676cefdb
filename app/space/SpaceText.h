#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/space/RemovalModel.h"
#include "core/base/Date.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// The texts the disk-space views show. Names come from the disk as bytes:
// they are shown as plain text, with a replacement character for bytes that
// are not UTF-8, while every action keeps the bytes. The short texts about one
// scanned item are shared by the rings, their tooltip, the folder rows and the
// details panel, so that every view words the same item the same way.
namespace SpaceText {

QString text(std::string_view utf8);
// A name or path from the disk, or a text holding one, as shown: a control
// character or line separator (a line break in a file name) shows as "?", so
// the name stays on its one line (PrintableText).
QString shown(std::string_view utf8);
// The name shown for a node: an installed app's name for a folder named
// after its id (three or more dot-separated parts), else the stored name.
QString displayName(const SizeNode& node);
// For menu entries: "&" stays an ampersand, never a keyboard accelerator.
QString menuText(const QString& text);
// For tooltips: always plain, whatever the text looks like.
QString tooltip(const QString& text);

// "file://" and the path's own bytes, percent-encoded.
QByteArray fileUri(std::string_view path);
// Shows the item in the desktop's file manager (selected where it can),
// else opens the folder that holds it. The answer is not awaited.
void reveal(const std::string& path);

// The short texts about one item: plain text in, plain text out.

// "Private folder", "Project", a file kind, or the category's title.
std::string kind(const SizeNode& node);

// The part's share of the whole: "" for an empty whole, "under 1%", else "N%".
std::string share(std::uint64_t part, std::uint64_t whole);

// One sentence about what the item is for, without a closing full stop.
std::string explanation(const SizeNode& node, std::string_view home);

// "not known", "just now" or "<duration> ago", measured at `now`.
std::string lastUsed(const SizeNode& node, Date now);
// "Last used …", as the list, the details and the rings' card say it.
std::string lastUsedLine(const SizeNode& node, Date now);
// The first moment after `now` at which lastUsed reads otherwise, or none
// where it never will.
std::optional<Date> lastUsedChangesAt(const SizeNode& node, Date now);

// "Plus N small items under 1 MB, <size> together".
std::string smallItems(const SizeNode& node);

// A size as the disk screens say it, where one under a megabyte is "less
// than 1 MB": "0 MB" only for nothing.
std::string amount(std::uint64_t bytes);

// Where `item` lies relative to `folder`: "in this folder", "in a/b" or "in /full/parent".
std::string location(const SizeNode& item, const SizeNode& folder);
// The same place without "in ": "this folder", "a/b" or "/full/parent".
std::string place(const SizeNode& item, const SizeNode& folder);

// An item a move to the Trash refused or failed on, and why: "tool wasn't
// deleted. <reason>", as the tray's results and the details say it.
std::string notDeleted(std::string_view path, std::string_view reason);

// Why the item the user last acted on was left alone, and where its
// measure again stands: "tool was left alone. <reason>. …" when it was
// ticked, "tool wasn't deleted. <reason>. …" when the move refused it.
std::string leftAlone(const RemovalModel::Notice& notice);

// A name of three or more non-empty dot-separated parts reads as an app id.
bool looksLikeAppID(std::string_view name);

}  // namespace SpaceText
}  // namespace lumetry
