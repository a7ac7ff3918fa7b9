// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The users administration window on tables of 100,000 and 1,000,000 users,
// beside two peers on the same file, with the same filter, order and columns:
// - the bare list (PeerWindow): a QTableView over a QSqlTableModel (QSQLITE)
//   alone in a QDialog. It is less work than the window, which shows more
//   than its list: the floor of the list itself.
// - the same window written by hand (PeerForm): what a competent Qt developer
//   would write for the same work, that view inside a QDialog with the
//   controls the window has, its commands, pages, navigator, order list and
//   data page's edits (bound by a QDataWidgetMapper). The first paint is
//   set beside both (BM_AdminFirstPaint); the scroll to the end beside the
//   bare list, whose scrolling is the same as the hand-written window's.
// Opening the window must paint its first rows about as soon as the peers
// do at either size (they never count their rows; the window's grid finds
// those beyond its first ones only after that paint, a short step at a
// time), scrolling to the last user must not cost more memory than the
// peer, and a change of order must repaint about as fast as the window
// opens.
//
// Times are from what starts the action to the end of the viewport's paint
// that shows its result, measured by a filter on the application (the window
// is made inside UsersAdm, out of reach before it shows). The connection to
// the file is open before each run, for both: the component's OpenTable, the
// peer's QSqlDatabase::open. Each benchmark runs once untimed first, so that
// fonts, styles and SQLite's page cache are warm for both. The first paints
// are paired: the window and the two peers open in turn, the first to go
// changing each time, and the run reports the ratio of their medians
// ("ratio" beside the bare list, "form_ratio" beside the hand-written window)
// and the median of the ratios of each opening ("paired_ratio",
// "paired_form_ratio"); the same for the moment each is free for input again
// ("free_ratio", "form_free_ratio" and their paired medians): the event loop
// reaching a call queued at the end of that paint, after what was queued
// before it, as a key pressed then would be. GATEHOLD_BENCH_ROUNDS sets how
// many openings of the three there are (20 by default). With
// --benchmark_repetitions, the median over the repetitions is the figure.
//
// Each size's table is filled once, on first use. GATEHOLD_BENCH_ROWS runs
// one size of its own instead of the two.

#include <DBGrid.h>
#include <Exceptions.h>
#include <Gatehold.h>
#include <PasswordCipher.h>
#include <UsersTable.h>
#include <UsersTableFile.h>
#include <Usersadm.h>

#include "Guarded.h"
#include "PairedReporter.h"
#include "UsersFill.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gatehold;
using Clock = std::chrono::steady_clock;

constexpr const char *kTableName = "users.db";
constexpr const char *kTablePassword = "bench-table-password";
constexpr std::uint64_t kSeed = 20240612;
// Long enough for the peer to fetch every row; a paint that never comes
// fails the run instead of hanging it.
constexpr int kWaitMs = 60'000;

