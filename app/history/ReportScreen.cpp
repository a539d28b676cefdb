#include "app/history/ReportScreen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/GlyphLabel.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/TagPill.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "core/base/Format.h"

namespace lumetry {

namespace {

// The slow time of one resource: a coral and an amber segment, each at least
// 2 px when there is any, scaled to the card's longest time.
class SlowBar : public QWidget {
public:
    SlowBar(SlowTime slow, double longest) : slow_(slow), longest_(longest)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        p.setClipPath(clip);
        const double scale = longest_ > 0 ? width() / longest_ : 0;
        const double red = slow_.problem > 0 ? std::max(2.0, slow_.problem * scale) : 0;
        const double amber = slow_.strain > 0 ? std::max(2.0, slow_.strain * scale) : 0;
        p.fillRect(QRectF(0, 0, red, height()), Theme::coral());
        p.fillRect(QRectF(red, 0, amber, height()), Theme::amber());
    }

private:
    SlowTime slow_;
    double longest_;
};

// A cause's share of the longest cause.
class CauseBar : public QWidget {
public:
    explicit CauseBar(double share) : share_(share)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::coral());
        p.drawRoundedRect(QRectF(0, 0, width() * share_, height()), 3, 3);
    }

private:
    double share_;
};

class Circle : public QWidget {
public:
    explicit Circle(Theme::Color color) : color_(color) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_());
        p.drawEllipse(QRectF(rect()));
    }

private:
    Theme::Color color_;
};

QFont monospaced(double size) { return Theme::font(size, QFont::Normal, true); }

Card* card(double spacing)
{
    auto* c = new Card(16, Theme::bar);
    c->layout()->setSpacing(static_cast<int>(spacing));
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    return c;
}

QLayout* figure(const std::string& value, const char* label, const Theme::Color& color)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(new Circle(color), 0, Qt::AlignVCenter);
    row->addWidget(new ThemedLabel(QString::fromStdString(value), monospaced(12), Theme::ink));
    row->addWidget(new ThemedLabel(QString::fromUtf8(label), Theme::Fonts::micro(), Theme::ink2));
    return row;
}

QWidget* periodCard(const char* heading, const PeriodSummary& period)
{
    Card* c = card(12);
    c->layout()->addWidget(new SectionHeader(QString::fromUtf8(heading)));
    double longest = 0;
    for (Resource r : allCases<Resource>) longest = std::max(longest, ReportText::slowSeconds(period, r));
    for (Resource r : allCases<Resource>) {
        const auto found = period.slow.find(r);
        const SlowTime slow = found == period.slow.end() ? SlowTime{} : found->second;
        auto* box = new QVBoxLayout;
        box->setSpacing(5);
        auto* line = new QHBoxLayout;
        line->addWidget(
            new ThemedLabel(QString::fromStdString(std::string(title(r))), Theme::Fonts::body(), Theme::ink));
        line->addStretch(1);
        line->addSpacing(8);
        if (slow.strain + slow.problem == 0) {
            line->addWidget(new ThemedLabel(QStringLiteral("Nothing slow"), Theme::Fonts::micro(), Theme::ink3));
        } else {
            auto* figures = new QHBoxLayout;
            figures->setSpacing(12);
            if (slow.problem > 0)
                figures->addLayout(figure(Format::elapsed(slow.problem), "slowing your computer", Theme::coral));
            if (slow.strain > 0) figures->addLayout(figure(Format::elapsed(slow.strain), "getting busy", Theme::amber));
            line->addLayout(figures);
        }
        box->addLayout(line);
        if (slow.strain + slow.problem > 0) box->addWidget(new SlowBar(slow, longest));
        c->layout()->addLayout(box);
    }
    return c;
}

QWidget* causesCard(const PeriodSummary& week)
{
    Card* c = card(12);
    c->layout()->addWidget(
        new SectionHeader(QStringLiteral("What slowed your computer most"), QStringLiteral("Last 7 days")));
    if (week.causes.empty()) {
        c->layout()->addWidget(
            new ThemedLabel(QStringLiteral("Nothing has slowed your computer yet"), Theme::Fonts::body(), Theme::ink2));
        return c;
    }
    const double first = week.causes.front().seconds;
    for (const CauseTotal& cause : week.causes) {
        auto* box = new QVBoxLayout;
        box->setSpacing(5);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new IdentifierText(QString::fromStdString(cause.name), Theme::Fonts::body(), Theme::ink,
                                           Qt::ElideRight, false),
                        0);
        line->addWidget(
            new TagPill(QString::fromStdString(std::string(title(cause.resource))), Theme::ink2, Theme::panel2));
        line->addStretch(1);
        line->addSpacing(8);
        line->addWidget(
            new ThemedLabel(QString::fromStdString(Format::elapsed(cause.seconds)), monospaced(12), Theme::ink2));
        box->addLayout(line);
        box->addWidget(new CauseBar(first > 0 ? cause.seconds / first : 0));
        c->layout()->addLayout(box);
    }
    return c;
}

