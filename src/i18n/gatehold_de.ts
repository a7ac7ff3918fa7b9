<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>gatehold</name>
    <message>
        <source>Missing property TableName in %s</source>
        <comment>32000</comment>
        <translation>Eigenschaft TableName fehlt in %s</translation>
    </message>
    <message>
        <source>Missing property Tabledir in %s</source>
        <comment>32001</comment>
        <translation>Eigenschaft Tabledir fehlt in %s</translation>
    </message>
    <message>
        <source>Could not open table %s in %s</source>
        <comment>32002</comment>
        <translation>Tabelle %s in %s konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <comment>32003</comment>
        <translation>Ungültiges Kennwort</translation>
    </message>
    <message>
        <source>Invalid user name</source>
        <comment>32004</comment>
        <translation>Ungültiger Benutzername</translation>
    </message>
    <message>
        <source>Password changed</source>
        <comment>32005</comment>
        <translation>Kennwort geändert</translation>
    </message>
    <message>
        <source>It was not possible to change password</source>
        <comment>32006</comment>
        <translation>Das Kennwort konnte nicht geändert werden</translation>
    </message>
    <message>
        <source>Password for conference differs of the first</source>
        <comment>32007</comment>
        <translation>Die Kennwortbestätigung stimmt nicht mit dem ersten Kennwort überein</translation>
    </message>
    <message>
        <source>New user has been created</source>
        <comment>32008</comment>
        <translation>Der neue Benutzer wurde angelegt</translation>
    </message>
    <message>
        <source>User already exists</source>
        <comment>32009</comment>
        <translation>Der Benutzer ist bereits vorhanden</translation>
    </message>
    <message>
        <source>Imposible to add new user</source>
        <comment>32010</comment>
        <translation>Der neue Benutzer konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>You want really eliminate user %s ?</source>
        <comment>32011</comment>
        <translation>Möchten Sie den Benutzer %s wirklich löschen?</translation>
    </message>
    <message>
        <source>User was eliminated</source>
        <comment>32012</comment>
        <translation>Der Benutzer wurde gelöscht</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32013</comment>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32014</comment>
        <translation>Kennwort ändern</translation>
    </message>
    <message>
        <source>You want to cancel the change of password ?</source>
        <comment>32015</comment>
        <translation>Möchten Sie die Kennwortänderung abbrechen?</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32016</comment>
        <translation>Neuer Benutzer</translation>
    </message>
    <message>
        <source>Enter the new &amp;user name</source>
        <comment>32017</comment>
        <translation>Geben Sie den neuen &amp;Benutzernamen ein</translation>
    </message>
    <message>
        <source>Enter the &amp;password</source>
        <comment>32018</comment>
        <translation>Geben Sie das &amp;Kennwort ein</translation>
    </message>
    <message>
        <source>Enter the &amp;password again</source>
        <comment>32019</comment>
        <translation>Geben Sie das Kennwort &amp;erneut ein</translation>
    </message>
    <message>
        <source>Enter the &amp;real name of the new user</source>
        <comment>32020</comment>
        <translation>Geben Sie den &amp;vollständigen Namen des neuen Benutzers ein</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32021</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32022</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <comment>32023</comment>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <comment>32024</comment>
        <translation>&amp;Sortierung</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32025</comment>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32026</comment>
        <translation>Vollständiger Name</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32027</comment>
        <translation>Kennwort (verschlüsselt)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32028</comment>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32029</comment>
        <translation>Zugriffsstufe</translation>
    </message>
    <message>
        <source>Users&apos; Data</source>
        <comment>32030</comment>
        <translation>Benutzerdaten</translation>
    </message>
    <message>
        <source>Users&apos; List</source>
        <comment>32031</comment>
        <translation>Benutzerliste</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32032</comment>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32033</comment>
        <translation>Vollständiger Name</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32034</comment>
        <translation>Kennwort (verschlüsselt)</translation>
    </message>
    <message>
        <source>New Password (Decrypted)</source>
        <comment>32035</comment>
        <translation>Neues Kennwort (unverschlüsselt)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32036</comment>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32037</comment>
        <translation>Zugriffsstufe</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32038</comment>
        <translation>Kennwort ändern</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32039</comment>
        <translation>Neuer Benutzer</translation>
    </message>
    <message>
        <source>Change Data</source>
        <comment>32040</comment>
        <translation>Daten ändern</translation>
    </message>
    <message>
        <source>Change Access</source>
        <comment>32041</comment>
        <translation>Zugriff ändern</translation>
    </message>
    <message>
        <source>Delete User</source>
        <comment>32042</comment>
        <translation>Benutzer löschen</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <comment>32043</comment>
        <translation>Zugriffsstufen</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>32044</comment>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Access to the system</source>
        <comment>32045</comment>
        <translation>Anmeldung am System</translation>
    </message>
    <message>
        <source>Enter your user &amp;name:</source>
        <comment>32046</comment>
        <translation>Geben Sie Ihren &amp;Benutzernamen ein:</translation>
    </message>
    <message>
        <source>Enter your &amp;password</source>
        <comment>32047</comment>
        <translation>Geben Sie Ihr &amp;Kennwort ein</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32048</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32049</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Changing Password</source>
        <comment>32050</comment>
        <translation>Kennwortänderung</translation>
    </message>
    <message>
        <source>Enter your old &amp;password:</source>
        <comment>32051</comment>
        <translation>Geben Sie Ihr &amp;altes Kennwort ein:</translation>
    </message>
    <message>
        <source>Enter your &amp;new password</source>
        <comment>32052</comment>
        <translation>Geben Sie Ihr &amp;neues Kennwort ein</translation>
    </message>
    <message>
        <source>Enter your new password &amp;again</source>
        <comment>32053</comment>
        <translation>Geben Sie das neue Kennwort &amp;erneut ein</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32054</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32055</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>by User Name</source>
        <comment>32056</comment>
        <translation>nach Benutzername</translation>
    </message>
    <message>
        <source>by Real Name</source>
        <comment>32057</comment>
        <translation>nach vollständigem Namen</translation>
    </message>
    <message>
        <source>by Access Level</source>
        <comment>32058</comment>
        <translation>nach Zugriffsstufe</translation>
    </message>
    <message>
        <source>Level</source>
        <comment>32059</comment>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>No Access</source>
        <comment>32060</comment>
        <translation>Kein Zugriff</translation>
    </message>
    <message>
        <source>Too many failed logins for this user name: try again in %s minute(s)</source>
        <comment>32120</comment>
        <translation>Zu viele fehlgeschlagene Anmeldungen mit diesem Benutzernamen: Versuchen Sie es in %s Minute(n) erneut</translation>
    </message>
    <message>
        <source>First record</source>
        <comment>32140</comment>
        <translation>Erster Datensatz</translation>
    </message>
    <message>
        <source>Prior record</source>
        <comment>32141</comment>
        <translation>Vorheriger Datensatz</translation>
    </message>
    <message>
        <source>Next record</source>
        <comment>32142</comment>
        <translation>Nächster Datensatz</translation>
    </message>
    <message>
        <source>Last record</source>
        <comment>32143</comment>
        <translation>Letzter Datensatz</translation>
    </message>
    <message>
        <source>Show the typed password</source>
        <comment>32144</comment>
        <translation>Eingegebenes Kennwort anzeigen</translation>
    </message>
    <message>
        <source>%s (%s)</source>
        <comment>32145</comment>
        <translation>%s (%s)</translation>
    </message>
    <message>
        <source>Shortcut: %s</source>
        <comment>32146</comment>
        <translation>Tastenkombination: %s</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>32147</comment>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>32148</comment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>32149</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32150</comment>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <comment>32151</comment>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <comment>32152</comment>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>32153</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32154</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Another record already has this value</source>
        <comment>32160</comment>
        <translation>Ein anderer Datensatz hat diesen Wert bereits</translation>
    </message>
    <message>
        <source>The record breaks a rule of the table</source>
        <comment>32161</comment>
        <translation>Der Datensatz verstößt gegen eine Regel der Tabelle</translation>
    </message>
    <message>
        <source>The record was deleted by another user</source>
        <comment>32162</comment>
        <translation>Der Datensatz wurde von einem anderen Benutzer gelöscht</translation>
    </message>
    <message>
        <source>The record was changed by another user since it was read</source>
        <comment>32163</comment>
        <translation>Der Datensatz wurde seit dem Lesen von einem anderen Benutzer geändert</translation>
    </message>
    <message>
        <source>The table was not found</source>
        <comment>32164</comment>
        <translation>Die Tabelle wurde nicht gefunden</translation>
    </message>
    <message>
        <source>The table already exists</source>
        <comment>32165</comment>
        <translation>Die Tabelle ist bereits vorhanden</translation>
    </message>
    <message>
        <source>The table&apos;s password is missing or wrong</source>
        <comment>32166</comment>
        <translation>Das Kennwort der Tabelle fehlt oder ist falsch</translation>
    </message>
    <message>
        <source>The table is in use by another user: try again in a moment</source>
        <comment>32167</comment>
        <translation>Die Tabelle wird von einem anderen Benutzer verwendet: Versuchen Sie es gleich noch einmal</translation>
    </message>
    <message>
        <source>The file is not a table, or it is damaged</source>
        <comment>32168</comment>
        <translation>Die Datei ist keine Tabelle oder ist beschädigt</translation>
    </message>
    <message>
        <source>An interrupted write must first be undone by a program that may write the table</source>
        <comment>32169</comment>
        <translation>Ein unterbrochener Schreibvorgang muss zuerst von einem Programm rückgängig gemacht werden, das die Tabelle schreiben darf</translation>
    </message>
    <message>
        <source>The table lacks a field that it needs</source>
        <comment>32170</comment>
        <translation>Der Tabelle fehlt ein Feld, das sie benötigt</translation>
    </message>
    <message>
        <source>The table cannot be read or written</source>
        <comment>32171</comment>
        <translation>Die Tabelle kann nicht gelesen oder geschrieben werden</translation>
    </message>
    <message>
        <source>The server refused the user name or the password</source>
        <comment>32172</comment>
        <translation>Der Server hat den Benutzernamen oder das Kennwort abgelehnt</translation>
    </message>
    <message>
        <source>You are not allowed to make this change</source>
        <comment>32173</comment>
        <translation>Sie dürfen diese Änderung nicht vornehmen</translation>
    </message>
    <message>
        <source>At least one person at level 0 who can log in must remain</source>
        <comment>32174</comment>
        <translation>Mindestens eine Person der Stufe 0, die sich anmelden kann, muss bleiben</translation>
    </message>
    <message>
        <source>This kind of table cannot do that</source>
        <comment>32175</comment>
        <translation>Diese Art von Tabelle kann das nicht</translation>
    </message>
    <message>
        <source>%s is the last user at level 0: without him nobody could administer the users</source>
        <comment>32180</comment>
        <translation>%s ist der letzte Benutzer auf Stufe 0: ohne ihn könnte niemand die Benutzer verwalten</translation>
    </message>
    <message>
        <source>The keys of this window</source>
        <comment>32190</comment>
        <translation>Die Tasten dieses Fensters</translation>
    </message>
    <message>
        <source>to the next field; on a button, presses it</source>
        <comment>32191</comment>
        <translation>zum nächsten Feld; auf einer Schaltfläche drückt sie sie</translation>
    </message>
    <message>
        <source>to the next field</source>
        <comment>32192</comment>
        <translation>zum nächsten Feld</translation>
    </message>
    <message>
        <source>to the previous field</source>
        <comment>32193</comment>
        <translation>zum vorigen Feld</translation>
    </message>
    <message>
        <source>cancels and closes the window</source>
        <comment>32194</comment>
        <translation>bricht ab und schließt das Fenster</translation>
    </message>
    <message>
        <source>shows this list of keys</source>
        <comment>32195</comment>
        <translation>zeigt diese Liste der Tasten</translation>
    </message>
    <message>
        <source>turns to the other page</source>
        <comment>32196</comment>
        <translation>wechselt zur anderen Seite</translation>
    </message>
    <message>
        <source>saves the row being edited</source>
        <comment>32197</comment>
        <translation>speichert die bearbeitete Zeile</translation>
    </message>
    <message>
        <source>saves the row being edited and closes the window</source>
        <comment>32198</comment>
        <translation>speichert die bearbeitete Zeile und schließt das Fenster</translation>
    </message>
    <message>
        <source>Keys</source>
        <comment>32199</comment>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>The server refused the connection, for the reason below</source>
        <comment>32220</comment>
        <translation>Der Server hat die Verbindung abgelehnt, aus dem unten genannten Grund</translation>
    </message>
    <message>
        <source>The password must have at least %s characters</source>
        <comment>32250</comment>
        <translation>Das Passwort muss mindestens %s Zeichen haben</translation>
    </message>
    <message>
        <source>The password may have at most %s characters</source>
        <comment>32251</comment>
        <translation>Das Passwort darf höchstens %s Zeichen haben</translation>
    </message>
    <message>
        <source>The password is little more than the user name or the real name: choose one that those who know the person cannot guess</source>
        <comment>32252</comment>
        <translation>Das Passwort ist kaum mehr als der Benutzername oder der vollständige Name: Wählen Sie eines, das niemand erraten kann, der die Person kennt</translation>
    </message>
    <message>
        <source>The password is in a list of common passwords, which are tried first: choose another one (a few unrelated words, for example)</source>
        <comment>32253</comment>
        <translation>Das Passwort steht in einer Liste häufiger Passwörter, die zuerst ausprobiert werden: Wählen Sie ein anderes (zum Beispiel einige Wörter, die nichts miteinander zu tun haben)</translation>
    </message>
    <message>
        <source>The password is too simple (a sequence, a pattern or too few different characters)</source>
        <comment>32254</comment>
        <translation>Das Passwort ist zu einfach (eine Folge, ein Muster oder zu wenige verschiedene Zeichen)</translation>
    </message>
    <message>
        <source>The list of common passwords cannot be read, so no new password can be checked: tell your administrator</source>
        <comment>32255</comment>
        <translation>Die Liste häufiger Passwörter kann nicht gelesen werden, daher kann kein neues Passwort geprüft werden: Wenden Sie sich an Ihren Administrator</translation>
    </message>
    <message>
        <source>Your password was given to you by someone else: choose a new one of your own before you go on</source>
        <comment>32256</comment>
        <translation>Ihr Passwort hat Ihnen jemand anderes gegeben: Wählen Sie ein eigenes neues, bevor Sie fortfahren</translation>
    </message>
    <message>
        <source>The new password must differ from the one you were given</source>
        <comment>32257</comment>
        <translation>Das neue Passwort muss sich von dem unterscheiden, das Sie erhalten haben</translation>
    </message>
    <message>
        <source>&amp;Temporary</source>
        <comment>32258</comment>
        <translation>&amp;Vorläufig</translation>
    </message>
    <message>
        <source>Your password has expired: choose a new one before you go on</source>
        <comment>32259</comment>
        <translation>Ihr Passwort ist abgelaufen: Wählen Sie ein neues, bevor Sie fortfahren</translation>
    </message>
    <message>
        <source>Days left before your password expires: %s. Change it now?</source>
        <comment>32260</comment>
        <translation>Tage, bis Ihr Passwort abläuft: %s. Jetzt ändern?</translation>
    </message>
    <message>
        <source>&amp;Change now</source>
        <comment>32261</comment>
        <translation>Jetzt &amp;ändern</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <comment>32262</comment>
        <translation>&amp;Später</translation>
    </message>
    <message>
        <source>The new password must differ from the current one</source>
        <comment>32263</comment>
        <translation>Das neue Passwort muss sich vom bisherigen unterscheiden</translation>
    </message>
    <message>
        <source>You could not be signed on with your Kerberos ticket: %s</source>
        <comment>32270</comment>
        <translation>Sie konnten mit Ihrem Kerberos-Ticket nicht angemeldet werden: %s</translation>
    </message>
    <message>
        <source>Your password is the one your office&apos;s directory keeps: change it where you change the password you log in to your computer with</source>
        <comment>32271</comment>
        <translation>Ihr Passwort ist das, welches das Verzeichnis Ihres Büros führt: ändern Sie es dort, wo Sie das Passwort ändern, mit dem Sie sich an Ihrem Computer anmelden</translation>
    </message>
    <message>
        <source>This person&apos;s password is the one the office&apos;s directory keeps: it is changed there</source>
        <comment>32272</comment>
        <translation>Das Passwort dieser Person ist das, welches das Verzeichnis des Büros führt: es wird dort geändert</translation>
    </message>
</context>
</TS>