// The sizes of a run: two, or the one that GATEHOLD_BENCH_ROWS sets.
std::vector<int> Sizes()
{
    if (const int rows = bench::BenchRows(0); rows > 0)
        return {rows};
    return {100'000, 1'000'000};
}

// A users table of one size, built on first use and deleted at exit: made by
// the library with its master user, then filled.
class UsersFile {
public:
    explicit UsersFile(int rows) : rows_(rows) {}

    const std::string &dir()
    {
        if (!built_) {
            const std::string file = dir_.path() + "/" + kTableName;
            CreateUsersTable(file, std::string(kTablePassword),
                             {TUserEntry{"master", "Master", "master", kStrongestAccess}},
                             TKdfLimit::Min, kLegacyCipher);
            // What AddUser would store in it: the enciphered password.
            bench::FillUsers(file, rows_, kSeed, [](int number, std::mt19937_64 &) {
                return EncryptPassword("pw-" + std::to_string(number));
            });
            built_ = true;
        }
        return dir_.path();
    }

    std::string file() { return dir() + "/" + kTableName; }

private:
    int rows_;
    bench::ScratchDir dir_;
    bool built_ = false;
};

UsersFile &usersFile(int rows)
{
    static std::map<int, std::unique_ptr<UsersFile>> files;
    std::unique_ptr<UsersFile> &file = files[rows];
    if (!file)
        file = std::make_unique<UsersFile>(rows);
    return *file;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

long statusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    throw std::runtime_error(std::string("no ") + key + " in /proc/self/status");
}

// The peak resident size of the process from now on, less what is resident
// now. What an earlier run freed goes back to the system first, or the next
// run would grow into it unseen.
class PeakGrowth {
public:
    PeakGrowth()
    {
        ::malloc_trim(0);
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5" << std::flush;
        if (!clear)
            throw std::runtime_error("cannot reset the peak resident size (/proc/self/clear_refs)");
        before_ = statusKiB("VmRSS");
    }
    double KiB() const { return double(statusKiB("VmHWM") - before_); }

private:
    long before_ = 0;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The processor time this thread has used so far.
double ThreadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The end of the next paint of a view's viewport that shows what is awaited,
// wherever the view is made: the filter sits on the application, and the
// viewport is looked for at each paint.
class PaintWatch : public QObject {
public:
    using Condition = std::function<bool(QAbstractItemView &)>;

    explicit PaintWatch(std::function<QAbstractItemView *()> view) : view_(std::move(view))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // From now on: the first paint after which `shows` holds is noted, then
    // `then` runs (from the event loop, once the paint is over).
    void Expect(Condition shows, std::function<void()> then = {})
    {
        shows_ = std::move(shows);
        then_ = std::move(then);
        seen_.reset();
    }

    std::optional<Clock::time_point> Seen() const { return seen_; }
    // The thread's processor time (ThreadCpuSeconds) at the awaited paint's
    // end.
    double SeenCpu() const { return seenCpu_; }

    // Runs the event loop until the awaited paint has ended.
    Clock::time_point Wait()
    {
        if (!seen_) {
            QEventLoop loop;
            loop_ = &loop;
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
            loop_ = nullptr;
        }
        if (!seen_)
            throw std::runtime_error("the view never painted what was awaited");
        return *seen_;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painting_ || !shows_)
            return false;
        QAbstractItemView *view = view_();
        if (!view || watched != view->viewport())
            return false;
        // The paint itself, here, so that its end is known.
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        if (!shows_(*view))
            return true;
        seen_ = Clock::now();
        seenCpu_ = ThreadCpuSeconds();
        shows_ = {};
        if (then_)
            QMetaObject::invokeMethod(this, std::exchange(then_, {}), Qt::QueuedConnection);
        if (loop_)
            loop_->quit();
        return true;
    }

private:
    std::function<QAbstractItemView *()> view_;
    Condition shows_;
    std::function<void()> then_;
    std::optional<Clock::time_point> seen_;
    double seenCpu_ = 0;
    QEventLoop *loop_ = nullptr;
    bool painting_ = false;
};

bool HasRows(QAbstractItemView &view)
{
    return view.model() && view.model()->rowCount() > 0;
}

// The last row is current and the view is scrolled to the bottom.
bool AtLastRow(QAbstractItemView &view)
{
    const QAbstractItemModel *model = view.model();
    return model && model->rowCount() > 0 && !model->canFetchMore({})
           && view.currentIndex().row() == model->rowCount() - 1
           && view.verticalScrollBar()->value() == view.verticalScrollBar()->maximum();
}

// Closes the modal window at the top, should a run go wrong: no paint must
// leave the benchmark waiting for ever.
class Rescue {
public:
    Rescue()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer_.start(kWaitMs);
    }

private:
    QTimer timer_;
};

void CloseLater(QWidget *window)
{
    QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
}

// ---- Gatehold: the component's administration window

// A component bound to the users table, with the table open, as an
// application has it once it has logged a user in.
struct Component {
    TGatehold gatehold;
    explicit Component(int rows)
    {
        gatehold.SetName("Gatehold1");
        gatehold.SetDatabaseName("dbUsers");
        gatehold.SetTableDir(usersFile(rows).dir());
        gatehold.SetTablePassword(kTablePassword);
        gatehold.SetTableName(kTableName);
        gatehold.OpenTable();
    }
};

