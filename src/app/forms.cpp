#include "app/forms.h"
#include "app/sync_launcher.h"

#include <algorithm>
#include <QPointer>

#include <memory>

#include "app/app_commands.h"
#include "app/help_setup.h"
#include "app/reminder_notices.h"
#include "app/reminder_sound.h"
#include "app/window_rules.h"
#include "base/app_paths.h"

#include "clock/clock_window.h"
#include "clock/day_info_link.h"
#include "contacts/address_book.h"
#include "contacts/person_editor.h"
#include "contacts/person_viewer.h"
#include "data/contact_store.h"
#include "data/data_module.h"
#include "data/holiday_store.h"
#include "data/plan_store.h"
#include "data/reminder_engine.h"
#include "notes/pocket_book.h"
#include "planning/day_info.h"
#include "planning/holiday_editor.h"
#include "planning/holiday_list.h"
#include "planning/schedule_window.h"
#include "settings/settings_dialog.h"
#include "tasks/reminder_list.h"
#include "tasks/quick_task.h"
#include "data/month_marks_store.h"
#include "data/search_store.h"
#include "find/find_window.h"
#include "ui/find_key.h"
#include "tasks/reminder_window.h"
#include "tasks/task_editor.h"
#include "tasks/todo_list.h"
#include "ui/app_commands.h"
#include "ui/close_keys.h"
#include "ui/error_display.h"
#include "ui/guarded.h"
#include "ui/languages.h"
#include "ui/reminder_settings.h"
#include "ui/settings_model.h"

