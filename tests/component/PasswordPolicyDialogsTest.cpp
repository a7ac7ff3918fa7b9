// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The password policy in each dialog that sets a password, through real
// keys and clicks, on each kind of users table: the person's own change,
// the administration window's new user and its new password. A refusal says
// why in the person's words, and nothing is written.

#include "GateholdFixture.h"
#include "PasswordCases.h"
#include "SecuredServer.h"
#include "TableKinds.h"

#include <Chngpwd.h>
#include <DBGrid.h>
#include <Gateholdres.h>
#include <Strings.h>
#include <Newuser.h>
#include <PasswordCipher.h>
#include <PasswordClock_p.h>
#include <Session.h>
#include <SessionPassword.h>
#include <SharedPgServer.h>
#include <Table.h>
#include <Translations.h>
#include <UsersTable.h>
#include <UsersTableFile.h>
#include <Usersadm.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace gatehold::testing {
namespace {

// bartholomew's first password, written straight into the table by SetUp, so no policy checks it
// there. The administrator test later retypes it after a refused case and expects "Password
// changed", so the default policy must take it.
const std::string kStart = "Start-again-7";

// Changes text to a QString for the script helpers, which type and compare QStrings.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Collects the text of each message box the script saw, in the order boxes() gives them. Tests
// compare the whole vector, so one box too many or too few fails as surely as a wrong text.
std::vector<std::string> texts(const DialogScript &person)
{
    std::vector<std::string> all;
    for (const SeenMessageBox &box : person.boxes())
        all.push_back(box.text.toStdString());
    return all;
}

// Clicks the row of `userName` in the administration window's grid.

// The own change of `gatehold`'s logged-in user, whose password is
// `current`, to each password of the table: what it answers, and that only
// a password taken is written.
void changeToEach(TGatehold &gatehold, std::string current,
                  TPasswordProblem PasswordCase::*expected, const TPasswordPolicy &policy,
                  const std::function<bool(const std::string &)> &logsIn)
{
    // Each case gets a fresh script, so a box or dialog left over from one case cannot satisfy the
    // next case's steps.
    for (const PasswordCase &c : PasswordCases()) {
        SCOPED_TRACE(c.what);
        DialogScript person;
        // The Ok dismisses the one box that follows either outcome: the confirmation, or the
        // refusal with its reason.
        typeChange(person, q(current), q(c.password)).answer(QMessageBox::Ok);
        // The member pointer picks the column for the policy in force. For example,
        // &PasswordCase::byLong reads the problem the case has under kLongPolicy, so one loop
        // serves both policies.
        const TPasswordProblem problem = c.*expected;
        // On a refusal the dialog stays open. The script must close it, or ChangePassword would
        // wait on a dialog that nothing answers.
        if (problem != TPasswordProblem::None) {
            // Both new entries are empty again, for another try; Escape gives up.
            person.waitFor("MudaPwd").check([](QWidget *) {
                EXPECT_EQ(uMudaPwd->Password1->text(), "");
                EXPECT_EQ(uMudaPwd->Password2->text(), "");
                EXPECT_EQ(QApplication::focusWidget(), uMudaPwd->Password1);
            });
            person.key(Qt::Key_Escape);
        }
        // The script is only a plan until here: ChangePassword runs the dialog, and the queued
        // keys and answers are played against it.
        ChangePassword(gatehold, person);
        if (problem == TPasswordProblem::None) {
            EXPECT_EQ(texts(person), std::vector<std::string>{"Password changed"});
            // The next case types `current` as the old password, so it must follow each accepted
            // change. A stale value would fail every later case at its first entry.
            current = c.password;
        } else {
            // The expected text is built with the same policy the table holds, because a reason
            // such as a length bound names the policy's numbers.
            EXPECT_EQ(texts(person), std::vector<std::string>{PasswordProblemText(problem, policy)});
            // Asserted first so the index below never reads an empty vector.
            ASSERT_FALSE(person.boxes().empty());
            EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Warning);
        }
        // The component's copy of the password is checked on both paths. A refused change must
        // leave it at the last accepted one, just as the table does.
        EXPECT_EQ(gatehold.CurrentUser().Password, current);
        // This checks the stored password, not the component's copy, so a change that was shown
        // but never written fails here.
        EXPECT_TRUE(logsIn(current));
    }
}