QAbstractItemView *AdminGrid()
{
    return UsersAdministration ? UsersAdministration->DBGrid1 : nullptr;
}

// Opens the window; once its grid has painted its first rows, `then` runs
// inside it, and must close it. Returns the time to that paint; `free`, when
// given, gets the time until the event loop comes to `then`, which is queued
// right after that paint: what was queued before it (the grid's first step
// of finding its rows) has run by then, and a key pressed at the paint would
// be handled.
Clock::duration RunAdmin(Component &c, PaintWatch &watch, std::function<void()> then,
                         Clock::duration *free = nullptr)
{
    Rescue rescue;
    Clock::time_point freeAt{};
    watch.Expect(HasRows, [&freeAt, then = std::move(then)] {
        freeAt = Clock::now();
        then();
    });
    const Clock::time_point start = Clock::now();
    c.gatehold.UsersAdm();
    if (!watch.Seen())
        throw std::runtime_error("the administration window never painted its rows");
    if (free)
        *free = freeAt - start;
    return *watch.Seen() - start;
}

// One open and Ctrl+End in the grid; the time of the scroll alone, and the
// peak memory growth of the whole.
struct ScrollRun {
    Clock::duration scroll{};
    double growthKiB = 0;
};

ScrollRun ScrollAdmin(Component &c, PaintWatch &watch)
{
    ScrollRun run;
    std::exception_ptr failure;
    const PeakGrowth growth;
    RunAdmin(c, watch, [&] {
        try {
            TDBGrid *grid = UsersAdministration->DBGrid1;
            watch.Expect(AtLastRow);
            const Clock::time_point start = Clock::now();
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            run.scroll = watch.Wait() - start;
            run.growthKiB = growth.KiB();
        } catch (...) {
            failure = std::current_exception();
        }
        CloseLater(UsersAdministration);
    });
    if (failure)
        std::rethrow_exception(failure);
    return run;
}

void BM_AdminScrollToEnd_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Component c(int(state.range(0)));
        PaintWatch watch(AdminGrid);
        ScrollAdmin(c, watch);
        double growth = 0;
        for (auto _ : state) {
            const ScrollRun run = ScrollAdmin(c, watch);
            state.SetIterationTime(seconds(run.scroll));
            growth += run.growthKiB;
        }
        state.counters["rss_growth_KiB"] =
            benchmark::Counter(growth, benchmark::Counter::kAvgIterations);
    });
}

// A change of order by the person, in the open window: "by Real Name" chosen
// with the Down key in the order list, until the grid has repainted. The
// order goes back to "by User Name" untimed between runs.
void BM_AdminReorder_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Component c(int(state.range(0)));
        PaintWatch watch(AdminGrid);
        std::exception_ptr failure;
        const auto reorder = [&](int key) {
            QComboBox *order = UsersAdministration->cbIndice;
            const int from = order->currentIndex();
            watch.Expect([](QAbstractItemView &) { return true; });
            const Clock::time_point start = Clock::now();
            QTest::keyClick(order, Qt::Key(key));
            const Clock::duration took = watch.Wait() - start;
            if (order->currentIndex() == from)
                throw std::runtime_error("the order did not change");
            return took;
        };
        RunAdmin(c, watch, [&] {
            try {
                reorder(Qt::Key_Down);
                reorder(Qt::Key_Up);
                for (auto _ : state) {
                    state.SetIterationTime(seconds(reorder(Qt::Key_Down)));
                    reorder(Qt::Key_Up);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            CloseLater(UsersAdministration);
        });
        if (failure)
            std::rethrow_exception(failure);
    });
}

// ---- Peer: QTableView over QSqlTableModel

// A connection of its own to the users file, open for the benchmark's life.
class PeerConnection {
public:
    explicit PeerConnection(int rows)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(QString::fromStdString(usersFile(rows).file()));
        if (!db.open())
            throw std::runtime_error("QSQLITE: " + db.lastError().text().toStdString());
    }
    ~PeerConnection() { QSqlDatabase::removeDatabase(kName); }

    static QSqlDatabase Database() { return QSqlDatabase::database(kName, false); }

