#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include "core/storage/SizeNode.h"

namespace lumetry {

// Turning disk names and paths into what the widgets show. Names come from
// the disk as bytes: they are shown as plain text, with a replacement
// character for bytes that are not UTF-8, while every action keeps the bytes.
namespace SpaceText {

QString text(std::string_view utf8);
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

}  // namespace SpaceText
}  // namespace lumetry