// The table of GateholdTest, file or shared-login, with bartholomew in it.
class PolicyDialogsTest : public GateholdEngineTest {
protected:
    // bartholomew is added straight through TUsersTable, at level 4, without the dialogs. The key
    // is declared before the table, so the table is destroyed first while the key is still alive.
    void SetUp() override
    {
        GateholdEngineTest::SetUp();
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        TUsersTable(*table).AddUser({kPolicyUser, kPolicyRealName, kStart, 4});
    }

    // The policy is written to the table. A session already open keeps the policy it read when it
    // opened, as the first test below relies on.
    void setPolicy(const TPasswordPolicy &policy)
    {
        const SessionPassword key(EncipherPassword(kTablePassword));
        TUsersTable(*openUsers()).SetPasswordPolicy(policy);
    }

    // FindUser positions on the user and PasswordMatches checks that row. The && skips the match
    // when the user is absent, so a missing user reads as false.
    bool logsIn(const std::string &user, const std::string &password)
    {
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        const TUsersTable users(*table);
        return users.FindUser(user) && users.PasswordMatches(password);
    }

    // Opens the table anew under the table password, so each check sees what is stored and not a
    // component's memory.
    bool hasUser(const std::string &user)
    {
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        return TUsersTable(*table).FindUser(user);
    }
};

// The default policy first, then kLongPolicy in a new session. Each password in the cases is tried
// in turn against the policy in force.
TEST_P(PolicyDialogsTest, TheOwnChangeTakesWhatThePolicyTakesAndSaysWhyNot)
{
    auto gatehold = loggedIn(q(kPolicyUser), q(kStart));
    const auto his = [&](const std::string &password) { return logsIn(kPolicyUser, password); };
    changeToEach(*gatehold, kStart, &PasswordCase::byDefault, {}, his);
    // A table's settings are read when it opens: the new policy is the next
    // session's.
    setPolicy(kLongPolicy);
    // changeToEach took the password by value and returns nothing, so the last accepted password
    // is read back from the component before it goes.
    const std::string current = gatehold->CurrentUser().Password;
    // The first session is closed before the new login, so the policy written above is the one the
    // next opened table reads.
    gatehold.reset();
    gatehold = loggedIn(q(kPolicyUser), q(current));
    changeToEach(*gatehold, current, &PasswordCase::byLong, kLongPolicy, his);
}

// Translations are installed before the dialog runs, so the refusal box is built in German.
TEST_P(PolicyDialogsTest, TheRefusalIsInThePersonsLanguage)
{
    ASSERT_TRUE(InstallTranslator(QLocale(QLocale::German)));
    auto gatehold = loggedIn(q(kPolicyUser), q(kStart));
    DialogScript person;
    // "kurz" has four letters, under the minimum of 8 that the expected German text names.
    typeChange(person, q(kStart), "kurz").answer(QMessageBox::Ok);
    person.waitFor("MudaPwd").key(Qt::Key_Escape);
    ChangePassword(*gatehold, person);
    // Removed right after the run, so the tests that follow meet English texts again.
    RemoveTranslator();
    EXPECT_EQ(texts(person),
              std::vector<std::string>{"Das Passwort muss mindestens 8 Zeichen haben"});
}