private:
    static constexpr QLatin1StringView kName{"peer"};
};

// The list as both peers show it: whole rows selected one at a time, read
// only, the columns as wide as the window's.
void showUsers(QTableView &view, QSqlTableModel &model)
{
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    const char *const columns[] = {"User Name", "Real Name", "Password", "UserId", "Access"};
    const int widths[] = {126, 169, 133, 46, 105};
    for (int i = 0; i < 5; ++i)
        view.setColumnWidth(model.fieldIndex(QLatin1StringView(columns[i])), widths[i]);
}

// The users but "master", by user name, in the same five columns, the same
// widths and the same window size as the administration window's grid.
class PeerWindow : public QDialog {
public:
    PeerWindow() : model(nullptr, PeerConnection::Database())
    {
        setFixedSize(624, 448);
        model.setTable(QStringLiteral("data"));
        model.setFilter(QStringLiteral("\"User Name\" <> 'master'"));
        model.setSort(model.fieldIndex(QStringLiteral("User Name")), Qt::AscendingOrder);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        if (!model.select())
            throw std::runtime_error("QSqlTableModel: " + model.lastError().text().toStdString());
        view = new QTableView(this);
        showUsers(*view, model);
        (new QVBoxLayout(this))->addWidget(view);
    }
    ~PeerWindow() override { view->setModel(nullptr); }

    QSqlTableModel model;
    QTableView *view = nullptr;
};

// What a Qt developer would write for the same window, by hand: the same
// table's rows in a QTableView over a QSqlTableModel, as PeerWindow, inside a
// QDialog with the controls this window shows: a row of six command buttons
// with their keys, two tabbed pages, the list's page with a navigator of
// four buttons and the order's label and list, and the data page's labels,
// edits (a QDataWidgetMapper on the same model), password button and level
// list. It does what the window does before its first paint, and no more.
class PeerForm : public QDialog {
public:
    PeerForm() : model(nullptr, PeerConnection::Database())
    {
        setWindowTitle(QStringLiteral("Users"));
        setFixedSize(624, 448);
        model.setTable(QStringLiteral("data"));
        model.setFilter(QStringLiteral("\"User Name\" <> 'master'"));
        model.setSort(model.fieldIndex(QStringLiteral("User Name")), Qt::AscendingOrder);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        if (!model.select())
            throw std::runtime_error("QSqlTableModel: " + model.lastError().text().toStdString());

        auto *top = new QVBoxLayout(this);
        auto *commands = new QHBoxLayout;
        const char *const names[] = {"New User", "Change Data", "Change Access",
                                     "Delete User", "Access Levels", "Exit"};
        const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_F2),
                                     QKeySequence(Qt::CTRL | Qt::Key_L),
                                     QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                                     QKeySequence(Qt::Key_Escape)};
        for (int i = 0; i < 6; ++i) {
            auto *button = new QToolButton(this);
            button->setText(QString::fromLatin1(names[i]));
            button->setShortcut(keys[i]);
            button->setToolTip(button->text() + QStringLiteral(" (")
                               + keys[i].toString(QKeySequence::NativeText) + QLatin1Char(')'));
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            commands->addWidget(button);
        }
        commands->addStretch();
        top->addLayout(commands);

        auto *pages = new QTabWidget(this);
        auto *list = new QWidget;
        auto *listLayout = new QVBoxLayout(list);
        auto *bar = new QHBoxLayout;
        view = new QTableView;
        const char *const moves[] = {"|<", "<", ">", ">|"};
        for (int i = 0; i < 4; ++i) {
            auto *move = new QToolButton;
            move->setText(QString::fromLatin1(moves[i]));
            bar->addWidget(move);
            connect(move, &QToolButton::clicked, this, [this, i] {
                const int last = model.rowCount() - 1, row = view->currentIndex().row();
                const int to[] = {0, std::max(row - 1, 0), std::min(row + 1, last), last};
                view->selectRow(to[i]);
            });
        }
        auto *orderLabel = new QLabel(QStringLiteral("&Order"));
        auto *order = new QComboBox;
        order->addItems({QStringLiteral("by User Name"), QStringLiteral("by Real Name"),
                         QStringLiteral("by Access Level")});
        orderLabel->setBuddy(order);
        connect(order, &QComboBox::activated, this, [this](int item) {
            const char *const fields[] = {"User Name", "Real Name", "Access"};
            model.setSort(model.fieldIndex(QLatin1StringView(fields[item])), Qt::AscendingOrder);
            model.select();
        });
        bar->addWidget(orderLabel);
        bar->addWidget(order);
        bar->addStretch();
        listLayout->addLayout(bar);
        showUsers(*view, model);
        listLayout->addWidget(view);
        pages->addTab(list, QStringLiteral("Users List"));

        auto *data = new QWidget;
        auto *dataLayout = new QFormLayout(data);
        mapper.setModel(&model);
        mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        for (const char *column : {"User Name", "Real Name", "Password", "UserId"}) {
            auto *edit = new QLineEdit;
            if (QLatin1StringView(column) == QLatin1StringView("Password"))
                edit->setReadOnly(true);
            dataLayout->addRow(QString::fromLatin1(column), edit);
            mapper.addMapping(edit, model.fieldIndex(QLatin1StringView(column)));
        }
        dataLayout->addRow(QString(), new QPushButton(QStringLiteral("Change Password")));
        auto *levels = new QComboBox;
        for (int level = 0; level <= 9; ++level)
            levels->addItem(QStringLiteral("Level %1").arg(level));
        levels->addItem(QStringLiteral("No access"));
        dataLayout->addRow(QStringLiteral("Access Level"), levels);
        pages->addTab(data, QStringLiteral("User Data"));
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &mapper,
                &QDataWidgetMapper::setCurrentModelIndex);
        top->addWidget(pages);
        mapper.toFirst();
    }
    ~PeerForm() override { view->setModel(nullptr); }

    QSqlTableModel model;
    QDataWidgetMapper mapper;
    QTableView *view = nullptr;
};

