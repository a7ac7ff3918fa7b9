// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A ready login form over a Session: the user name, the password, OK, and
// what went wrong, in the person's language. The controls stay usable
// while the login runs on the session's worker thread; OK is off until it
// ends.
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

    // Starts the login with what is typed.
    function submit() {
        if (session && nameField.text !== "")
            session.login(nameField.text, passwordField.text)
    }

    Connections {
        target: form.session
        function onLoginFinished(success, errorString) {
            passwordField.clear()
            if (success)
                form.loggedIn()
            else
                passwordField.forceActiveFocus()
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
            onAccepted: form.submit()
        }
        Label {
            objectName: "message"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "firebrick"
            text: form.session ? form.session.errorString : ""
            visible: text !== ""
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
                enabled: !form.busy && nameField.text !== ""
                onClicked: form.submit()
            }
        }
    }
}
