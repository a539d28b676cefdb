/*
 * Keeps the inspector in step with the selected app while rebuilding as little as possible. New
 * readings, verdicts and quitter changes are gathered into one refresh on the next turn of the
 * event loop, while selection and search changes refresh at once. refresh() resolves the app to
 * show, makes its InspectorContent and compares it with shown_: it then does nothing, sets new
 * texts in the labels of values_, or builds the whole content again. shown_, showsEmpty_ and
 * values_ describe what the scroll panel holds and must change together with it.
 */
#include "app/monitor/InspectorPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/Badge.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/Hairline.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WordBreaks.h"
#include "app/live/LiveModel.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/InspectorContent.h"
#include "app/monitor/MonitorText.h"
#include "app/section/ShellState.h"

namespace lumetry {
namespace {

// The same blocks and sections, whatever their figures.
bool sameShape(const InspectorContent& a, const InspectorContent& b)
{
    // Section values are left out, as they are the one thing refresh() can change in place. Any
    // other difference needs other widgets or touches ones that values_ does not hold.
    if (a.badge != b.badge || a.name != b.name || a.detail != b.detail || a.refusal != b.refusal ||
        a.quitting != b.quitting || a.outcome != b.outcome || a.sections.size() != b.sections.size())
        return false;
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        // Equal counts are not enough: an app that loses its folder and gains an explanation still
        // has five sections, but the fourth has another title and font.
        if (a.sections[i].title != b.sections[i].title || a.sections[i].mono != b.sections[i].mono) return false;
    }
    return true;
}

ThemedLabel* wrappedLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    auto* label = new ThemedLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

// `text` as a wrapping line of the panel shows it in `font`: a word wider than
// the panel's text (a long program name) breaks where it must, where it would
// stick out past the panel and widen it. A path is left as it is, to be copied
// whole; it breaks at its slashes.
QString fitted(const std::string& text, const QFont& font, const QWidget& panel)
{
    // The scroll bar's width is always taken off, so the text still fits when a bar appears. With
    // a bar of 12 px the text gets 268 - 1 - 32 - 12 = 223.
    const int scrollBar = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &panel);
    return breakWideWords(QString::fromStdString(text), QFontMetrics(font),
                          InspectorPanel::width - 1 - 2 * InspectorPanel::padding - scrollBar);
}

}  // namespace

InspectorPanel::InspectorPanel(LiveModel& live, ShellState& shell, AppQuitter& quitter, QWidget* parent)
    : QWidget(parent), live_(live), shell_(&shell), quitter_(quitter)
{
    // This is the class constant, which hides QWidget::width().
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);  // the leading rule
    scroll_ = new ScrollPanel(Qt::Vertical, true, true, Qt::AlignTop | Qt::AlignLeft, this);
    column->addWidget(scroll_);
    connect(&live_, &LiveModel::snapshotChanged, this, &InspectorPanel::scheduleRefresh);
    connect(&live_, &LiveModel::verdictChanged, this, &InspectorPanel::scheduleRefresh);
    connect(&shell, &ShellState::selectedAppIDChanged, this, &InspectorPanel::refresh);
    // The details follow the list: an app the search hides is not explained.
    connect(&shell, &ShellState::searchTextChanged, this, &InspectorPanel::refresh);
    connect(&quitter_, &AppQuitter::changed, this, &InspectorPanel::scheduleRefresh);
    refresh();
}

void InspectorPanel::scheduleRefresh()
{
    // Signals that arrive before the timer fires share its refresh, so a new snapshot and its
    // verdict cost one pass.
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a change signalled during refresh() queues another pass instead
        // of being lost.
        queued_ = false;
        refresh();
    });
}

