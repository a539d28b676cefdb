#include "app/space/SpaceMapScreen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/kit/AuroraSurface.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/LinkButton.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ReturnPress.h"
#include "app/kit/Spinner.h"
#include "app/kit/TabStops.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/live/UserDefaults.h"
#include "app/space/ConfirmMoveSheet.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/RemoveTray.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceText.h"
#include "app/space/SunburstView.h"
#include "core/base/Format.h"
#include "probe/AppDataFolder.h"

namespace lumetry {

namespace {

const QString ringsKey = QStringLiteral("storage.showsRings");

QLabel* plain(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    return new ThemedLabel(text, font, color, parent);
}

// A bar with a hairline along its bottom edge.
class RuledBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), Theme::line());
    }
};

// One half of the list-or-rings picker, painted so it follows the appearance.
// It shows the screen's choice, which a press asks for; Tab reaches each half
// (a click leaves the keyboard where it was), and Space or Return presses it.
class PickerSegment : public QPushButton {
public:
    PickerSegment(const QString& text, bool leading, QWidget* parent) : QPushButton(text, parent), leading_(leading)
    {
        setCheckable(true);
        setAutoDefault(false);
        setFocusPolicy(Qt::TabFocus);
        setFont(Theme::Fonts::badge());
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        QFontMetrics m(font());
        return QSize(m.horizontalAdvance(text()) + 24, m.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(leading_ ? 0.5 : 0, 0.5, leading_ ? 0 : -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r.adjusted(leading_ ? 0 : -8, 0, leading_ ? 8 : 0, 0), 6, 6);
        p.save();
        p.setClipRect(rect());
        p.fillPath(shape, isChecked() ? Theme::win() : Theme::panel());
        p.setPen(QPen(Theme::line2(), 1));
        p.drawPath(shape);
        p.restore();
        p.setPen(isChecked() ? Theme::ink() : Theme::ink2());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 6);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!ReturnPress::handled(*this, *event)) QPushButton::keyPressEvent(event);
    }
    // The screen checks the half it shows; a press never unchecks it.
    void nextCheckState() override {}

private:
    bool leading_;
};

// The path from the scanned root to the focused folder. Built once per path;
// when the crumbs don't fit, the ones in the middle give way to "…" (nearest
// parents stay longest), and the focused folder keeps its whole name unless
// it alone is wider than the bar.
class Breadcrumb : public QWidget {
public:
    static constexpr int spacing = 6;

    explicit Breadcrumb(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ellipsis_ = plain(QStringLiteral("\u2026"), Theme::Fonts::metaMono(), Theme::ink3, this);
        ellipsisSeparator_ = separator();
    }

    // Labels and paths, root first. Returns whether anything changed.
    bool setCrumbs(const std::vector<std::pair<QString, std::string>>& crumbs,
                   const std::function<void(const std::string&)>& zoom)
    {
        if (crumbs == crumbs_) return false;
        crumbs_ = crumbs;
        for (QWidget* w : parts_) delete w;
        parts_.clear();
        separators_.clear();
        const QFont mono = Theme::Fonts::metaMono();
        for (std::size_t i = 0; i < crumbs_.size(); ++i) {
            separators_.push_back(i == 0 ? nullptr : separator());
            const bool last = i + 1 == crumbs_.size();
            QWidget* part = nullptr;
            if (last) {
                part =
                    new IdentifierText(crumbs_[i].first, mono, Theme::ink, Qt::ElideMiddle, false, std::nullopt, this);
            } else {
                QPushButton* button = new LinkButton(crumbs_[i].first, mono, Theme::accent, this);
                connect(button, &QPushButton::clicked, this, [this, zoom, path = crumbs_[i].second] {
                    // The zoom rebuilds this bar; leave the button first.
                    QTimer::singleShot(0, this, [zoom, path] { zoom(path); });
                });
                part = button;
            }
            parts_.push_back(part);
        }
        for (QWidget* sep : separators_)
            if (sep) parts_.push_back(sep);
        arrange();
        return true;
    }