// The administration window, on a component with nobody logged in. Every click and key is queued
// first, and only the run call below plays them.
TEST_P(PolicyDialogsTest, TheAdministrationWindowHoldsNewUsersAndNewPasswordsToThePolicy)
{
    auto gatehold = bound();
    gatehold->OpenTable();
    DialogScript person;
    person.waitFor("UsersAdministration");
    std::vector<std::string> expected;
    // One name serves every case: a created user is deleted within the same case, so the name is
    // free again for the next one.
    const std::string other = "the-new-one";
    for (const PasswordCase &c : PasswordCases()) {
        // A new user, named as bartholomew is but for his user name, which
        // each case takes anew; the real name is the same.
        person.click("sbNewUser")
            .waitFor("NewUser")
            .type(q(other))
            .key(Qt::Key_Return)
            .type(q(kPolicyRealName))
            .key(Qt::Key_Return)
            .type(q(c.password))
            .key(Qt::Key_Return)
            .type(q(c.password))
            .key(Qt::Key_Return)
            .key(Qt::Key_Return)
            .answer(QMessageBox::Ok);
        // The case columns were worked out for bartholomew's names. CheckPassword takes the user
        // and real names as arguments, so the outcome is computed anew for the new user under the
        // default policy.
        const TPasswordProblem forOther =
            CheckPassword({}, c.password, other, kPolicyRealName);
        if (forOther == TPasswordProblem::None) {
            // Accepted: the window reports the new user, then the delete asks for confirmation
            // (Yes) and reports the removal (Ok). That gives three boxes in this order.
            expected.push_back("New user has been created");
            // Deleted again, for the next case.
            person.waitFor("UsersAdministration")
                .check([&](QWidget *) { ClickUserRow(q(other)); })
                .click("sbDeleteUser")
                .answer(QMessageBox::Yes)
                .answer(QMessageBox::Ok);
            // The confirmation text carries the user's name, so it is formatted with the same
            // string resource the window uses.
            expected.push_back(FmtStr(LoadStr(SConfirmDeleteUser), {other}));
            expected.push_back("User was eliminated");
        } else {
            // Refused: the NewUser dialog stays. Escape closes it, and the script waits for the
            // window before the next case clicks sbNewUser.
            expected.push_back(PasswordProblemText(forOther, {}));
            person.waitFor("NewUser").key(Qt::Key_Escape).waitFor("UsersAdministration");
        }
    }
    // The exit is queued last. Without it UsersAdm would not return and run would never end.
    person.click("sbExit");
    person.run([&] { gatehold->UsersAdm(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(texts(person), expected);
    // Every new user the loop created was deleted again; a leftover would mean a delete went
    // missing.
    EXPECT_FALSE(hasUser(other));

    // The new password of a row, typed by the administrator.
    DialogScript admin;
    // The boxes expected from the administrator's changes to bartholomew's password, in order.
    std::vector<std::string> said;
    // The row must be selected before sbChangeData, or the change would apply to whatever row is
    // current.
    admin.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow(q(kPolicyUser)); });
    admin.click("sbChangeData");
    std::string last = kStart;
    for (const PasswordCase &c : PasswordCases()) {
        // btnChangePassword is clicked before and after the typing. The second click takes the
        // typed password to the policy check.
        admin.click("btnChangePassword").type(q(c.password)).click("btnChangePassword")
            .answer(QMessageBox::Ok);
        // The byDefault column applies, since this test never sets a policy.
        if (c.byDefault == TPasswordProblem::None) {
            said.push_back("Password changed");
            last = c.password;
            continue;
        }
        said.push_back(PasswordProblemText(c.byDefault, {}));
        // Still asked for: another password, typed over the refused one.
        admin.waitFor("UsersAdministration").check([](QWidget *) {
            EXPECT_TRUE(UsersAdministration->edtNovaSenha->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), UsersAdministration->edtNovaSenha);
            UsersAdministration->edtNovaSenha->clear();
        });
        // The refused password is cleared, then the last accepted one is typed. The default policy
        // has no expiry, so the same password again is taken, and the stored password stays at
        // `last` for the final check.
        admin.type(q(last)).click("btnChangePassword").answer(QMessageBox::Ok);
        said.push_back("Password changed");
    }
    admin.click("sbExit");
    admin.run([&] { gatehold->UsersAdm(); });
    EXPECT_TRUE(admin.completed()) << admin.report().toStdString();
    EXPECT_EQ(texts(admin), said);
    // After every case the table holds the last password that was taken, whichever case came last.
    EXPECT_TRUE(logsIn(kPolicyUser, last));
}