PeerWindow *peerWindow = nullptr;
PeerForm *peerForm = nullptr;

QAbstractItemView *PeerFormGrid()
{
    return peerForm ? peerForm->view : nullptr;
}

// As RunAdmin, for a peer window of type `Window` (which shows itself modal
// with exec()): from its making to its first rows. `current` points to it
// while it is open, for the grid its watch looks at.
template <class Window>
Clock::duration RunPeerWindow(Window *&current, const char *name, PaintWatch &watch,
                              std::function<void()> then, Clock::duration *free)
{
    Rescue rescue;
    Clock::time_point freeAt{};
    watch.Expect(HasRows, [&freeAt, then = std::move(then)] {
        freeAt = Clock::now();
        then();
    });
    const Clock::time_point start = Clock::now();
    Window window;
    current = &window;
    window.exec();
    current = nullptr;
    if (!watch.Seen())
        throw std::runtime_error(std::string(name) + " never painted its rows");
    if (free)
        *free = freeAt - start;
    return *watch.Seen() - start;
}

// The hand-written window.
Clock::duration RunPeerForm(PaintWatch &watch, std::function<void()> then,
                            Clock::duration *free = nullptr)
{
    return RunPeerWindow(peerForm, "the hand-written window", watch, std::move(then), free);
}

QAbstractItemView *PeerGrid()
{
    return peerWindow ? peerWindow->view : nullptr;
}

// The bare view.
Clock::duration RunPeer(PaintWatch &watch, std::function<void()> then,
                        Clock::duration *free = nullptr)
{
    return RunPeerWindow(peerWindow, "the peer", watch, std::move(then), free);
}

