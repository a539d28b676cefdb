/*
 * Builds the report section as a stack of pages and keeps it in step with the model, the failure,
 * the live tips and the shell's size. Each of these ends in refresh(), which picks the page and,
 * if there is a report, refills the line models behind the cards. Coming on screen or getting a
 * new revision only asks the model to read; the cards follow when its changed() signal arrives.
 * Whether paired cards stand side by side is worked out again on each resize and each refresh that
 * shows the report.
 */
#include "app/history/ReportScreen.h"

#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/history/ReportLinesModel.h"
#include "app/history/ReportListView.h"
#include "app/history/ReportRowDelegate.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/section/HistoryUnavailable.h"

namespace lumetry {

namespace {

Card* card(double spacing)
{
    auto* c = new Card(16, Theme::bar);
    c->layout()->setSpacing(static_cast<int>(spacing));
    // Upwards the size hint is the limit, so a card stays as tall as its lines and spare height
    // goes to the stretch at the end of the column.
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    return c;
}

// A card of a header and the lines of `model`, `gap` apart, `spacing` below
// the header. The list reaches into the card's padding by the room its bands
// take, so its text lines up with the header's.
Card* linesCard(SectionHeader* header, ReportLinesModel& model, int gap, int spacing, const QString& name)
{
    constexpr int inset = ReportRowDelegate::inset, reach = ReportRowDelegate::reach;
    // The first line's item already holds `reach` above its text: a spacing of 12 is made of 8
    // here and 4 in the list. The margins work the same way, 8 + 8 at the sides and 12 + 4 at the
    // bottom, which gives 16 all round. `spacing` must not be less than `reach`.
    Card* c = card(spacing - reach);
    c->layout()->setContentsMargins(16 - inset, 16, 16 - inset, 16 - reach);
    // Gives the header back the side room taken from the card's margins.
    header->setContentsMargins(inset, 0, inset, 0);
    c->layout()->addWidget(header);
    c->layout()->addWidget(new ReportListView(model, gap, name));
    return c;
}

}  // namespace

ReportScreen::ReportScreen(ReportModel* model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      today_(new ReportLinesModel(this)),
      week_(new ReportLinesModel(this)),
      causes_(new ReportLinesModel(this)),
      changes_(new ReportLinesModel(this)),
      tips_(new ReportLinesModel(this))
{
    // Pages are added in the order of ReportText::State, failure, report, empty, blank, because
    // refresh() uses the state's value as the page index. A new state needs its page at the same
    // place.
    pages_ = new QStackedLayout(this);
    pages_->addWidget(new EmptyState(HistoryUnavailable::icon, QString::fromUtf8(ReportText::failureTitle),
                                     QString::fromUtf8(ReportText::failureMessage), Theme::accent));
    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(12);
    content->addWidget(new ThemedLabel(QStringLiteral("Report"), Theme::Fonts::title(), Theme::ink));
    // Two cards side by side, or one above the other in a compact shell.
    auto pair = [&](QWidget* first, QWidget* second) {
        auto* box = new QBoxLayout(QBoxLayout::LeftToRight);
        box->setSpacing(12);
        // Top alignment lets the shorter card of a pair keep its own height beside the taller one.
        box->addWidget(first, 1, Qt::AlignTop);
        box->addWidget(second, 1, Qt::AlignTop);
        content->addLayout(box);
        // Kept for arrangePairs(); the column's layout owns the box.
        pairs_.push_back(box);
    };
    pair(linesCard(new SectionHeader(QStringLiteral("Today")), *today_, 12, 12, QStringLiteral("Today")),
         linesCard(new SectionHeader(QStringLiteral("Last 7 days")), *week_, 12, 12, QStringLiteral("Last 7 days")));
    pair(linesCard(new SectionHeader(QStringLiteral("What slowed your computer most"), QStringLiteral("Last 7 days")),
                   *causes_, 12, 12, QStringLiteral("What slowed your computer most")),
         linesCard(new SectionHeader(QStringLiteral("Change from last week"),
                                     QStringLiteral("Last 7 days, against the 7 before")),
                   *changes_, 12, 12, QStringLiteral("Change from last week")));
    tipsCard_ =
        linesCard(new SectionHeader(QStringLiteral("Worth knowing")), *tips_, 8, 8, QStringLiteral("Worth knowing"));
    content->addWidget(tipsCard_);
    content->addStretch(1);
    auto* scroll = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    scroll->setContent(readableWidth(column, 1100));
    pages_->addWidget(scroll);
    pages_->addWidget(new EmptyState("checklist", QString::fromUtf8(ReportText::emptyTitle),
                                     QString::fromUtf8(ReportText::emptyMessage), Theme::accent));
    // The blank page, shown until the model has loaded, so that neither a report nor the empty
    // message flashes up first.
    pages_->addWidget(new QWidget);
    connect(model, &ReportModel::changed, this, &ReportScreen::refresh);
    // Takes in what the model already holds, for which no signal will come.
    refresh();
}

void ReportScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model is held by a QPointer, which turns null if the model is destroyed first.
    if (model_ && readsOnShow_) model_->reload();
}

void ReportScreen::setFailure(const std::optional<std::string>& failure)
{
    failure_ = failure;
    refresh();
}

void ReportScreen::setRevision(std::int64_t revision)
{
    // An unset revision equals no number, so the first one gets past this. Given 5, 5 and 6, the
    // first is the baseline, the second stops here and the third may read.
    if (revision == revision_) return;
    const bool first = !revision_;
    // Noted even when nothing is read, so a revision that came while hidden isn't acted on again
    // later.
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
    // Only the size matters here. If another page is showing, the cards are arranged when the
    // report next appears or the screen is resized.
    if (context.size == shell_) return;
    shell_ = context.size;
    refresh();
}

void ReportScreen::refresh()
{
    if (!model_) return;
    state_ = ReportText::state(failure_.has_value(), model_->report(), model_->loaded());
    pages_->setCurrentIndex(static_cast<int>(state_));
    // Past this line the report exists and isn't empty, since state() gives `report` only then;
    // the dereference below depends on it. On the other pages the line models keep their earlier
    // rows.
    if (state_ != ReportText::State::report) return;

    const HistoryReport& report = *model_->report();
    arrangePairs();
    today_->update(ReportLinesModel::slowLines(report.today));
    week_->update(ReportLinesModel::slowLines(report.week));
    causes_->update(ReportLinesModel::causeLines(report.week));
    changes_->update(ReportLinesModel::changeLines(report));
    const std::vector<std::string> tips = ReportText::tips(report, liveTips_);
    // An empty card would leave a bare header, so it is hidden; lineTexts() skips it by the same
    // flag.
    tipsCard_->setVisible(!tips.empty());
    tips_->update(ReportLinesModel::tipLines(tips));
}

void ReportScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangePairs();
}