QWidget* changeCard(const HistoryReport& report)
{
    Card* c = card(12);
    c->layout()->addWidget(new SectionHeader(QStringLiteral("Change from last week"),
                                             QStringLiteral("Last 7 days, against the 7 before")));
    const std::string note = ReportText::changeNote(report);
    if (!note.empty()) {
        c->layout()->addWidget(new ThemedLabel(QString::fromStdString(note), Theme::Fonts::body(), Theme::ink2));
        return c;
    }
    for (Resource r : ReportText::activeResources(report)) {
        const ReportText::Change change = ReportText::change(report, r);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* glyph = new GlyphLabel(change.symbol, 11, Theme::ink2);
        glyph->setFixedWidth(14);
        row->addWidget(glyph);
        row->addWidget(
            new ThemedLabel(QString::fromStdString(std::string(title(r))), Theme::Fonts::body(), Theme::ink));
        row->addWidget(new ThemedLabel(QString::fromStdString(change.label), Theme::Fonts::body(), Theme::ink2));
        row->addStretch(1);
        row->addSpacing(8);
        row->addWidget(
            new ThemedLabel(QString::fromStdString(Format::elapsed(ReportText::slowSeconds(report.week, r)) + " vs " +
                                                   Format::elapsed(ReportText::slowSeconds(report.lastWeek, r))),
                            monospaced(11), Theme::ink3));
        c->layout()->addLayout(row);
    }
    return c;
}

QWidget* tipsCard(const std::vector<std::string>& tips)
{
    Card* c = card(8);
    c->layout()->addWidget(new SectionHeader(QStringLiteral("Worth knowing")));
    for (const std::string& tip : tips) {
        auto* label = new ThemedLabel(QString::fromStdString(tip), Theme::Fonts::body(), Theme::ink2);
        label->setWordWrap(true);
        c->layout()->addWidget(label);
    }
    return c;
}

}  // namespace

ReportScreen::ReportScreen(ReportModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    pages_ = new QStackedLayout(this);
    pages_->addWidget(new EmptyState("exclamationmark.triangle", QString::fromUtf8(ReportText::failureTitle),
                                     QString::fromUtf8(ReportText::failureMessage), Theme::accent));
    auto* column = new QWidget;
    contentLayout_ = new QVBoxLayout(column);
    contentLayout_->setContentsMargins(20, 20, 20, 20);
    contentLayout_->setSpacing(12);
    auto* scroll = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    scroll->setContent(readableWidth(column, 1100));
    pages_->addWidget(scroll);
    pages_->addWidget(new EmptyState("checklist", QString::fromUtf8(ReportText::emptyTitle),
                                     QString::fromUtf8(ReportText::emptyMessage), Theme::accent));
    pages_->addWidget(new QWidget);
    connect(model, &ReportModel::changed, this, &ReportScreen::refresh);
    refresh();
}

void ReportScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (model_ && readsOnShow_) model_->reload();
}

void ReportScreen::setFailure(const std::optional<std::string>& failure)
{
    failure_ = failure;
    refresh();
}

void ReportScreen::setRevision(std::int64_t revision)
{
    if (revision == revision_) return;
    const bool first = !revision_;
    revision_ = revision;
    // Hidden, the screen reads nothing: coming on screen reads anyway.
    if (model_ && !first && readsOnShow_ && isVisible()) model_->revisionChanged();
}

void ReportScreen::setLiveTips(const std::vector<std::string>& tips)
{
    if (tips == liveTips_) return;
    liveTips_ = tips;
    refresh();
}

void ReportScreen::setShellContext(const ShellContext& context)
{
    if (context.size == shell_) return;
    shell_ = context.size;
    refresh();
}

void ReportScreen::refresh()
{
    if (!model_) return;
    state_ = ReportText::state(failure_.has_value(), model_->report(), model_->loaded());
    pages_->setCurrentIndex(static_cast<int>(state_));
    if (state_ != ReportText::State::report) return;

    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* l = item->layout())
            while (QLayoutItem* inner = l->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        delete item;
    }
    const HistoryReport& report = *model_->report();
    contentLayout_->addWidget(new ThemedLabel(QStringLiteral("Report"), Theme::font(20, QFont::DemiBold), Theme::ink));
    const bool compact = shell_ == ShellSize::compact;
    auto pair = [&](QWidget* first, QWidget* second) {
        auto* box = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        box->setSpacing(12);
        box->addWidget(first, 1, compact ? Qt::Alignment() : Qt::AlignTop);
        box->addWidget(second, 1, compact ? Qt::Alignment() : Qt::AlignTop);
        contentLayout_->addLayout(box);
    };
    pair(periodCard("Today", report.today), periodCard("Last 7 days", report.week));
    pair(causesCard(report.week), changeCard(report));
    const std::vector<std::string> tips = ReportText::tips(report, liveTips_);
    if (!tips.empty()) contentLayout_->addWidget(tipsCard(tips));
    contentLayout_->addStretch(1);
}

}  // namespace lumetry

#include "moc_ReportScreen.cpp"
