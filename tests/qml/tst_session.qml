// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The Session type and the login form on real users tables of every kind,
// made by the fixture (QmlTestMain.cpp): logins right and wrong, the GUI
// thread free while a slow hash is checked, logout, the own password
// change, and the access checks.
import QtQuick
import QtTest
import Gatehold

TestCase {
    id: testCase
    name: "Session"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: sessionComponent
        Session {}
    }

    Component {
        id: formComponent
        LoginForm {
            width: 360
            height: 280
        }
    }

    function sessionOn(table) {
        return createTemporaryObject(sessionComponent, testCase, {
            tableDir: table.tableDir,
            tableName: table.tableName,
            tablePassword: table.tablePassword
        })
    }

    function user(table, name) {
        for (const u of table.users)
            if (u.name === name)
                return u
        fail("no user " + name + " in the " + table.kind + " table")
    }

    // Starts a login and waits for its end: [success, errorString].
    function loginAndWait(session, name, password) {
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        verify(session.login(name, password), "a login starts")
        verify(session.busy)
        finished.wait(20000)
        verify(!session.busy)
        return finished.signalArguments[0]
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    // One row per kind of table, for the tests that run on each.
    function tableKinds() {
        return fixture.tables.map(t => ({tag: t.kind, table: t}))
    }

    function test_rightAndWrongPasswords_data() { return tableKinds() }
    function test_rightAndWrongPasswords(data) {
        const session = sessionOn(data.table)
        const amy = user(data.table, "amy")
        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "currentUserChanged"})

        let [ok, message] = loginAndWait(session, "amy", amy.password + "x")
        verify(!ok)
        compare(message, "Invalid password")
        compare(session.errorString, message)
        verify(!session.loggedIn)
        compare(session.userName, "")
        compare(changed.count, 0, "a refused login changes nobody")

        ;[ok, message] = loginAndWait(session, "amy", amy.password)
        verify(ok, message)
        compare(message, "")
        compare(session.errorString, "")
        verify(session.loggedIn)
        compare(session.userName, "amy")
        compare(session.realName, amy.realName)
        compare(session.accessLevel, amy.level)
        verify(session.userId > 0)
        compare(changed.count, 1)
    }

    function test_aTableThatCannotOpenIsSaidInTheFinishedSignal() {
        const table = fixture.tables[0]
        const session = sessionOn(table)
        session.tablePassword = "not-the-table-password"
        const [ok, message] = loginAndWait(session, "amy", "pw-amy")
        verify(!ok)
        verify(message.indexOf(table.tableName) >= 0, message)
        verify(message.indexOf("password") >= 0, message)
        verify(!session.loggedIn)
    }

    // A Kerberos ticket signs amy on without a name or a password; her
    // password is the directory's; without a ticket the sign-on says why.
    function test_signOnWithTheTicket() {
        const table = fixture.signOnTable
        if (table.skipped)
            skip("no Kerberos realm can be made here: " + table.skipped)
        const session = sessionOn(table)
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        verify(session.signOn(), "a sign-on starts")
        verify(session.busy)
        finished.wait(20000)
        compare(finished.signalArguments[0][0], true, finished.signalArguments[0][1])
        verify(session.loggedIn)
        compare(session.userName, "amy")
        compare(session.realName, "Pond, Amy")
        compare(session.accessLevel, 3)

        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        verify(session.changePassword("", "Tea at four by the sea"))
        changed.wait(20000)
        compare(changed.signalArguments[0][0], false)
        compare(changed.signalArguments[0][1], table.directorysText)

        session.logout()
        fixture.dropTicket()
        verify(session.signOn())
        finished.wait(20000)
        compare(finished.signalArguments[1][0], false)
        verify(finished.signalArguments[1][1].indexOf("no Kerberos ticket") >= 0,
               finished.signalArguments[1][1])
        verify(!session.loggedIn)
    }

    function test_accessChecksAndLogout_data() { return tableKinds() }
    function test_accessChecksAndLogout(data) {
        const session = sessionOn(data.table)
        const amy = user(data.table, "amy")
        for (let level = -1; level <= 11; ++level)
            verify(!session.accessLevelOK(level), "nobody passes " + level)
        verify(loginAndWait(session, "amy", amy.password)[0])
        for (let level = -1; level <= 11; ++level)
            compare(session.accessLevelOK(level), level >= amy.level, "level " + level)

        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "currentUserChanged"})
        session.logout()
        compare(changed.count, 1)
        verify(!session.loggedIn)
        compare(session.userName, "")
        compare(session.accessLevel, 10)
        for (let level = -1; level <= 11; ++level)
            verify(!session.accessLevelOK(level), "nobody passes " + level + " after logout")
        session.logout()
        compare(changed.count, 1, "nobody to log out")
        verify(!session.changePassword(amy.password, "whatever"), "nobody's password to change")
    }

    function test_ownPasswordChange_data() { return tableKinds() }
    function test_ownPasswordChange(data) {
        const session = sessionOn(data.table)
        const pat = user(data.table, "pat")
        verify(loginAndWait(session, "pat", pat.password)[0])
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "passwordChangeFinished"})

        verify(session.changePassword(pat.password + "-wrong", "Tea at four by the sea"))
        finished.wait(20000)
        compare(finished.signalArguments[0][0], false, "a wrong old password")
        compare(finished.signalArguments[0][1], "Invalid password")

        // The table's policy: too short, and the person's own name.
        verify(session.changePassword(pat.password, "short"))
        finished.wait(20000)
        compare(finished.signalArguments[1][0], false, "too short")
        verify(finished.signalArguments[1][1].indexOf("8") >= 0, finished.signalArguments[1][1])
        verify(session.changePassword(pat.password, "Pat-Pat-Pat"))
        finished.wait(20000)
        compare(finished.signalArguments[2][0], false, "his own name")

        verify(session.changePassword(pat.password, "Tea at four by the sea"))
        verify(session.busy)
        finished.wait(20000)
        compare(finished.signalArguments[3][0], true, finished.signalArguments[3][1])

        // A new session finds the new password, and not the old one.
        const again = sessionOn(data.table)
        verify(!loginAndWait(again, "pat", pat.password)[0])
        verify(loginAndWait(again, "pat", "Tea at four by the sea")[0])
    }

    // A password an administrator gave: right, yet no login until the person
    // has chosen his own, under the policy and not the one given; then the
    // login holds at his own level.
    function test_aTemporaryPasswordIsReplacedBeforeTheLoginHolds_data() { return tableKinds() }
    function test_aTemporaryPasswordIsReplacedBeforeTheLoginHolds(data) {
        const session = sessionOn(data.table)
        const tim = user(data.table, "tim")
        let [ok, message] = loginAndWait(session, "tim", tim.password)
        verify(!ok)
        verify(message.indexOf("choose a new one") >= 0, message)
        verify(session.passwordChangeRequired)
        verify(!session.loggedIn)
        for (let level = -1; level <= 11; ++level)
            verify(!session.accessLevelOK(level), "nobody passes " + level + " before the change")

        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        verify(session.changePassword(tim.password, tim.password))
        changed.wait(20000)
        compare(changed.signalArguments[0][0], false, "the one given")
        verify(changed.signalArguments[0][1].indexOf("differ") >= 0, changed.signalArguments[0][1])
        verify(session.changePassword(tim.password, "password"))
        changed.wait(20000)
        compare(changed.signalArguments[1][0], false, "a common one")
        verify(session.passwordChangeRequired)
        verify(!session.loggedIn)
        compare(finished.count, 0)

        verify(session.changePassword(tim.password, "Tea at five by the sea"))
        changed.wait(20000)
        compare(changed.signalArguments[2][0], true, changed.signalArguments[2][1])
        compare(finished.count, 1)
        compare(finished.signalArguments[0][0], true)
        verify(!session.passwordChangeRequired)
        verify(session.loggedIn)
        compare(session.userName, "tim")
        compare(session.accessLevel, tim.level, "his own level, given back")
        verify(session.accessLevelOK(tim.level))

        // Another program: the new one logs in at once, the given one not.
        const again = sessionOn(data.table)
        verify(!loginAndWait(again, "tim", tim.password)[0])
        verify(!again.passwordChangeRequired)
        verify(loginAndWait(again, "tim", "Tea at five by the sea")[0])
        verify(!again.passwordChangeRequired)
        compare(again.accessLevel, tim.level)
    }

    // A timer keeps firing on the GUI thread while a hash that takes long to
    // check is checked.
    function test_loginDoesNotBlockTheGuiThread() {
        const session = sessionOn(fixture.slowTable)
        const ticks = createTemporaryObject(tickerComponent, testCase)
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        const started = Date.now()
        verify(session.login("slow", "slow-pw"))
        const returnedAfter = Date.now() - started
        finished.wait(30000)
        const tookMs = Date.now() - started
        verify(finished.signalArguments[0][0], finished.signalArguments[0][1])
        verify(returnedAfter < tookMs / 2, "login() returned after " + returnedAfter
               + " ms of " + tookMs)
        verify(ticks.count >= 3, ticks.count + " ticks in " + tookMs + " ms")
    }

    Component {
        id: tickerComponent
        Timer {
            property int count: 0
            interval: 5
            repeat: true
            running: true
            onTriggered: ++count
        }
    }

    // The ready form, typed into as a person would.
    function test_theLoginForm() {
        const table = fixture.tables[0]
        const session = sessionOn(table)
        // Shown in the test's window (TestCase itself is not drawn).
        const form = createTemporaryObject(formComponent, testCase.Window.contentItem,
                                           {session: session})
        const loggedIn = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: form, signalName: "loggedIn"})
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        const name = findChild(form, "userName")
        const password = findChild(form, "password")
        const message = findChild(form, "message")
        const ok = findChild(form, "ok")
        verify(!ok.enabled, "nothing typed yet")
        waitForRendering(form)
        mouseClick(name)
        tryVerify(() => name.activeFocus)
        keyClick("a"); keyClick("m"); keyClick("y")
        keyClick(Qt.Key_Return)
        verify(password.activeFocus)
        keyClick("x")
        keyClick(Qt.Key_Return)
        finished.wait(20000)
        compare(loggedIn.count, 0)
        verify(message.visible)
        compare(message.text, "Invalid password")
        compare(password.text, "", "a refused password is not left typed")

        for (const c of "pw-amy")
            keyClick(c)
        mouseClick(ok)
        finished.wait(20000)
        compare(loggedIn.count, 1)
        verify(!message.visible)
        compare(session.userName, "amy")
    }

    // The form asks for a new password when the given one is temporary, and
    // says when the two typed differ.
    function test_theLoginFormReplacesATemporaryPassword() {
        const table = fixture.tables[0]
        const tia = user(table, "tia")
        const session = sessionOn(table)
        const form = createTemporaryObject(formComponent, testCase.Window.contentItem,
                                           {session: session})
        const loggedIn = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: form, signalName: "loggedIn"})
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        const fresh = findChild(form, "newPassword")
        const again = findChild(form, "passwordAgain")
        const message = findChild(form, "message")
        waitForRendering(form)
        verify(!fresh.visible, "no new password asked before a login")
        mouseClick(findChild(form, "userName"))
        for (const c of "tia") keyClick(c)
        keyClick(Qt.Key_Return)
        for (const c of tia.password) keyClick(c)
        keyClick(Qt.Key_Return)
        finished.wait(20000)
        compare(loggedIn.count, 0)
        tryVerify(() => fresh.visible && fresh.activeFocus)
        verify(message.text.indexOf("choose a new one") >= 0, message.text)

        for (const c of "Cold tea at six") keyClick(c)
        keyClick(Qt.Key_Return)
        verify(again.activeFocus)
        for (const c of "Cold tea at sex") keyClick(c)
        keyClick(Qt.Key_Return)
        compare(message.text, session.texts.passwordsDiffer)
        compare(changed.count, 0, "nothing sent while the two differ")

        again.clear()
        for (const c of "Cold tea at six") keyClick(c)
        keyClick(Qt.Key_Return)
        changed.wait(20000)
        verify(changed.signalArguments[0][0], changed.signalArguments[0][1])
        tryCompare(loggedIn, "count", 1)
        verify(session.loggedIn)
        compare(session.userName, "tia")
        verify(!fresh.visible)
    }

    // A password past the table's maximum age: right, yet no login until the
    // person has chosen a new one; then the login holds at his level.
    function test_anExpiredPasswordIsReplacedBeforeTheLoginHolds_data() { return tableKinds() }
    function test_anExpiredPasswordIsReplacedBeforeTheLoginHolds(data) {
        const session = sessionOn(data.table)
        const eve = user(data.table, "eve")
        let [ok, message] = loginAndWait(session, "eve", eve.password)
        verify(!ok)
        verify(message.indexOf("expired") >= 0, message)
        verify(session.passwordChangeRequired)
        verify(!session.loggedIn)
        compare(session.passwordExpiresInDays, -1)
        verify(!session.accessLevelOK(10))

        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        const finished = createTemporaryObject(signalSpyComponent, testCase,
                                               {target: session, signalName: "loginFinished"})
        verify(session.changePassword(eve.password, "Warm tea at seven"))
        changed.wait(20000)
        compare(changed.signalArguments[0][0], true, changed.signalArguments[0][1])
        compare(finished.count, 1)
        verify(session.loggedIn)
        verify(!session.passwordChangeRequired)
        compare(session.accessLevel, eve.level, "his own level, given back")
        compare(session.passwordExpiresInDays, -1)

        // Another program: the new password is not expired.
        const again = sessionOn(data.table)
        verify(loginAndWait(again, "eve", "Warm tea at seven")[0])
        verify(!again.passwordChangeRequired)
        compare(again.passwordExpiresInDays, -1)
    }

    // Within the warning period the login holds and says how many days are
    // left, until a change; outside it, nothing.
    function test_aPasswordAboutToExpireIsToldAndMayBeChanged_data() { return tableKinds() }
    function test_aPasswordAboutToExpireIsToldAndMayBeChanged(data) {
        const session = sessionOn(data.table)
        const wes = user(data.table, "wes")
        const days = createTemporaryObject(signalSpyComponent, testCase,
                                           {target: session, signalName: "passwordExpiresInDaysChanged"})
        verify(loginAndWait(session, "wes", wes.password)[0])
        verify(session.loggedIn)
        verify(!session.passwordChangeRequired)
        compare(session.passwordExpiresInDays, 5)
        compare(days.count, 1)
        compare(session.accessLevel, wes.level)

        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        // The same password again would only start its age anew.
        verify(session.changePassword(wes.password, wes.password))
        changed.wait(20000)
        compare(changed.signalArguments[0][0], false)
        compare(changed.signalArguments[0][1], "The new password must differ from the current one")
        compare(session.passwordExpiresInDays, 5)

        verify(session.changePassword(wes.password, "Warm tea at eight"))
        tryCompare(changed, "count", 2, 20000)
        compare(changed.signalArguments[1][0], true, changed.signalArguments[1][1])
        compare(session.passwordExpiresInDays, -1)
        compare(days.count, 2)
        session.logout()
        verify(loginAndWait(session, "wes", "Warm tea at eight")[0])
        compare(session.passwordExpiresInDays, -1, "a new password, a new age")

        const amy = user(data.table, "amy")
        const other = sessionOn(data.table)
        verify(loginAndWait(other, "amy", amy.password)[0])
        compare(other.passwordExpiresInDays, -1, "far from her date")
    }

    // The form tells the days left and offers the change: later lets the
    // login hold as it is; change now asks for the new password first.
    function test_theLoginFormWarnsOfAPasswordAboutToExpire() {
        const table = fixture.tables[0]
        const wyn = user(table, "wyn")
        const typeLogin = (form, name, password) => {
            waitForRendering(form)
            mouseClick(findChild(form, "userName"))
            for (const c of name) keyClick(c)
            keyClick(Qt.Key_Return)
            for (const c of password) keyClick(c)
            keyClick(Qt.Key_Return)
        }
        const makeForm = () => {
            const session = sessionOn(table)
            const form = createTemporaryObject(formComponent, testCase.Window.contentItem,
                                               {session: session})
            const loggedIn = createTemporaryObject(signalSpyComponent, testCase,
                                                   {target: form, signalName: "loggedIn"})
            const finished = createTemporaryObject(signalSpyComponent, testCase,
                                                   {target: session, signalName: "loginFinished"})
            return [session, form, loggedIn, finished]
        }

        let [session, form, loggedIn, finished] = makeForm()
        const warning = findChild(form, "expiryWarning")
        verify(!warning.visible)
        typeLogin(form, "wyn", wyn.password)
        finished.wait(20000)
        tryVerify(() => warning.visible)
        compare(warning.text, session.texts.passwordExpiresSoon.arg(5))
        verify(warning.text.indexOf("5") >= 0, warning.text)
        compare(loggedIn.count, 0, "not before he has answered")
        compare(findChild(form, "changeNow").text, session.texts.changeNow)
        mouseClick(findChild(form, "later"))
        compare(loggedIn.count, 1)
        verify(!warning.visible)
        verify(session.loggedIn)
        form.destroy()

        ;[session, form, loggedIn, finished] = makeForm()
        const changed = createTemporaryObject(signalSpyComponent, testCase,
                                              {target: session, signalName: "passwordChangeFinished"})
        typeLogin(form, "wyn", wyn.password)
        finished.wait(20000)
        tryVerify(() => findChild(form, "expiryWarning").visible)
        mouseClick(findChild(form, "changeNow"))
        const fresh = findChild(form, "newPassword")
        tryVerify(() => fresh.visible && fresh.activeFocus)
        for (const c of "Warm tea at nine") keyClick(c)
        keyClick(Qt.Key_Return)
        for (const c of "Warm tea at nine") keyClick(c)
        keyClick(Qt.Key_Return)
        changed.wait(20000)
        verify(changed.signalArguments[0][0], changed.signalArguments[0][1])
        tryCompare(loggedIn, "count", 1)
        compare(session.passwordExpiresInDays, -1)
        verify(!fresh.visible)
    }
}
