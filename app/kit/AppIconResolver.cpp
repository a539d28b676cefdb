#include "app/kit/AppIconResolver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include "app/kit/PostTo.h"
#include "probe/FileSource.h"

namespace lumetry {
namespace {

// Sizes tried in order: big enough for a 28 px tile at twice the density
// first, a drawing that scales before a small picture.
const char* const sizes[] = {"64x64", "48x48", "128x128", "96x96", "256x256", "scalable", "32x32", "512x512", "24x24"};
// The side an SVG icon is drawn at.
constexpr int svgSide = 128;

bool isSvg(const QString& file)
{
    return file.endsWith(".svg", Qt::CaseInsensitive) || file.endsWith(".svgz", Qt::CaseInsensitive);
}

// An icon name is looked up as it stands, dots and all ("mini.xterm"); only
// an image file's own ending, which some entries add, is dropped.
QString withoutImageSuffix(const QString& name)
{
    for (const QLatin1String suffix :
         {QLatin1String(".png"), QLatin1String(".svg"), QLatin1String(".svgz"), QLatin1String(".xpm")})
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
            return name.chopped(suffix.size());
    return name;
}

// Whether anything of the image shows: a drawing whose shapes all failed
// would be an empty tile.
bool showsAnything(const QImage& image)
{
    if (!image.hasAlphaChannel()) return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0) return true;
    }
    return false;
}

std::optional<QImage> drawSvg(const QByteArray& drawing)
{
    QSvgRenderer renderer(drawing);
    if (!renderer.isValid()) return std::nullopt;
    QImage image(svgSide, svgSide, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty()) size = QSizeF(svgSide, svgSide);
    size.scale(svgSide, svgSide, Qt::KeepAspectRatio);
    QPainter p(&image);
    // The drawing's text is sized against the painter's font in points; the
    // application's fonts are set in pixels, which it can't scale from.
    QFont font = p.font();
    font.setPointSizeF(12);
    p.setFont(font);
    renderer.render(&p, QRectF(QPointF((svgSide - size.width()) / 2, (svgSide - size.height()) / 2), size));
    return image;
}

}  // namespace

AppIconResolver::AppIconResolver(QStringList dataDirs, EntryIcon entryIcon, QStringList themes)
    : dataDirs_(std::move(dataDirs)),
      themes_(std::move(themes)),
      entryIcon_(std::move(entryIcon)),
      worker_("lumetry-appicon", postTo(&home_), SerialWorker::AtExit::cancel)
{}

// A lookup in flight ends first; the queued ones and every answer are dropped.
AppIconResolver::~AppIconResolver() = default;

void AppIconResolver::stop() { worker_.close(); }

AppIconResolver::CacheState AppIconResolver::peek(const QString& identity) const
{
    std::lock_guard guard(lock_);
    const auto it = cache_.find(identity);
    if (it == cache_.end()) return {};
    return {true, it->second};
}

void AppIconResolver::icon(const QString& identity, QObject* context, std::function<void(std::optional<QImage>)> done)
{
    if (const CacheState state = peek(identity); state.cached) {
        done(state.icon);
        return;
    }
    QPointer<QObject> guard(context);
    worker_.run(
        [this, identity](const SerialWorker::Job&) {
            // A request queued behind one for the same identity finds its answer here.
            if (const CacheState state = peek(identity); state.cached) return state.icon;
            std::optional<QImage> answer = resolveIcon(identity);
            std::lock_guard lock(lock_);
            cache_.emplace(identity, answer);
            return answer;
        },
        // The context is checked here, on its own thread, where it goes.
        [guard, done = std::move(done)](std::optional<QImage> answer) {
            if (guard) done(std::move(answer));
        });
}

int AppIconResolver::resolutions() const { return resolutions_.load(); }

std::optional<QImage> AppIconResolver::resolveIcon(const QString& identity) const
{
    ++resolutions_;
    if (identity.isEmpty()) return std::nullopt;
    const std::optional<QString> icon = entryIcon_ ? entryIcon_(identity) : std::nullopt;
    if (!icon || icon->isEmpty()) return std::nullopt;
    const auto file = QFileInfo(*icon).isAbsolute() ? icon : iconFile(*icon);
    if (!file) return std::nullopt;
    return realIcon(*file);
}

std::optional<QString> AppIconResolver::iconFile(const QString& iconName) const
{
    const QString name = withoutImageSuffix(iconName);
    // A name is a plain file name in a theme, never a path.
    if (name.isEmpty() || name.contains('/') || name.startsWith('.')) return std::nullopt;
    QStringList themes = themes_;
    for (const char* fallback : {"hicolor", "Adwaita"})
        if (!themes.contains(fallback)) themes.append(fallback);
    for (const QString& theme : themes) {
        // A theme name is a folder name, never a path.
        if (theme.isEmpty() || theme.contains('/') || theme.startsWith('.')) continue;
        for (const char* size : sizes) {
            for (const char* context : {"apps", "mimetypes"}) {
                for (const QString& dir : dataDirs_) {
                    const QString stem = QString("%1/icons/%2/%3/%4/%5").arg(dir, theme, size, context, name);
                    for (const char* ext : {".png", ".svg", ".xpm"}) {
                        if (QFileInfo(stem + ext).isFile()) return stem + ext;
                    }
                }
            }
        }
    }
    for (const QString& dir : dataDirs_) {
        for (const char* ext : {".png", ".svg", ".xpm"}) {
            const QString path = dir + "/pixmaps/" + name + ext;
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return std::nullopt;
}

std::optional<QImage> AppIconResolver::readIcon(const QString& file)
{
    // Read as the user's other files are, leaving its access time as it was;
    // Qt reading it by name would mark it used.
    std::string bytes;
    if (!FileSource().read(QFile::encodeName(file).toStdString(), bytes)) return std::nullopt;
    const QByteArray data = QByteArray::fromStdString(bytes);
    std::optional<QImage> image;
    if (isSvg(file)) {
        image = drawSvg(data);
    } else if (QImage read = QImage::fromData(data); !read.isNull()) {
        image = std::move(read);
    }
    if (image && !showsAnything(*image)) return std::nullopt;
    return image;
}

std::optional<QImage> AppIconResolver::realIcon(const QString& file) const
{
    const std::optional<QImage> read = readIcon(file);
    if (!read) return std::nullopt;
    const QImage& image = *read;
    const QByteArray print = fingerprint(image, 32);
    if (print.isEmpty()) return image;
    const auto& generic = genericFingerprint();
    if (!generic) return image;
    if (*generic == print) return std::nullopt;
    return image;
}

const std::optional<QByteArray>& AppIconResolver::genericFingerprint() const
{
    std::call_once(genericOnce_, [this] {
        const auto file = iconFile("application-x-executable");
        if (!file) return;
        const std::optional<QImage> image = readIcon(*file);
        if (!image) return;
        const QByteArray print = fingerprint(*image, 32);
        if (!print.isEmpty()) generic_ = print;
    });
    return generic_;
}

QByteArray AppIconResolver::fingerprint(const QImage& image, int side)
{
    if (image.isNull() || side <= 0) return {};
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return {};
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, side, side), image);
    }
    return QByteArray(reinterpret_cast<const char*>(canvas.constBits()), canvas.sizeInBytes());
}

}  // namespace lumetry
