// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A ready login form over a Session: the user name, the password, OK, and
// what went wrong, in the person's language. The controls stay usable
// while the login runs on the session's worker thread; OK is off until it
// ends. A password someone else gave (a temporary one) or past its age is
// replaced here, typed twice, before the login holds. One about to pass its
// age is told, with the days left, and may be changed at once or later.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Gatehold

Pane {
    id: form

    // The session that logs in; the form changes nothing else of it.
    required property Session session
    // The login succeeded: session.userName is who is at the keyboard.
    signal loggedIn()

    property alias userName: nameField.text

    // The session's, or nothing once it is gone.
    readonly property var texts: session ? session.texts : ({})
    readonly property bool busy: session ? session.busy : false
    readonly property bool required: session ? session.passwordChangeRequired : false
    // The login holds, and the password expires within the warning period:
    // the form asks whether to change it now before it says loggedIn().
    property bool warning: false
    // He chose to change a password about to expire.
    property bool changingSoon: false
    readonly property bool changing: required || changingSoon

    // The password typed at the login, until it is replaced or the login
    // is done with.
    property string given: ""
    // What the form itself has to say (the new passwords differ).
    property string note: ""

    // Starts the login, or the temporary password's replacement, with what
    // is typed.
    function submit() {
        note = ""
        if (!session || warning)
            return
        if (changing) {
            if (newField.text !== againField.text) {
                note = texts.passwordsDiffer ?? ""
                againField.clear()
                againField.forceActiveFocus()
                return
            }
            session.changePassword(given, newField.text)
        } else if (nameField.text !== "") {
            given = passwordField.text
            session.login(nameField.text, passwordField.text)
        }
    }

    // The warning answered: the change now, or the login as it is.
    function changeNow() {
        warning = false
        changingSoon = true
        newField.forceActiveFocus()
    }
    function later() {
        warning = false
        given = ""
        loggedIn()
    }

    Connections {
        target: form.session
        function onLoginFinished(success, errorString) {
            passwordField.clear()
            if (success && form.session.passwordExpiresInDays >= 0) {
                form.warning = true
                changeNowButton.forceActiveFocus()
            } else if (success) {
                form.given = ""
                newField.clear()
                againField.clear()
                form.loggedIn()
            } else if (form.changing) {
                newField.forceActiveFocus()
            } else {
                form.given = ""
                passwordField.forceActiveFocus()
            }
        }
        function onPasswordChangeFinished(success, errorString) {
            if (success && form.changingSoon) {
                form.changingSoon = false
                form.given = ""
                newField.clear()
                againField.clear()
                form.loggedIn()
            } else if (!success && form.changing) {
                newField.clear()
                againField.clear()
                newField.forceActiveFocus()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Label {
            text: form.texts.caption ?? ""
            font.bold: true
        }
        Label {
            text: form.texts.userName ?? ""
        }
        TextField {
            id: nameField
            objectName: "userName"
            Layout.fillWidth: true
            enabled: !form.changing && !form.warning
            focus: true
            onAccepted: passwordField.forceActiveFocus()
        }
        Label {
            text: form.texts.password ?? ""
        }
        TextField {
            id: passwordField
            objectName: "password"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            enabled: !form.changing && !form.warning
            onAccepted: form.submit()
        }
        Label {
            text: form.texts.newPassword ?? ""
            visible: form.changing
        }
        TextField {
            id: newField
            objectName: "newPassword"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            visible: form.changing
            onAccepted: againField.forceActiveFocus()
        }
        Label {
            text: form.texts.passwordAgain ?? ""
            visible: form.changing
        }
        TextField {
            id: againField
            objectName: "passwordAgain"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            visible: form.changing
            onAccepted: form.submit()
        }
        Label {
            objectName: "message"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "firebrick"
            text: form.note !== "" ? form.note : (form.session ? form.session.errorString : "")
            visible: text !== ""
        }
        Label {
            objectName: "expiryWarning"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            visible: form.warning
            text: form.warning ? (form.texts.passwordExpiresSoon ?? "").arg(
                                     form.session.passwordExpiresInDays) : ""
        }
        RowLayout {
            visible: form.warning
            Item { Layout.fillWidth: true }
            Button {
                id: changeNowButton
                objectName: "changeNow"
                text: form.texts.changeNow ?? ""
                onClicked: form.changeNow()
                Keys.onReturnPressed: form.changeNow()
            }
            Button {
                objectName: "later"
                text: form.texts.later ?? ""
                onClicked: form.later()
                Keys.onReturnPressed: form.later()
            }
        }
        RowLayout {
            BusyIndicator {
                running: form.busy
                visible: running
                Layout.preferredHeight: okButton.height
            }
            Item { Layout.fillWidth: true }
            Button {
                id: okButton
                objectName: "ok"
                text: form.texts.ok ?? ""
                visible: !form.warning
                enabled: !form.busy && (form.changing ? newField.text !== "" : nameField.text !== "")
                onClicked: form.submit()
            }
        }
    }
}
