#pragma once
// Reminders beyond the first few windows. Each due reminder opens its own
// window (reminder_window.h) until kMaxReminderWindows of them are open at
// once; the rest are gathered in ONE list window, where each can still be
// answered with "Done" or "Again in" a count of units, as in a reminder
// window, or all at once ("Done all", "Postpone all by..."). The rows are in
// the order of their times. A flood of due reminders (a thousand tasks due
// at one start) so costs a few rows of a table instead of a thousand
// windows.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include <cstdint>

#include "core/data/period.h"
#include "core/time/datetime.h"
#include "data/task_params.h"

namespace ostrel {

class ReminderEngine;

// Reminder windows open at once before the rest go to the list window.
inline constexpr int kMaxReminderWindows = 20;

class ReminderListWindow : public QWidget {
    Q_OBJECT
public:
    // Answers go to the task through engine.
    explicit ReminderListWindow(ReminderEngine& engine, QWidget* parent = nullptr);

    // One row per reminder: title, task time, caption (what kind of
    // reminder it is); the task id, task time and contact id (a birthday)
    // in the first item's data.

    // Adds a row after the rows of the same or an earlier time (nothing
    // when the same reminder is listed already).
    void addReminder(const TTaskParams& params, const QString& caption);
    int reminderCount() const { return grReminders->rowCount(); }
    // The task id, time and contact id (0: a task) of a row.
    int taskIdAt(int row) const;
    DateTime taskTimeAt(int row) const;
    std::int64_t contactIdAt(int row) const;

    // Every answer below goes through the reminder engine's answer path
    // (ReminderEngine::AnswerReminder), row by row as a reminder window
    // does, and removes the rows answered. The window closes when no row
    // is left. A failure stops there: the rows not answered stay, and the
    // error passes on.

    // OK: the chosen answer for every selected row.
    void btnOKClick();
    // "Done all".
    void btnDoneAllClick();
    // "Postpone all by...": asks for the count and unit (the dialog
    // service's choosePeriod, starting from the amount the window shows);
    // nothing when cancelled.
    void btnPostponeAllClick();
    // Answers the listed reminder (a notification's action): "Done", or
    // postponed by the amount the window shows. False when it is not listed.
    bool answerListed(std::int32_t taskId, std::int64_t contactId, DateTime taskTime, bool postpone);
    // The two answers as the window names them ("Done"; "Again in" with the
    // count and unit shown).
    QString doneText() const;
    QString postponeText() const;

    // Bottom right of the primary screen, beside the reminder windows.
    void placeOnScreen();

signals:
    // A listed reminder was answered and its row removed.
    void reminderAnswered(std::int32_t taskId, std::int64_t contactId, DateTime taskTime);
    // The postponement's count or unit changed (postponeText() with it).
    void postponeAmountChanged();

private:
    ReminderEngine& engine_;
    QLabel* lbInfo = nullptr;
    QTableWidget* grReminders = nullptr;
    QRadioButton* rbDone = nullptr;
    QRadioButton* rbPostpone = nullptr;
    QSpinBox* sePostpone = nullptr;
    QComboBox* cbPostpone = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnDoneAll = nullptr;
    QPushButton* btnPostponeAll = nullptr;

    // Answers the rows (any order), the last first; then the window closes
    // when empty, or a row stays selected.
    void answerRows(QList<int> rows, bool postpone, int count, PeriodUnit unit);
    void choiceChanged();
    void selectionChanged();
};

// How many reminder windows are open now.
int openReminderWindowCount();

// The list window while it exists (it is created by the first reminder that
// finds kMaxReminderWindows windows open, and destroyed when its last row
// is answered).
ReminderListWindow* reminderListWindow();

// Opens a reminder window, or adds the reminder to the list window (which
// answers through engine) when kMaxReminderWindows reminder windows are open
// already. Returns the window opened; null when the list took it.
class TfrmToDo;
TfrmToDo* ShowReminderOrList(ReminderEngine& engine, const TTaskParams& params, const QString& caption);

}  // namespace ostrel
