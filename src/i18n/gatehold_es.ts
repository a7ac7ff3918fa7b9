<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>gatehold</name>
    <message>
        <source>Missing property TableName in %s</source>
        <comment>32000</comment>
        <translation>Falta la propiedad TableName en %s</translation>
    </message>
    <message>
        <source>Missing property Tabledir in %s</source>
        <comment>32001</comment>
        <translation>Falta la propiedad Tabledir en %s</translation>
    </message>
    <message>
        <source>Could not open table %s in %s</source>
        <comment>32002</comment>
        <translation>No se pudo abrir la tabla %s en %s</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <comment>32003</comment>
        <translation>Contraseña no válida</translation>
    </message>
    <message>
        <source>Invalid user name</source>
        <comment>32004</comment>
        <translation>Nombre de usuario no válido</translation>
    </message>
    <message>
        <source>Password changed</source>
        <comment>32005</comment>
        <translation>Contraseña cambiada</translation>
    </message>
    <message>
        <source>It was not possible to change password</source>
        <comment>32006</comment>
        <translation>No se pudo cambiar la contraseña</translation>
    </message>
    <message>
        <source>Password for conference differs of the first</source>
        <comment>32007</comment>
        <translation>La contraseña de confirmación no coincide con la primera</translation>
    </message>
    <message>
        <source>New user has been created</source>
        <comment>32008</comment>
        <translation>Se ha creado el nuevo usuario</translation>
    </message>
    <message>
        <source>User already exists</source>
        <comment>32009</comment>
        <translation>El usuario ya existe</translation>
    </message>
    <message>
        <source>Imposible to add new user</source>
        <comment>32010</comment>
        <translation>No se pudo añadir el nuevo usuario</translation>
    </message>
    <message>
        <source>You want really eliminate user %s ?</source>
        <comment>32011</comment>
        <translation>¿Realmente desea eliminar al usuario %s?</translation>
    </message>
    <message>
        <source>User was eliminated</source>
        <comment>32012</comment>
        <translation>Usuario eliminado</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32013</comment>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32014</comment>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>You want to cancel the change of password ?</source>
        <comment>32015</comment>
        <translation>¿Desea cancelar el cambio de contraseña?</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32016</comment>
        <translation>Nuevo usuario</translation>
    </message>
    <message>
        <source>Enter the new &amp;user name</source>
        <comment>32017</comment>
        <translation>Escriba el nombre del nuevo &amp;usuario</translation>
    </message>
    <message>
        <source>Enter the &amp;password</source>
        <comment>32018</comment>
        <translation>Escriba la &amp;contraseña</translation>
    </message>
    <message>
        <source>Enter the &amp;password again</source>
        <comment>32019</comment>
        <translation>Escriba la contraseña de &amp;nuevo</translation>
    </message>
    <message>
        <source>Enter the &amp;real name of the new user</source>
        <comment>32020</comment>
        <translation>Escriba el nombre &amp;real del nuevo usuario</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32021</comment>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32022</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <comment>32023</comment>
        <translation>Administración de usuarios</translation>
    </message>
    <message>
        <source>&amp;Index</source>
        <comment>32024</comment>
        <translation>Í&amp;ndice</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32025</comment>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32026</comment>
        <translation>Nombre real</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32027</comment>
        <translation>Contraseña (cifrada)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32028</comment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32029</comment>
        <translation>Nivel de acceso</translation>
    </message>
    <message>
        <source>Users&apos; Data</source>
        <comment>32030</comment>
        <translation>Datos de usuarios</translation>
    </message>
    <message>
        <source>Users&apos; List</source>
        <comment>32031</comment>
        <translation>Lista de usuarios</translation>
    </message>
    <message>
        <source>User Name</source>
        <comment>32032</comment>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Real Name</source>
        <comment>32033</comment>
        <translation>Nombre real</translation>
    </message>
    <message>
        <source>Password (Encrypted)</source>
        <comment>32034</comment>
        <translation>Contraseña (cifrada)</translation>
    </message>
    <message>
        <source>New Password (Decrypted)</source>
        <comment>32035</comment>
        <translation>Nueva contraseña (sin cifrar)</translation>
    </message>
    <message>
        <source>Code</source>
        <comment>32036</comment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Access Level</source>
        <comment>32037</comment>
        <translation>Nivel de acceso</translation>
    </message>
    <message>
        <source>Change Password</source>
        <comment>32038</comment>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>New User</source>
        <comment>32039</comment>
        <translation>Nuevo usuario</translation>
    </message>
    <message>
        <source>Change Data</source>
        <comment>32040</comment>
        <translation>Cambiar datos</translation>
    </message>
    <message>
        <source>Change Access</source>
        <comment>32041</comment>
        <translation>Cambiar acceso</translation>
    </message>
    <message>
        <source>Delete User</source>
        <comment>32042</comment>
        <translation>Eliminar usuario</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <comment>32043</comment>
        <translation>Niveles de acceso</translation>
    </message>
    <message>
        <source>Exit</source>
        <comment>32044</comment>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Access to the system</source>
        <comment>32045</comment>
        <translation>Acceso al sistema</translation>
    </message>
    <message>
        <source>Enter your user &amp;name:</source>
        <comment>32046</comment>
        <translation>Escriba su nombre de &amp;usuario:</translation>
    </message>
    <message>
        <source>Enter your &amp;password</source>
        <comment>32047</comment>
        <translation>Escriba su &amp;contraseña</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32048</comment>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32049</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Changing Password</source>
        <comment>32050</comment>
        <translation>Cambio de contraseña</translation>
    </message>
    <message>
        <source>Enter your old &amp;password:</source>
        <comment>32051</comment>
        <translation>Escriba su contraseña &amp;anterior:</translation>
    </message>
    <message>
        <source>Enter your &amp;new password</source>
        <comment>32052</comment>
        <translation>Escriba su &amp;nueva contraseña</translation>
    </message>
    <message>
        <source>Enter your new password &amp;again</source>
        <comment>32053</comment>
        <translation>&amp;Vuelva a escribir su nueva contraseña</translation>
    </message>
    <message>
        <source>Ok</source>
        <comment>32054</comment>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32055</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>by User Name</source>
        <comment>32056</comment>
        <translation>por nombre de usuario</translation>
    </message>
    <message>
        <source>by Real Name</source>
        <comment>32057</comment>
        <translation>por nombre real</translation>
    </message>
    <message>
        <source>by Access Level</source>
        <comment>32058</comment>
        <translation>por nivel de acceso</translation>
    </message>
    <message>
        <source>Level</source>
        <comment>32059</comment>
        <translation>Nivel</translation>
    </message>
    <message>
        <source>No Access</source>
        <comment>32060</comment>
        <translation>Sin acceso</translation>
    </message>
    <message>
        <source>Too many failed logins for this user name: try again in %s minute(s)</source>
        <comment>32120</comment>
        <translation>Demasiados intentos fallidos de inicio de sesión con este nombre de usuario: vuelva a intentarlo dentro de %s minuto(s)</translation>
    </message>
    <message>
        <source>First record</source>
        <comment>32140</comment>
        <translation>Primer registro</translation>
    </message>
    <message>
        <source>Prior record</source>
        <comment>32141</comment>
        <translation>Registro anterior</translation>
    </message>
    <message>
        <source>Next record</source>
        <comment>32142</comment>
        <translation>Registro siguiente</translation>
    </message>
    <message>
        <source>Last record</source>
        <comment>32143</comment>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>Show the typed password</source>
        <comment>32144</comment>
        <translation>Mostrar la contraseña escrita</translation>
    </message>
    <message>
        <source>%s (%s)</source>
        <comment>32145</comment>
        <translation>%s (%s)</translation>
    </message>
    <message>
        <source>Shortcut: %s</source>
        <comment>32146</comment>
        <translation>Atajo de teclado: %s</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>32147</comment>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>32148</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>32149</comment>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>32150</comment>
        <translation>Confirmación</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <comment>32151</comment>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <comment>32152</comment>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>32153</comment>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>32154</comment>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Another record already has this value</source>
        <comment>32160</comment>
        <translation>Otro registro ya tiene este valor</translation>
    </message>
    <message>
        <source>The record breaks a rule of the table</source>
        <comment>32161</comment>
        <translation>El registro infringe una regla de la tabla</translation>
    </message>
    <message>
        <source>The record was deleted by another user</source>
        <comment>32162</comment>
        <translation>Otro usuario ha eliminado el registro</translation>
    </message>
    <message>
        <source>The record was changed by another user since it was read</source>
        <comment>32163</comment>
        <translation>Otro usuario ha modificado el registro desde que se leyó</translation>
    </message>
    <message>
        <source>The table was not found</source>
        <comment>32164</comment>
        <translation>No se encontró la tabla</translation>
    </message>
    <message>
        <source>The table already exists</source>
        <comment>32165</comment>
        <translation>La tabla ya existe</translation>
    </message>
    <message>
        <source>The table&apos;s password is missing or wrong</source>
        <comment>32166</comment>
        <translation>Falta la contraseña de la tabla o es incorrecta</translation>
    </message>
    <message>
        <source>The table is in use by another user: try again in a moment</source>
        <comment>32167</comment>
        <translation>Otro usuario está usando la tabla: vuelva a intentarlo en un momento</translation>
    </message>
    <message>
        <source>The file is not a table, or it is damaged</source>
        <comment>32168</comment>
        <translation>El archivo no es una tabla o está dañado</translation>
    </message>
    <message>
        <source>An interrupted write must first be undone by a program that may write the table</source>
        <comment>32169</comment>
        <translation>Una escritura interrumpida debe deshacerla primero un programa que pueda escribir en la tabla</translation>
    </message>
    <message>
        <source>The table lacks a field that it needs</source>
        <comment>32170</comment>
        <translation>A la tabla le falta un campo que necesita</translation>
    </message>
    <message>
        <source>The table cannot be read or written</source>
        <comment>32171</comment>
        <translation>No se puede leer ni escribir la tabla</translation>
    </message>
    <message>
        <source>The server refused the user name or the password</source>
        <comment>32172</comment>
        <translation>El servidor rechazó el nombre de usuario o la contraseña</translation>
    </message>
    <message>
        <source>You are not allowed to make this change</source>
        <comment>32173</comment>
        <translation>No tiene permiso para hacer este cambio</translation>
    </message>
    <message>
        <source>At least one person at level 0 who can log in must remain</source>
        <comment>32174</comment>
        <translation>Debe quedar al menos una persona de nivel 0 que pueda iniciar sesión</translation>
    </message>
    <message>
        <source>This kind of table cannot do that</source>
        <comment>32175</comment>
        <translation>Este tipo de tabla no permite eso</translation>
    </message>
    <message>
        <source>%s is the last user at level 0: without him nobody could administer the users</source>
        <comment>32180</comment>
        <translation>%s es el último usuario en el nivel 0: sin él nadie podría administrar los usuarios</translation>
    </message>
    <message>
        <source>The keys of this window</source>
        <comment>32190</comment>
        <translation>Las teclas de esta ventana</translation>
    </message>
    <message>
        <source>to the next field; on a button, presses it</source>
        <comment>32191</comment>
        <translation>al campo siguiente; en un botón, lo pulsa</translation>
    </message>
    <message>
        <source>to the next field</source>
        <comment>32192</comment>
        <translation>al campo siguiente</translation>
    </message>
    <message>
        <source>to the previous field</source>
        <comment>32193</comment>
        <translation>al campo anterior</translation>
    </message>
    <message>
        <source>cancels and closes the window</source>
        <comment>32194</comment>
        <translation>cancela y cierra la ventana</translation>
    </message>
    <message>
        <source>shows this list of keys</source>
        <comment>32195</comment>
        <translation>muestra esta lista de teclas</translation>
    </message>
    <message>
        <source>turns to the other page</source>
        <comment>32196</comment>
        <translation>pasa a la otra página</translation>
    </message>
    <message>
        <source>saves the row being edited</source>
        <comment>32197</comment>
        <translation>guarda la fila en edición</translation>
    </message>
    <message>
        <source>saves the row being edited and closes the window</source>
        <comment>32198</comment>
        <translation>guarda la fila en edición y cierra la ventana</translation>
    </message>
    <message>
        <source>Keys</source>
        <comment>32199</comment>
        <translation>Teclas</translation>
    </message>
    <message>
        <source>The server refused the connection, for the reason below</source>
        <comment>32220</comment>
        <translation>El servidor rechazó la conexión, por el motivo indicado abajo</translation>
    </message>
    <message>
        <source>The password must have at least %s characters</source>
        <comment>32250</comment>
        <translation>La contraseña debe tener al menos %s caracteres</translation>
    </message>
    <message>
        <source>The password may have at most %s characters</source>
        <comment>32251</comment>
        <translation>La contraseña puede tener como máximo %s caracteres</translation>
    </message>
    <message>
        <source>The password is little more than the user name or the real name: choose one that those who know the person cannot guess</source>
        <comment>32252</comment>
        <translation>La contraseña es poco más que el nombre de usuario o el nombre real: elija una que quienes conocen a la persona no puedan adivinar</translation>
    </message>
    <message>
        <source>The password is in a list of common passwords, which are tried first: choose another one (a few unrelated words, for example)</source>
        <comment>32253</comment>
        <translation>La contraseña está en una lista de contraseñas comunes, que se prueban primero: elija otra (unas cuantas palabras sin relación entre sí, por ejemplo)</translation>
    </message>
    <message>
        <source>The password is too simple (a sequence, a pattern or too few different characters)</source>
        <comment>32254</comment>
        <translation>La contraseña es demasiado simple (una secuencia, un patrón o muy pocos caracteres distintos)</translation>
    </message>
    <message>
        <source>The list of common passwords cannot be read, so no new password can be checked: tell your administrator</source>
        <comment>32255</comment>
        <translation>No se puede leer la lista de contraseñas comunes, así que no se puede comprobar ninguna contraseña nueva: avise a su administrador</translation>
    </message>
    <message>
        <source>Your password was given to you by someone else: choose a new one of your own before you go on</source>
        <comment>32256</comment>
        <translation>Su contraseña se la dio otra persona: elija una nueva propia antes de continuar</translation>
    </message>
    <message>
        <source>The new password must differ from the one you were given</source>
        <comment>32257</comment>
        <translation>La contraseña nueva debe ser distinta de la que le dieron</translation>
    </message>
    <message>
        <source>&amp;Temporary</source>
        <comment>32258</comment>
        <translation>&amp;Temporal</translation>
    </message>
    <message>
        <source>Your password has expired: choose a new one before you go on</source>
        <comment>32259</comment>
        <translation>Su contraseña ha caducado: elija una nueva antes de continuar</translation>
    </message>
    <message>
        <source>Days left before your password expires: %s. Change it now?</source>
        <comment>32260</comment>
        <translation>Días que faltan para que caduque su contraseña: %s. ¿Cambiarla ahora?</translation>
    </message>
    <message>
        <source>&amp;Change now</source>
        <comment>32261</comment>
        <translation>&amp;Cambiar ahora</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <comment>32262</comment>
        <translation>&amp;Más tarde</translation>
    </message>
    <message>
        <source>The new password must differ from the current one</source>
        <comment>32263</comment>
        <translation>La nueva contraseña debe ser distinta de la actual</translation>
    </message>
    <message>
        <source>You could not be signed on with your Kerberos ticket: %s</source>
        <comment>32270</comment>
        <translation>No se pudo iniciar su sesión con su ticket de Kerberos: %s</translation>
    </message>
    <message>
        <source>Your password is the one your office&apos;s directory keeps: change it where you change the password you log in to your computer with</source>
        <comment>32271</comment>
        <translation>Su contraseña es la que guarda el directorio de su oficina: cámbiela donde cambia la contraseña con la que inicia sesión en su ordenador</translation>
    </message>
    <message>
        <source>This person&apos;s password is the one the office&apos;s directory keeps: it is changed there</source>
        <comment>32272</comment>
        <translation>La contraseña de esta persona es la que guarda el directorio de la oficina: se cambia allí</translation>
    </message>
</context>
</TS>
