#pragma once
// The program's long-lived objects: the clock window, the data module and
// the reminder engine, made at start-up and valid until the end of the run,
// and one accessor per other long-lived window. Only the application
// (src/app) and tests use this header; a window asks for another one through
// runCommand (ui/app_commands.h) or a signal the application connects.
//
// The windows a user has not opened are made on first use: an accessor makes
// its window the first time it is called (translated into the current
// language, styled by the skin's style sheet, with the keys every window of
// ours has, wired to the windows it needs, which it makes first) and returns
// that same window on every later call, so its state is kept between
// openings. An accessor returns null and makes nothing while there is no data
// module (before createForms made it, from destroyForms on); the settings
// dialog needs only the clock window.

#include <QWidget>

#include <functional>
#include <vector>

#include "ui/application_forms.h"

namespace ostrel {

class TDataModule1;
class ReminderEngine;
class TfrmClock;
class TfrmSettings;
class TfrmCreateToDo;
class TfrmQuickTask;
class TfrmFind;
class TfrmToDoList;
class TfrmAddressBook;
class TfrmViewPerson;
class TfrmPersonEdit;
class TfrmNewHoliday;
class TfrmHolidayList;
class TfrmPocketBook;
class TfrmSchedule;
class TfrmDayInfo;

extern TDataModule1* DataModule1;
// Made right after the data module, on its connection and stores.
extern ReminderEngine* reminderEngine;
extern TfrmClock* frmClock;

// The windows made on first use.
TfrmSettings* frmSettings();
TfrmDayInfo* frmDayInfo();
TfrmViewPerson* frmViewPerson();
TfrmPersonEdit* frmPersonEdit();
// Makes the viewer and the editor first.
TfrmAddressBook* frmAddressBook();
TfrmCreateToDo* frmCreateToDo();
TfrmQuickTask* frmQuickTask();
// Makes the task editor first.
TfrmToDoList* frmToDoList();
TfrmSchedule* frmSchedule();
TfrmNewHoliday* frmNewHoliday();
// Makes the holiday editor first and wires the list to it.
TfrmHolidayList* frmHolidayList();
TfrmFind* frmFind();
TfrmPocketBook* frmPocketBook();

// The same windows by kind, for what must not make them (destroying,
// tests): madeForm is the window when it has been made, else null.
enum class LazyForm {
    Settings,
    DayInfo,
    ViewPerson,
    PersonEdit,
    AddressBook,
    CreateToDo,
    QuickTask,
    ToDoList,
    Schedule,
    NewHoliday,
    HolidayList,
    Find,
    PocketBook,
};
QWidget* madeForm(LazyForm which);

// The reminder engine on DataModule1: its reminders open reminder windows
// (or the list of further reminders), whose answers it applies.
void createReminderEngine();
// Destroys what createReminderEngine made.
void destroyReminderEngine();
// The holidays list and the holiday editor on DataModule1, wired together
// (frmHolidayList()).
void createHolidayForms();
// Makes the settings dialog for the clock window and wires the two (the
// clock's Setting command runs the dialog); frmSettings() returns it from
// then on. For a clock other than frmClock (tests).
TfrmSettings* createSettingsDialog(TfrmClock* clock);

// Creates the clock, then the data module and the reminder engine. The other
// windows are made on first use. clockMade, when given, runs as soon as the
// clock exists (start-up shows it there, so that it is on the screen while
// the rest is made); beforeData runs next, before anything opens the database
// (start-up finishes the database's check there).
void createForms(const std::function<void()>& clockMade = {}, const std::function<void()>& beforeData = {});
// Destroys the windows that were made, the most recently made first, then
// the reminder engine and the data module.
void destroyForms();

}  // namespace ostrel
