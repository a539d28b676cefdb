#include "app/live/UserDefaults.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>

namespace lumetry {
namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

}  // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = [] {
        QSettings probe(jsonFormat(), QSettings::UserScope, "Lumetry", "Lumetry");
        return new UserDefaults(probe.fileName());
    }();
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : settings_(std::make_unique<QSettings>(filePath, jsonFormat())) {}

QVariant UserDefaults::value(const QString& key) const { return settings_->value(key); }

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

void UserDefaults::remove(const QString& key)
{
    settings_->remove(key);
    settings_->sync();
}

bool UserDefaults::isBoolFalse(const QString& key) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::Bool && !v.toBool();
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : fallback;
}

QString UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

void UserDefaults::sync() { settings_->sync(); }

}  // namespace lumetry