TEST_P(PolicyDialogsTest, ATemporaryPasswordIsReplacedAtLoginBeforeAnythingElse)
{
    // ChangePassword's second argument marks the password as temporary, as isTemporary checks
    // below.
    const auto giveTemporary = [&] {
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        const TUsersTable users(*table);
        ASSERT_TRUE(users.FindUser(kPolicyUser));
        users.ChangePassword("Given-by-master-1", true);
    };
    const auto isTemporary = [&] {
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        const TUsersTable users(*table);
        return users.FindUser(kPolicyUser) && users.PasswordIsTemporary();
    };
    giveTemporary();
    {
        // Cancelled: no login, and nothing changed.
        auto gatehold = bound();
        DialogScript person;
        // The login first shows the box saying the password is temporary, then opens the change
        // dialog. Escape there gives up the login.
        typeLogin(person, q(kPolicyUser), "Given-by-master-1").answer(QMessageBox::Ok);
        person.waitFor("MudaPwd").key(Qt::Key_Escape);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        EXPECT_FALSE(gatehold->IsLoggedIn());
        // Even the level one short of kNoAccess is refused, so the cancelled login grants no
        // access of any kind.
        EXPECT_FALSE(gatehold->AccessLevelOK(kNoAccess - 1));
        EXPECT_EQ(texts(person), std::vector<std::string>{LoadStr(SPasswordIsTemporary)});
        // The cancel left the temporary mark and the given password as they were.
        EXPECT_TRUE(isTemporary());
        EXPECT_TRUE(logsIn(kPolicyUser, "Given-by-master-1"));
    }
    // The one given again, then a common one, then one of his own.
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, q(kPolicyUser), "Given-by-master-1").answer(QMessageBox::Ok);
    // The temporary password typed again as the new one is refused on its own grounds, not as
    // unchanged, and the dialog stays for another try.
    typeChange(person, "Given-by-master-1", "Given-by-master-1").answer(QMessageBox::Ok);
    // "sunshine" is refused as a common password. Each refusal's box is answered by the Ok on its
    // line.
    typeChange(person, "Given-by-master-1", "sunshine").answer(QMessageBox::Ok);
    person.waitFor("MudaPwd")
        .type("tea at four by the sea")
        .key(Qt::Key_Return)
        .type("tea at four by the sea")
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .answer(QMessageBox::Ok);
    // Only the third try is accepted, and the login then completes with the new password in place.
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person),
              (std::vector<std::string>{LoadStr(SPasswordIsTemporary),
                                        LoadStr(SPasswordSameAsTemporary),
                                        PasswordProblemText(TPasswordProblem::Common, {}),
                                        "Password changed"}));
    EXPECT_TRUE(gatehold->IsLoggedIn());
    EXPECT_EQ(gatehold->CurrentUser().Password, "tea at four by the sea");
    EXPECT_TRUE(logsIn(kPolicyUser, "tea at four by the sea"));
    // Replacing the password cleared its temporary mark.
    EXPECT_FALSE(isTemporary());
}

TEST_P(PolicyDialogsTest, TheAdministratorsCheckBoxMakesTheNewPasswordTemporary)
{
    auto gatehold = bound();
    gatehold->OpenTable();
    DialogScript admin;
    admin.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow(q(kPolicyUser)); });
    // The box appears only once a new password is asked for, and it starts unchecked.
    admin.click("sbChangeData").click("btnChangePassword").check([](QWidget *) {
        EXPECT_TRUE(UsersAdministration->cbTemporary->isVisible());
        EXPECT_FALSE(UsersAdministration->cbTemporary->isChecked());
        EXPECT_EQ(UsersAdministration->cbTemporary->text(),
                  "&Temporary");
    });
    admin.type("Given-by-master-1").check([](QWidget *) {
        // On its box, where a person clicks.
        QCheckBox *box = UsersAdministration->cbTemporary;
        // The point is half the height in from the left and the top, inside the indicator near the
        // left edge. A null point would make QTest click the centre of the whole widget instead.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
        EXPECT_TRUE(box->isChecked());
    });
    // After the change the box hides and is unchecked again, so the next change does not inherit
    // the mark.
    admin.click("btnChangePassword").answer(QMessageBox::Ok).check([](QWidget *) {
        EXPECT_FALSE(UsersAdministration->cbTemporary->isVisible());
        EXPECT_FALSE(UsersAdministration->cbTemporary->isChecked());
    });
    admin.click("sbExit");
    admin.run([&] { gatehold->UsersAdm(); });
    EXPECT_TRUE(admin.completed()) << admin.report().toStdString();
    EXPECT_EQ(texts(admin), std::vector<std::string>{"Password changed"});
    // Read back from the table itself: both the mark and the password were written.
    const SessionPassword key(EncipherPassword(kTablePassword));
    auto table = openUsers();
    const TUsersTable users(*table);
    ASSERT_TRUE(users.FindUser(kPolicyUser));
    EXPECT_TRUE(users.PasswordIsTemporary());
    EXPECT_TRUE(users.PasswordMatches("Given-by-master-1"));
}

