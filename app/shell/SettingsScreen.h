#pragma once

// The Settings section: six cards in one scrolling column (Startup, Updates,
// Notifications, Appearance, Feedback, History). Every control calls one
// service; the screen keeps only the messages and flags it shows, and reads
// the autostart entry once when it is built.
//     auto* screen = new SettingsScreen(SettingsServices::standard(context));

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/kit/ConfirmSheet.h"
#include "app/live/AppearancePreference.h"
#include "app/live/LoginItem.h"
#include "app/live/NotificationResult.h"
#include "app/live/UpdateState.h"
#include "app/shell/SettingsServices.h"

class QAbstractButton;

namespace lumetry {

class NotifyRow;
class ScrollPanel;
class ThemedLabel;
class ToggleSwitch;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Texts that follow from published state.
    static QString updateStatus(const UpdateState& state, const QString& currentVersion);
    static QString notificationMessage(const NotificationResult& result);
    static bool isOn(LoginItemStatus status)
    {
        return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
    }

    // For tests: the controls as the user meets them.
    ToggleSwitch* loginSwitch() const { return loginSwitch_; }
    ThemedLabel* loginNote() const { return loginNote_; }
    ToggleSwitch* dailySwitch() const { return dailySwitch_; }
    ThemedLabel* updateStatusLabel() const { return updateStatus_; }
    QAbstractButton* checkButton() const { return check_; }
    QAbstractButton* installButton() const { return install_; }
    const std::vector<NotifyRow*>& notifyRows() const { return notifyRows_; }
    QAbstractButton* testButton() const { return test_; }
    ThemedLabel* notificationLabel() const { return notificationMessage_; }
    QAbstractButton* appearanceButton(AppearancePreference preference) const;
    QAbstractButton* replayButton() const { return replay_; }
    QAbstractButton* composeButton() const { return compose_; }
    QAbstractButton* copyButton() const { return copy_; }
    QAbstractButton* clearButton() const { return clear_; }
    ThemedLabel* historyLine() const { return historyLine_; }
    // What closed history, as the recorder said it; hidden while it works.
    ThemedLabel* historyCause() const { return historyCause_; }
    ThemedLabel* clearedLine() const { return cleared_; }
    ThemedLabel* neverChecksNote() const { return neverChecks_; }
    // The "Clear history?" question while it is open.
    ConfirmSheet* clearConfirmation() const { return confirmation_; }
    // That question, as it asks (the capture renders it too).
    static ConfirmSheet* clearQuestion(QWidget* parent = nullptr);
    // What "Write an email" shows when no mail application took the draft.
    ConfirmSheet* feedbackMessage() const { return feedbackMessage_; }
    ThemedLabel* neverNotifiesNote() const { return neverNotifies_; }
    // What a copy that isn't the installed application says of what it leaves undone.
    static constexpr const char* neverChecksText =
        "This copy of Lumetry doesn't check for updates: only the installed application does.";
    static constexpr const char* neverOpensText =
        "This copy of Lumetry doesn't open at login: only the installed application does.";
    static constexpr const char* neverNotifiesText =
        "This copy of Lumetry doesn't send notifications: only the installed application does.";
    bool historyCleared() const { return historyCleared_; }
    ScrollPanel* scroll() const { return scroll_; }
    // The readable width of the column, its 20-point padding included.
    static constexpr int columnWidth = 720;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void updateLogin(bool on);
    void sendTest();
    void checkForUpdates();
    void confirmClear();
    void composeFeedback();
    void clearHistory();
    void refresh();
    static std::optional<QString> initialLoginMessage(LoginItemStatus status);

    SettingsServices services_;
    std::optional<QString> loginMessage_;
    bool historyCleared_ = false;
    bool addressCopied_ = false;
    // Counts the visits; answers that arrive after the screen was left are dropped.
    int visit_ = 0;
    ScrollPanel* scroll_ = nullptr;

    ToggleSwitch* loginSwitch_;
    ThemedLabel* loginNote_;
    ToggleSwitch* dailySwitch_;
    ThemedLabel* neverChecks_;
    ThemedLabel* updateStatus_;
    ThemedLabel* notes_;
    QAbstractButton* install_;
    QAbstractButton* check_;
    std::vector<NotifyRow*> notifyRows_;
    QAbstractButton* test_;
    ThemedLabel* neverNotifies_;
    ThemedLabel* notificationMessage_;
    std::vector<QAbstractButton*> appearance_;
    QAbstractButton* replay_;
    QAbstractButton* compose_;
    QAbstractButton* copy_;
    ThemedLabel* historyLine_;
    ThemedLabel* historyCause_;
    QAbstractButton* clear_;
    ThemedLabel* cleared_;
    QPointer<ConfirmSheet> confirmation_;
    QPointer<ConfirmSheet> feedbackMessage_;
};

}  // namespace lumetry
