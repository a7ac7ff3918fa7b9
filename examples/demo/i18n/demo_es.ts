<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-FileCopyrightText: 2026 The Gatehold authors -->
<!-- SPDX-License-Identifier: MIT -->
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>DemoWindow</name>
    <message>
        <source>Payroll</source>
        <translation>Nóminas</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Informes</translation>
    </message>
    <message>
        <source>Notice board</source>
        <translation>Tablón de anuncios</translation>
    </message>
    <message>
        <source>Users Administration</source>
        <translation>Administración de usuarios</translation>
    </message>
    <message>
        <source>%1 (level %2)</source>
        <translation>%1 (nivel %2)</translation>
    </message>
    <message>
        <source>Gatehold demo</source>
        <translation>Demostración de Gatehold</translation>
    </message>
    <message>
        <source>Functions, each open to one access level and stronger ones</source>
        <translation>Funciones, cada una abierta a un nivel de acceso y a los más fuertes</translation>
    </message>
    <message>
        <source>Change my password</source>
        <translation>Cambiar mi contraseña</translation>
    </message>
    <message>
        <source>Log in as someone else</source>
        <translation>Iniciar sesión como otra persona</translation>
    </message>
    <message>
        <source>Log in as someone else: no one logged in.</source>
        <translation>Iniciar sesión como otra persona: nadie ha iniciado sesión.</translation>
    </message>
    <message>
        <source>Log in as someone else: no one new logged in (cancelled, or three tries failed); %1 is still logged in.</source>
        <translation>Iniciar sesión como otra persona: nadie nuevo ha iniciado sesión (cancelado, o fallaron tres intentos); %1 sigue conectado.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Logged in: &lt;b&gt;%1&lt;/b&gt; (%2), user %3, access level %4</source>
        <translation>Conectado: &lt;b&gt;%1&lt;/b&gt; (%2), usuario %3, nivel de acceso %4</translation>
    </message>
    <message>
        <source>%1: refused; it needs level %2 or stronger.</source>
        <translation>%1: denegado; necesita el nivel %2 o uno más fuerte.</translation>
    </message>
    <message>
        <source>%1: allowed.</source>
        <translation>%1: permitido.</translation>
    </message>
    <message>
        <source>Access Levels</source>
        <translation>Niveles de acceso</translation>
    </message>
    <message>
        <source>Which of the demo's functions each access level may use</source>
        <translation>Qué funciones de la demostración puede usar cada nivel de acceso</translation>
    </message>
    <message>
        <source>Level 10 (weakest)</source>
        <translation>Nivel 10 (el más débil)</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Nivel %1</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
</TS>
