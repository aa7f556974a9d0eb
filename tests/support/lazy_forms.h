#pragma once
// The windows the application makes on first use, with their accessors: a
// table for tests that go over every one of them.

#include <vector>

#include "app/forms.h"
#include "contacts/address_book.h"
#include "contacts/person_editor.h"
#include "contacts/person_viewer.h"
#include "find/find_window.h"
#include "notes/pocket_book.h"
#include "planning/day_info.h"
#include "planning/holiday_editor.h"
#include "planning/holiday_list.h"
#include "planning/schedule_window.h"
#include "settings/settings_dialog.h"
#include "tasks/quick_task.h"
#include "tasks/task_editor.h"
#include "tasks/todo_list.h"

namespace ostrel::testing {

struct LazyFormCase {
    const char* objectName;
    LazyForm kind;
    QWidget* (*accessor)();
    // The windows it needs, made with it.
    std::vector<LazyForm> needs;
};

inline const std::vector<LazyFormCase>& lazyFormCases() {
    static const std::vector<LazyFormCase> cases{
        {"frmSettings", LazyForm::Settings, []() -> QWidget* { return frmSettings(); }, {}},
        {"frmDayInfo", LazyForm::DayInfo, []() -> QWidget* { return frmDayInfo(); }, {}},
        {"frmViewPerson", LazyForm::ViewPerson, []() -> QWidget* { return frmViewPerson(); }, {}},
        {"frmPersonEdit", LazyForm::PersonEdit, []() -> QWidget* { return frmPersonEdit(); }, {}},
        {"frmAddressBook", LazyForm::AddressBook, []() -> QWidget* { return frmAddressBook(); },
         {LazyForm::ViewPerson, LazyForm::PersonEdit}},
        {"frmCreateToDo", LazyForm::CreateToDo, []() -> QWidget* { return frmCreateToDo(); }, {}},
        {"frmQuickTask", LazyForm::QuickTask, []() -> QWidget* { return frmQuickTask(); }, {}},
        {"frmToDoList", LazyForm::ToDoList, []() -> QWidget* { return frmToDoList(); }, {LazyForm::CreateToDo}},
        {"frmSchedule", LazyForm::Schedule, []() -> QWidget* { return frmSchedule(); }, {}},
        {"frmNewHoliday", LazyForm::NewHoliday, []() -> QWidget* { return frmNewHoliday(); }, {}},
        {"frmHolidayList", LazyForm::HolidayList, []() -> QWidget* { return frmHolidayList(); },
         {LazyForm::NewHoliday}},
        {"frmFind", LazyForm::Find, []() -> QWidget* { return frmFind(); }, {}},
        {"frmPocketBook", LazyForm::PocketBook, []() -> QWidget* { return frmPocketBook(); }, {}},
    };
    return cases;
}

// Makes every window a user could open (after createForms).
inline void makeEveryForm() {
    for (const LazyFormCase& c : lazyFormCases()) c.accessor();
}

}  // namespace ostrel::testing
