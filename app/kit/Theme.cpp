/*
 * Holds the scheme in force and turns dark and light colour pairs into the QColor that fits it,
 * besides building the fonts and the palette for standard widgets. A call on a Color reads the
 * scheme at that moment, so a stored QColor keeps the old one after a change. setScheme switches
 * the whole application and announces it, while ScopedScheme switches for a scope and puts the
 * previous state back. The scheme is a single variable without a lock, which both of them write.
 */
#include "app/kit/Theme.h"

#include "app/kit/SchemeSignal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace lumetry::Theme {
namespace {

Scheme current = Scheme::light;

QColor fromRgb(std::uint32_t value, double alpha)
{
    // 0x1A212C comes apart as 26, 33 and 44.
    QColor c(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    c.setAlphaF(float(alpha));
    return c;
}

// Standard widgets get the palette of the scheme; our own widgets resolve at paint.
void applyPalette(Scheme scheme)
{
    // Without a QApplication there is no palette to set; install() later builds one from
    // `current`.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->setPalette(palette(scheme));
    // Tooltips keep a palette of their own that a later change of the
    // application's palette does not always reach.
    QToolTip::setPalette(palette(scheme));
}

void registerFamilies()
{
    // The pinned families fall back to DejaVu for characters they lack.
    QFont::insertSubstitutions(sansFamily, {fallbackSansFamily});
    QFont::insertSubstitutions(monoFamily, {fallbackMonoFamily, fallbackSansFamily});
}

}  // namespace

QColor Color::resolve(Scheme scheme) const
{
    return scheme == Scheme::dark ? fromRgb(dark, darkAlpha) : fromRgb(light, lightAlpha);
}

QColor Color::operator()() const { return resolve(current); }

QColor Color::withOpacity(double opacity) const
{
    QColor c = resolve(current);
    // Multiplied, not replaced, so a colour already translucent stays so: `line` in the dark at
    // 0.5 goes from 0.14 to 0.07.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

Scheme scheme() { return current; }

void setScheme(Scheme scheme)
{
    if (scheme == current) return;
    // Set before the repaints and the signal, as both lead to code that resolves colours under
    // `current`.
    current = scheme;
    applyPalette(scheme);
    for (QWidget* w : QApplication::allWidgets()) w->update();
    emit SchemeSignal::shared().schemeChanged();
}

// Both members take the old state before the body overwrites it. Scopes may nest, as each puts
// back what it found, innermost first.
ScopedScheme::ScopedScheme(Scheme scheme) : previous_(current), previousPalette_(QApplication::palette())
{
    current = scheme;
    applyPalette(scheme);
}

ScopedScheme::~ScopedScheme()
{
    current = previous_;
    // The application may have ended before the scope does; then only the scheme is restored.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setPalette(previousPalette_);
        QToolTip::setPalette(previousPalette_);
    }
}

namespace {

QFont pinnedFont(double pixelSize, QFont::Weight weight = QFont::Normal, bool mono = false)
{
    QFont f(mono ? monoFamily : sansFamily);
    // A pixel size must be above zero: mark(28) gives 12.88, rounded to 13, while mark(0) would
    // give 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    f.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
    f.setFixedPitch(mono);
    f.setKerning(true);
    return f;
}

QFont tracked(QFont f, double spacing)
{
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

}  // namespace

namespace Fonts {
QFont rowTitle() { return pinnedFont(14, QFont::DemiBold); }
QFont body() { return pinnedFont(13); }
QFont micro() { return pinnedFont(11); }
QFont badge() { return pinnedFont(12, QFont::Medium); }
QFont metaMono() { return pinnedFont(12, QFont::Normal, true); }
QFont kpiNum() { return pinnedFont(26, QFont::DemiBold); }
QFont bodyStrong() { return pinnedFont(13, QFont::DemiBold); }
QFont title() { return pinnedFont(20, QFont::DemiBold); }
QFont heading() { return pinnedFont(16, QFont::DemiBold); }
QFont figure() { return pinnedFont(15, QFont::DemiBold); }
QFont bodyMono() { return pinnedFont(13, QFont::Normal, true); }
QFont microMono() { return pinnedFont(11, QFont::Normal, true); }
QFont axisMono() { return pinnedFont(10, QFont::Normal, true); }
QFont caption() { return tracked(pinnedFont(11, QFont::Medium, true), 1.2); }
QFont columnCaption() { return tracked(pinnedFont(10, QFont::Medium, true), 1); }
QFont mark(double height) { return pinnedFont(0.46 * height, QFont::Bold); }
}  // namespace Fonts

namespace {

const Color& byHealth(Health health, const Color& ok, const Color& strain, const Color& problem)
{
    switch (health) {
        case Health::ok: return ok;
        case Health::strain: return strain;
        case Health::problem: return problem;
    }
    // Ends the function for a value that matches no case.
    return ok;
}

}  // namespace

// May hand back `none` itself, so a temporary passed for it must outlive the use of the returned
// reference.
const Color& healthColor(std::optional<Health> health, const Color& none)
{
    return health ? byHealth(*health, teal, amber, coral) : none;
}

const Color& healthDim(std::optional<Health> health, const Color& none)
{
    return health ? byHealth(*health, tealDim, amberDim, coralDim) : none;
}

QPalette palette(Scheme scheme)
{
    QPalette p;
    const auto set = [&](QPalette::ColorRole role, const Color& c) { p.setColor(role, c.resolve(scheme)); };
    set(QPalette::Window, win);
    set(QPalette::WindowText, ink);
    set(QPalette::Base, win);
    set(QPalette::AlternateBase, bar);
    set(QPalette::ToolTipBase, bar);
    set(QPalette::ToolTipText, ink);
    set(QPalette::PlaceholderText, ink3);
    set(QPalette::Text, ink);
    set(QPalette::Button, panel);
    set(QPalette::ButtonText, ink);
    set(QPalette::BrightText, white);
    set(QPalette::Highlight, accent);
    set(QPalette::HighlightedText, accentInk);
    set(QPalette::Link, accent);
    set(QPalette::Mid, panel2);
    set(QPalette::Midlight, panel);
    set(QPalette::Dark, panel2);
    set(QPalette::Shadow, line2);
    set(QPalette::Light, bar);
    // setColor without a group fills the disabled group too, so the disabled text colour has to be
    // written after the roles above.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, ink3.resolve(scheme));
    }
    return p;
}

void install(QApplication& app)
{
    registerFamilies();
    // create() gives null when the style is missing, and the style in use then stays. setStyle
    // takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    QApplication::setFont(Fonts::body());
    app.setPalette(palette(current));
    QToolTip::setPalette(palette(current));
}

}  // namespace lumetry::Theme
