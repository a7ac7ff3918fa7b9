// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The login form until someone logs in; then who he is, the functions his
// level opens, his own password change, and a logout.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Gatehold

ApplicationWindow {
    id: window
    required property string tableDir
    required property string tablePassword

    width: 480
    height: 320
    visible: true
    title: "Gatehold QML example"

    Session {
        id: session
        tableDir: window.tableDir
        tableName: "users.db"
        tablePassword: window.tablePassword
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: session.loggedIn ? 1 : 0

        LoginForm {
            session: session
        }

        Pane {
            ColumnLayout {
                anchors.fill: parent
                Label {
                    objectName: "who"
                    text: "Logged in as %1, access level %2."
                          .arg(session.realName).arg(session.accessLevel)
                }
                RowLayout {
                    // A function open to a level and every stronger one.
                    Repeater {
                        model: [{text: "Daily report", level: 5},
                                {text: "Close the month", level: 1}]
                        Button {
                            text: modelData.text
                            // Read again whenever someone logs in or out.
                            enabled: session.accessLevel, session.accessLevelOK(modelData.level)
                            onClicked: status.text = modelData.text + ": done."
                        }
                    }
                }
                RowLayout {
                    TextField {
                        id: oldPassword
                        placeholderText: session.texts.oldPassword
                        echoMode: TextInput.Password
                    }
                    TextField {
                        id: newPassword
                        placeholderText: session.texts.newPassword
                        echoMode: TextInput.Password
                    }
                    Button {
                        text: session.texts.changePassword
                        enabled: !session.busy && newPassword.text !== ""
                        onClicked: session.changePassword(oldPassword.text, newPassword.text)
                    }
                }
                Label {
                    id: status
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
                Button {
                    text: "Log out"
                    onClicked: session.logout()
                }
                Item { Layout.fillHeight: true }
            }
            Connections {
                target: session
                function onPasswordChangeFinished(success, errorString) {
                    oldPassword.clear()
                    newPassword.clear()
                    status.text = success ? "Password changed." : errorString
                }
            }
        }
    }
}