void InspectorPanel::refresh()
{
    const std::optional<Snapshot>& snapshot = live_.snapshot();
    // shell_ is a guarded pointer: once the shell state is gone, the panel goes on with no
    // selection and an empty search.
    const std::optional<std::string> id =
        MonitorText::shownSelection(snapshot, live_.verdict(), shell_ ? shell_->selectedAppID() : std::nullopt,
                                    shell_ ? shell_->searchText().toStdString() : std::string());
    const std::optional<AppUsage> app = snapshot && id ? snapshot->app(*id) : std::nullopt;
    if (!app) {
        // Keeps the empty state from being built again with every reading.
        if (showsEmpty_) return;
        showsEmpty_ = true;
        // The labels belong to the content about to be replaced, so the pointers go first. With
        // shown_ reset as well, picking even the same app again builds everything anew.
        values_.clear();
        shown_.reset();
        scroll_->setContent(new EmptyState("cursorarrow.click", "Pick an app",
                                           "Select an app to see what it is and what would help.", Theme::accent));
        return;
    }
    std::optional<AppRole> role = live_.verdict() ? live_.verdict()->role(app->id) : std::nullopt;
    const InspectorContent c = InspectorContent::make(*app, *snapshot, role ? std::optional(role->text) : std::nullopt,
                                                      role ? std::optional(role->health) : std::nullopt, quitter_);
    // The ID is compared too because the content does not hold it: two apps with the same name and
    // figures would otherwise pass for one, and the buttons would keep the wrong target.
    if (shown_ && shown_->first == app->id && shown_->second == c) return;
    const bool sameApp = shown_ && shown_->first == app->id;
    // The size check guards the indexing of values_ below. This path leaves the widgets, and with
    // them the focus and the scroll position, alone.
    if (sameApp && sameShape(shown_->second, c) && values_.size() == c.sections.size()) {
        // Only figures changed: new texts in the labels that show them.
        for (std::size_t i = 0; i < c.sections.size(); ++i) {
            // Labels whose text is unchanged are not touched, so text the user has selected in
            // them stays selected.
            if (c.sections[i].value != shown_->second.sections[i].value)
                values_[i]->setText(c.sections[i].mono ? QString::fromStdString(c.sections[i].value)
                                                       : fitted(c.sections[i].value, values_[i]->font(), *this));
        }
        shown_->second = c;
        return;
    }
    const int scroll = scroll_->verticalScrollBar()->value();
    // The keyboard stays on its button when the content is built again; the
    // old content going would move it on to the next control of the window.
    QWidget* focused = QApplication::focusWidget();
    // The name is kept rather than the pointer, as the button does not outlive the old content. A
    // focused widget without an object name gives an empty string and is not restored.
    const QString focusedName = focused && scroll_->isAncestorOf(focused) ? focused->objectName() : QString();
    shown_ = std::pair{app->id, c};
    showsEmpty_ = false;

    values_.clear();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(padding, 16, padding, 16);
    header->setSpacing(6);
    if (c.badge) {
        header->addWidget(new Badge(QString::fromStdString(c.badge->text), Theme::healthColor(c.badge->health),
                                    Theme::healthDim(c.badge->health), false, false, content),
                          0, Qt::AlignLeft);
    }
    header->addWidget(
        wrappedLabel(fitted(c.name, Theme::Fonts::heading(), *this), Theme::Fonts::heading(), Theme::ink, content));
    header->addWidget(new IdentifierText(QString::fromStdString(c.detail), Theme::Fonts::metaMono(), Theme::ink2,
                                         Qt::ElideMiddle, false, std::nullopt, content));
    column->addLayout(header);

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(padding, 0, padding, 14);
    actions->setSpacing(8);
    // A refusal takes the place of both buttons, so no click can reach the quitter from here.
    if (c.refusal) {
        actions->addWidget(wrappedLabel(fitted(*c.refusal, Theme::Fonts::micro(), *this), Theme::Fonts::micro(),
                                        Theme::ink2, content));
    } else {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* quit = new FilledCompactButton(c.quitting ? "Quitting…" : "Quit", content);
        auto* force = new SecondaryCompactButton("Force quit", content);
        quit->setObjectName("quit");
        force->setObjectName("forceQuit");
        quit->setEnabled(!c.quitting);
        force->setEnabled(!c.quitting);
        // Only the figures may have changed since this was built: the quitter
        // takes the app from the newest reading at the click.
        const AppUsage target = *app;
        const AppQuitter::Reading current = AppQuitter::readingOf(live_);
        // The two handlers differ only in the flag, which is true for a forced quit.
        connect(quit, &QAbstractButton::clicked, this,
                [this, target, current] { quitter_.confirmAndQuit(target, false, current); });
        connect(force, &QAbstractButton::clicked, this,
                [this, target, current] { quitter_.confirmAndQuit(target, true, current); });
        buttons->addWidget(quit);
        buttons->addWidget(force);
        buttons->addStretch(1);
        actions->addLayout(buttons);
    }
    if (c.outcome) {
        actions->addWidget(wrappedLabel(fitted(c.outcome->message, Theme::Fonts::micro(), *this), Theme::Fonts::micro(),
                                        c.outcome->offerForce ? Theme::amber : Theme::ink2, content));
    }
    column->addLayout(actions);

    for (const InspectorContent::Section& s : c.sections) {
        auto* section = new Hairline(Hairline::top, content);
        auto* box = new QVBoxLayout(section);
        box->setContentsMargins(padding, 12, padding, 12);
        box->setSpacing(4);
        box->addWidget(new MicroLabel(QString::fromStdString(s.title), Theme::ink3, section));
        auto* value =
            s.mono
                ? wrappedLabel(QString::fromStdString(s.value), Theme::Fonts::metaMono(), Theme::ink, section)
                : wrappedLabel(fitted(s.value, Theme::Fonts::body(), *this), Theme::Fonts::body(), Theme::ink, section);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->addWidget(value);
        // Pushed in the order of c.sections, so values_[i] shows sections[i]; the path that only
        // sets texts relies on it.
        values_.push_back(value);
        column->addWidget(section);
    }
    column->addStretch(1);
    scroll_->setContent(content);
    if (!focusedName.isEmpty()) {
        // The button may be missing, when a refusal has replaced it, or disabled while the app is
        // quitting; the focus is then not put back.
        if (auto* again = content->findChild<QWidget*>(focusedName); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
    // A scroll position belongs to one app's content, so it is not carried over to another.
    if (sameApp) {
        // The new content is laid out on the next turn; keep the place the user scrolled to.
        QPointer<ScrollPanel> panel = scroll_;
        // The guarded pointer covers a scroll panel destroyed before the timer fires. setValue()
        // clamps to the new range, so content that became shorter ends up at its bottom.
        QTimer::singleShot(0, this, [panel, scroll] {
            if (panel) panel->verticalScrollBar()->setValue(scroll);
        });
    }
}

void InspectorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::win());
    // The rule is drawn in the 1 px left margin of the layout; without that margin the scroll
    // panel would cover it.
    Hairline::paint(p, rect(), Hairline::leading);
}

}  // namespace lumetry

#include "moc_InspectorPanel.cpp"
