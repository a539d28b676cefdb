/*
 * Shows the details of the model's picked moment in a narrow side panel. Each change in the model
 * leads to refresh, which has HistoryInspectorContent work out the new content, compares it with
 * what is shown and rebuilds the widgets only if they differ. Either the prompt or the scrolling
 * column is visible, not both. The column is built afresh each time, so no pointers to its labels
 * are kept.
 */
#include "app/history/HistoryInspector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/AppIcon.h"
#include "app/kit/AppIconIdentity.h"
#include "app/kit/AppIdentityIcon.h"
#include "app/kit/Badge.h"
#include "app/kit/EmptyState.h"
#include "app/kit/Hairline.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/AppIcons.h"

namespace lumetry {

namespace {

// The box is returned without a parent; the layout the caller adds it to gives it one, and with
// that an owner.
QWidget* note(const std::string& text)
{
    auto* box = new Hairline(Hairline::top);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* label = new ThemedLabel(QString::fromStdString(text), Theme::Fonts::body(), Theme::ink2);
    label->setWordWrap(true);
    layout->addWidget(label);
    return box;
}

// Builds one titled list, a row for each app with icon, name and value. As with note, the caller's
// layout takes over the box.
QWidget* appSection(const char* title, const std::vector<HistoryInspectorContent::AppLine>& lines)
{
    auto* box = new Hairline(Hairline::top);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new MicroLabel(QString::fromUtf8(title), Theme::ink3));
    for (const HistoryInspectorContent::AppLine& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        std::optional<QString> identity;
        if (line.bundleIdentifier) identity = QString::fromStdString(*line.bundleIdentifier);
        // The result is used unchecked as an index into the palette, so the count passed in has to
        // be the palette's own size.
        const int tint = AppIconIdentity::colorIndex(line.appID, static_cast<int>(Theme::monogramPalette.size()));
        const QString name = QString::fromStdString(line.name);
        row->addWidget(new AppIdentityIcon(AppIcons::shared(), identity,
                                           name.isEmpty() ? QString() : AppIcon::monogramOf(name),
                                           Theme::monogramPalette[static_cast<std::size_t>(tint)], 24));
        auto* label = new IdentifierText(name, Theme::Fonts::body(), Theme::ink, Qt::ElideRight, false);
        // The name takes all spare width and is cut at its right end when too long; the value's
        // fixed size policy keeps the figure whole.
        row->addWidget(label, 1);
        row->addSpacing(4);
        auto* value = new ThemedLabel(QString::fromStdString(line.value), Theme::Fonts::metaMono(), Theme::ink2);
        value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(value);
        layout->addLayout(row);
    }
    return box;
}

}  // namespace

// Wraps the one calendar as a source, so both constructors share the same refresh path.
HistoryInspector::HistoryInspector(HistoryModel* model, Calendar calendar, HistoryModel::Clock now, QWidget* parent)
    : HistoryInspector(model, fixedCalendar(calendar), std::move(now), parent)
{}

HistoryInspector::HistoryInspector(HistoryModel* model, CalendarSource calendar, HistoryModel::Clock now,
                                   QWidget* parent)
    : QWidget(parent), model_(model), calendar_(std::move(calendar)), now_(std::move(now))
{
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    // The one pixel on the left stays free for the dividing line that paintEvent draws.
    layout->setContentsMargins(1, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(scroll_);
    prompt_ = new EmptyState("cursorarrow.click", QString::fromUtf8(HistoryInspectorContent::promptTitle),
                             QString::fromUtf8(HistoryInspectorContent::promptMessage), Theme::accent);
    // Hidden until refresh decides, since refresh takes a visible prompt as a sign that the
    // content is already on show.
    prompt_->hide();
    layout->addWidget(prompt_);
    // All four signals lead to the same full refresh; the comparison there makes repeated calls
    // cheap on widgets.
    for (auto signal : {&HistoryModel::dataChanged, &HistoryModel::momentChanged, &HistoryModel::resourceChanged,
                        &HistoryModel::rangeChanged})
        connect(model, signal, this, &HistoryInspector::refresh);
    refresh();
}

void HistoryInspector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::win());
    p.fillRect(QRectF(0, 0, 1, height()), Theme::line());
}

void HistoryInspector::refresh()
{
    if (!model_) return;
    HistoryInspectorContent::Content content = HistoryInspectorContent::of(*model_, now_(), calendar_());
    // Returning early leaves the present widgets in place. The second half forces the first build
    // even if the new content equals the default content_. isVisibleTo is used because isVisible
    // would be false while the panel itself is not yet shown.
    if (content == content_ && (scroll_->content() || prompt_->isVisibleTo(this))) return;
    content_ = std::move(content);

    using HistoryInspectorContent::Body;
    const bool prompt = content_.body == Body::prompt;
    prompt_->setVisible(prompt);
    scroll_->setVisible(!prompt);
    if (prompt) {
        scroll_->setContent(nullptr);
        return;
    }
    // The column is filled completely before it is handed to the scroll panel at the end, and has
    // no parent until then.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(8);
    header->addWidget(new ThemedLabel(QString::fromStdString(content_.heading), Theme::Fonts::heading(), Theme::ink));
    if (content_.badge && content_.badgeHealth) {
        auto* badgeRow = new QHBoxLayout;
        badgeRow->addWidget(new Badge(QString::fromStdString(*content_.badge), Theme::healthColor(content_.badgeHealth),
                                      Theme::healthDim(content_.badgeHealth), true, false));
        // The stretch keeps the badge at its own width on the left.
        badgeRow->addStretch(1);
        header->addLayout(badgeRow);
    }
    layout->addLayout(header);
    if (content_.body == Body::apps) {
        layout->addWidget(appSection(HistoryInspectorContent::memoryTitle, content_.memory));
        layout->addWidget(appSection(HistoryInspectorContent::cpuTitle, content_.cpu));
    }
    // Read without a check, so each body other than the prompt needs a note; a new body value has
    // to bring one.
    layout->addWidget(note(*HistoryInspectorContent::note(content_.body)));
    // Takes up the spare height, so short content stays at the top.
    layout->addStretch(1);
    scroll_->setContent(column);
}

}  // namespace lumetry

#include "moc_HistoryInspector.cpp"
