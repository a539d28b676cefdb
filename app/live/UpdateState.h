#pragma once

#include <QString>

#include <optional>

namespace lumetry {

// What the update row and the settings screen show.
struct UpdateState {
    enum class Kind { available, failed, idle, checking, upToDate };

    Kind kind = Kind::idle;
    QString version;               // available: the offered version
    std::optional<QString> notes;  // available: release notes as plain text
    QString text;                  // failed: shown unchanged

    static UpdateState available(const QString& version, std::optional<QString> notes)
    {
        return {Kind::available, version, std::move(notes), {}};
    }
    static UpdateState failed(const QString& text) { return {Kind::failed, {}, std::nullopt, text}; }
    static UpdateState idle() { return {}; }
    static UpdateState checking() { return {Kind::checking, {}, std::nullopt, {}}; }
    static UpdateState upToDate() { return {Kind::upToDate, {}, std::nullopt, {}}; }

    bool operator==(const UpdateState&) const = default;
};

}  // namespace lumetry
