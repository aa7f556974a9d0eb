#include "app/window_benchmark.h"

#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

#include "app/forms.h"
#include "clock/clock_window.h"
#include "contacts/address_book.h"
#include "ui/app_commands.h"
#include "ui/help_link.h"

namespace ostrel {

namespace {

constexpr int kRounds = 11;
constexpr int kStartDelayMs = 3000;
constexpr int kGapMs = 300;
constexpr int kSettleMs = 2000;
constexpr int kTimeoutMs = 5000;

struct Step {
    const char* window;  // the objectName of the window the command opens
    std::function<void()> open;
};

// The order makes each window by its own command: the task editor before the
// list that needs it, the viewer before the address book.
std::vector<Step> steps() {
    return {
        {"frmDayInfo", [] { frmClock->tmrDayInfoShowTimer(); }},
        {"frmCreateToDo", [] { runCommand(AppCommand::NewTask); }},
        {"frmToDoList", [] { runCommand(AppCommand::ShowToDoList); }},
        {"frmQuickTask", [] { runCommand(AppCommand::QuickTask); }},
        {"frmSchedule", [] { runCommand(AppCommand::ShowSchedule); }},
        {"frmNewHoliday", [] { runCommand(AppCommand::NewHoliday); }},
        {"frmHolidayList", [] { runCommand(AppCommand::ShowHolidayList); }},
        {"frmViewPerson", [] { openItem(AppItem::Contact, 1); }},
        {"frmAddressBook", [] { runCommand(AppCommand::ShowAddressBook); }},
        {"frmPersonEdit",
         [] {
             if (TfrmAddressBook* book = frmAddressBook())
                 if (auto* add = book->findChild<QToolButton*>(QStringLiteral("tbAdd"))) add->click();
         }},
        {"frmFind", [] { runCommand(AppCommand::Find); }},
        {"frmPocketBook", [] { runCommand(AppCommand::ShowPocketBook); }},
        {"frmSettings", [] { runCommand(AppCommand::ShowSettings); }},
        {"frmHelp", [] { ShowHelpContents(); }},
    };
}

qint64 procValueKb(const char* file, const QByteArray& key) {
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class WindowRounds final : public QObject {
public:
    explicit WindowRounds(const QString& path) : QObject(qApp), file_(path), steps_(steps()) {
        file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        qApp->installEventFilter(this);
        QTimer::singleShot(kStartDelayMs, this, [this] { writeMemory(QByteArrayLiteral("before")); next(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->objectName() == QLatin1String(steps_[index_].window)) {
                armed_ = false;
                // Once this paint (and the rest of the window's) is done.
                QTimer::singleShot(0, this, [this, window] { painted(window); });
            }
        }
        return false;
    }

private:
    void next() {
        if (index_ == steps_.size()) {
            index_ = 0;
            QTimer::singleShot(kSettleMs, this, [this] { endRound(); });
            return;
        }
        armed_ = true;
        const int attempt = ++attempt_;
        QTimer::singleShot(kTimeoutMs, this, [this, attempt] {
            if (attempt != attempt_ || !armed_) return;
            armed_ = false;
            record(-1.0);
            advance();
        });
        timer_.start();
        steps_[index_].open();
    }

    void painted(QWidget* window) {
        record(static_cast<double>(timer_.nsecsElapsed()) / 1e6);
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        else window->close();
        advance();
    }

    void record(double ms) {
        if (round_ == 0) write(QStringLiteral("open %1 %2\n").arg(QLatin1String(steps_[index_].window)).arg(ms, 0, 'f', 1));
    }

    void advance() {
        ++index_;
        // From the outer loop: a modal window's own loop ends first.
        QTimer::singleShot(kGapMs, this, [this] { next(); });
    }

    void endRound() {
        ++round_;
        writeMemory(QByteArray::number(round_));
        if (round_ < kRounds) next();
        else {
            write(QStringLiteral("done\n"));
            qApp->removeEventFilter(this);
        }
    }

    void writeMemory(const QByteArray& label) {
        const qint64 rss = procValueKb("/proc/self/status", QByteArrayLiteral("VmRSS:"));
        const qint64 pss = procValueKb("/proc/self/smaps_rollup", QByteArrayLiteral("Pss:"));
        // The heap in use beside them: what the program holds, apart from
        // free pages the allocator keeps.
        qint64 heapKb = -1;
#ifdef __GLIBC__
        heapKb = static_cast<qint64>(mallinfo2().uordblks / 1024);
#endif
        write(QStringLiteral("round %1 %2 %3 %4\n").arg(QString::fromLatin1(label)).arg(rss).arg(pss).arg(heapKb));
    }

    void write(const QString& text) {
        file_.write(text.toUtf8());
        file_.flush();
    }

    QFile file_;
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    int round_ = 0;
    int attempt_ = 0;
    bool armed_ = false;
    QElapsedTimer timer_;
};

}  // namespace

void startWindowBenchmarkFromEnvironment() {
    const QString path = qEnvironmentVariable("OSTREL_BENCH_WINDOWS");
    if (path.isEmpty() || !frmClock) return;
    new WindowRounds(path);  // the application owns it
}

}  // namespace ostrel
