<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Quickstart</name>
    <message>
        <source>Done.</source>
        <translation>Erledigt.</translation>
    </message>
    <message>
        <source>No one is logged in any more.</source>
        <translation>Niemand ist mehr angemeldet.</translation>
    </message>
    <message>
        <source>Logged in as %1, access level %2.</source>
        <translation>Angemeldet als %1, Zugriffsstufe %2.</translation>
    </message>
    <message>
        <source>&amp;Work</source>
        <translation>&amp;Arbeit</translation>
    </message>
    <message>
        <source>Daily &amp;report</source>
        <translation>&amp;Tagesbericht</translation>
    </message>
    <message>
        <source>&amp;Close the month</source>
        <translation>Monat &amp;abschließen</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>&amp;Benutzer</translation>
    </message>
    <message>
        <source>Change my &amp;password...</source>
        <translation>Mein &amp;Kennwort ändern...</translation>
    </message>
    <message>
        <source>&amp;Users...</source>
        <translation>Benutzer&amp;verwaltung...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
</context>
</TS>
