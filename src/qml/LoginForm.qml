// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A ready login form over a Session: the user name, the password, OK, and
// what went wrong, in the person's language. The controls stay usable
// while the login runs on the session's worker; OK waits for it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Pane {
    id: form

    // The session that logs in; the form changes nothing else of it.
    required property Session session
    // The login succeeded: session.userName is who is at the keyboard.
    signal loggedIn()

    property alias userName: nameField.text

    // Starts the login with what is typed.
    function submit() {
        if (nameField.text !== "")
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
            text: form.session.texts.caption
            font.bold: true
        }
        Label {
            text: form.session.texts.userName
        }
        TextField {
            id: nameField
            objectName: "userName"
            Layout.fillWidth: true
            focus: true
            onAccepted: passwordField.forceActiveFocus()
        }
        Label {
            text: form.session.texts.password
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
            text: form.session.errorString
            visible: text !== ""
        }
        RowLayout {
            BusyIndicator {
                running: form.session.busy
                visible: running
                Layout.preferredHeight: okButton.height
            }
            Item { Layout.fillWidth: true }
            Button {
                id: okButton
                objectName: "ok"
                text: form.session.texts.ok
                enabled: !form.session.busy && nameField.text !== ""
                onClicked: form.submit()
            }
        }
    }
}
