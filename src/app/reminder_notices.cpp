#include "app/reminder_notices.h"

#include <utility>

#include "tasks/reminder_list.h"
#include "tasks/reminder_window.h"
#include "ui/guarded.h"
#include "ui/reminder_settings.h"

namespace ostrel {

ReminderNotices::ReminderNotices(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), notifier_(bus, this) {
    connect(&notifier_, &DesktopNotifier::doneRequested, this, [this](std::int64_t key) { answer(key, false); });
    connect(&notifier_, &DesktopNotifier::postponeRequested, this, [this](std::int64_t key) { answer(key, true); });
}

bool ReminderNotices::windowShown(TfrmToDo* window, const TTaskParams& params, const QString& caption) {
    if (!window || !reminderNotifyOn()) return false;
    const std::int64_t key = ++lastKey_;
    const QString title = params.TaskTitle;
    if (!notifier_.show(key, {caption, title, window->doneText(), window->postponeText()})) return false;
    windows_.insert(key, window);
    // The notification names the amount the window shows now.
    connect(window, &TfrmToDo::postponeAmountChanged, this, [this, key, caption, title] {
        const QPointer<TfrmToDo> w = windows_.value(key);
        if (w && notifier_.showing(key)) notifier_.show(key, {caption, title, w->doneText(), w->postponeText()});
    });
    connect(window, &QObject::destroyed, this, [this, key] {
        windows_.remove(key);
        notifier_.withdraw(key);
    });
    return true;
}

bool ReminderNotices::listed(ReminderListWindow* list, const TTaskParams& params, const QString& caption) {
    if (!list || !reminderNotifyOn()) return false;
    for (const ListedNotice& n : std::as_const(listed_))
        if (n.list == list && n.params.TaskID == params.TaskID && n.params.ContactID == params.ContactID &&
            n.params.TaskTime == params.TaskTime)
            return false;  // listed once already
    const std::int64_t key = ++lastKey_;
    if (!notifier_.show(key, {caption, params.TaskTitle, list->doneText(), list->postponeText()})) return false;
    listed_.insert(key, {list, params, caption});
    followList(list);
    return true;
}

void ReminderNotices::followList(ReminderListWindow* list) {
    for (const QPointer<ReminderListWindow>& l : std::as_const(lists_))
        if (l == list) return;
    lists_.append(list);
    connect(list, &ReminderListWindow::reminderAnswered, this,
            [this, list](std::int32_t taskId, std::int64_t contactId, DateTime taskTime) {
                for (auto it = listed_.begin(); it != listed_.end();) {
                    const TTaskParams& p = it->params;
                    if (it->list == list && p.TaskID == taskId && p.ContactID == contactId && p.TaskTime == taskTime) {
                        notifier_.withdraw(it.key());
                        it = listed_.erase(it);
                    } else {
                        ++it;
                    }
                }
            });
    // The notifications name the amount the list shows now.
    connect(list, &ReminderListWindow::postponeAmountChanged, this, [this, list] {
        for (auto it = listed_.cbegin(); it != listed_.cend(); ++it)
            if (it->list == list && notifier_.showing(it.key()))
                notifier_.show(it.key(), {it->caption, it->params.TaskTitle, list->doneText(), list->postponeText()});
    });
    connect(list, &QObject::destroyed, this, [this, list] {
        for (auto it = listed_.begin(); it != listed_.end();) {
            if (!it->list || it->list == list) {
                notifier_.withdraw(it.key());
                it = listed_.erase(it);
            } else {
                ++it;
            }
        }
        lists_.removeIf([](const QPointer<ReminderListWindow>& l) { return l.isNull(); });
    });
}

void ReminderNotices::answer(std::int64_t key, bool postpone) {
    if (listed_.contains(key)) {
        // Gone with its action: the row's answer does not close it again.
        const ListedNotice notice = listed_.take(key);
        if (!notice.list) return;
        runGuarded([&] {
            notice.list->answerListed(notice.params.TaskID, notice.params.ContactID, notice.params.TaskTime, postpone);
        });
        return;
    }
    const QPointer<TfrmToDo> window = windows_.value(key);
    if (!window) return;
    runGuarded([&] {
        if (postpone) window->postponeAsShown();
        else window->doneAsShown();
    });
}

}  // namespace ostrel