    QWidget* crumb(std::size_t i) const { return i < crumbs_.size() ? parts_[i] : nullptr; }
    QWidget* ellipsis() const { return ellipsis_; }

    QSize sizeHint() const override
    {
        int w = 0;
        for (std::size_t i = 0; i < crumbs_.size(); ++i)
            w += natural(i) + (i == 0 ? 0 : separatorWidth() + 2 * spacing);
        return {w, lineHeight()};
    }
    QSize minimumSizeHint() const override { return {0, lineHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    QLabel* separator() { return plain(QStringLiteral("\u203a"), Theme::Fonts::metaMono(), Theme::ink3, this); }
    int lineHeight() const { return QFontMetrics(Theme::Fonts::metaMono()).height(); }
    int separatorWidth() const { return ellipsisSeparator_->sizeHint().width(); }
    int natural(std::size_t i) const { return parts_[i]->sizeHint().width(); }

    void arrange()
    {
        const std::size_t n = crumbs_.size();
        for (QWidget* w : parts_) w->hide();
        ellipsis_->hide();
        ellipsisSeparator_->hide();
        if (n == 0) return;
        const int gap = separatorWidth() + 2 * spacing;
        const int room = width();
        // Which crumbs show: all when they fit; else the root, "…", as many of
        // the nearest parents as fit, and the focused folder.
        std::vector<bool> shown(n, true);
        bool elided = false;
        if (sizeHint().width() > room && n > 2) {
            std::fill(shown.begin() + 1, shown.end() - 1, false);
            elided = true;
            int used = natural(0) + gap + ellipsis_->sizeHint().width() + gap + natural(n - 1);
            for (std::size_t i = n - 2; i >= 1; --i) {
                if (used + natural(i) + gap > room) break;
                used += natural(i) + gap;
                shown[i] = true;
            }
        }
        // The focused folder alone is too wide: it takes the whole bar, cut in the middle.
        const int rootPart = natural(0) + gap + (elided ? ellipsis_->sizeHint().width() + gap : 0);
        const bool alone = n > 1 && rootPart + natural(n - 1) > room;
        int x = 0;
        const auto place = [&](QWidget* w, int width) {
            w->setGeometry(x, 0, width, height());
            w->show();
            x += width;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (!shown[i] || (alone && i + 1 < n)) continue;
            if (i > 0 && !alone) {
                x += spacing;
                place(separators_[i], separatorWidth());
                x += spacing;
            }
            if (i + 1 == n) {
                place(parts_[i], std::max(0, std::min(natural(i), room - x)));
            } else {
                place(parts_[i], natural(i));
            }
            if (i == 0 && elided && !alone) {
                x += spacing;
                place(ellipsisSeparator_, separatorWidth());
                x += spacing;
                place(ellipsis_, ellipsis_->sizeHint().width());
            }
        }
    }

    std::vector<std::pair<QString, std::string>> crumbs_;
    std::vector<QWidget*> parts_;  // the crumbs in order, then their separators
    std::vector<QLabel*> separators_;
    QLabel* ellipsis_;
    QLabel* ellipsisSeparator_;
};

}  // namespace

SpaceMapScreen::SpaceMapScreen(SpaceMapModel& model, std::optional<bool> showsRings, UserDefaults* defaults,
                               QWidget* parent)
    : QWidget(parent), model_(model)
{
    pinned_ = showsRings.has_value();
    if (!pinned_) defaults_ = defaults ? defaults : &UserDefaults::standard();
    showsRings_ = pinned_ ? *showsRings : defaults_->boolValue(ringsKey, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window decides the width; below 640 the panel goes rather than the window growing.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(buildHeader());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    main_ = new QStackedWidget(this);
    middle->addWidget(main_, 1);
    details_ = new DetailsPanel(model_, this);
    details_->setShowsRings(showsRings_);
    middle->addWidget(details_);
    column->addLayout(middle, 1);
    auto* tray = new RemoveTray(model_.removal(), this);  // it takes no space while the list is empty
    // Its work done, the keyboard goes back where the work began: the folder
    // list at its row (with the rings shown, their half of the switch).
    connect(tray, &RemoveTray::keyboardLeft, this, [this] {
        QWidget* to = showsRings_ ? static_cast<QWidget*>(ringsButton_) : list_;
        if (!TabStops::takesTab(*to)) return;
        to->setFocus(Qt::OtherFocusReason);
        if (to != list_) return;
        list_->selectBesideDeleted();
        list_->revealSelected();
    });
    tray_ = tray;
    column->addWidget(tray_);
    connect(&model_.removal(), &RemovalModel::confirmingChanged, this, [this] {
        if (!model_.removal().confirming() || renderOnly_ || dialog_) return;
        dialog_ = new ConfirmMoveDialog(model_.removal(), this);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        // Confirmed, the move starts and the keyboard comes back to its
        // progress and results in the tray, as it would to the button that
        // opened the sheet.
        connect(&model_.removal(), &RemovalModel::phaseChanged, dialog_, [this] {
            if (model_.removal().isRunning()) tray_->setFocus(Qt::OtherFocusReason);
        });
        // Opened from a row of the folder list and closed without a move, it
        // gives the keyboard back to the list, at that row or the one beside
        // it if it went meanwhile, whatever the window system would focus.
        connect(dialog_, &QDialog::finished, this, [this, fromList = list_->hasFocus()] {
            if (!fromList || model_.removal().isRunning() || !TabStops::takesTab(*list_)) return;
            list_->setFocus(Qt::OtherFocusReason);
            FocusRing::keyboardMoved(*list_);
            list_->selectBesideDeleted();
            list_->revealSelected();
        });
        dialog_->open();
    });

    prompt_ = new QWidget(main_);
    auto* promptLayout = new QVBoxLayout(prompt_);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    promptLayout->addWidget(
        new EmptyState("chart.pie", QStringLiteral("See what fills your disk"),
                       QStringLiteral("Lumetry adds up folder sizes in the background and shows the "
                                      "biggest ones."),
                       Theme::accent, prompt_));
    scanButton_ = new FilledCompactButton(QStringLiteral("Scan my disk"), prompt_);
    connect(scanButton_, &QAbstractButton::clicked, this, [this] { model_.rescan(); });
    main_->addWidget(prompt_);

    failurePage_ = new QWidget(main_);
    auto* failureLayout = new QVBoxLayout(failurePage_);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    main_->addWidget(failurePage_);

    progressPage_ = new QWidget(main_);
    auto* progressLayout = new QVBoxLayout(progressPage_);
    progressLayout->addStretch(1);
    progressLayout->addWidget(new Spinner(28, progressPage_), 0, Qt::AlignHCenter);
    progressLayout->addSpacing(12);
    progressPageLabel_ = plain(QStringLiteral("Scanning"), Theme::Fonts::body(), Theme::ink2, progressPage_);
    progressLayout->addWidget(progressPageLabel_, 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    main_->addWidget(progressPage_);

    treeArea_ = buildTreeArea();
    main_->addWidget(treeArea_);

    for (auto signal : {&SpaceMapModel::stateChanged, &SpaceMapModel::rootChanged, &SpaceMapModel::accessChanged,
                        &SpaceMapModel::progressChanged, &SpaceMapModel::focusChanged}) {
        connect(&model_, signal, this, &SpaceMapScreen::refresh);
    }
    refresh();
}

QWidget* SpaceMapScreen::buildHeader()
{
    auto* bar = new RuledBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(12);
    row->addWidget(plain(QStringLiteral("Disk cleanup"), Theme::Fonts::heading(), Theme::ink, bar), 0,
                   Qt::AlignBaseline);
    row->addStretch(1);
    row->addSpacing(8);
    spinner_ = new Spinner(14, bar);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    progressLabel_ = plain(QString(), Theme::Fonts::metaMono(), Theme::ink2, bar);
    row->addWidget(progressLabel_, 0, Qt::AlignBaseline);
    cancel_ = new LinkButton(QStringLiteral("Cancel"), Theme::Fonts::metaMono(), Theme::accent, bar);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelScan(); });
    row->addWidget(cancel_, 0, Qt::AlignBaseline);
    rootLabel_ = plain(QString(), Theme::Fonts::metaMono(), Theme::ink2, bar);
    row->addWidget(rootLabel_, 0, Qt::AlignBaseline);
    scanAgain_ = new LinkButton(QStringLiteral("Scan again"), Theme::Fonts::metaMono(), Theme::accent, bar);
    connect(scanAgain_, &QPushButton::clicked, this, [this] { model_.rescan(); });
    row->addWidget(scanAgain_, 0, Qt::AlignBaseline);
    // "Allow whole-disk scan" is left out: this system has no setting that grants it.
    return bar;
}

QWidget* SpaceMapScreen::buildTreeArea()
{
    auto* area = new QWidget(main_);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    up_ = new GlyphButton("chevron.left", 12, Theme::ink2(), area);
    up_->setToolTip(QStringLiteral("Up one folder (Ctrl+\u2191)"));
    connect(up_, &QAbstractButton::clicked, this, [this] { model_.zoomOut(); });
    toolbar->addWidget(up_);
    breadcrumb_ = new Breadcrumb(area);
    toolbar->addWidget(breadcrumb_, 1);
    auto* picker = new QWidget(area);
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    listButton_ = new PickerSegment(QStringLiteral("List"), true, picker);
    ringsButton_ = new PickerSegment(QStringLiteral("Rings"), false, picker);
    for (QPushButton* b : {listButton_, ringsButton_}) pickerRow->addWidget(b);
    connect(listButton_, &QPushButton::clicked, this, [this] { setShowsRings(false); });
    connect(ringsButton_, &QPushButton::clicked, this, [this] { setShowsRings(true); });
    toolbar->addWidget(picker);
    column->addLayout(toolbar);

    // The hint wraps where the area is narrow; a key's name is never cut.
    hint_ = new WrappingLabel(QString(), Theme::Fonts::micro(), Theme::ink3, area);
    hint_->setObjectName(QStringLiteral("keyHint"));
    column->addWidget(hint_);

    content_ = new QStackedWidget(area);
    rings_ = new SunburstView(model_, false, content_);
    content_->addWidget(rings_);
    auto* listPage = new QWidget(content_);
    auto* listRow = new QHBoxLayout(listPage);
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(14);
    list_ = new FolderList(model_, listPage);
    listRow->addWidget(list_, 1);
    // Without the details panel nothing else says why Delete did nothing: the
    // hint says it, until another item is inspected.
    connect(list_, &FolderList::deleteRefused, this, [this](const SizeNode& node, const std::string& reason) {
        refusedDelete_ = RefusedDelete{.path = node.path,
                                       .focus = model_.focusPath(),
                                       .text = SpaceText::shown(details_->cantDelete(node, reason))};
        showKeyHint();
    });
    connect(&model_, &SpaceMapModel::inspectedChanged, this, &SpaceMapScreen::showKeyHint);
    connect(&model_.removal(), &RemovalModel::noticeChanged, this, &SpaceMapScreen::showKeyHint);
    overviewColumn_ = new QWidget(listPage);
    overviewColumn_->setFixedWidth(210);
    auto* overviewLayout = new QVBoxLayout(overviewColumn_);
    overviewLayout->setContentsMargins(0, 0, 0, 0);
    overviewLayout->setSpacing(6);
    QLabel* caption = plain(QStringLiteral("OVERVIEW"), MicroLabel::captionFont(), Theme::ink3, overviewColumn_);
    overviewLayout->addWidget(caption);
    overview_ = new SunburstView(model_, true, overviewColumn_);
    overview_->setFixedSize(210, 210);
    overviewLayout->addWidget(overview_);
    overviewLayout->addWidget(new WrappingLabel(QStringLiteral("Each ring is a level deeper. Click one to open it."),
                                                Theme::Fonts::micro(), Theme::ink3, overviewColumn_));
    overviewLayout->addStretch(1);
    listRow->addWidget(overviewColumn_, 0, Qt::AlignTop);
    content_->addWidget(listPage);
    column->addWidget(content_, 1);
    return area;
}

void SpaceMapScreen::setShowsRings(bool showsRings)
{
    if (defaults_) defaults_->setValue(ringsKey, showsRings);
    if (showsRings_ == showsRings) return;
    showsRings_ = showsRings;
    details_->setShowsRings(showsRings_);
    refresh();
}

std::string SpaceMapScreen::count(std::int64_t n)
{
    if (n >= 1'000'000) return Format::fixed(static_cast<double>(n) / 1'000'000.0, 1) + "M";
    if (n >= 1'000) return std::to_string(n / 1'000) + "k";
    return std::to_string(n);
}

std::string SpaceMapScreen::place(const std::string& path, const std::string& home)
{
    const bool inHome = path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/';
    std::string_view rest = path;
    if (inHome) {
        rest.remove_prefix(home.size() + 1);
    } else {
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    }
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const std::string first(rest.substr(0, rest.find('/')));
    return (inHome ? "~/" : "/") + first;
}

std::string SpaceMapScreen::progressText() const
{
    const auto& progress = model_.progress();
    if (!progress) return "Scanning";
    return "Scanning " + place(progress->currentPath, model_.home()) + ", " + count(progress->items) + " items";
}

std::string SpaceMapScreen::rootLabel(Date now) const
{
    const std::string base = model_.root() && model_.root()->path == model_.home() ? "~/" : "Whole disk";
    if (!model_.scannedAt()) return base;
    const double seconds = now - *model_.scannedAt();
    return base + " \u00b7 scanned " + (seconds < 60 ? std::string("just now") : Format::duration(seconds) + " ago");
}

std::string SpaceMapScreen::rootName() const
{
    return model_.root() && model_.root()->path == model_.home() ? "Home" : "Disk";
}

void SpaceMapScreen::refresh()
{
    using Kind = SpaceMapModel::State::Kind;
    const auto& state = model_.state();
    const bool scanning = state.kind == Kind::scanning;
    const bool tree = model_.root().has_value();
    spinner_->setVisible(scanning);
    progressLabel_->setVisible(scanning);
    cancel_->setVisible(scanning);
    progressLabel_->setText(SpaceText::text(progressText()));
    progressPageLabel_->setText(SpaceText::text(progressText()));
    rootLabel_->setVisible(!scanning && tree);
    scanAgain_->setVisible(!scanning && tree);
    rootLabel_->setText(SpaceText::text(rootLabel(model_.now())));

    if (state.kind == Kind::idle) {
        main_->setCurrentWidget(prompt_);
    } else if (state.kind == Kind::failed) {
        // The failure text is the system's: rebuilt as plain text each time.
        delete failurePage_->layout()->takeAt(0);
        for (QWidget* child : failurePage_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        failurePage_->layout()->addWidget(new EmptyState("exclamationmark.triangle", QStringLiteral("The scan stopped"),
                                                         SpaceText::shown(state.failure), Theme::accent, failurePage_));
        main_->setCurrentWidget(failurePage_);
    } else if (scanning && !tree) {
        main_->setCurrentWidget(progressPage_);
    } else {
        main_->setCurrentWidget(treeArea_);
    }

    listButton_->setChecked(!showsRings_);
    ringsButton_->setChecked(showsRings_);
    showKeyHint();
    content_->setCurrentWidget(showsRings_ ? static_cast<QWidget*>(rings_) : list_->parentWidget());
    refreshBreadcrumb();
    refreshWidths();
}

void SpaceMapScreen::showKeyHint()
{
    if (refusedDelete_ &&
        (model_.inspectedPath() != refusedDelete_->path || model_.focusPath() != refusedDelete_->focus)) {
        refusedDelete_.reset();
    }
    // Without the details panel, why the last item acted on was left alone
    // is said here, until the user acts again; and why Delete did nothing.
    const auto& notice = model_.removal().notice();
    if (notice && !panelShown()) {
        hint_->setText(SpaceText::shown(SpaceText::leftAlone(*notice)));
        return;
    }
    if (refusedDelete_ && !panelShown()) {
        hint_->setText(refusedDelete_->text);
        return;
    }
    hint_->setText(showsRings_
                       ? QStringLiteral("Click a ring to look inside. Right-click to delete.")
                       : QStringLiteral("Click a folder to open it. Arrow keys move, Return opens, Delete deletes."));
}

void SpaceMapScreen::refreshBreadcrumb()
{
    const auto chain = model_.breadcrumb();
    const bool canGoUp = chain.size() >= 2;
    up_->setEnabled(canGoUp);
    up_->setGlyph("chevron.left", canGoUp ? Theme::ink2() : Theme::ink3.withOpacity(0.4 / 0.5));
    std::vector<std::pair<QString, std::string>> crumbs;
    for (std::size_t i = 0; i < chain.size(); ++i)
        crumbs.emplace_back(i == 0 ? SpaceText::text(rootName()) : SpaceText::displayName(*chain[i]), chain[i]->path);
    // Progress reports arrive many times a second while a scan runs; the bar is
    // built again only when the path changes, so a click on it is never lost.
    static_cast<Breadcrumb*>(breadcrumb_)->setCrumbs(crumbs, [this](const std::string& path) { model_.zoom(path); });
}

QWidget* SpaceMapScreen::crumb(std::size_t i) const { return static_cast<Breadcrumb*>(breadcrumb_)->crumb(i); }

QWidget* SpaceMapScreen::crumbEllipsis() const { return static_cast<Breadcrumb*>(breadcrumb_)->ellipsis(); }

bool SpaceMapScreen::panelShown() const { return model_.root().has_value() && width() >= 640; }

void SpaceMapScreen::refreshWidths()
{
    // Decided here, not read back: before the screen is first shown no child counts as visible.
    const bool panel = panelShown();
    const bool wasShown = details_->isVisibleTo(this);
    details_->setVisible(panel);
    // What the panel says moves between it and the hint line.
    if (panel != wasShown) showKeyHint();
    const int mainWidth = width() - (panel ? DetailsPanel::panelWidth : 0);
    overviewColumn_->setVisible(!showsRings_ && mainWidth >= 720);
    // The prompt's button sits 110 points below the centre of the empty state.
    const QSize button = scanButton_->sizeHint();
    scanButton_->setGeometry((mainWidth - button.width()) / 2, (main_->height() - button.height()) / 2 + 110,
                             button.width(), button.height());
    scanButton_->raise();
}

void SpaceMapScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshWidths();
}

void SpaceMapScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!renderOnly_) model_.appear();
}

SpaceMapScreen* SpaceMapScreen::forWindow(const SectionContext& context)
{
    SpaceMapServices services;
    if (context.history) services.logClean = RemovalModel::historyLogger(context.history);
    auto* model = new SpaceMapModel(AppDataFolder::userHome(), ScanCache{.path = ScanCache::defaultPath()}, true,
                                    std::move(services));
    model->followRemovals(context.shell);
    auto* screen = new SpaceMapScreen(*model);
    model->setParent(screen);  // the model lives as long as the window's screen
    screen->setRenderOnly(context.renderOnly);
    return screen;
}

void SpaceMapScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AuroraSurface::paint(p, rect());
}

}  // namespace lumetry

#include "moc_SpaceMapScreen.cpp"