// Each test above runs once on a file table and once on a server table.
INSTANTIATE_TEST_SUITE_P(Engines, PolicyDialogsTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

// A password past the table's maximum age, and one about to pass it, at a
// login through the real dialogs, on each kind of table: amy (level 3) logs
// in; master (level 0) administers.
class ExpiryDialogsTest : public GateholdTest, public ::testing::WithParamInterface<Kind> {
protected:
    // File tables need nothing more here. SharedLogin points the fixture at a new database on the
    // shared server, and ServerSecured builds the staff's secured table.
    void place() override
    {
        if (GetParam() == Kind::SharedLogin)
            connect(SharedPgServer().CreateDatabase());
        if (GetParam() == Kind::ServerSecured)
            staff_ = std::make_unique<SecuredUsers>(Staff());
    }
    // The password clock is moved back first, so a failure anywhere in the test cannot leave later
    // tests with a clock that runs ahead. staff_ is dropped only after the base teardown.
    void TearDown() override
    {
        security::MovePasswordClock(0);
        GateholdTest::TearDown();
        staff_.reset();
    }

    bool server() const { return GetParam() == Kind::ServerSecured; }

    // amy's password at the start.
    std::string amyPassword() const { return server() ? Staff()[1].Password : "pw-amy"; }

    // File and shared-login kinds use the fixture's component; a server-secured one is bound to
    // the staff's URI and table.
    std::unique_ptr<TGatehold> component()
    {
        if (!server())
            return bound();
        return BoundComponent(staff_->Uri(), staff_->Table());
    }

    // Runs `use` on the table as its administrator opens it in a program of
    // his own.
    void asAdministrator(const std::function<void(const TUsersTable &)> &use)
    {
        // On the server the administrator is Staff()[0], connecting with his own name and
        // password.
        if (server()) {
            const TServerPerson &master = Staff()[0];
            const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password),
                                         staff_->Table()},
                                        std::nullopt);
            use(table.Users());
            return;
        }
        // The key is declared before the table, so it outlives every use of the table in `use`.
        const SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        use(TUsersTable(*table));
    }

    void setPolicy(const TPasswordPolicy &policy)
    {
        asAdministrator([&](const TUsersTable &users) { users.SetPasswordPolicy(policy); });
    }

    // amy's password grows `days` older: this process's clock moves ahead,
    // or the superuser moves back the time her server recorded, which no
    // client can.
    void passDays(int days)
    {
        if (!server()) {
            // moved_ holds the total shift, since MovePasswordClock is given the whole offset each
            // time. For example, passDays(22) then passDays(1) leaves 23 days' worth of seconds
            // moved, and the product is formed in 64 bits.
            moved_ += std::int64_t(days) * kSecondsPerDay;
            security::MovePasswordClock(moved_);
            return;
        }
        // Subtracting from set_at also adds up over calls, so 25 then 6 days leaves it 31 days
        // back.
        ASSERT_TRUE(RawSession(staff_->AdminUri())
                        .exec("UPDATE \"staff$passwords\" SET set_at = set_at - interval '"
                              + std::to_string(days) + " days' WHERE role = 'amy'::regrole")
                        .ok);
    }

    // The expiry as the administrator sees it for amy's row. A failed FindUser is reported, and a
    // default TPasswordExpiry is returned.
    TPasswordExpiry amysExpiry()
    {
        TPasswordExpiry expiry;
        asAdministrator([&](const TUsersTable &users) {
            EXPECT_TRUE(users.FindUser("amy"));
            expiry = users.PasswordExpiry();
        });
        return expiry;
    }

    bool amyLogsInWith(const std::string &password)
    {
        // On a server-secured table a password counts only if the server accepts a connection with
        // it.
        if (server())
            return CanConnect(staff_->UriAs("amy", password));
        bool matches = false;
        asAdministrator([&](const TUsersTable &users) {
            matches = users.FindUser("amy") && users.PasswordMatches(password);
        });
        return matches;
    }

    // amy's level as her server grants it now.
    std::string serverLevel(const std::string &password)
    {
        return RawSession(staff_->UriAs("amy", password))
            .value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'");
    }

    // Set only for the ServerSecured kind.
    std::unique_ptr<SecuredUsers> staff_;
    // The clock offset in seconds given to MovePasswordClock so far; it is reset in TearDown.
    std::int64_t moved_ = 0;
};