namespace ostrel {

// DataModule1 is defined beside the data module.
TfrmClock* frmClock = nullptr;
ReminderEngine* reminderEngine = nullptr;

namespace {
// The windows made so far; a window destroyed by other means clears itself.
struct MadeForms {
    QPointer<TfrmSettings> settings;
    QPointer<TfrmDayInfo> dayInfo;
    QPointer<TfrmViewPerson> viewPerson;
    QPointer<TfrmPersonEdit> personEdit;
    QPointer<TfrmAddressBook> addressBook;
    QPointer<TfrmCreateToDo> createToDo;
    QPointer<TfrmQuickTask> quickTask;
    QPointer<TfrmToDoList> toDoList;
    QPointer<TfrmSchedule> schedule;
    QPointer<TfrmNewHoliday> newHoliday;
    QPointer<TfrmHolidayList> holidayList;
    QPointer<TfrmFind> find;
    QPointer<TfrmPocketBook> pocketBook;
};
MadeForms g_made;
// Cleared while destroyForms runs: nothing is made on the way out.
bool g_destroying = false;

bool mayMake() { return DataModule1 && !g_destroying; }

// What every window of ours gets as it is made: the current language (the
// skin's style sheet is the application's and reaches a new window by
// itself), the language switch (through the application's forms) and
// Ctrl+F, which opens the search window.
template <class W>
W* adopt(QPointer<W>& slot, W* window) {
    slot = window;
    registerApplicationForm(window);
    TranslateForm(window);
    installFindKey(window);
    return window;
}

// The windows without a button to close them (without a window manager
// they have no frame either).
template <class W>
W* withCloseKeys(W* window) {
    installCloseKeys(window);
    return window;
}

// The day-info panel as the clock sees it: showing it makes it; the rest
// asks only a panel that exists.
class DayInfoLink final : public DayInfoPanel {
public:
    void showPanel() override {
        if (TfrmDayInfo* panel = frmDayInfo()) panel->showPanel();
    }
    void hidePanel() override {
        if (g_made.dayInfo) g_made.dayInfo->hidePanel();
    }
    bool panelVisible() const override { return g_made.dayInfo && g_made.dayInfo->panelVisible(); }
    void startHideTimer(int intervalMs) override {
        if (g_made.dayInfo) g_made.dayInfo->startHideTimer(intervalMs);
    }
};
DayInfoLink g_dayInfoLink;

TfrmSettings* makeSettingsDialog(TfrmClock* clock) {
    auto* dialog = new TfrmSettings(clock);
    g_made.settings = dialog;
    // The settings dialog changes the pocket book's colours live (a pocket
    // book made later reads them from the settings).
    dialog->applyPocketBookColor = [](const QColor& c) {
        if (g_made.pocketBook) g_made.pocketBook->setEditorColor(c);
    };
    dialog->applyPocketBookFontColor = [](const QColor& c) {
        if (g_made.pocketBook) g_made.pocketBook->setEditorFontColor(c);
    };
    return dialog;
}
}  // namespace

TfrmSettings* frmSettings() {
    if (g_made.settings || g_destroying || !frmClock) return g_made.settings;
    // The settings dialog is not one of the application's windows: it
    // translates itself at a language switch (it is where the switch is
    // made).
    TfrmSettings* dialog = makeSettingsDialog(frmClock);
    TranslateForm(dialog);
    installFindKey(dialog);
    return dialog;
}

TfrmDayInfo* frmDayInfo() {
    if (g_made.dayInfo || !mayMake()) return g_made.dayInfo;
    auto* panel = adopt(g_made.dayInfo,
                        new TfrmDayInfo(DataModule1->tasks(), DataModule1->plans(), DataModule1->holidays()));
    panel->setCalendarSources(new MonthMarksStore(DataModule1->connTAMO, panel), &DataModule1->contacts());
    panel->placeMode = [] {
        if (!frmClock) return DayInfoPlace::ScreenCorner;
        const TViewMode mode = frmClock->viewMode();
        if (mode == vmFreeClock || mode == vmAnalogClock) return DayInfoPlace::BesideClock;
        if (mode == vmSysTrayIcon && frmClock->trayIconGeometry().isValid()) return DayInfoPlace::BesideIcon;
        return DayInfoPlace::ScreenCorner;
    };
    // Where the program put the clock (a frameless window): a window manager
    // that framed it may report another place for it. In the notification
    // area: where the icon is.
    panel->clockFrame = [] {
        if (!frmClock) return QRect();
        return frmClock->viewMode() == vmSysTrayIcon ? frmClock->trayIconGeometry() : frmClock->viewState().geometry;
    };
    return panel;
}

TfrmViewPerson* frmViewPerson() {
    if (g_made.viewPerson || !mayMake()) return g_made.viewPerson;
    return adopt(g_made.viewPerson, new TfrmViewPerson(DataModule1->contacts()));
}

TfrmPersonEdit* frmPersonEdit() {
    if (g_made.personEdit || !mayMake()) return g_made.personEdit;
    auto* editor = adopt(g_made.personEdit, new TfrmPersonEdit(DataModule1->contacts()));
    // The end of the desktop session lets an open contact editor close.
    if (frmClock)
        QObject::connect(frmClock, &TfrmClock::sessionEnding, editor, [editor] { editor->AllowClose = true; });
    return editor;
}

TfrmAddressBook* frmAddressBook() {
    if (g_made.addressBook || !mayMake()) return g_made.addressBook;
    // The list is handed the viewer and the editor, so they come first.
    TfrmViewPerson* viewer = frmViewPerson();
    TfrmPersonEdit* editor = frmPersonEdit();
    return withCloseKeys(adopt(g_made.addressBook, new TfrmAddressBook(DataModule1->contacts(), viewer, editor)));
}

TfrmCreateToDo* frmCreateToDo() {
    if (g_made.createToDo || !mayMake()) return g_made.createToDo;
    return adopt(g_made.createToDo, new TfrmCreateToDo(DataModule1->tasks()));
}

TfrmQuickTask* frmQuickTask() {
    if (g_made.quickTask || !mayMake()) return g_made.quickTask;
    return adopt(g_made.quickTask, new TfrmQuickTask(DataModule1->tasks()));
}

TfrmToDoList* frmToDoList() {
    if (g_made.toDoList || !mayMake()) return g_made.toDoList;
    // The list opens its tasks in the task editor.
    TfrmCreateToDo* editor = frmCreateToDo();
    return withCloseKeys(adopt(g_made.toDoList, new TfrmToDoList(DataModule1->tasks(), editor)));
}

TfrmSchedule* frmSchedule() {
    if (g_made.schedule || !mayMake()) return g_made.schedule;
    return withCloseKeys(adopt(g_made.schedule, new TfrmSchedule(DataModule1->plans())));
}

TfrmNewHoliday* frmNewHoliday() {
    if (g_made.newHoliday || !mayMake()) return g_made.newHoliday;
    return adopt(g_made.newHoliday, new TfrmNewHoliday(DataModule1->holidays()));
}

TfrmHolidayList* frmHolidayList() {
    if (g_made.holidayList || !mayMake()) return g_made.holidayList;
    TfrmNewHoliday* editor = frmNewHoliday();
    auto* list = withCloseKeys(adopt(g_made.holidayList, new TfrmHolidayList(DataModule1->holidays())));
    QObject::connect(list, &TfrmHolidayList::editHoliday, editor, &TfrmNewHoliday::OpenForHoliday);
    return list;
}

TfrmFind* frmFind() {
    if (g_made.find || !mayMake()) return g_made.find;
    auto* search = new SearchStore(DataModule1->connTAMO);
    auto* window = new TfrmFind(*search, [] { return readNotesParagraphs(notesFilePath()); });
    search->setParent(window);
    return adopt(g_made.find, window);
}

TfrmPocketBook* frmPocketBook() {
    if (g_made.pocketBook || !mayMake()) return g_made.pocketBook;
    return withCloseKeys(adopt(g_made.pocketBook, new TfrmPocketBook()));
}

QWidget* madeForm(LazyForm which) {
    switch (which) {
        case LazyForm::Settings: return g_made.settings;
        case LazyForm::DayInfo: return g_made.dayInfo;
        case LazyForm::ViewPerson: return g_made.viewPerson;
        case LazyForm::PersonEdit: return g_made.personEdit;
        case LazyForm::AddressBook: return g_made.addressBook;
        case LazyForm::CreateToDo: return g_made.createToDo;
        case LazyForm::QuickTask: return g_made.quickTask;
        case LazyForm::ToDoList: return g_made.toDoList;
        case LazyForm::Schedule: return g_made.schedule;
        case LazyForm::NewHoliday: return g_made.newHoliday;
        case LazyForm::HolidayList: return g_made.holidayList;
        case LazyForm::Find: return g_made.find;
        case LazyForm::PocketBook: return g_made.pocketBook;
    }
    return nullptr;
}

void createHolidayForms() { frmHolidayList(); }

void createReminderEngine() {
    reminderEngine = new ReminderEngine(DataModule1->connTAMO, DataModule1->tasks(), DataModule1->holidays());
    // A pass the gate's own timer runs has no command around it to report
    // its error.
    reminderEngine->setPassErrorHandler([] { showCurrentError(); });
    // A reminder window is also shown as a desktop notification (Notify);
    // Notify is on by default where a notifications service answers.
    auto* notices = new ReminderNotices(QDBusConnection::sessionBus(), reminderEngine);
    declareReminderSettings(notices->serviceAnswers());
    settings().load(kRemindersSection);
    // Birthdays of the address book, [Reminders] BirthdayDays ahead; the
    // answers given to them are kept in the settings file.
    reminderEngine->followBirthdays(DataModule1->contacts(), [] { return reminderBirthdayDays(); });
    reminderEngine->setBirthdayAnswers(reminderBirthdayAnswers());
    QObject::connect(&settings(), &SettingsModel::changed, reminderEngine,
                     [](const QString& section, const QString& key) {
                         if (section == kRemindersSection && key == QStringLiteral("BirthdayDays"))
                             reminderEngine->birthdaysChanged();
                     });
    QObject::connect(reminderEngine, &ReminderEngine::birthdayAnswersChanged, reminderEngine,
                     [] { storeReminderBirthdayAnswers(reminderEngine->birthdayAnswers()); });
    auto sound = std::make_shared<ReminderSound>(reminderSoundPath());
    // Beyond a few open windows the rest go to one list window; each
    // reminder gets its notification either way.
    QObject::connect(reminderEngine, &ReminderEngine::reminderDue, reminderEngine,
                     [notices, sound](const TTaskParams& params, const QString& caption) {
                         sound->reminderShown();
                         if (TfrmToDo* window = ShowReminderOrList(*reminderEngine, params, caption))
                             notices->windowShown(window, params, caption);
                         else if (ReminderListWindow* list = reminderListWindow())
                             notices->listed(list, params, caption);
                     });
    setReminderAnswerReceiver(new ReminderAnswers(*reminderEngine));
}

void destroyReminderEngine() {
    delete reminderAnswerReceiver();
    setReminderAnswerReceiver(nullptr);
    delete reminderEngine;
    reminderEngine = nullptr;
}

TfrmSettings* createSettingsDialog(TfrmClock* clock) {
    TfrmSettings* dialog = makeSettingsDialog(clock);
    QObject::connect(clock, &TfrmClock::settingsRequested, dialog, guarded(dialog, &TfrmSettings::execDialog));
    return dialog;
}

void createForms(const std::function<void()>& clockMade, const std::function<void()>& beforeData) {
    g_destroying = false;
    // The clock first: it needs no data to show the time.
    frmClock = new TfrmClock();
    registerApplicationForm(frmClock);
    installFindKey(frmClock);
    if (clockMade) clockMade();
    if (beforeData) beforeData();
    DataModule1 = new TDataModule1(databaseFilePath());
    createReminderEngine();
    frmClock->connectData(*reminderEngine, DataModule1->tasks());
    startSyncLauncher(*DataModule1, *reminderEngine);
    // The clock's Setting command makes the settings dialog the first time;
    // hovering over the clock makes the day panel.
    QObject::connect(frmClock, &TfrmClock::settingsRequested, frmClock, guarded([] {
                         if (TfrmSettings* dialog = frmSettings()) dialog->execDialog();
                     }));
    frmClock->setDayInfoPanel(&g_dayInfoLink);
    installAppCommands();
    installHelp();
    installWindowRules([]() -> QWidget* { return frmClock; });
}

void destroyForms() {
    g_destroying = true;
    setCommandHandler({});
    setItemHandler({});
    setNewTaskOnHandler({});
    removeWindowRules();
    removeHelp();
    if (frmClock) frmClock->setDayInfoPanel(nullptr);
    delete g_made.settings.data();
    // Most recently made first.
    std::vector<QWidget*> forms = applicationForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete *it;
    frmClock = nullptr;
    destroyReminderEngine();
    delete DataModule1;
    DataModule1 = nullptr;
    g_destroying = false;
}

}  // namespace ostrel