void ReportScreen::arrangePairs()
{
    // Two cards stand side by side only where both fit at their narrowest
    // (the column is at most 1100 wide with 20 on each side, and leaves room
    // for the scroll bar); otherwise, and always in a compact shell, the second
    // goes under the first.
    const int room = std::min(width(), 1100) - 2 * 20 - 16;
    // A screen 1000 wide leaves 1000 - 40 - 16 = 944. Two cards needing 460 each take 932 with the
    // 12 between them and stand side by side; at 470 each they need 952 and are stacked.
    for (QBoxLayout* box : pairs_) {
        QWidget* first = box->itemAt(0)->widget();
        QWidget* second = box->itemAt(1)->widget();
        const bool side = shell_ != ShellSize::compact &&
                          first->minimumSizeHint().width() + box->spacing() + second->minimumSizeHint().width() <= room;
        const QBoxLayout::Direction direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Runs on every resize, so a box that already stands right is left alone and not laid out
        // again.
        if (box->direction() == direction) continue;
        box->setDirection(direction);
        box->setAlignment(first, side ? Qt::AlignTop : Qt::Alignment());
        box->setAlignment(second, side ? Qt::AlignTop : Qt::Alignment());
    }
}

std::vector<QString> ReportScreen::lineTexts() const
{
    std::vector<QString> texts;
    for (const ReportLinesModel* model : {today_, week_, causes_, changes_, tips_}) {
        // isHidden() tells whether the card itself was hidden, so this also works before the
        // screen is shown, when isVisible() would be false for every card.
        if (model == tips_ && tipsCard_->isHidden()) continue;
        for (const ReportLine& line : model->rows()) texts.push_back(QString::fromStdString(line.lineText()));
    }
    return texts;
}

}  // namespace lumetry

#include "moc_ReportScreen.cpp"