// The window and its two peers open in turn on the same table, the first to
// go changing each time (each of the three goes first, second and third in
// turn); the time is the window's, the counters set it beside each peer's:
// "peer_*", "ratio" and "paired_ratio" beside the bare QTableView, "form_*"
// beside the hand-written window (PeerForm). GATEHOLD_BENCH_ROUNDS sets how
// many such openings of the three there are (20 by default).
void BM_AdminFirstPaint(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const int rows = int(state.range(0));
        Component c(rows);
        PeerConnection connection(rows);
        PaintWatch adminWatch(AdminGrid), peerWatch(PeerGrid), formWatch(PeerFormGrid);
        Clock::duration adminFree{}, peerFree{}, formFree{};
        const auto admin = [&] {
            return seconds(
                RunAdmin(c, adminWatch, [] { CloseLater(UsersAdministration); }, &adminFree));
        };
        const auto peer = [&] {
            return seconds(RunPeer(peerWatch, [] { CloseLater(peerWindow); }, &peerFree));
        };
        const auto form = [&] {
            return seconds(RunPeerForm(formWatch, [] { CloseLater(peerForm); }, &formFree));
        };
        admin();
        peer();
        form();
        struct Side {
            std::vector<double> paint, free, ratios, freeRatios;
        } ours, bare, hand;
        int turn = 0;
        for (auto _ : state) {
            double times[3] = {};
            for (int k = 0; k < 3; ++k) {
                switch ((turn + k) % 3) {
                case 0: times[0] = admin(); break;
                case 1: times[1] = peer(); break;
                default: times[2] = form(); break;
                }
            }
            turn = (turn + 1) % 3;
            ours.paint.push_back(times[0]);
            ours.free.push_back(seconds(adminFree));
            const auto note = [&](Side &side, double paint, Clock::duration free) {
                side.paint.push_back(paint);
                side.free.push_back(seconds(free));
                side.ratios.push_back(times[0] / paint);
                side.freeRatios.push_back(ours.free.back() / side.free.back());
            };
            note(bare, times[1], peerFree);
            note(hand, times[2], formFree);
            state.SetIterationTime(times[0]);
        }
        const auto report = [&](const std::string &prefix, const std::string &ratio,
                                const std::string &freeRatio, const Side &side) {
            const double paint = Median(side.paint), free = Median(side.free);
            state.counters[prefix + "_ms"] = paint * 1e3;
            state.counters[ratio] = paint > 0 ? Median(ours.paint) / paint : 0;
            state.counters["paired_" + ratio] = Median(side.ratios);
            state.counters[prefix + "_free_ms"] = free * 1e3;
            state.counters[freeRatio] = free > 0 ? Median(ours.free) / free : 0;
            state.counters["paired_" + freeRatio] = Median(side.freeRatios);
        };
        // Free for input: the first paint and what the event loop had
        // queued before a key pressed then.
        // The window's own median: the benchmark's time is the mean.
        state.counters["ms"] = Median(ours.paint) * 1e3;
        state.counters["free_ms"] = Median(ours.free) * 1e3;
        report("peer", "ratio", "free_ratio", bare);
        report("form", "form_ratio", "form_free_ratio", hand);
    });
}

// The half second after the window's first paint, with nothing else to do:
// the longest time the event loop was kept from input (from the end of that
// paint to the first turn of a zero timer, which runs whenever the loop
// comes round, and between its turns), the figure a key pressed then would
// wait at most. The time is the processor time of that longest stretch, as
// the wall time of one stretch is mostly the scheduler's on a loaded
// machine ("longest_wall_ms" beside it); "rows" is how many users the grid
// has found by then, and "rss_growth_KiB" the peak memory growth of the
// whole, the opening included.
void BM_AdminLongestBusy_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Component c(int(state.range(0)));
        PaintWatch watch(AdminGrid);
        int found = 0;
        std::vector<double> walls, growths;
        const auto once = [&] {
            const PeakGrowth growth;
            double longest = 0;
            Clock::duration wall{};
            RunAdmin(c, watch, [&] {
                QTimer turn;
                turn.setInterval(0);
                Clock::time_point last = *watch.Seen();
                double lastCpu = watch.SeenCpu();
                QObject::connect(&turn, &QTimer::timeout, [&] {
                    const Clock::time_point now = Clock::now();
                    const double cpu = ThreadCpuSeconds();
                    wall = std::max(wall, now - last);
                    longest = std::max(longest, cpu - lastCpu);
                    last = now;
                    lastCpu = cpu;
                });
                QEventLoop loop;
                QTimer::singleShot(500, &loop, &QEventLoop::quit);
                turn.start();
                loop.exec();
                // The grid's rows are a window: its scroll bar spans those found.
                const QScrollBar *bar = AdminGrid()->verticalScrollBar();
                found = bar->maximum() + bar->pageStep();
                CloseLater(UsersAdministration);
            });
            walls.push_back(seconds(wall) * 1e3);
            growths.push_back(growth.KiB());
            return longest;
        };
        once();
        walls.clear();
        growths.clear();
        for (auto _ : state)
            state.SetIterationTime(once());
        state.counters["rows"] = found;
        state.counters["longest_wall_ms"] = Median(walls);
        state.counters["rss_growth_KiB"] = Median(growths);
    });
}