TEST_P(ExpiryDialogsTest, AnExpiredPasswordIsReplacedAtLoginOrThereIsNoLogin)
{
    const std::string old = amyPassword();
    // The last two fields act as a 30-day maximum age and a 7-day warning, as the day counts in
    // these tests bear out. 31 days is past 30, so the password has expired.
    setPolicy({8, 128, 30, 7});
    passDays(31);
    {
        // Cancelled: no login, and nothing changed.
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", q(old)).answer(QMessageBox::Ok);
        // Escape in the change dialog ends the login: an expired password gives no login until it
        // is replaced.
        person.waitFor("MudaPwd").key(Qt::Key_Escape);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        EXPECT_FALSE(gatehold->IsLoggedIn());
        EXPECT_FALSE(gatehold->AccessLevelOK(kNoAccess - 1));
        EXPECT_EQ(texts(person), std::vector<std::string>{LoadStr(SPasswordExpired)});
        ASSERT_FALSE(person.boxes().empty());
        // The expiry notice comes as information, unlike a refusal, which comes as a warning.
        EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Information);
    }
    EXPECT_TRUE(amyLogsInWith(old));
    EXPECT_TRUE(amysExpiry().Expired);
    if (server()) {
        // Until the password is replaced, the server shows amy "10" as her level, not her 3.
        EXPECT_EQ(serverLevel(old), "10") << "withheld by the server meanwhile";
    }
    // Accepted: a common one first, then one of her own.
    {
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", q(old)).answer(QMessageBox::Ok);
        // "sunshine" is refused as common, and the change dialog stays open for the next try.
        typeChange(person, q(old), "sunshine").answer(QMessageBox::Ok);
        // The dialog stays, its new entries empty for another try.
        person.waitFor("MudaPwd")
            .type("tea at four by the sea")
            .key(Qt::Key_Return)
            .type("tea at four by the sea")
            .key(Qt::Key_Return)
            .key(Qt::Key_Return)
            .answer(QMessageBox::Ok);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person),
                  (std::vector<std::string>{LoadStr(SPasswordExpired),
                                            PasswordProblemText(TPasswordProblem::Common, {}),
                                            "Password changed"}));
        EXPECT_TRUE(gatehold->IsLoggedIn());
        EXPECT_EQ(gatehold->CurrentUser().Password, "tea at four by the sea");
        // The login completes at her own level of 3 once the new password is in place.
        EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
        EXPECT_TRUE(gatehold->AccessLevelOK(3));
        EXPECT_TRUE(amyLogsInWith("tea at four by the sea"));
        EXPECT_FALSE(amyLogsInWith(old));
        // Its age starts anew.
        EXPECT_EQ(amysExpiry(), (TPasswordExpiry{false, -1}));
        if (server()) {
            EXPECT_EQ(serverLevel("tea at four by the sea"), "3");
        }
    }
    // The next login asks nothing.
    auto again = component();
    DialogScript next;
    typeLogin(next, "amy", "tea at four by the sea");
    EXPECT_TRUE(LoginAs(*again, next));
    // No boxes at all: the new password's age counts from its change.
    EXPECT_EQ(texts(next), std::vector<std::string>{});
}

TEST_P(ExpiryDialogsTest, WithinTheWarningALoginTellsTheDaysLeftAndOffersTheChange)
{
    const std::string old = amyPassword();
    setPolicy({8, 128, 30, 7});
    // 25 of 30 days leaves 5, inside the 7-day warning, and the box formats "5" into its text.
    passDays(25);
    const std::string warning = FmtStr(LoadStr(SPasswordExpiresSoon), {"5"});
    {
        // Later: the login holds as it is.
        auto gatehold = component();
        DialogScript person;
        // No is the later choice: the login goes on with the old password.
        typeLogin(person, "amy", q(old)).answer(QMessageBox::No);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person), std::vector<std::string>{warning});
        ASSERT_EQ(person.boxes().size(), 1u);
        std::vector<std::string> buttons;
        for (const QString &b : person.boxes()[0].buttonTexts)
            buttons.push_back(b.toStdString());
        EXPECT_EQ(buttons, (std::vector<std::string>{LoadStr(SPasswordChangeNow),
                                                     LoadStr(SPasswordChangeLater)}));
        // Yes, change now, is the default, so a person who just presses Return lands in the
        // change.
        EXPECT_EQ(person.boxes()[0].defaultButton, QMessageBox::Yes);
        EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
        EXPECT_EQ(gatehold->CurrentUser().Password, old);
    }
    {
        // Change now, then cancelled: the login still holds.
        auto gatehold = component();
        DialogScript person;
        // Yes opens the change dialog. Escape there still leaves the login in place, unlike an
        // expired password.
        typeLogin(person, "amy", q(old)).answer(QMessageBox::Yes);
        person.waitFor("MudaPwd").key(Qt::Key_Escape);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person), std::vector<std::string>{warning});
        EXPECT_TRUE(gatehold->IsLoggedIn());
    }
    EXPECT_TRUE(amyLogsInWith(old));
    // Neither declined change touched the password: still 5 days left.
    EXPECT_EQ(amysExpiry(), (TPasswordExpiry{false, 5}));
    // Change now, through the dialog.
    auto gatehold = component();
    DialogScript person;
    typeLogin(person, "amy", q(old)).answer(QMessageBox::Yes);
    // Accepted in the warning's change, with its confirmation box following the warning.
    typeChange(person, q(old), "tea at four by the sea").answer(QMessageBox::Ok);
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person), (std::vector<std::string>{warning, "Password changed"}));
    EXPECT_EQ(gatehold->CurrentUser().Password, "tea at four by the sea");
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
    EXPECT_TRUE(amyLogsInWith("tea at four by the sea"));
    EXPECT_EQ(amysExpiry(), (TPasswordExpiry{false, -1}));
}

