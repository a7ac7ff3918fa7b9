<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>DemoWindow</name>
    <message>
        <source>Payroll</source>
        <translation>Gehaltsabrechnung</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Notice board</source>
        <translation>Schwarzes Brett</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>%1 (level %2)</source>
        <translation>%1 (Stufe %2)</translation>
    </message>
    <message>
        <source>Gatehold demo</source>
        <translation>Gatehold-Demo</translation>
    </message>
    <message>
        <source>Functions, each open to one access level and stronger ones</source>
        <translation>Funktionen, jede offen für eine Zugriffsstufe und stärkere</translation>
    </message>
    <message>
        <source>Change my password</source>
        <translation>Mein Kennwort ändern</translation>
    </message>
    <message>
        <source>Log in as someone else</source>
        <translation>Als jemand anderes anmelden</translation>
    </message>
    <message>
        <source>Log in as someone else: no one logged in.</source>
        <translation>Als jemand anderes anmelden: niemand ist angemeldet.</translation>
    </message>
    <message>
        <source>Log in as someone else: no one new logged in (cancelled, or three tries failed); %1 is still logged in.</source>
        <translation>Als jemand anderes anmelden: niemand Neues angemeldet (abgebrochen, oder drei Versuche misslungen); %1 ist weiter angemeldet.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Logged in: &lt;b&gt;%1&lt;/b&gt; (%2), user %3, access level %4</source>
        <translation>Angemeldet: &lt;b&gt;%1&lt;/b&gt; (%2), Benutzer %3, Zugriffsstufe %4</translation>
    </message>
    <message>
        <source>%1: refused; it needs level %2 or stronger.</source>
        <translation>%1: verweigert; es braucht Stufe %2 oder stärker.</translation>
    </message>
    <message>
        <source>%1: allowed.</source>
        <translation>%1: erlaubt.</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <translation>Zugriffsstufen</translation>
    </message>
    <message>
        <source>Which of the demo's functions each access level may use</source>
        <translation>Welche Funktionen der Demo jede Zugriffsstufe benutzen darf</translation>
    </message>
    <message>
        <source>Level 10 (weakest)</source>
        <translation>Stufe 10 (schwächste)</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Stufe %1</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