// Going to the last row of a QSqlTableModel means fetching every row first:
// Ctrl+End alone stops at the last row fetched (256 at a time).
ScrollRun ScrollPeer(PaintWatch &watch)
{
    ScrollRun run;
    std::exception_ptr failure;
    const PeakGrowth growth;
    RunPeer(watch, [&] {
        try {
            QTableView *view = peerWindow->view;
            watch.Expect(AtLastRow);
            const Clock::time_point start = Clock::now();
            while (peerWindow->model.canFetchMore())
                peerWindow->model.fetchMore();
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            run.scroll = watch.Wait() - start;
            run.growthKiB = growth.KiB();
        } catch (...) {
            failure = std::current_exception();
        }
        CloseLater(peerWindow);
    });
    if (failure)
        std::rethrow_exception(failure);
    return run;
}

void BM_AdminScrollToEnd_Peer(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        PeerConnection connection(int(state.range(0)));
        PaintWatch watch(PeerGrid);
        // Fetching a million rows takes the peer seconds: on such a table
        // its warm-up only opens it.
        if (state.range(0) < 1'000'000)
            ScrollPeer(watch);
        else
            RunPeer(watch, [] { CloseLater(peerWindow); });
        double growth = 0;
        for (auto _ : state) {
            const ScrollRun run = ScrollPeer(watch);
            state.SetIterationTime(seconds(run.scroll));
            growth += run.growthKiB;
        }
        state.counters["rss_growth_KiB"] =
            benchmark::Counter(growth, benchmark::Counter::kAvgIterations);
    });
}

constexpr benchmark::TimeUnit kMs = benchmark::kMillisecond;

// Each size in turn, each pair side by side; few runs, as each opens a window
// on the whole table, and the peer's scroll to the end fetches every row.
void RegisterAll()
{
    for (const int rows : Sizes()) {
        const auto add = [rows](const char *name, void (*run)(benchmark::State &), int times) {
            benchmark::RegisterBenchmark(name, run)
                ->Arg(rows)
                ->UseManualTime()
                ->Iterations(times)
                ->Unit(kMs);
        };
        add("BM_AdminFirstPaint", BM_AdminFirstPaint, bench::Rounds(20));
        add("BM_AdminScrollToEnd_Gatehold", BM_AdminScrollToEnd_Gatehold, 10);
        add("BM_AdminLongestBusy_Gatehold", BM_AdminLongestBusy_Gatehold, 5);
        add("BM_AdminScrollToEnd_Peer", BM_AdminScrollToEnd_Peer, rows < 1'000'000 ? 3 : 1);
        add("BM_AdminReorder_Gatehold", BM_AdminReorder_Gatehold, 10);
    }
}

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says this for every fixed-size dialog.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1StringView("This plugin does not support propagateSizeHints()"))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt warns about a missing runtime directory; give it a private one.
        const QString runtime = QDir::temp().filePath(
            QStringLiteral("gatehold-bench-runtime-%1").arg(QString::number(getuid())));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    qtHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