// The same password again would only start its age anew: refused when it
// has expired, in the change the warning offers and in his own change.
TEST_P(ExpiryDialogsTest, TheSamePasswordAgainIsNoChangeWherePasswordsExpire)
{
    const QString mine = QStringLiteral("tea at four by the sea");
    setPolicy({8, 128, 30, 7});
    {
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", q(amyPassword()));
        // A fresh login first; the change below makes `mine` the current password and starts its
        // age.
        EXPECT_TRUE(LoginAs(*gatehold, person));
        DialogScript change;
        typeChange(change, q(amyPassword()), mine).answer(QMessageBox::Ok);
        EXPECT_TRUE(change.run([&] { return gatehold->ChangeUserPassword(); }));
        // Her own change to the same one.
        DialogScript again;
        typeChange(again, mine, mine).answer(QMessageBox::Ok);
        // The same password again is refused outright in her own change, and ChangePassword
        // returns false.
        EXPECT_FALSE(again.run([&] { return gatehold->ChangeUserPassword(); }));
        EXPECT_TRUE(again.completed()) << again.report().toStdString();
        EXPECT_EQ(texts(again), std::vector<std::string>{LoadStr(SPasswordSameAsCurrent)});
    }
    // 25 days later 5 are left, so the login shows the warning.
    passDays(25);
    {
        // The change the warning offers.
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", mine).answer(QMessageBox::Yes);
        // Yes leads to the change, where the same password is refused. Nothing more is queued, and
        // the login still succeeds with `mine`.
        typeChange(person, mine, mine).answer(QMessageBox::Ok);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person), (std::vector<std::string>{FmtStr(LoadStr(SPasswordExpiresSoon), {"5"}),
                                                           LoadStr(SPasswordSameAsCurrent)}));
    }
    // The refused change left set_at alone, so 5 days remain.
    EXPECT_EQ(amysExpiry(), (TPasswordExpiry{false, 5})) << "its age goes on";
    // With 6 more days, 31 have passed, so the password has expired.
    passDays(6);
    {
        // Expired: asked again until he gives another one, or no login.
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", mine).answer(QMessageBox::Ok);
        // The same password is refused here too. Then Escape, so there is no login.
        typeChange(person, mine, mine).answer(QMessageBox::Ok);
        person.waitFor("MudaPwd").key(Qt::Key_Escape);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person), (std::vector<std::string>{LoadStr(SPasswordExpired),
                                                           LoadStr(SPasswordSameAsCurrent)}));
    }
    EXPECT_TRUE(amysExpiry().Expired);
    // The failed login left the password unchanged.
    EXPECT_TRUE(amyLogsInWith(mine.toStdString()));
}

TEST_P(ExpiryDialogsTest, ALoginAsksNothingWithExpiryOffNorOutsideTheWarning)
{
    const std::string old = amyPassword();
    // What a login says; a box that comes unasked fails the script.
    const auto loginSays = [&](bool warned) {
        auto gatehold = component();
        DialogScript person;
        typeLogin(person, "amy", q(old));
        // Within the warning the box is answered No, which keeps the login going.
        if (warned)
            person.answer(QMessageBox::No);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_TRUE(gatehold->IsLoggedIn());
        return texts(person);
    };
    // Off, the default, however old the password.
    passDays(3000);
    EXPECT_EQ(loginSays(false), std::vector<std::string>{});
    // Turned on: the old password counts from now.
    setPolicy({8, 128, 30, 7});
    EXPECT_EQ(loginSays(false), std::vector<std::string>{});
    // 22 days leaves 8, one more than the 7-day warning.
    passDays(22);
    EXPECT_EQ(loginSays(false), std::vector<std::string>{}) << "8 days left, outside the warning";
    // At 23 days, 7 are left, and the warning starts.
    passDays(1);
    EXPECT_EQ(loginSays(true),
              std::vector<std::string>{FmtStr(LoadStr(SPasswordExpiresSoon), {"7"})});
}

// Three kinds of table: a file, a shared login on a server, and a server-secured table.
INSTANTIATE_TEST_SUITE_P(Kinds, ExpiryDialogsTest,
                         ::testing::Values(Kind::File, Kind::SharedLogin, Kind::ServerSecured),
                         KindName);

// On a server-secured table the person's own change is checked against the
// policy that the server keeps.
class SecuredPolicyDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TServerPerson bart{kPolicyUser, kPolicyRealName, kStart, 0, 4};
        // The staff here are only the administrator and bartholomew.
        staff_ = std::make_unique<SecuredUsers>(std::vector<TServerPerson>{Staff()[0], bart});
    }

    // A component on the staff's table, nobody logged in.
    std::unique_ptr<TGatehold> bound()
    {
        return BoundComponent(staff_->Uri(), staff_->Table());
    }

    std::unique_ptr<TGatehold> loggedIn(const std::string &name, const std::string &password)
    {
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, q(name), q(password));
        EXPECT_TRUE(LoginAs(*gatehold, person));
        return gatehold;
    }

    std::unique_ptr<SecuredUsers> staff_;
};

TEST_F(SecuredPolicyDialogsTest, TheOwnChangeTakesWhatTheServersPolicyTakes)
{
    // A real login through the dialogs, as a person would make it.
    auto gatehold = loggedIn(kPolicyUser, kStart);
    // On the server the password counts only if a connection with it succeeds.
    const auto his = [&](const std::string &password) {
        return CanConnect(staff_->UriAs(kPolicyUser, password));
    };
    changeToEach(*gatehold, kStart, &PasswordCase::byDefault, {}, his);
    // The server's policy is changed by the administrator through the server's own function. The
    // session stays open and still must meet the long policy, so the server checks it at once.
    RawSession(staff_->UriAs("master", Staff()[0].Password))
        .exec("SELECT \"staff$set_policy\"('" + kLongPolicy.Text() + "')");
    // changeToEach took the password by value, so the one last accepted is read back from the
    // component.
    changeToEach(*gatehold, gatehold->CurrentUser().Password, &PasswordCase::byLong, kLongPolicy,
                 his);
}

TEST_F(SecuredPolicyDialogsTest, ACarriedPersonReplacesHisPasswordAtLoginAndGetsHisLevelBack)
{
    TServerPerson carl{"carl", "Carl Zimmer", "Carl-old-1", 0, 3};
    // carl must change his password at his first login.
    carl.MustChangePassword = true;
    staff_.reset();
    staff_ = std::make_unique<SecuredUsers>(std::vector<TServerPerson>{Staff()[0], carl});
    {
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, "carl", "Carl-old-1").answer(QMessageBox::Ok);
        // Escape gives up the change, and with it the login.
        person.waitFor("MudaPwd").key(Qt::Key_Escape);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        EXPECT_FALSE(gatehold->IsLoggedIn());
    }
    // While the change is outstanding, the server shows carl "10", not his 3.
    EXPECT_EQ(RawSession(staff_->UriAs("carl", "Carl-old-1"))
                  .value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'carl'"),
              "10");
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "carl", "Carl-old-1").answer(QMessageBox::Ok);
    // The change is accepted at the first try, and the login completes.
    typeChange(person, "Carl-old-1", "tea at four by the sea").answer(QMessageBox::Ok);
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person), (std::vector<std::string>{LoadStr(SPasswordIsTemporary),
                                                       "Password changed"}));
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
    EXPECT_TRUE(gatehold->AccessLevelOK(3));
    // The server grants carl his level 3 once his password is replaced.
    EXPECT_EQ(RawSession(staff_->UriAs("carl", "tea at four by the sea"))
                  .value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'carl'"),
              "3");
}

} // namespace
} // namespace gatehold::testing
